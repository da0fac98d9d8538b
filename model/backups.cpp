#include "model/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "base/filereplace.h"
#include "model/configtext.h"

namespace brevant {

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

// "-YYYYMMDD-HHMMSS.txt": what follows the serial number in a backup's name.
constexpr std::size_t StampLength = 20;

std::string SystemReason(int error) {
    return std::system_category().message(error);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return "";
}

bool IsFileNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The serial number as it stands in a backup's name.
std::string NamePart(const std::string& serialNumber) {
    if (serialNumber.empty()) return "unknown";
    std::string part = serialNumber;
    for (char& c : part) {
        if (!IsFileNameCharacter(c)) c = '_';
    }
    return part;
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

int Number(const std::string& text, std::size_t from, std::size_t count) {
    return std::stoi(text.substr(from, count));
}

// At most this many digits in the "-N" that tells apart backups of one second; the time
// before ".txt" has six.
constexpr std::size_t CounterDigits = 4;

bool ParseStampedName(const std::string& name, std::string& serialNumber,
                      std::chrono::system_clock::time_point& takenAt);

// The serial number and the time of a backup's name, with or without its "-N"; false for any
// other file name. A time that does not exist (a 31st of February, an hour skipped by a clock
// change) is no backup's.
bool ParseBackupName(const std::string& name, std::string& serialNumber,
                     std::chrono::system_clock::time_point& takenAt) {
    constexpr std::size_t Extension = 4;  // ".txt"
    if (name.size() > Extension && name.compare(name.size() - Extension, Extension, ".txt") == 0) {
        const std::size_t end = name.size() - Extension;
        const std::size_t dash = name.rfind('-', end - 1);
        const std::size_t digits = dash == std::string::npos ? 0 : end - dash - 1;
        if (digits > 0 && digits <= CounterDigits && AllDigits(name, dash + 1, digits))
            return ParseStampedName(name.substr(0, dash) + ".txt", serialNumber, takenAt);
    }
    return ParseStampedName(name, serialNumber, takenAt);
}

bool ParseStampedName(const std::string& name, std::string& serialNumber,
                      std::chrono::system_clock::time_point& takenAt) {
    if (name.size() <= StampLength) return false;
    const std::size_t at = name.size() - StampLength;
    if (name[at] != '-' || name[at + 9] != '-' || name.compare(at + 16, 4, ".txt") != 0 ||
        !AllDigits(name, at + 1, 8) || !AllDigits(name, at + 10, 6)) {
        return false;
    }
    std::tm local{};
    local.tm_year = Number(name, at + 1, 4) - 1900;
    local.tm_mon = Number(name, at + 5, 2) - 1;
    local.tm_mday = Number(name, at + 7, 2);
    local.tm_hour = Number(name, at + 10, 2);
    local.tm_min = Number(name, at + 12, 2);
    local.tm_sec = Number(name, at + 14, 2);
    local.tm_isdst = -1;
    std::tm normalised = local;
    const std::time_t time = std::mktime(&normalised);
    if (time == static_cast<std::time_t>(-1) || normalised.tm_mday != local.tm_mday ||
        normalised.tm_mon != local.tm_mon || normalised.tm_hour != local.tm_hour ||
        normalised.tm_min != local.tm_min || normalised.tm_sec != local.tm_sec) {
        return false;
    }
    serialNumber = name.substr(0, at);
    takenAt = std::chrono::system_clock::from_time_t(time);
    return true;
}

// Creates folder and the parents it lacks, each private to the user; folders that exist
// already are left as they are, since the user may have shared them on purpose. "" or why not.
std::string MakePrivateFolders(const std::string& folder) {
    const auto cannot = [&folder](int error) {
        return "cannot create the backup folder '" + folder + "': " + SystemReason(error);
    };
    if (folder.empty()) return cannot(ENOENT);
    std::size_t end = folder.find_first_not_of('/');
    while (true) {
        end = folder.find('/', end);
        const std::string path = folder.substr(0, end);
        struct stat existing {};
        if (::stat(path.c_str(), &existing) == 0) {
            if (!S_ISDIR(existing.st_mode)) return cannot(ENOTDIR);
        } else if (errno != ENOENT) {
            return cannot(errno);
        } else if (::mkdir(path.c_str(), PrivateFolderMode) == 0) {
            // mkdir takes the umask off; the folder holds PINs and passwords, so set it exactly.
            if (::chmod(path.c_str(), PrivateFolderMode) != 0) return cannot(errno);
        } else if (errno != EEXIST) {
            return cannot(errno);
        }
        if (end == std::string::npos) return "";
        end = folder.find_first_not_of('/', end);
        if (end == std::string::npos) return "";
    }
}

}  // namespace

std::string DefaultBackupFolder() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directories say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string base = dataHome != nullptr && dataHome[0] == '/'
                                 ? std::string(dataHome)
                                 : HomeFolder() + "/.local/share";
    return base + "/BrevantSetup/backups";
}

std::string BackupFileName(const std::string& serialNumber,
                           std::chrono::system_clock::time_point at) {
    const std::time_t time = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    ::localtime_r(&time, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S.txt", &local);
    return NamePart(serialNumber) + stamp;
}

BackupResult SaveBackup(const ConfigurationModel& model, const std::string& folder,
                        std::chrono::system_clock::time_point at) {
    BackupResult result;
    result.reason = MakePrivateFolders(folder);
    if (!result.reason.empty()) return result;

    // Backups never replace each other: loggers that report one serial number, or one logger
    // backed up twice in a second, get "-2", "-3", ... The name is claimed with an exclusive
    // create, so that loggers backed up at once (a fleet) cannot take the same one; the
    // finished file then replaces the empty claim.
    const std::string name = BackupFileName(model.System.SN, at);
    const std::string stem = name.substr(0, name.size() - 4);
    std::string path;
    for (int n = 1; path.empty(); ++n) {
        if (n == 10000) {
            result.reason = "no free backup name for " + folder + "/" + name;
            return result;
        }
        const std::string candidate =
            folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ".txt");
        const int claim =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
        if (claim >= 0) {
            ::close(claim);
            path = candidate;
        } else if (errno != EEXIST) {
            result.reason = candidate + ": " + std::system_category().message(errno);
            return result;
        }
    }
    StringSink text;
    WriteConfigurationText(model, text);
    FileReplacement file;
    result.reason = file.Begin(path, PrivateFileMode);
    if (result.reason.empty()) {
        file.Write(text.bytes);
        result.reason = file.Commit();
    }
    if (!result.reason.empty()) {
        ::unlink(path.c_str());  // the empty claim
        return result;
    }
    // The umask could only have taken bits away; the mode is exact whatever it was.
    ::chmod(path.c_str(), PrivateFileMode);
    result.path = path;
    return result;
}

std::vector<BackupEntry> ListBackups(const std::string& folder, const std::string& serialNumber) {
    std::vector<BackupEntry> backups;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return backups;
    const std::string wanted = serialNumber.empty() ? "" : NamePart(serialNumber);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        BackupEntry backup;
        if (!ParseBackupName(name, backup.serialNumber, backup.takenAt)) continue;
        if (!wanted.empty() && backup.serialNumber != wanted) continue;
        backup.path = folder + "/" + name;
        struct stat file {};
        if (::stat(backup.path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
        backups.push_back(std::move(backup));
    }
    ::closedir(listing);
    std::sort(backups.begin(), backups.end(), [](const BackupEntry& a, const BackupEntry& b) {
        return a.takenAt != b.takenAt ? a.takenAt > b.takenAt : a.path > b.path;
    });
    return backups;
}

}  // namespace brevant
