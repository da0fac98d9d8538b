// What the desktop's file commands share: the setup files' dialog, paths between Qt and the
// system, and how a failed open or save is told.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace brevant {

struct FileResult;

extern const QString SetupFileFilter;  // "SetupFiles (*.txt)"
extern const QString SetupFileSuffix;  // "txt"

// The file dialog for an existing setup file; "" when the user cancelled.
QString AskForSetupFile(QWidget* parent, const QString& title);
// A path as the system takes it, and back.
std::string NativePath(const QString& path);
QString ShownPath(const std::string& nativePath);
// A path short enough to fit beside the status panes: the home folder as "~".
QString StatusBarPath(const std::string& nativePath);
// Whether the file lies in the folder where sends and resets keep their backups (symbolic links
// followed): such a file is opened as an untitled copy, and never listed as a recent file.
bool IsBackupFile(const QString& path);
// The headline, and what went wrong where the result says.
QString FailureText(const char* headline, const FileResult& result);

}  // namespace brevant
