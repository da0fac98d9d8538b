// The status bar's CAP, NUM and SCRL panes. Qt does not report the lock keys' state, so it is
// read from the X server's keyboard indicators after every lock-key press and whenever the
// window becomes active; where that is not available (another platform, no display) the panes
// show their text dimmed.
#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace brevant {

class CKeyIndicators : public QObject {
    Q_OBJECT

public:
    // Adds the three panes to the right end of the status bar.
    explicit CKeyIndicators(QStatusBar* statusBar);

    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* capsLock_;
    QLabel* numLock_;
    QLabel* scrollLock_;
};

}  // namespace brevant
