/*
 * Takes over status-bar painting while a message is shown. It draws the panel background and the
 * frames of the visible direct child panes itself, then draws the message cut to the room left of
 * the leftmost pane. A tooltip event over that room shows the full message, but only when it was
 * cut. MessageRect is the single measure shared by painting, the elision check and the tooltip, so
 * all three agree.
 */
#include "app/elidingstatusbar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace brevant {

namespace {

// Pixel gap at the left edge and between the message and the first pane.
constexpr int Margin = 6;

}  // namespace

CElidingStatusBar::CElidingStatusBar(QWidget* parent) : QStatusBar(parent) {}

QList<QWidget*> CElidingStatusBar::PermanentPanes() const {
    // A message hides the normal panes; those still shown under one are the permanent ones.
    QList<QWidget*> panes;
    // Only direct children count, and child widgets that are separate windows are left out.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->isWindow() == false) panes.append(child);
    }
    return panes;
}

QRect CElidingStatusBar::MessageRect() const {
    // Each visible pane pulls the right edge to its left minus Margin: width 800 with a pane
    // starting at x 650 gives right 644, so the message spans 6..644.
    int right = width() - Margin;
    for (const QWidget* pane : PermanentPanes())
        right = qMin(right, pane->geometry().left() - Margin);
    QRect room = rect();
    room.setLeft(Margin);
    room.setRight(right);
    return room;
}

bool CElidingStatusBar::MessageElided() const {
    const QString message = currentMessage();
    // An empty message is never elided; otherwise its full width is compared with the room.
    return !message.isEmpty() && fontMetrics().horizontalAdvance(message) > MessageRect().width();
}

void CElidingStatusBar::paintEvent(QPaintEvent* event) {
    const QString message = currentMessage();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // As the plain status bar paints under a message, but with the message fitted to its room.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (QWidget* pane : PermanentPanes()) {
        QStyleOption frame;
        // Each pane's frame is drawn 2 px wider and 1 px taller on every side than the pane.
        frame.rect = pane->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, pane);
    }
    const QRect room = MessageRect();
    painter.setPen(palette().windowText().color());
    // AlignLeading follows the layout direction; the elided text fits the room exactly.
    painter.drawText(room, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(message, Qt::ElideRight, room.width()));
}

bool CElidingStatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && MessageElided()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Outside the message room, and whenever the message fits, the event goes to the base
        // class, so the panes keep their own tooltips.
        if (MessageRect().contains(help->pos())) {
            // Passing the room makes the tooltip hide once the pointer leaves it; returning true
            // consumes the event.
            QToolTip::showText(help->globalPos(), currentMessage(), this, MessageRect());
            return true;
        }
    }
    return QStatusBar::event(event);
}

}  // namespace brevant
