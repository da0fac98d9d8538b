#include "forms/heldcontrols.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace brevant::forms {

namespace {

// The keys with which an editable list steps to another item or takes its field's text over as
// one (Enter); the others only move the cursor or select in the read-only field.
bool ChangesItem(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4: return true;
        default: return false;
    }
}

bool PressesButton(const QKeyEvent* event) {
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
}

}  // namespace

void CFormComboBox::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    QLineEdit* field = lineEdit();
    if (held) {
        hidePopup();
        if (field != nullptr) {
            fieldWasReadOnly_ = field->isReadOnly();
            field->setReadOnly(true);
        }
    } else if (field != nullptr) {
        field->setReadOnly(fieldWasReadOnly_);
    }
}

bool CFormComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The list watches its field already. A held list takes no key that changes its item at
    // its field either: Enter there would take the field's text over as an item, read-only or
    // not.
    if (held_ && watched == lineEdit() && event->type() == QEvent::KeyPress &&
        ChangesItem(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void CFormComboBox::showPopup() {
    if (!held_) QComboBox::showPopup();
}

void CFormComboBox::keyPressEvent(QKeyEvent* event) {
    if (held_ && ChangesItem(event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CFormComboBox::wheelEvent(QWheelEvent* event) {
    // The form scrolls instead, as it does over any field.
    if (held_) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

bool CFormCheckBox::hitButton(const QPoint& position) const {
    return !held_ && QCheckBox::hitButton(position);
}

void CFormCheckBox::keyPressEvent(QKeyEvent* event) {
    if (held_ && PressesButton(event)) {
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void CFormCheckBox::keyReleaseEvent(QKeyEvent* event) {
    if (held_ && PressesButton(event)) {
        event->accept();
        return;
    }
    QCheckBox::keyReleaseEvent(event);
}

void CFormCheckBox::nextCheckState() {
    if (!held_) QCheckBox::nextCheckState();
}

}  // namespace brevant::forms
