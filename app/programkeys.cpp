#include "app/programkeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <utility>

namespace brevant {

CProgramKeyGuard::CProgramKeyGuard(QWidget* window, QSet<QString> fieldCommands)
    : QObject(window), window_(window), fieldCommands_(std::move(fieldCommands)) {
    // Qt asks the focused field whether it takes a key before any shortcut runs.
    qApp->installEventFilter(this);
}

bool CProgramKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (widget == nullptr || widget->window() != window_ ||
        !IsProgramKey(QKeySequence(key->keyCombination())))
        return false;
    // Not taken by the field: the shortcut runs.
    event->ignore();
    return true;
}

bool CProgramKeyGuard::IsProgramKey(const QKeySequence& key) const {
    for (const QAction* action : window_->findChildren<QAction*>()) {
        if (!fieldCommands_.contains(action->objectName()) && action->shortcuts().contains(key))
            return true;
    }
    return false;
}

}  // namespace brevant
