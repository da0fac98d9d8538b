/*
 * Builds one menu item as a QAction owned by owner, carrying its status-bar prompt and every given
 * accelerator, and appends it to menu.
 */
#include "app/menucommand.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QString>

namespace brevant {

QAction* AddMenuCommand(QObject* owner, QMenu* menu, int command, const char* text,
                        const char* prompt, std::initializer_list<const char*> shortcuts) {
    auto* action = new QAction(QString::fromLatin1(text), owner);
    // The object name holds the command number as decimal text, so command 32810 is named "32810".
    action->setObjectName(QString::number(command));
    action->setStatusTip(QString::fromLatin1(prompt));
    QList<QKeySequence> keys;
    // Each accelerator is parsed from its portable text. An empty list leaves the action with no
    // shortcut.
    for (const char* shortcut : shortcuts) keys.append(QKeySequence(QString::fromLatin1(shortcut)));
    action->setShortcuts(keys);
    menu->addAction(action);
    return action;
}

}  // namespace brevant
