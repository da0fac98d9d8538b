/*
 * Writes developer trace lines to standard error only when BREVANTSETUP_TRACE is exactly "1"; any
 * other value, "true" included, leaves tracing off. Each line is built whole in a string before it
 * is written.
 */
#include "base/trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace brevant {

bool TraceEnabled() {
    const char* value = std::getenv("BREVANTSETUP_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void TraceLine(const char* file, int line, const char* format, ...) {
    const int savedErrno = errno;
    if (TraceEnabled()) {
        char prefix[512];
        std::snprintf(prefix, sizeof prefix, "%s(%d): ", file, line);
        std::string text = prefix;

        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        // This pass only measures; the copy is needed because one pass uses up a va_list. A length
        // of 5 grows the string by 6 for the terminator, which is then trimmed.
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            const std::size_t start = text.size();
            text.resize(start + static_cast<std::size_t>(length) + 1);
            std::vsnprintf(&text[start], static_cast<std::size_t>(length) + 1, format, args);
            text.resize(start + static_cast<std::size_t>(length));
        }
        va_end(args);

        // One write() per line: stdio buffering could split a line between threads.
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(STDERR_FILENO, data, left);
            if (written < 0 && errno == EINTR) continue;
            // A zero-byte write or any other error drops the rest of the line instead of looping.
            if (written <= 0) break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    errno = savedErrno;
}

}  // namespace brevant
