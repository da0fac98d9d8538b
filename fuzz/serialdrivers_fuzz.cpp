// Feeds arbitrary bytes, zero-terminated as the reply buffer is, to the reader of the logger's
// serial-driver report, and checks what must hold for any reply: one entry per line of more than
// 4 characters after the 16-character heading, at most the list's 256, from entry 0 on; entries
// beyond them untouched; names taken from inside one line, without its line end.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/operations.h"
#include "model/configurationmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brevant;
    const std::string reply(reinterpret_cast<const char*>(data), size);  // adds the terminator
    const std::string_view text(reply.c_str());  // up to the first zero byte, as the reader sees it

    static const SerialDriverEntry before{-7, -7, "from an earlier report"};
    std::array<SerialDriverEntry, SerialDriverCapacity> list;
    list.fill(before);
    const int filled = ParseSerialDriverList(reply.c_str(), list);

    int lines = 0;
    for (std::size_t at = std::min<std::size_t>(16, text.size()), lf;
         (lf = text.find('\n', at)) != text.npos; at = lf + 1) {
        if (lf - at > 4) ++lines;
    }
    if (filled != std::min(lines, SerialDriverCapacity)) std::abort();

    for (int i = 0; i < SerialDriverCapacity; ++i) {
        const SerialDriverEntry& entry = list[static_cast<std::size_t>(i)];
        if (i >= filled) {
            if (entry.Number != before.Number || entry.Kind != before.Kind ||
                entry.Name != before.Name)
                std::abort();
            continue;
        }
        if (entry.Name.find_first_of("\r\n") != std::string::npos) std::abort();
        if (!entry.Name.empty() && text.find(entry.Name + '\r') == text.npos) std::abort();
    }
    return 0;
}
