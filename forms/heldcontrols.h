// The drop-down list and the check box of a form, which can be held while the logger is busy:
// a held control shows its value, lets the focus and a selection pass through it, and takes no
// change from the mouse, the keys, the wheel or an assistive technology. What the program
// itself sets (a load, a rebuilt list) still shows.
#pragma once

#include <QCheckBox>
#include <QComboBox>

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

}  // namespace brevant::forms
