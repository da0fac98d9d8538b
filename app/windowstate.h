// What the main window remembers between runs: its size and place, kept on a screen that is
// there; where the toolbar was and whether it and the status bar showed; and the logger's port
// last used, offered again in every new document.
#pragma once

#include <QSize>

class QMainWindow;
class QString;

namespace brevant {

struct PcComSettings;

// Size, place, toolbar and status bar as the user left them. On the first start the window
// takes firstSize, or most of a larger screen.
void RestoreWindowState(QMainWindow& window, QSize firstSize);
void SaveWindowState(QMainWindow& window);
// The window's size and place kept on the screen it opens on.
void FitToScreen(QMainWindow& window);

// The port of pc and its baud rate, remembered unless it is the simulated logger's (demoPort),
// which belongs to this run only.
void RememberPort(const PcComSettings& pc, const QString& demoPort);
// The remembered port and baud rate into pc, when one was remembered.
void ApplyRememberedPort(PcComSettings& pc);

}  // namespace brevant
