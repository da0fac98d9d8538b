/*
 * Helpers shared by the file commands: an open dialog for existing .txt setup files, conversion
 * between QString paths and the system's byte paths through QFile's encodeName and decodeName, a
 * status-bar form of a path, a test for files under the backup folder, and a failure message built
 * from a FileResult.
 */
#include "app/setupfiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "model/backups.h"
#include "model/setupfile.h"

namespace brevant {

const QString SetupFileFilter = QStringLiteral("SetupFiles (*.txt)");
const QString SetupFileSuffix = QStringLiteral("txt");

QString AskForSetupFile(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(SetupFileFilter);
    dialog.setDefaultSuffix(SetupFileSuffix);
    // A cancelled dialog or an empty selection gives an empty QString.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString ShownPath(const std::string& nativePath) {
    return QFile::decodeName(QByteArray::fromStdString(nativePath));
}

QString StatusBarPath(const std::string& nativePath) {
    QString path = ShownPath(nativePath);
    const QString home = QDir::homePath() + QLatin1Char('/');
    // The trailing slash keeps a sibling folder whose name merely begins with the home folder's
    // name from being shortened. With home /home/u, /home/u/setups/a.txt becomes ~/setups/a.txt.
    if (path.startsWith(home)) path = QStringLiteral("~/") + path.mid(home.size());
    return path;
}

bool IsBackupFile(const QString& path) {
    const QString folder = QFileInfo(ShownPath(DefaultBackupFolder())).canonicalFilePath();
    if (folder.isEmpty()) return false;  // no backup taken yet
    QString file = QFileInfo(path).canonicalFilePath();
    // A file that does not exist has no canonical path, so its absolute path is used. Its folder
    // is still resolved through symbolic links.
    if (file.isEmpty()) file = QFileInfo(path).absoluteFilePath();
    const QString directory = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    // A file in a subfolder of the backup folder counts too. A neighbouring folder that only
    // shares the name's prefix does not.
    return directory == folder || directory.startsWith(folder + QLatin1Char('/'));
}

QString FailureText(const char* headline, const FileResult& result) {
    QString text = QString::fromLatin1(headline);
    if (!result.message.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(result.message);
    return text;
}

}  // namespace brevant
