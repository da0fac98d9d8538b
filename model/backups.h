// The backups taken before a send: setup files of what the logger held, kept in a folder of the
// user's, named after the logger's serial number and the time of the backup. They hold the PIN
// and passwords, so the folder is private to the user (0700) and every backup file too (0600).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant {

// $XDG_DATA_HOME/BrevantSetup/backups, or ~/.local/share/BrevantSetup/backups.
std::string DefaultBackupFolder();

// "SN-YYYYMMDD-HHMMSS.txt" in local time; a serial number's characters that do not belong in a
// file name (anything but letters, digits, '-', '_' and '.') become '_', an empty one "unknown".
std::string BackupFileName(const std::string& serialNumber,
                           std::chrono::system_clock::time_point at);

struct BackupResult {
    std::string path;    // the file written, when it worked
    std::string reason;  // why not, when it did not ("" on success)
    explicit operator bool() const { return reason.empty(); }
};

// Saves model as a setup file in folder (created with 0700 when missing, with its parents),
// readable by its owner only, written whole or not at all, under BackupFileName; never over
// another file: a name taken already gets "-2", "-3", ... before its ".txt".
BackupResult SaveBackup(const ConfigurationModel& model, const std::string& folder,
                        std::chrono::system_clock::time_point at);

struct BackupEntry {
    std::string path;
    std::string serialNumber;
    std::chrono::system_clock::time_point takenAt;
};

// The backups in folder of this serial number (all of them when it is empty), newest first.
std::vector<BackupEntry> ListBackups(const std::string& folder, const std::string& serialNumber);

}  // namespace brevant
