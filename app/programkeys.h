// The program's keys stay the program's whichever field has the focus: a field may claim a key
// for itself (on Linux a text field deletes its line at Ctrl+U), and then the command it
// reaches in every other field would edit this one instead.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QKeySequence;
class QWidget;

namespace brevant {

class CProgramKeyGuard : public QObject {
public:
    // Watches the keys of window's fields, for as long as window lives (its child). The commands
    // named in fieldCommands (by object name) keep their keys for the field: the edit commands.
    CProgramKeyGuard(QWidget* window, QSet<QString> fieldCommands);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Read from the window's actions at each key, so that a command given a key later counts.
    bool IsProgramKey(const QKeySequence& key) const;

    QWidget* window_;
    QSet<QString> fieldCommands_;
};

}  // namespace brevant
