#include "base/filereplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <system_error>

namespace brevant {

namespace {

std::string SystemReason(int error) {
    return std::system_category().message(error);
}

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

// A new, unique temporary file beside the target. O_EXCL keeps it from taking over a file or
// link that is already there; the mode is that of any new file, under the umask.
int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& tempPath) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    const std::string prefix = FolderOf(target) + "/." + BaseNameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix) c = letters[pick(random)];
        tempPath = prefix + suffix + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string CannotSave(const std::string& path, int error) {
    return "cannot save '" + path + "': " + SystemReason(error);
}

std::string NotRegular(const std::string& path, mode_t mode) {
    return "cannot save '" + path + "': it is " + FileKindName(mode) +
           ", not a regular file; only a regular file is replaced";
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

FileReplacement::~FileReplacement() {
    Discard();
}

std::string FileReplacement::Failure(int error) const {
    return CannotSave(path_, error);
}

std::string FileReplacement::Begin(const std::string& path, mode_t newFileMode) {
    Discard();
    path_ = path;
    target_ = ResolvedTarget(path);
    error_ = 0;
    // A link to nothing would be replaced by a file, losing the link the user made.
    if (struct stat link{}, to{}; ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
                                  ::stat(path.c_str(), &to) != 0 && errno == ENOENT) {
        return "cannot save '" + path_ +
               "': it is a symbolic link to a file that does not exist; only a regular file is "
               "replaced";
    }
    struct stat existing {};
    const bool replaces = ::stat(target_.c_str(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode)) return Failure(EISDIR);
    if (replaces && !S_ISREG(existing.st_mode)) return NotRegular(path_, existing.st_mode);
    fd_ = CreateTemporaryBeside(target_, newFileMode, tempPath_);
    if (fd_ < 0) return Failure(errno);
    if (replaces) {
        // Owner and group first: a change of owner may clear set-id bits that the mode restores.
        // Only root (or an owner keeping their own group) may do this; otherwise the file
        // becomes the user's, as with any editor that saves through a new file.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
            ::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            // Not allowed: the replacement is the user's own, which is what they may write.
        }
        ::fchmod(fd_, existing.st_mode & 07777);
    }
    return "";
}

void FileReplacement::Write(std::string_view bytes) {
    if (fd_ < 0 || error_ != 0) return;
    if (!WriteAll(fd_, bytes)) error_ = errno;
}

std::string FileReplacement::Commit() {
    if (fd_ < 0) return Failure(EBADF);
    if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    // The target may have become something else since Begin looked; never rename over that.
    struct stat now {};
    std::string refused;
    if (error_ == 0 && ::stat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        refused = S_ISDIR(now.st_mode) ? Failure(EISDIR) : NotRegular(path_, now.st_mode);
    }
    if (error_ == 0 && refused.empty() && ::rename(tempPath_.c_str(), target_.c_str()) != 0)
        error_ = errno;
    if (error_ != 0 || !refused.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return refused.empty() ? Failure(error_) : refused;
    }
    tempPath_.clear();
    // The rename has happened; a folder that cannot be synced does not undo it, so this is best
    // effort and the file counts as saved.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return "";
}

void FileReplacement::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

std::string CheckReplaceable(const std::string& path) {
    FileReplacement trial;
    return trial.Begin(path);  // the destructor removes the trial file
}

bool IsWriteProtected(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return false;
    if ((existing.st_mode & 0222) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

int OpenLogForWriting(const std::string& path, mode_t mode, std::string& error) {
    const auto refuse = [&](mode_t kind) {
        error = kind == 0 ? SystemReason(errno)
                          : "it is " + FileKindName(kind) + ", not a regular file";
        return -1;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse(info.st_mode);
    // Not truncated on opening: only once it is known to be a regular file. O_NONBLOCK keeps a
    // FIFO that took its place since from blocking the open.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) return refuse(0);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
        const int saved = errno;
        const bool regular = S_ISREG(info.st_mode);
        ::close(fd);
        errno = saved;
        return refuse(regular ? 0 : info.st_mode);
    }
    return fd;
}

std::string FileKindName(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return "a regular file";
        case S_IFDIR: return "a folder";
        case S_IFCHR: return "a character device";
        case S_IFBLK: return "a block device";
        case S_IFIFO: return "a FIFO";
        case S_IFSOCK: return "a socket";
        case S_IFLNK: return "a symbolic link";
        default: return "a special file";
    }
}

}  // namespace brevant
