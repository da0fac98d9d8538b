#include "forms/heldcontrols.h"

#include <utility>

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

#include "forms/formhelp.h"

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

// Qt reports two things as the activation of an item of an editable list: the user's choice of
// an item (from the open list, with the arrow keys or the wheel), and a typed text that matches
// an item, taken over when Enter is pressed or the field is left. Only the first is a choice; the
// input that came last tells them apart. The open list reports its choice right after it closes.
class UserChoiceWatch : public QObject {
public:
    UserChoiceWatch(QComboBox* list, std::function<void(int)> onChosen)
        : QObject(list), openList_(list->view()->window()), onChosen_(std::move(onChosen)) {
        // The list holds the focus and hands key and focus events on to its field; a key sent
        // to the field itself, as an input method may, passes the field first.
        list->installEventFilter(this);
        if (list->lineEdit() != nullptr) list->lineEdit()->installEventFilter(this);
        openList_->installEventFilter(this);
        connect(list, &QComboBox::activated, this, [this](int index) {
            if (choosing_) onChosen_(index);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == openList_) {
            if (event->type() == QEvent::Hide) choosing_ = true;
            return false;
        }
        switch (event->type()) {
            case QEvent::KeyPress: {
                // The arrow keys step through the items; Enter takes the typed text over.
                const int key = static_cast<QKeyEvent*>(event)->key();
                choosing_ = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                            key == Qt::Key_PageDown;
                break;
            }
            case QEvent::Wheel: choosing_ = true; break;
            // Also when the list opens: the field's typed text is taken over first.
            case QEvent::FocusOut: choosing_ = false; break;
            default: break;
        }
        return false;
    }

private:
    QWidget* openList_;
    std::function<void(int)> onChosen_;
    bool choosing_ = false;
};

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

void CHeldControls::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    for (ValueControl& value : values_) {
        QWidget* control = value.control;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (held) value.wasReadOnly = edit->isReadOnly();
            edit->setReadOnly(held || value.wasReadOnly);
        } else if (auto* list = dynamic_cast<CFormComboBox*>(control)) {
            list->SetHeld(held);
        } else if (auto* box = dynamic_cast<CFormCheckBox*>(control)) {
            box->SetHeld(held);
        }
        ShowFieldState(control, held);
    }
    for (FormButton& button : buttons_) {
        if (held) button.wasEnabled = button.button->isEnabled();
        button.button->setEnabled(!held && button.wasEnabled);
    }
}

void WatchUserChoice(QComboBox* list, std::function<void(int index)> handler) {
    new UserChoiceWatch(list, std::move(handler));
}

}  // namespace brevant::forms
