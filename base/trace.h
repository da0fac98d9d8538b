// Diagnostic trace lines for developers: written to standard error, with source file and
// line, only when BREVANTSETUP_TRACE=1 is set. Users never see them.
#pragma once

namespace brevant {

// True when BREVANTSETUP_TRACE=1 is set; read at every call so that it can change at run time.
bool TraceEnabled();

// Writes "file(line): " and the formatted text as one write, so that lines of different
// threads do not interleave. Leaves errno as it was, so a caller may trace before it reads it.
void TraceLine(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace brevant

#define BREVANT_TRACE(...) ::brevant::TraceLine(__FILE__, __LINE__, __VA_ARGS__)
