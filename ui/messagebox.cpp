/*
 * Routes every message box through ShowMessageBox. It either hands the box to a test hook or shows
 * a real application-modal QMessageBox. A real box can have a trimmed long text, renamed buttons
 * and a check box. A tagged box is also registered so CloseMessageBoxes can end it from elsewhere
 * while its exec runs. The hooks and the tagged-box list live in function-local statics.
 */
#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

CheckBoxHook& CheckHook() {
    static CheckBoxHook hook;
    return hook;
}

// The boxes open now that carry a tag, innermost last.
QList<QPointer<QMessageBox>>& TaggedBoxes() {
    // A QPointer entry turns null if its box is destroyed while listed, and CloseMessageBoxes
    // skips those.
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}

const char TagProperty[] = "brevantBoxTag";

// A box taller than the screen hides its own buttons and the end of its text: a longer text
// shows its first lines, and the whole of it behind Show Details, where it scrolls.
constexpr int MaxShownLines = 20;

}  // namespace

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                   const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton, const MessageBoxExtras& extras) {
    if (Hook()) {
        // With a box hook but no check-box hook, the check box answers unchecked.
        if (extras.checked != nullptr)
            *extras.checked = CheckHook() ? CheckHook()(extras.checkBoxText) : false;
        return Hook()(icon, caption, text, buttons);
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A 25-line text shows its first 20 lines plus "... and 5 more lines", and the full text goes
    // behind Show Details.
    if (lines.size() > MaxShownLines) {
        box.setText(lines.mid(0, MaxShownLines).join(QLatin1Char('\n')) +
                    QStringLiteral("\n\n... and %1 more lines: Show Details lists them all.")
                        .arg(lines.size() - MaxShownLines));
        box.setDetailedText(text);
    }
    for (const auto& [button, words] : extras.buttonTexts) {
        // Buttons not among the shown ones return null and are skipped.
        if (QAbstractButton* shown = box.button(button)) shown->setText(words);
    }
    if (extras.checked != nullptr) {
        auto* check = new QCheckBox(extras.checkBoxText, &box);
        check->setChecked(*extras.checked);
        box.setCheckBox(check);
    }
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    if (!extras.tag.isEmpty()) {
        box.setProperty(TagProperty, extras.tag);
        // The box lives on this stack frame. It is listed just before exec and removed right
        // after, so the list never holds it past this call.
        TaggedBoxes().append(&box);
    }
    const int answer = box.exec();
    TaggedBoxes().removeAll(&box);
    // checkBox() is non-null here because it was set above whenever checked is non-null.
    if (extras.checked != nullptr) *extras.checked = box.checkBox()->isChecked();
    return answer;
}

void CloseMessageBoxes(const QString& tag, QMessageBox::StandardButton answer) {
    for (const QPointer<QMessageBox>& box : TaggedBoxes()) {
        // done(answer) makes that box's exec return answer. An empty tag is never listed, so it
        // closes nothing.
        if (box && box->property(TagProperty).toString() == tag) box->done(answer);
    }
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

void SetCheckBoxHook(CheckBoxHook hook) {
    CheckHook() = std::move(hook);
}
