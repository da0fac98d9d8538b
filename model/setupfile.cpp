#include "model/setupfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/filereplace.h"
#include "model/sensorlibrary.h"

namespace brevant {

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string SystemReason(int error) {
    return std::system_category().message(error);
}

// The parser numbers lines within the text it is handed; every file line is a call of its own,
// so whatever it reports belongs to the file line being read (a CR inside a line included).
class FileLineObserver : public ParseObserver {
public:
    explicit FileLineObserver(ParseObserver& target) : target_(target) {}
    void LineNotUsed(int, const std::string& what) override { target_.LineNotUsed(line, what); }
    int line = 0;

private:
    ParseObserver& target_;
};

// Reads the whole file first, so a read error leaves the model as it was.
FileResult ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::Failure("cannot open " + Quoted(path) + ": " + SystemReason(errno));
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return FileResult::Failure("cannot read " + Quoted(path) + ": " + SystemReason(error));
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return FileResult::Success();
}

std::string SetupFileBytes(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return std::move(sink.bytes);
}

}  // namespace

std::string NewDocumentConfiguration(ConfigurationModel& model) {
    ApplyDefaults(model);
    return LoadSensorLibrary(model);
}

FileResult OpenSetupFile(ConfigurationModel& model, const std::string& path,
                         ParseObserver* observer) {
    std::string bytes;
    if (FileResult read = ReadWholeFile(path, bytes); !read) return read;
    ReadSetupFileText(model, bytes, observer);
    return FileResult::Success();
}

void ReadSetupFileText(ConfigurationModel& model, std::string_view bytes,
                       ParseObserver* observer) {
    std::optional<FileLineObserver> perLine;
    if (observer != nullptr) perLine.emplace(*observer);

    // A line is read whole however long it is: the writer writes a longer line rather than cut
    // a value short, so cutting here would lose or split what it wrote.
    std::string_view rest = bytes;
    int lineNumber = 0;
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        const std::string_view line = rest.substr(0, end + 1);
        ++lineNumber;
        if (perLine) perLine->line = lineNumber;
        ParseConfigurationText(model, line.data(), line.size(), perLine ? &*perLine : nullptr);
        rest.remove_prefix(end + 1);
    }
    if (!rest.empty() && observer != nullptr) {
        observer->LineNotUsed(lineNumber + 1, "no line end at the end of the file; ignored");
    }
}

FileResult CheckSetupFileWritable(const std::string& path) {
    const std::string reason = CheckReplaceable(path);
    return reason.empty() ? FileResult::Success() : FileResult::Failure(reason);
}

// Written whole or not at all. A setup file holds the PIN and passwords, so a new one is the
// owner's alone; an existing file keeps its permissions, which its owner chose.
FileResult SaveSetupFile(const ConfigurationModel& model, const std::string& path) {
    FileReplacement file;
    std::string reason = file.Begin(path, 0600);
    if (reason.empty()) {
        file.Write(SetupFileBytes(model));
        reason = file.Commit();
    }
    return reason.empty() ? FileResult::Success() : FileResult::Failure(reason);
}

FileResult WriteSetupFileToStandardOutput(const ConfigurationModel& model) {
    if (!WriteAll(STDOUT_FILENO, SetupFileBytes(model))) {
        return FileResult::Failure("cannot write to standard output: " + SystemReason(errno));
    }
    return FileResult::Success();
}

}  // namespace brevant
