// The forms in the program's own window: Send and Retrieve at one place on the screen whichever
// form is shown, and the forms held still while the logger is busy, against the logger
// simulator: nothing typed during a send is taken or lost, and afterwards every control is as
// it was.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "forms/formview.h"
#include "tests/gui/app/apptestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

Q_DECLARE_METATYPE(std::optional<QSize>)

namespace {

constexpr int Timeout = 60000;  // ms; a slow logger, and sanitizer builds
const QString SentVerdict = QStringLiteral("The logger holds every setting that was sent.");

CFormView& Form(CMainFrame& frame, int number) {
    return dynamic_cast<CFormView&>(*frame.Form(number));
}

QGroupBox* PcComGroup(const CFormView& form) {
    for (QGroupBox* group : form.findChildren<QGroupBox*>()) {
        if (group->title() == QStringLiteral("PC COM")) return group;
    }
    return nullptr;
}

QRect OnScreen(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// What a person sees of a control and what it lets them do.
struct ControlState {
    int number;  // the form's number times 10000, plus the control's
    bool enabled;
    bool hidden;
    bool readOnly;
    QColor background;
};

// The same state, whatever the background: a field edited since the last retrieval is tinted.
bool operator==(const ControlState& a, const ControlState& b) {
    return a.number == b.number && a.enabled == b.enabled && a.hidden == b.hidden &&
           a.readOnly == b.readOnly;
}

char* toString(const ControlState& state) {
    return qstrdup(qPrintable(QStringLiteral("%1 %2 %3 %4")
                                  .arg(state.number)
                                  .arg(state.enabled ? "enabled" : "disabled")
                                  .arg(state.hidden ? "hidden" : "shown")
                                  .arg(state.readOnly ? "read-only" : "editable")));
}

const QLineEdit* FieldOf(const QWidget* control) {
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->lineEdit();
    return qobject_cast<const QLineEdit*>(control);
}

// Every bound control of every form, and the form's own buttons.
std::vector<ControlState> States(CMainFrame& frame) {
    std::vector<ControlState> states;
    for (int number = 1; number <= 8; ++number) {
        CFormView& form = Form(frame, number);
        std::vector<int> controls;
        for (const auto& [control, name] : form.BoundControls()) controls.push_back(control);
        controls.push_back(form.PcCom().send);
        if (number == 7) controls.push_back(1582);  // Set Default Config
        for (int control : controls) {
            QWidget* widget = form.FindControl(control);
            const QLineEdit* field = FieldOf(widget);
            states.push_back({number * 10000 + control, widget->isEnabled(), widget->isHidden(),
                              field != nullptr && field->isReadOnly(),
                              widget->palette().color(QPalette::Active, QPalette::Base)});
        }
    }
    return states;
}

}  // namespace

class FormWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", home_.path().toLocal8Bit());  // Send's backups
    }

    void cleanup() {
        app_.reset();
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
        QCOMPARE(BusyFlags.load(), 0u);
    }

    void sendAndRetrieveStayAtOnePlaceOnEveryForm_data();
    void sendAndRetrieveStayAtOnePlaceOnEveryForm();
    void theFormsTakeNoEditWhileASendRunsAndAreAsBeforeAfterIt();

private:
    // Retrieve on the analog form, with the simulator's port and speed.
    void Retrieve(CMainFrame& frame);
    CMainFrame& Start();

    QTemporaryDir home_;
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
};

CMainFrame& FormWindowTest::Start() {
    logger_.emplace();
    logger_->Start();
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);
    app_ = StartProgram();
    if (!app_) qFatal("the program did not start");
    return *app_->MainFrame();
}

void FormWindowTest::Retrieve(CMainFrame& frame) {
    ClickFormButton(frame, 1);
    TypeInto(Control(frame, 1, 1103), QStringLiteral("COM250"));
    TypeInto(Control(frame, 1, 1105), QString::number(logger_->LineSpeed()));
    Click(Control(frame, 1, 1506));
    QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(QString::fromStdString(app_->Document()->Model().System.SN),
             QString::fromStdString(logger_->Configuration().System.SN));
}

void FormWindowTest::sendAndRetrieveStayAtOnePlaceOnEveryForm_data() {
    QTest::addColumn<std::optional<QSize>>("window");
    QTest::newRow("the window as it starts") << std::optional<QSize>();
    QTest::newRow("a small window") << std::optional<QSize>(QSize(800, 480));
    QTest::newRow("a large monitor") << std::optional<QSize>(QSize(1920, 1000));
}

void FormWindowTest::sendAndRetrieveStayAtOnePlaceOnEveryForm() {
    QFETCH(std::optional<QSize>, window);
    CMainFrame& frame = Start();
    if (window) frame.resize(*window);
    QRect send, retrieve, stop, pcCom;
    for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 1}) {
        ClickFormButton(frame, number);
        CFormView& form = Form(frame, number);
        QTRY_VERIFY(form.isVisible());
        QCoreApplication::processEvents();  // the first visit lays the form out
        QGroupBox* group = PcComGroup(form);
        QVERIFY(group != nullptr);
        auto* stopButton = group->findChild<QPushButton*>(QStringLiteral("stop"));
        QVERIFY(stopButton != nullptr);
        const QRect shown[] = {OnScreen(form.FindControl(form.PcCom().send)),
                               OnScreen(form.FindControl(form.PcCom().retrieve)),
                               OnScreen(stopButton), OnScreen(group)};
        // Wholly in the window, and where the first form had them.
        for (const QRect& rect : shown) QVERIFY(OnScreen(&frame).contains(rect));
        if (number == 1 && send.isNull()) {
            send = shown[0];
            retrieve = shown[1];
            stop = shown[2];
            pcCom = shown[3];
            continue;
        }
        const QString where = QStringLiteral("on form %1").arg(number);
        QVERIFY2(shown[0] == send, qPrintable("Send moved " + where));
        QVERIFY2(shown[1] == retrieve, qPrintable("Retrieve moved " + where));
        QVERIFY2(shown[2] == stop, qPrintable("Stop moved " + where));
        QVERIFY2(shown[3] == pcCom, qPrintable("the PC COM group moved or changed " + where));
    }
}

void FormWindowTest::theFormsTakeNoEditWhileASendRunsAndAreAsBeforeAfterIt() {
    CMainFrame& frame = Start();
    MessageBoxes boxes;
    Retrieve(frame);
    // Every form visited once, so that each shows what its control-state rules make of it.
    for (int number : {2, 3, 4, 5, 6, 8, 7}) ClickFormButton(frame, number);
    const std::vector<ControlState> before = States(frame);
    QCOMPARE(QApplication::activeWindow(), &frame);

    // A slow logger: the send runs while the user goes on. The name is typed, and the send
    // started from the keyboard, the focus still in the name.
    sim::FaultOptions slow;
    slow.slowBaud = 1200;
    logger_->SetFaults(slow);
    boxes.Clear();
    auto* name = qobject_cast<QLineEdit*>(Control(frame, 7, 1526));
    const QString typed = QStringLiteral("Typed Before Send");
    TypeInto(name, typed);
    QTest::keyClick(name, Qt::Key_F9);  // Logger > Send
    QVERIFY(app_->Document()->Runner().Running());
    QCOMPARE(QApplication::focusWidget(), name);

    // Nothing reaches the name: no key, no paste, no undo of what was typed before.
    QVERIFY(name->isReadOnly());
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted During Send"));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(name->text(), typed);
    TypeInto(name, QStringLiteral("Typed During Send"));
    QCOMPARE(name->text(), typed);
    // Tab goes on to the next field; the name can still be selected and copied.
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Control(frame, 7, 1527));
    name->selectAll();
    QCOMPARE(name->selectedText(), typed);
    // A drop-down list neither opens nor steps to another item, with the mouse or the keys.
    auto* serial1 = qobject_cast<QComboBox*>(Control(frame, 7, 1532));
    const QString speed = serial1->currentText();
    Click(serial1);
    QVERIFY(!serial1->view()->isVisible());
    for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Return}) {
        QTest::keyClick(serial1->lineEdit(), key);
        QTest::keyClick(serial1, key);
    }
    QTest::keyClick(serial1, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!serial1->view()->isVisible());
    QCOMPARE(serial1->currentText(), speed);
    // Check boxes keep their state, of the form's own and of the PC COM group.
    for (int number : {1109, Form(frame, 7).PcCom().setSystemTime}) {
        auto* box = qobject_cast<QCheckBox*>(Control(frame, 7, number));
        const bool checked = box->isChecked();
        Click(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->isChecked(), checked);
    }
    // Set Default Config waits with Send and Retrieve; Stop is there.
    QVERIFY(!Control(frame, 7, 1582)->isEnabled());
    QVERIFY(!Control(frame, 7, Form(frame, 7).PcCom().retrieve)->isEnabled());
    QVERIFY(PcComGroup(Form(frame, 7))->findChild<QPushButton*>("stop")->isEnabled());

    // The table cells of the outputs and early-warning forms are held as well.
    ClickFormButton(frame, 5);
    auto* vect = qobject_cast<QCheckBox*>(Control(frame, 5, 1431));  // OUT1 VECT
    QWidget* alias = Control(frame, 5, 1316);                        // OUT1 ALIAS
    QVERIFY(vect != nullptr && alias != nullptr);
    const bool vectChecked = vect->isChecked();
    Click(vect);
    QCOMPARE(vect->isChecked(), vectChecked);
    const QString aliasText = TextOf(alias);
    TypeInto(alias, QStringLiteral("Typed"));
    QCOMPARE(TextOf(alias), aliasText);
    ClickFormButton(frame, 6);
    auto* t3 = qobject_cast<QCheckBox*>(Control(frame, 6, 1010));  // rule 2 T3
    const bool t3Checked = t3->isChecked();
    Click(t3);
    QCOMPARE(t3->isChecked(), t3Checked);
    ClickFormButton(frame, 7);

    // On every form each field reads as read-only and looks it.
    for (const ControlState& state : States(frame)) {
        const CFormView& form = Form(frame, state.number / 10000);
        const int number = state.number % 10000;
        if (number == form.PcCom().send || number == 1582) continue;
        QWidget* control = form.FindControl(number);
        const QString which = QString::number(state.number);
        if (FieldOf(control) != nullptr) QVERIFY2(state.readOnly, qPrintable(which));
        QVERIFY2(state.background == control->palette().color(QPalette::Active, QPalette::Window),
                 qPrintable(which + " does not look read-only"));
    }

    // The logger speeds up; the send ends with what the forms showed when it started.
    logger_->SetFaults({});
    QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{SentVerdict}, Timeout);
    QCOMPARE(QString::fromStdString(logger_->Configuration().System.Name), typed);
    QCOMPARE(name->text(), typed);

    // Every control is as it was: editable again, and what the rules disabled or hid still is.
    const std::vector<ControlState> after = States(frame);
    QCOMPARE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i], before[i]);
        const CFormView& form = Form(frame, after[i].number / 10000);
        QVERIFY(after[i].background != form.palette().color(QPalette::Active, QPalette::Window));
    }
    QVERIFY(!Control(frame, 7, 1525)->isEnabled());  // SN, which the logger reports
    TypeInto(name, QStringLiteral("Typed After Send"));
    QCOMPARE(name->text(), QStringLiteral("Typed After Send"));
}

BREVANT_QTEST(FormWindowTest);
#include "formwindow_test.moc"
