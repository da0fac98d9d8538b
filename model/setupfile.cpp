#include "model/setupfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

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

// Hands every byte over, retrying short writes and interruptions; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::string SetupFileBytes(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return std::move(sink.bytes);
}

// A symbolic link to a setup file stays a link: the file it points at is replaced.
std::string ResolvedTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new, unique temporary file beside the target. O_EXCL keeps it from taking over a
// file or link that is already there; the mode lets the umask apply as for any new file.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    const std::string prefix = FolderOf(target) + "/." + BaseNameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix) c = letters[pick(random)];
        tempPath = prefix + suffix + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void SyncFolder(const std::string& folder) {
    // The rename has happened; a folder that cannot be synced does not undo it, so this is best
    // effort and the save still counts as done.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void NewDocumentConfiguration(ConfigurationModel& model) {
    ApplyDefaults(model);
    LoadSensorLibrary(model);
}

FileResult OpenSetupFile(ConfigurationModel& model, const std::string& path,
                         ParseObserver* observer) {
    std::string bytes;
    if (FileResult read = ReadWholeFile(path, bytes); !read) return read;

    std::optional<FileLineObserver> perLine;
    if (observer != nullptr) perLine.emplace(*observer);

    // A line is read whole however long it is: the writer writes a longer line rather than cut
    // a value short, so cutting here would lose or split what it wrote.
    std::string_view rest(bytes);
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
    return FileResult::Success();
}

FileResult CheckSetupFileWritable(const std::string& path) {
    const std::string target = ResolvedTarget(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return FileResult::Failure("cannot save " + Quoted(path) + ": " + SystemReason(EISDIR));
    // The save will create its temporary file beside the target: try exactly that.
    std::string tempPath;
    const int fd = CreateTemporaryBeside(target, tempPath);
    if (fd < 0)
        return FileResult::Failure("cannot save " + Quoted(path) + ": " + SystemReason(errno));
    ::close(fd);
    ::unlink(tempPath.c_str());
    return FileResult::Success();
}

FileResult SaveSetupFile(const ConfigurationModel& model, const std::string& path) {
    const std::string bytes = SetupFileBytes(model);
    const std::string target = ResolvedTarget(path);

    std::string tempPath;
    const int fd = CreateTemporaryBeside(target, tempPath);
    if (fd < 0)
        return FileResult::Failure("cannot save " + Quoted(path) + ": " + SystemReason(errno));

    // An existing file keeps its permissions; a new one gets the usual ones for the user.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }

    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(tempPath.c_str());
        return FileResult::Failure("cannot save " + Quoted(path) + ": " + SystemReason(error));
    }
    SyncFolder(FolderOf(target));
    return FileResult::Success();
}

FileResult WriteSetupFileToStandardOutput(const ConfigurationModel& model) {
    if (!WriteAll(STDOUT_FILENO, SetupFileBytes(model))) {
        return FileResult::Failure("cannot write to standard output: " + SystemReason(errno));
    }
    return FileResult::Success();
}

}  // namespace brevant
