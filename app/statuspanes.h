// The status bar's panes beside its messages: "Ready", which messages cover, and the permanent
// ones that menu prompts do not cover: the count of changed settings, a logger left not
// measuring, the live view's figures, the simulated logger's port and the lock keys.
#pragma once

#include <QObject>

class QLabel;
class QStatusBar;
class QString;

namespace brevant {

class CStatusPanes : public QObject {
public:
    // All made at once: a pane added later rebuilds the bar's layout, which shows the message
    // pane again under a message.
    explicit CStatusPanes(QStatusBar* bar);

    // How many settings differ from the configuration last retrieved, opened or saved.
    QLabel& Changes() const { return *changes_; }
    // Until the logger on port is known to have left service mode again; "" takes it away.
    void ShowLoggerOutOfService(const QString& port);
    // The live view's figures (lines, rows, the time since the last line); "" hides them.
    void ShowLive(const QString& text);
    // Named only in demo mode: the simulated logger's port.
    void ShowDemoLogger(const QString& port);

private:
    QLabel* changes_ = nullptr;
    QLabel* serviceMode_ = nullptr;
    QLabel* live_ = nullptr;
    QLabel* demo_ = nullptr;
};

}  // namespace brevant
