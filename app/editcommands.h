// The Edit menu's Undo, Cut, Copy and Paste: they act on the field that has the focus in the
// window (its own keys reach it first), and the menu enables what that field can do.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QWidget;

namespace brevant {

inline constexpr int EditUndoCommand = 57643;
inline constexpr int EditCutCommand = 57635;
inline constexpr int EditCopyCommand = 57634;
inline constexpr int EditPasteCommand = 57637;

class CEditCommands : public QObject {
public:
    // Adds the commands to menu; they belong to window, which must outlive this object.
    // focusMoved is told each move of the focus, after the commands have followed it.
    CEditCommands(QWidget* window, QMenu* menu,
                  std::function<void(QWidget* old, QWidget* now)> focusMoved);
    ~CEditCommands() override;

    // The commands no longer follow the focus: the window is going, and a dialog that closes
    // moves the focus.
    void Detach();

private:
    // The edit box that has the focus in the window (a drop-down list's field too), or null.
    QLineEdit* FocusedField() const;
    // What the focused field can do; refine adds its undo history and selection.
    void Enable(bool refine);
    void OnFocusChanged(QWidget* old, QWidget* now);

    QWidget* window_;
    QAction* undo_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    std::function<void(QWidget*, QWidget*)> focusMoved_;
    // The field that had the focus last in the window: the commands act on it also while the
    // menu bar has the focus (Alt+E).
    QPointer<QLineEdit> lastField_;
    QMetaObject::Connection focusWatch_;
};

}  // namespace brevant
