// What the form suites share: a recorder that answers every message box, a frame that names
// the active form, and typing into a control as a user does.
#pragma once

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include "doc/talmarsetupdoc.h"
#include "forms/formview.h"
#include "forms/messagebox.h"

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
            return int(QMessageBox::Ok);
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<ShownBox> boxes;
};

// The main window as the document sees it: only which form is active.
class TestFrame : public brevant::DocumentFrame {
public:
    void CreateFormViews(brevant::CTalmarSetupDoc&) override {}
    brevant::DocumentView* ActiveView() override { return active; }
    brevant::DocumentView* active = nullptr;
};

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

inline QString ShownText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    return {};
}

}  // namespace formtest
