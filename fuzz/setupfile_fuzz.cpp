// Feeds arbitrary bytes to the setup-file reader, as Open hands it a file's contents, on top of a
// new document's model, and checks what must hold for any file: the observer only listens and
// numbers lines of the file, every line is read on its own (a file read in two parts split at a
// line end gives what the whole gives), the bytes after the last line end count for nothing, and
// what was read, saved and opened again saves the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/configtext.h"
#include "model/configurationmodel.h"
#include "model/setupfile.h"

namespace {

using namespace brevant;

class LineObserver : public ParseObserver {
public:
    explicit LineObserver(int lastLine) : lastLine_(lastLine) {}
    void LineNotUsed(int line, const std::string& what) override {
        if (line < last_ || line > lastLine_ || what.empty()) std::abort();  // in file order
        last_ = line;
    }

private:
    const int lastLine_;
    int last_ = 1;
};

std::string Saved(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return sink.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ConfigurationModel defaults = [] {
        ConfigurationModel m;
        ApplyDefaults(m);
        return m;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lastEnd = bytes.rfind('\n');
    const std::string_view lines = bytes.substr(0, lastEnd == bytes.npos ? 0 : lastEnd + 1);

    ConfigurationModel quiet = defaults;
    ReadSetupFileText(quiet, bytes);
    const std::string saved = Saved(quiet);

    int lineCount = 0;
    for (char c : bytes) lineCount += c == '\n' ? 1 : 0;
    ConfigurationModel observed = defaults;
    LineObserver observer(lineCount + 1);  // + 1: a tail without a line end
    ReadSetupFileText(observed, bytes, &observer);
    if (Saved(observed) != saved) std::abort();

    ConfigurationModel linesOnly = defaults;
    ReadSetupFileText(linesOnly, lines);
    if (Saved(linesOnly) != saved) std::abort();

    // Split at the line end nearest the middle.
    const std::size_t middle = lines.rfind('\n', lines.size() / 2);
    if (middle != lines.npos) {
        ConfigurationModel inParts = defaults;
        ReadSetupFileText(inParts, lines.substr(0, middle + 1));
        ReadSetupFileText(inParts, lines.substr(middle + 1));
        if (Saved(inParts) != saved) std::abort();
    }

    ConfigurationModel reopened = defaults;
    ReadSetupFileText(reopened, saved);
    if (Saved(reopened) != saved) std::abort();
    return 0;
}
