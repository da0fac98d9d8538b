// The last setup files opened or saved, newest first, kept in the user's settings under
// "Recent File List" as File1 to File4.
#pragma once

#include <QString>
#include <QStringList>

namespace brevant {

class CRecentFileList {
public:
    static constexpr int Size = 4;

    // Reads the list from the settings of the application's organisation and name.
    void Load();
    const QStringList& Files() const { return files_; }
    // Puts the file (made absolute) at the top and writes the list back.
    void Add(const QString& path);
    void Remove(const QString& path);

private:
    void Store() const;

    QStringList files_;
};

}  // namespace brevant
