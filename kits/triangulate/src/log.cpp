/*
 * Routes log lines to one replaceable process-wide sink, or to stderr while that sink is empty.
 */
#include <zrtri/log.h>

#include "log_line.h"

#include <iostream>
#include <utility>

namespace zrtri {
namespace {

LogSink& sink()
{
    // Constructed on first call, so even static initialisers elsewhere can set or use it.
    static LogSink current;
    return current;
}

} // namespace

void setLogSink(LogSink newSink)
{
    sink() = std::move(newSink);
}

void logLine(std::string_view line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    std::cerr << "zrtri: " << line << '\n';
}

} // namespace zrtri
