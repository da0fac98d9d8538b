/*
 * Builds the status bar's panes once: a stretching Ready label in the message area, then permanent
 * labels that stay hidden until a Show call gives them text, and finally the lock-key indicators.
 */
#include "app/statuspanes.h"

#include <QLabel>
#include <QStatusBar>

#include "app/keyindicators.h"

namespace brevant {

namespace {

// Permanent widgets line up in the order they are added, so the order of the AddPane calls fixes
// the panes' order on the bar.
QLabel* AddPane(QStatusBar* bar, const char* name) {
    auto* pane = new QLabel(bar);
    pane->setObjectName(QString::fromLatin1(name));
    pane->hide();
    bar->addPermanentWidget(pane);
    return pane;
}

}  // namespace

CStatusPanes::CStatusPanes(QStatusBar* bar) : QObject(bar) {
    // A normal widget, so that menu prompts and other messages cover it while they show.
    auto* ready = new QLabel(QStringLiteral("Ready"), bar);
    ready->setObjectName(QStringLiteral("Ready"));
    // A stretch of 1 gives this label the bar's spare width.
    bar->addWidget(ready, 1);
    changes_ = AddPane(bar, "ChangedSettings");
    // It may not stay unnoticed.
    serviceMode_ = AddPane(bar, "LoggerOutOfService");
    serviceMode_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #b00020; "
                       "padding: 0 4px; font-weight: bold; }"));
    live_ = AddPane(bar, "LiveStatus");
    demo_ = AddPane(bar, "DemoLogger");
    new CKeyIndicators(bar);
}

void CStatusPanes::ShowLoggerOutOfService(const QString& port) {
    // Short, so that the panes beside it keep their room; the tooltip says it whole.
    serviceMode_->setText(port.isEmpty() ? QString() : QStringLiteral("Logger not measuring"));
    serviceMode_->setToolTip(
        port.isEmpty()
            ? QString()
            : QStringLiteral("The logger on %1 is in service mode and not measuring: a send was "
                             "stopped before the logger stored its configuration. Send a "
                             "configuration to it (or restore its backup) to have it measure "
                             "again.")
                  .arg(port));
    serviceMode_->setVisible(!port.isEmpty());
}

void CStatusPanes::ShowLive(const QString& text) {
    live_->setText(text);
    // Empty text hides the pane rather than leaving a blank gap.
    live_->setVisible(!text.isEmpty());
}

void CStatusPanes::ShowDemoLogger(const QString& port) {
    // Nothing in this class hides the demo pane again once it is shown.
    demo_->setText(QStringLiteral("Simulated logger attached on %1").arg(port));
    demo_->setToolTip(QStringLiteral("A logger simulated by this program answers on %1: "
                                     "Retrieve, Send and Set Default Config work without "
                                     "hardware, and the live view shows its "
                                     "measurement lines.")
                          .arg(port));
    demo_->show();
}

}  // namespace brevant
