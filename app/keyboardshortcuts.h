// Help > Keyboard Shortcuts: the keys that reach the program's commands, listed from the menus
// and the toolbar themselves, so the list cannot fall behind them.
#pragma once

class QMainWindow;
class QToolBar;

namespace brevant {

void ShowKeyboardShortcuts(QMainWindow& window, const QToolBar& formButtons);

}  // namespace brevant
