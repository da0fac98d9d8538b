// A menu item as the desktop makes them: named by its command number, with the prompt the
// status bar shows while it is highlighted, and its accelerators.
#pragma once

#include <initializer_list>

class QAction;
class QMenu;
class QObject;

namespace brevant {

// The item belongs to owner, which it is also triggered on.
QAction* AddMenuCommand(QObject* owner, QMenu* menu, int command, const char* text,
                        const char* prompt, std::initializer_list<const char*> shortcuts = {});

}  // namespace brevant
