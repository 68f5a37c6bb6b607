/*
 * Discards each record, so this backend only occupies a place in the list.
 */
#include "zr_log/zr_log_assert_backend.h"

void zr_LogAssertBackend::write(const zr_LogRecord&) {}
