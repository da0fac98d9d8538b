/*
 * Stores, through QSettings, what the main window and the logger link should look like at the next
 * start: geometry, dock and toolbar state and status-bar visibility under "Window", and the last
 * port and baud rate under "Logger". Saving and restoring use the same keys. FitToScreen follows a
 * successful restore so that a remembered place stays reachable.
 */
#include "app/windowstate.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QString>

#include "model/configurationmodel.h"

namespace brevant {

void RestoreWindowState(QMainWindow& window, QSize firstSize) {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Window"));
    if (window.restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray())) {
        FitToScreen(window);
    } else {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            firstSize = firstSize.expandedTo(screen->availableGeometry().size() * 0.8);
        window.resize(firstSize);
    }
    window.restoreState(settings.value(QStringLiteral("State")).toByteArray());
    window.statusBar()->setVisible(settings.value(QStringLiteral("StatusBar"), true).toBool());
}

void SaveWindowState(QMainWindow& window) {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Window"));
    settings.setValue(QStringLiteral("Geometry"), window.saveGeometry());
    settings.setValue(QStringLiteral("State"), window.saveState());
    settings.setValue(QStringLiteral("StatusBar"), window.statusBar()->isVisible());
}

void FitToScreen(QMainWindow& window) {
    // A window remembered on a larger screen, or beyond one that is gone, would open with its
    // edges and buttons out of reach.
    const QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || window.isMaximized() || window.isFullScreen()) return;
    const QRect room = screen->availableGeometry();
    // The title bar and borders are subtracted from the room, so that the whole outer frame fits,
    // not just the client area.
    const QSize decoration = window.frameGeometry().size() - window.size();
    const QSize fitted = window.size().boundedTo(room.size() - decoration);
    if (fitted != window.size()) window.resize(fitted);
    QPoint topLeft = window.frameGeometry().topLeft();
    const QSize outer = fitted + decoration;
    // The left edge is held between the room's left and the last x at which the frame's right edge
    // still fits; the +1 is there because QRect's right() is inclusive. For example, with room
    // 0..1919 and outer width 1000, x 1500 becomes 920.
    topLeft.setX(qBound(room.left(), topLeft.x(), room.right() + 1 - outer.width()));
    topLeft.setY(qBound(room.top(), topLeft.y(), room.bottom() + 1 - outer.height()));
    window.move(topLeft);
}

void RememberPort(const PcComSettings& pc, const QString& demoPort) {
    // An empty port, or the simulated logger's port, leaves the stored values as they were.
    if (pc.Port.empty() || QString::fromStdString(pc.Port) == demoPort) return;
    QSettings settings;
    settings.beginGroup(QStringLiteral("Logger"));
    settings.setValue(QStringLiteral("Port"), QString::fromStdString(pc.Port));
    settings.setValue(QStringLiteral("BaudRate"), QString::fromStdString(pc.BaudRate));
}

void ApplyRememberedPort(PcComSettings& pc) {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Logger"));
    const QString port = settings.value(QStringLiteral("Port")).toString();
    // When no port was stored, pc keeps its own port and baud rate untouched.
    if (port.isEmpty()) return;
    pc.Port = port.toStdString();
    const QString baudRate = settings.value(QStringLiteral("BaudRate")).toString();
    if (!baudRate.isEmpty()) pc.BaudRate = baudRate.toStdString();
}

}  // namespace brevant
