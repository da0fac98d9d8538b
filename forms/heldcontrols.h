// A form held still while the logger is busy: its drop-down lists and check boxes, which a hold
// keeps from changing, and what the hold does to every control of the form. A held control shows
// its value, lets the focus and a selection pass through it, and takes no change from the mouse,
// the keys, the wheel or an assistive technology. What the program itself sets (a load, a
// rebuilt list) still shows. Also the one way a form hears of the user's choice in a list.
#pragma once

#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>

class QPushButton;

namespace brevant::forms {

class CFormComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Held: the field read-only, the list closed and its item fixed. Let go, the field is as
    // read-only as it was before.
    void SetHeld(bool held);
    bool Held() const { return held_; }

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool held_ = false;
    bool fieldWasReadOnly_ = false;
};

class CFormCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    void SetHeld(bool held) { held_ = held; }
    bool Held() const { return held_; }

protected:
    // A click or a key press does not press a held box; a click from elsewhere (a screen
    // reader's toggle) does not change its state.
    bool hitButton(const QPoint& position) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void nextCheckState() override;

private:
    bool held_ = false;
};

// Every control of a form that a hold keeps still, and how each was before it.
class CHeldControls {
public:
    // An edit box, drop-down list or check box.
    void AddValueControl(QWidget* control) { values_.push_back({control, false}); }
    // One of the form's own buttons, which edit the model.
    void AddButton(QPushButton* button) { buttons_.push_back({button, true}); }
    // Holds the form or lets it go. Only the read-only state, the held state and the buttons
    // change: the control-state rules may hide, show, enable and disable the fields meanwhile,
    // and what they did stays.
    void SetHeld(bool held);
    bool Held() const { return held_; }

private:
    struct ValueControl {
        QWidget* control;
        bool wasReadOnly;
    };
    struct FormButton {
        QPushButton* button;
        bool wasEnabled;
    };
    std::vector<ValueControl> values_;
    std::vector<FormButton> buttons_;
    bool held_ = false;
};

// Runs handler with the item's index when the user chooses an item of list: from the open list,
// with the arrow keys or the wheel. Neither a selection the program makes nor a typed text is a
// choice, even where the list takes the text over as the item it matches (at Enter, on leaving
// the field or on opening the list).
void WatchUserChoice(QComboBox* list, std::function<void(int index)> handler);

}  // namespace brevant::forms
