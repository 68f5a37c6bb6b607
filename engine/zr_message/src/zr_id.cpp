/*
 * Numbers objects from one counter, so construction and copying each use up a value.
 */
#include "zr_message/src/zr_id.h"

namespace {
std::uint32_t counter = 0;
}

zr_Id::zr_Id() : id(counter++) {}

zr_Id::zr_Id(const zr_Id&) : id(counter++) {}
