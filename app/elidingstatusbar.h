// A status bar whose message never runs under the permanent panes: a message too long for the
// room they leave ends in "..." and shows whole in its tooltip.
#pragma once

#include <QStatusBar>

namespace brevant {

class CElidingStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit CElidingStatusBar(QWidget* parent = nullptr);

    // The room the message has: from the left edge to the first permanent pane shown.
    QRect MessageRect() const;
    // Whether the current message is shown cut short.
    bool MessageElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The direct children that stay beside a message (the panes added as permanent).
    QList<QWidget*> PermanentPanes() const;
};

}  // namespace brevant
