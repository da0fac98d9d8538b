#include "ui/messagebox.h"

#include <QStringList>

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// A box taller than the screen hides its own buttons and the end of its text: a longer text
// shows its first lines, and the whole of it behind Show Details, where it scrolls.
constexpr int MaxShownLines = 20;

}  // namespace

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                   const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton) {
    if (Hook()) return Hook()(icon, caption, text, buttons);
    QMessageBox box(icon, caption, text, buttons, parent);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > MaxShownLines) {
        box.setText(lines.mid(0, MaxShownLines).join(QLatin1Char('\n')) +
                    QStringLiteral("\n\n... and %1 more lines: Show Details lists them all.")
                        .arg(lines.size() - MaxShownLines));
        box.setDetailedText(text);
    }
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return box.exec();
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}
