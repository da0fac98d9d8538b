/*
 * Keeps the recent-file list in files_ and writes the whole list back to the settings group after
 * each change, under keys File1 to File4 by one-based index.
 */
#include "app/recentfilelist.h"

#include <QFileInfo>
#include <QSettings>

namespace brevant {

namespace {

const QString Section = QStringLiteral("Recent File List");

QString Key(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

void CRecentFileList::Load() {
    files_.clear();
    QSettings settings;
    settings.beginGroup(Section);
    for (int i = 0; i < Size; ++i) {
        const QString path = settings.value(Key(i)).toString();
        // Empty and repeated entries are skipped, so gaps between the keys close up.
        if (!path.isEmpty() && !files_.contains(path)) files_.append(path);
    }
}

void CRecentFileList::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removing the path first moves a listed file to the top instead of listing it twice; the list
    // is then cut to Size.
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > Size) files_.removeLast();
    Store();
}

void CRecentFileList::Remove(const QString& path) {
    // Compared as given, not made absolute; the settings are written only when something was
    // removed.
    if (files_.removeAll(path) > 0) Store();
}

void CRecentFileList::Store() const {
    QSettings settings;
    settings.beginGroup(Section);
    for (int i = 0; i < Size; ++i) {
        if (i < files_.size()) {
            settings.setValue(Key(i), files_[i]);
        } else {
            // Keys past the list's end are removed, so a shorter list leaves no old entries
            // behind.
            settings.remove(Key(i));
        }
    }
}

}  // namespace brevant
