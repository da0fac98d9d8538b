// The backups taken before a send, on a real temporary folder.
#include "model/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scopedvariable.h"
#include "tests/support/setuptext.h"
#include "tests/support/temporaryfolder.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// A moment in local time, as a backup's name spells it.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
    // Each field is filled from the arguments, and mktime reads them in the process's own time
    // zone, the same zone the backup name is printed in, so LocalTime(2024, 3, 5, 7, 8, 9) comes
    // back as "20240305-070809" in every zone.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // With -1, mktime decides from the date whether daylight saving applies; a fixed 0 would move
    // a summer time by an hour against the name it should spell.
    local.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&local));
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so a folder compares as 0700, not as a directory mode. A failed stat is reported here, and
// the zeroed struct then gives 0, so the caller's comparison fails as well.
mode_t ModeOf(const fs::path& path) {
    struct stat s {};
    EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
    return s.st_mode & 07777;
}

// Read in binary, so "\r\n" line ends compare byte for byte. A file that cannot be opened reads as
// an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The serial number decides the backup's file name. The PIN puts one more non-default value into
// the setup text, and each test compares the file against test::SetupText of the same model.
ConfigurationModel LoggerWith(const std::string& serialNumber) {
    ConfigurationModel model;
    ApplyDefaults(model);
    model.System.SN = serialNumber;
    model.Modem.ModemPIN = "4711";
    return model;
}

using test::ScopedVariable;

TEST(BackupsTest, DefaultFolderIsInTheUsersDataFolder) {
    const ScopedVariable home("HOME", "/home/tech");
    {
        const ScopedVariable data("XDG_DATA_HOME", "/data/tech");
        EXPECT_EQ(DefaultBackupFolder(), "/data/tech/BrevantSetup/backups");
    }
    // A null value unsets the variable. The unset case, the empty one and the relative one all
    // fall back to HOME plus ".local/share", so only an absolute XDG_DATA_HOME is used.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        const ScopedVariable data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(DefaultBackupFolder(), "/home/tech/.local/share/BrevantSetup/backups");
    }
}

TEST(BackupsTest, FileNameIsTheSerialNumberAndTheLocalTime) {
    const Clock::time_point at = LocalTime(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(BackupFileName("A1B2050001", at), "A1B2050001-20240305-070809.txt");
    // A space and a slash each become '_', while '_', '.' and '-' are kept, so "SN 12/x_y.z-1"
    // gives "SN_12_x_y.z-1".
    EXPECT_EQ(BackupFileName("SN 12/x_y.z-1", at), "SN_12_x_y.z-1-20240305-070809.txt");
    // Each byte that is not allowed gets its own '_', so the two-byte 'ü' turns into two
    // underscores.
    EXPECT_EQ(BackupFileName("Zürich", at), "Z__rich-20240305-070809.txt");  // two UTF-8 bytes
    EXPECT_EQ(BackupFileName("", LocalTime(2023, 12, 31, 23, 59, 58)),
              "unknown-20231231-235958.txt");
}

TEST(BackupsTest, SaveCreatesPrivateFoldersAndAPrivateSetupFile) {
    const test::TemporaryFolder temporary("backups");
    const fs::path data = temporary.path() / "data";
    fs::create_directory(data);
    ::chmod(data.c_str(), 0755);
    const fs::path folder = data / "BrevantSetup" / "backups";
    const ConfigurationModel logger = LoggerWith("A1B2050001");
    const Clock::time_point at = LocalTime(2024, 3, 5, 7, 8, 9);

    // Both "BrevantSetup" and "backups" are missing here, so the save has to create two levels of
    // folders. Both get 0700, and the existing "data" folder is left alone.
    const BackupResult saved = SaveBackup(logger, folder.string(), at);

    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(saved.path, (folder / "A1B2050001-20240305-070809.txt").string());
    EXPECT_EQ(ReadFile(saved.path), test::SetupText(logger));
    EXPECT_EQ(ModeOf(saved.path), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(data), 0755u);  // what existed before is not ours to change
    EXPECT_EQ(fs::directory_iterator(folder)->path(), fs::path(saved.path));  // no stray file
}

TEST(BackupsTest, AnExistingFolderKeepsItsModeAndTheFileIsStillPrivate) {
    const test::TemporaryFolder temporary("backups");
    const fs::path folder = temporary.path() / "shared";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    const Clock::time_point at = LocalTime(2024, 3, 5, 7, 8, 9);
    // A file of the same name that someone made readable by all is replaced, private.
    const fs::path earlier = folder / BackupFileName("A1B2050001", at);
    // This file has exactly the name the save will choose, so the save has to replace it rather
    // than add a new one beside it.
    std::ofstream(earlier) << "earlier";
    ::chmod(earlier.c_str(), 0644);

    const BackupResult saved = SaveBackup(LoggerWith("A1B2050001"), folder.string(), at);

    ASSERT_TRUE(saved) << saved.reason;
    EXPECT_EQ(ModeOf(folder), 0755u);
    EXPECT_EQ(ModeOf(saved.path), 0600u);
    EXPECT_EQ(ReadFile(saved.path), test::SetupText(LoggerWith("A1B2050001")));
}

TEST(BackupsTest, AFolderThatCannotBeCreatedGivesTheReasonAndWritesNothing) {
    const test::TemporaryFolder temporary("backups");
    // A plain file where a folder is expected makes folder creation fail with ENOTDIR. The reason
    // quotes the folder and the system's message, the path stays empty, and the file in the way
    // keeps its contents.
    std::ofstream(temporary.path() / "file") << "in the way";
    const std::string folder = (temporary.path() / "file" / "backups").string();

    const BackupResult saved = SaveBackup(LoggerWith("A1"), folder, Clock::now());

    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.path, "");
    EXPECT_EQ(saved.reason, "cannot create the backup folder '" + folder + "': Not a directory");
    EXPECT_EQ(ReadFile(temporary.path() / "file"), "in the way");
}

TEST(BackupsTest, ListGivesTheBackupsOfOneLoggerNewestFirstAndNothingElse) {
    const test::TemporaryFolder temporary("backups");
    const std::string folder = temporary.path().string();
    const Clock::time_point first = LocalTime(2023, 12, 31, 23, 59, 59);
    const Clock::time_point second = LocalTime(2024, 1, 1, 0, 0, 0);
    const Clock::time_point third = LocalTime(2024, 6, 15, 12, 30, 0);
    // Saving out of date order means the listing order can only come from the dates in the names,
    // not from the order of creation.
    for (const auto at : {second, third, first}) {
        ASSERT_TRUE(SaveBackup(LoggerWith("SN-7"), folder, at));
    }
    // "SN-77" starts with "SN-7", so a plain prefix match would wrongly count this backup as one
    // of SN-7's.
    ASSERT_TRUE(SaveBackup(LoggerWith("SN-77"), folder, LocalTime(2025, 1, 1, 0, 0, 0)));
    // Files that are no backups: other names, an impossible date, a folder, a temporary file.
    for (const char* name : {"notes.txt", "SN-7-20240101-000000.txt.bak", "-20240101-000000.txt",
                             "SN-7-20240231-000000.txt", "SN-7-2024010a-000000.txt",
                             ".SN-7-20240101-000000.txt.AbC123.tmp"}) {
        std::ofstream(temporary.path() / name) << "x";
    }
    // A directory carrying a valid backup name must also be skipped.
    fs::create_directory(temporary.path() / "SN-7-20250101-000000.txt");

    const std::vector<BackupEntry> mine = ListBackups(folder, "SN-7");

    ASSERT_EQ(mine.size(), 3u);
    const std::vector<Clock::time_point> expected = {third, second, first};
    for (std::size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i].takenAt, expected[i]) << i;
        EXPECT_EQ(mine[i].serialNumber, "SN-7");
        EXPECT_EQ(mine[i].path, folder + "/" + BackupFileName("SN-7", expected[i]));
    }
    // An empty serial number lists the backups of every logger, three of SN-7 and one of SN-77.
    // The SN-77 backup from 2025 is the newest, so it comes first.
    const std::vector<BackupEntry> all = ListBackups(folder, "");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].serialNumber, "SN-77");
    EXPECT_TRUE(ListBackups((temporary.path() / "missing").string(), "SN-7").empty());
}

// Three loggers reporting one serial number, backed up at once by a fleet, got one file
// between them: two backups were lost.
TEST(BackupsTest, BackupsOfOneSerialNumberInOneSecondNeverReplaceEachOther) {
    const test::TemporaryFolder temporary("backups");
    const std::string folder = temporary.path().string();
    const Clock::time_point at = LocalTime(2024, 1, 2, 3, 4, 5);
    constexpr int Loggers = 4;
    std::vector<BackupResult> results(Loggers);
    std::vector<std::thread> threads;
    for (int k = 0; k < Loggers; ++k) {
        threads.emplace_back([&, k] {
            ConfigurationModel logger = LoggerWith("SN-7");
            logger.System.Name = "Station " + std::to_string(k);
            // Each thread writes only its own slot. The vector was sized before the threads
            // started, so it never reallocates while they write.
            results[k] = SaveBackup(logger, folder, at);
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::set<std::string> paths;
    for (int k = 0; k < Loggers; ++k) {
        ASSERT_TRUE(results[k]) << results[k].reason;
        paths.insert(results[k].path);
        // Each file holding its own thread's station name shows that no thread's content was
        // overwritten by another's.
        EXPECT_NE(ReadFile(results[k].path).find("Name Station " + std::to_string(k) + "\r\n"),
                  std::string::npos);
        EXPECT_EQ(ModeOf(results[k].path), 0600u);
    }
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(Loggers));
    // The first save keeps the plain name and another one gets "-2" before ".txt". The listing
    // still reads every suffixed name as SN-7 at the same second.
    EXPECT_EQ(paths.count(folder + "/" + BackupFileName("SN-7", at)), 1u);
    EXPECT_EQ(paths.count(folder + "/SN-7-20240102-030405-2.txt"), 1u);
    const std::vector<BackupEntry> listed = ListBackups(folder, "SN-7");
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(Loggers));
    for (const BackupEntry& entry : listed) {
        EXPECT_EQ(entry.serialNumber, "SN-7");
        EXPECT_EQ(entry.takenAt, at);
    }
}

TEST(BackupsTest, ASerialNumberIsFoundUnderTheNameItsBackupsGet) {
    const test::TemporaryFolder temporary("backups");
    const std::string folder = temporary.path().string();
    ASSERT_TRUE(SaveBackup(LoggerWith("SN 1/2"), folder, LocalTime(2024, 1, 2, 3, 4, 5)));

    // The raw serial number is cleaned the same way as the file name, so "SN 1/2" finds "SN_1_2".
    // The entry reports the cleaned form.
    const std::vector<BackupEntry> found = ListBackups(folder, "SN 1/2");

    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serialNumber, "SN_1_2");
}

}  // namespace
}  // namespace brevant
