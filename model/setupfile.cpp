#include "model/setupfile.h"

#include "model/settingsreference.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/filereplace.h"
#include "model/sensorlibrary.h"
#include "model/settingsreference.h"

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
    void SettingRead(int) override { target_.SettingRead(line); }
    int line = 0;

private:
    ParseObserver& target_;
};

// Only a regular file of a size a setup file could have: a FIFO without a writer would block
// forever and /dev/zero would never end. Checked before opening too, so that opening a device
// (a serial port's lines, a tape's rewind) never happens.
FileResult RefuseUnreadable(const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        return FileResult::Failure("cannot read " + Quoted(path) + ": " + SystemReason(EISDIR));
    if (!S_ISREG(info.st_mode)) {
        return FileResult::Failure("cannot read " + Quoted(path) + ": it is " +
                                   FileKindName(info.st_mode) +
                                   ", not a regular file; a setup file is read only from one");
    }
    if (static_cast<unsigned long long>(info.st_size) > SetupFileByteLimit) {
        return FileResult::Failure("cannot read " + Quoted(path) + ": it is " +
                                   std::to_string(info.st_size) +
                                   " bytes, more than the 16 MiB a setup file could ever be");
    }
    return FileResult::Success();
}

// Reads the whole file first, so a read error leaves the model as it was.
FileResult ReadWholeFile(const std::string& path, std::string& bytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return FileResult::Failure("cannot open " + Quoted(path) + ": " + SystemReason(errno));
    if (FileResult usable = RefuseUnreadable(path, info); !usable) return usable;
    // O_NONBLOCK: should a FIFO have taken the file's place since, opening it cannot hang.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return FileResult::Failure("cannot open " + Quoted(path) + ": " + SystemReason(errno));
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return FileResult::Failure("cannot read " + Quoted(path) + ": " + SystemReason(error));
    }
    if (FileResult usable = RefuseUnreadable(path, info); !usable) {
        ::close(fd);
        return usable;
    }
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
        if (bytes.size() > SetupFileByteLimit) {  // it grew while being read
            ::close(fd);
            bytes.clear();
            return FileResult::Failure("cannot read " + Quoted(path) +
                                       ": it is more than the 16 MiB a setup file could ever be");
        }
    }
    ::close(fd);
    return FileResult::Success();
}

// ---- What reading a setup file finds ------------------------------------------------------

// UTF-16 text or binary data, named as such: its lines mean nothing as configuration lines,
// so it is reported as a whole instead of line by line. "" for 8-bit text.
std::string FileKindFinding(std::string_view bytes) {
    const auto starts = [&](std::string_view prefix) {
        return bytes.substr(0, prefix.size()) == prefix;
    };
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        return "UTF-16 text (it begins with a UTF-16 byte order mark), not the 8-bit text of a "
               "setup file; its lines are not read as written";
    }
    std::size_t zeros = 0;
    std::size_t oddZeros = 0;
    std::size_t controls = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto code = static_cast<unsigned char>(bytes[i]);
        if (code == 0) {
            ++zeros;
            if (i % 2 == 1) ++oddZeros;
        } else if (code < 32 && code != '\t' && code != '\r' && code != '\n') {
            ++controls;
        }
    }
    // ASCII in UTF-16 has a zero in every other byte, all on the same side.
    const std::size_t sameSide = std::max(oddZeros, zeros - oddZeros);
    if (zeros * 4 >= bytes.size() && sameSide * 10 >= zeros * 9 && zeros > 0) {
        return "UTF-16 text, not the 8-bit text of a setup file; its lines are not read as "
               "written";
    }
    // A stray zero or control byte in text is reported on its line; data is full of them.
    if ((zeros + controls) * 16 > bytes.size()) {
        return "binary data, not the text of a setup file; its lines are not read as written";
    }
    return "";
}

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What happens to the bytes of one file line (its LF included) on the way to the model, short
// of what the parser itself reports: bytes dropped or cut, a line split, a line too long.
void InspectLineBytes(std::string_view line, int number, std::vector<SetupFileFinding>& out) {
    std::string_view body = line;
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    const auto add = [&](std::string reason) { out.push_back({number, std::move(reason)}); };
    if (body.empty()) {
        add("empty line; skipped");
        return;
    }
    if (body.size() + 1 > LoggerLineBytes) {
        add("line of " + std::to_string(body.size() + 1) + " bytes with its CR; the logger takes " +
            std::to_string(LoggerLineBytes) + " at most and would cut it");
    }
    std::size_t start = 0;
    if (number == 1 && body.substr(0, 3) == "\xEF\xBB\xBF") {
        add("UTF-8 byte order mark dropped");
        start = 3;
    }
    std::size_t dropped = 0;
    std::size_t firstDropped = 0;
    bool tab = false;
    bool control = false;
    bool nonAscii = false;
    for (std::size_t i = start; i < body.size(); ++i) {
        const auto code = static_cast<unsigned char>(body[i]);
        const std::string column = std::to_string(i + 1);
        if (code == 0) {
            add("zero byte at column " + column + "; the rest of the line is not read");
            break;
        }
        if (code == '\r') {
            add("CR at column " + column + " inside the line; read as two lines");
            continue;
        }
        if (code >= 31 && code <= 127) continue;
        if (dropped++ == 0) firstDropped = i + 1;
        tab = tab || code == '\t';
        control = control || (code < 31 && code != '\t');
        nonAscii = nonAscii || code > 127;
    }
    if (dropped != 0) {
        std::string kinds;
        const auto kind = [&](bool present, const char* name) {
            if (!present) return;
            if (!kinds.empty()) kinds += ", ";
            kinds += name;
        };
        kind(tab, "tab");
        kind(control, "control bytes");
        kind(nonAscii, "characters outside ASCII");
        add(Plural(dropped, "byte", "bytes") + " the logger cannot store dropped, from column " +
            std::to_string(firstDropped) + " (" + kinds + ")");
    }
}

// Collects the parser's findings and counts the lines that set something.
class ReportObserver : public ParseObserver {
public:
    explicit ReportObserver(SetupFileReport& report) : report_(report) {}
    void LineNotUsed(int line, const std::string& what) override {
        parserFindings.push_back({line, what});
    }
    void SettingRead(int line) override {
        if (line == lastSettingLine_) return;
        lastSettingLine_ = line;
        ++report_.settingLines;
    }
    std::vector<SetupFileFinding> parserFindings;

private:
    SetupFileReport& report_;
    int lastSettingLine_ = 0;
};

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

void ReadSetupFileText(ConfigurationModel& model, std::string_view bytes,
                       SetupFileReport& report) {
    ReportObserver observer(report);
    ReadSetupFileText(model, bytes, &observer);
    if (std::string kind = FileKindFinding(bytes); !kind.empty()) {
        report.findings.push_back({0, std::move(kind)});
        if (report.SetsNothing()) report.findings.push_back({0, "sets no setting at all"});
        return;
    }
    std::vector<SetupFileFinding> found;
    std::string_view rest = bytes;
    int lineNumber = 0;
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        InspectLineBytes(rest.substr(0, end + 1), ++lineNumber, found);
        rest.remove_prefix(end + 1);
    }
    // The bytes' findings of a line come before the parser's, which follow from them.
    found.insert(found.end(), observer.parserFindings.begin(), observer.parserFindings.end());
    std::stable_sort(found.begin(), found.end(),
                     [](const SetupFileFinding& a, const SetupFileFinding& b) {
                         return a.line < b.line;
                     });
    report.findings.insert(report.findings.end(), found.begin(), found.end());
    // A value the forms' lists do not offer is sent as something else, or the logger does not
    // understand it.
    for (std::string& outside : ValuesOutsideTheirList(model))
        report.findings.push_back({0, std::move(outside)});
    if (report.SetsNothing()) report.findings.push_back({0, "sets no setting at all"});
}

FileResult ReadSetupFile(ConfigurationModel& model, const std::string& path,
                         SetupFileReport& report) {
    std::string bytes;
    if (FileResult read = ReadWholeFile(path, bytes); !read) return read;
    ReadSetupFileText(model, bytes, report);
    return FileResult::Success();
}

std::string FindingText(const std::string& path, const SetupFileFinding& finding) {
    if (finding.line == 0) return path + ": " + finding.reason;
    return path + ":" + std::to_string(finding.line) + ": " + finding.reason;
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
