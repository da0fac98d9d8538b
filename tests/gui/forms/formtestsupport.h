// What the form suites share: a document with its frame and forms, front ends for suites with and
// without operations, a recorder that answers every message box, and what a user does on a form
// (typing, choosing from a list, walking with Tab) and what a person or a screen reader finds on
// it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "document/talmarsetupdoc.h"
#include "forms/formview.h"
#include "ui/messagebox.h"

namespace formtest {

struct ShownBox {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// Records every box the program shows and answers it with OK, while it lives.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        SetMessageBoxHook([this](QMessageBox::Icon icon, const QString& caption,
                                 const QString& text, QMessageBox::StandardButtons) {
            boxes.push_back({icon, caption, text});
            return int(answer);
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<ShownBox> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;  // to every box
};

// The main window as the document sees it: only which form is active.
class TestFrame : public brevant::DocumentFrame {
public:
    void CreateFormViews(brevant::CTalmarSetupDoc&) override {}
    brevant::DocumentView* ActiveView() override { return active; }
    // Makes form the active one, then sends its document's document-wide update.
    void Activate(CFormView& form) {
        active = &form;
        form.Document().UpdateAllViews();
    }

    brevant::DocumentView* active = nullptr;
};

// The desktop's front end in small: progress and the operation's boxes are recorded, and the
// end of a retrieval or default reset reaches the GUI thread as a queued call that lays the
// result over the model and refreshes the forms (load the active form, then every update hook).
class TestFrontEnd : public brevant::OperationFrontEnd {
public:
    TestFrontEnd(brevant::CTalmarSetupDoc& document, TestFrame& frame)
        : document_(document), frame_(frame) {}

    void ShowProgress(int position) override {
        std::lock_guard<std::mutex> hold(mutex_);
        progress_.push_back(position);
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes_.push_back(caption + ": " + text);
    }
    void OperationFinished(const brevant::OperationOutcome& outcome) override {
        QMetaObject::invokeMethod(
            qApp,
            [this, outcome] {
                document_.OnOperationFinished(outcome);
                if (outcome.kind != brevant::OperationKind::Upload) {
                    if (brevant::DocumentView* active = frame_.ActiveView()) active->Load();
                    document_.UpdateAllViews();
                }
                ++finished;
            },
            Qt::QueuedConnection);
    }

    std::vector<int> Progress() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return progress_;
    }
    std::vector<std::string> Boxes() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return boxes_;
    }

    std::atomic<int> finished{0};

private:
    brevant::CTalmarSetupDoc& document_;
    TestFrame& frame_;
    mutable std::mutex mutex_;
    std::vector<int> progress_;
    std::vector<std::string> boxes_;
};

// A document with the defaults of a new one, shown by frame.
inline std::unique_ptr<brevant::CTalmarSetupDoc> DocumentWithDefaults(
    TestFrame& frame, brevant::LinkTiming timing = brevant::LinkTiming::Real()) {
    auto document = std::make_unique<brevant::CTalmarSetupDoc>(timing);
    brevant::ApplyDefaults(document->Model());
    document->SetFrame(&frame);
    return document;
}

// A form made for the document and registered as its next view; it leaves the document's views
// when it goes, so it goes before the document.
template <typename Form>
std::unique_ptr<Form> AddForm(brevant::CTalmarSetupDoc& document) {
    auto form = std::make_unique<Form>(document);
    document.AddView(form.get());
    return form;
}

// Shows the window and makes it the active one, as key input needs; false when it does not
// become active in time.
[[nodiscard]] inline bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

template <typename Control = QWidget>
Control* Find(const CFormView& form, int number) {
    return qobject_cast<Control*>(form.FindControl(number));
}

// Replaces the text of an edit box or of a drop-down list's field by typing.
inline void Type(QWidget* control, const QString& text) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (auto* list = qobject_cast<QComboBox*>(control)) edit = list->lineEdit();
    QVERIFY(edit != nullptr);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, char(c.unicode()));
        } else {  // a key with no Latin key code, as an input method delivers it
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QCOMPARE(edit->text(), text);
}

// How a user picks an item of a closed drop-down list.
enum class Way {
    MouseInOpenList,  // a click on the arrow, then on the item
    KeysInOpenList,   // Alt+Down, the arrow keys to the item, Enter
    ArrowKey,         // Down on the closed list, from the item before
};

// Picks text in the editable list the way a user does, its field taking the focus first.
inline void Choose(QComboBox* list, const QString& text, Way way = Way::MouseInOpenList) {
    const int target = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(target >= 0, qPrintable(text + " is not offered"));
    QLineEdit* field = list->lineEdit();
    field->setFocus();
    QAbstractItemView* view = list->view();
    switch (way) {
        case Way::MouseInOpenList: {
            QTest::mouseClick(list, Qt::LeftButton, {},
                              QPoint(list->width() - 4, list->height() / 2));
            QTRY_VERIFY(view->isVisible());
            const QModelIndex item = view->model()->index(target, list->modelColumn());
            view->scrollTo(item);
            const QPoint place = view->visualRect(item).center();
            // Over to the item first: the list ignores a release where it opened.
            QTest::mouseMove(view->viewport(), place);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place);
            break;
        }
        case Way::KeysInOpenList:
            QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(view->isVisible());
            QTest::keyClick(view, Qt::Key_Home);
            for (int i = 0; i < target; ++i) QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(view->currentIndex().row(), target);
            QTest::keyClick(view, Qt::Key_Return);
            break;
        case Way::ArrowKey:
            QVERIFY2(target > 0, "Down needs an item before the one chosen");
            list->setCurrentIndex(target - 1);
            QTest::keyClick(field, Qt::Key_Down);
            break;
    }
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentText(), text);
}

// The rows of a test that types an item's text into a list: the key that ends the typing
// (finish) and its modifiers.
inline void AddTypingEndRows() {
    QTest::addColumn<int>("finish");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Tab to the next field") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("the list opened") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

// Ends the typing in the list's field with a key: Enter, leaving the field or opening the list
// each make the list take a typed text that one of its items holds over as that item. A list
// opened is closed again with Escape.
inline void FinishTyping(QComboBox* list, int key, int modifiers) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (list->view()->isVisible()) QTest::keyClick(list->view(), Qt::Key_Escape);
    QTRY_VERIFY(!list->view()->isVisible());
}

inline QString ShownText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    return {};
}

inline QStringList ListItems(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

inline QString AccessibleText(QWidget* control, QAccessible::Text which) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(which) : QString();
}

// What a screen reader is told the control is: a drop-down list's description (its name is its
// current item), another control's name.
// A drop-down list is named by its current item; its description begins with its label, then
// the meaning of its setting.
inline QString SpokenName(const QWidget* control) {
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->accessibleDescription().section(QStringLiteral(": "), 0, 0);
    return control->accessibleName();
}

// The text of the label that names the control (its buddy relation), or "".
inline QString LabelledBy(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible) return {};
    // Only a label counts: the group box around a control is also reported as its label.
    for (const auto& relation : accessible->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel*>(relation.first->object()))
            return relation.first->text(QAccessible::Name);
    }
    return {};
}

// The control number of the widget that has the focus (an editable list's field counts as the
// list), or 0.
inline int FocusedControl() {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        bool isNumber = false;
        const int number = w->objectName().toInt(&isNumber);
        if (isNumber) return number;
    }
    return 0;
}

// The numbers of the controls that Tab reaches from control first on, first included, count of
// them in all. The form's window must be active.
inline QList<int> TabStops(const CFormView& form, int first, int count) {
    form.FindControl(first)->setFocus(Qt::TabFocusReason);
    QList<int> visited{FocusedControl()};
    for (int i = 1; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << FocusedControl();
    }
    return visited;
}

}  // namespace formtest

Q_DECLARE_METATYPE(formtest::Way)
