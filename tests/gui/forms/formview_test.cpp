// The form frame with the system and modem forms against a setup document, driven as a user
// does: what a form shows of the model, what typing and saving store, a rejected number, the
// port list, masked fields, the control-state rule, names for assistive technology and the
// tab order.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "forms/formfactory.h"
#include "forms/modemview.h"
#include "forms/systemview.h"
#include "formtestsupport.h"
#include "model/settingsreference.h"
#include "tests/qtest/qtestsuites.h"

using namespace brevant;
using namespace brevant::forms;
using namespace formtest;

namespace {

// A form with a grid of channel rows, as the input forms are built.
class GridForm : public CFormView {
public:
    // Builds form number 1 with one row per analog channel. Each channel takes four control
    // numbers starting at 1070, measure at the base and range two above it, so AIN1 uses 1070 and
    // 1072 and AIN2 uses 1074 and 1076.
    GridForm(CTalmarSetupDoc& document)
        : CFormView(document, 1) {
        // Check box bound as a flag to Analog[k].Measure. For k = 1 the number is 1070 + 4 = 1074,
        // the box the grid test finds named "AIN2 MEASURE".
        const auto measure = [](size_t k) {
            return Check(1070 + 4 * int(k),
                         Flag(ChannelField(&ConfigurationModel::Analog, k, &AnalogInput::Measure)));
        };
        // Drop-down list bound as text to Analog[k].Range and filled from AnalogRanges. For k = 0
        // the number is 1072 and for k = 1 it is 1076; the grid test expects 8 items, the third
        // being "625".
        const auto range = [](size_t k) {
            return DropDown(1072 + 4 * int(k),
                            Text(ChannelField(&ConfigurationModel::Analog, k, &AnalogInput::Range)),
                            Items(AnalogRanges));
        };
        // A header row, then two channel rows. std::nullopt leaves the OUTPUT cell of each row
        // without a control, and each cell is named by its row and then its column, as in "AIN2
        // MEASURE".
        AddGrid({{"MEASURE", "OUTPUT", "RANGE"},
                 {{"AIN1", {measure(0), std::nullopt, range(0)}},
                  {"AIN2", {measure(1), std::nullopt, range(1)}}}});
        // The numbers given here are the binding order, and every bound control must be in it.
        // IncompleteForm shows that leaving one out makes construction throw std::logic_error.
        FinishForm(WithPcCom({1070, 1072, 1074, 1076}));
    }
};

// A form whose binding order leaves a bound control out.
class IncompleteForm : public CFormView {
public:
    // Form number 7 binds the Name edit box, 1526, but its binding order holds only the PC COM
    // controls. FinishForm therefore throws std::logic_error, which the last test expects.
    IncompleteForm(CTalmarSetupDoc& document)
        : CFormView(document, 7) {
        // The row's label is "Name" and its edit box is bound as text to System.Name.
        AddRows({Row("Name", Edit(1526, Text(ModelField(&ConfigurationModel::System,
                                                        &SystemSettings::Name))))});
        FinishForm({PcCom().baudRate, PcCom().port, PcCom().setSystemTime, PcCom().device});
    }
};

}  // namespace

// Each test gets a new document with default settings, a system form and a modem form registered
// as its views, the system form as the active one, and a recorder that answers every message box
// with OK.
class FormViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyFormHasItsGroupAndPcComGroup_data();
    void everyFormHasItsGroupAndPcComGroup();
    void aFormShowsTheModel();
    void typedValuesAreStoredOnSave();
    void aRejectedFieldLeavesTheModelAsItWas_data();
    void aRejectedFieldLeavesTheModelAsItWas();
    void aTooLongValueReadFromAFileIsKept();
    void thePortListHoldsTheProbedPortsSortedAsText();
    void maskedFieldsShowAndStoreWhatWasTyped();
    void theEwsBoxIsEnabledOnceTheSystemFormIsActive();
    void theSystemFormFollowsTheModelWhileHiddenTheModemFormDoesNot();
    void controlsAreNamedForAssistiveTechnology_data();
    void controlsAreNamedForAssistiveTechnology();
    void tabOrderFollowsTheLayout_data();
    void tabOrderFollowsTheLayout();
    void gridCellsAreNamedByRowAndColumnAndBoundToTheirChannel();
    void aBindingLeftOutOfTheOrderIsCaughtWhenTheFormIsBuilt();

private:
    // Any number other than the system form's maps to the modem form, so data rows may use only
    // these two form numbers.
    CFormView& Form(int number) {
        if (number == CSystemView::Number) return *system_;
        return *modem_;
    }

    std::unique_ptr<CTalmarSetupDoc> document_;
    // Lives as long as the fixture, so it outlives every document that init points at it. init
    // resets its active form before each test.
    TestFrame frame_;
    std::unique_ptr<CSystemView> system_;
    std::unique_ptr<CModemView> modem_;
    // Held by pointer so that init installs a new hook per test and cleanup removes it before the
    // forms go.
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

// The document comes first because each form registers itself with it. The system form is made
// active by setting the pointer directly rather than through Activate, so no update is sent here;
// the EWS test relies on its box still being disabled afterwards.
void FormViewTest::init() {
    document_ = DocumentWithDefaults(frame_);
    system_ = AddForm<CSystemView>(*document_);
    modem_ = AddForm<CModemView>(*document_);
    frame_.active = system_.get();
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

// The recorder's hook is removed first. The forms go before the document because each leaves the
// document's views when destroyed.
void FormViewTest::cleanup() {
    boxes_.reset();
    modem_.reset();
    system_.reset();
    document_.reset();
}

// One row per configuration form: its number and the caption of its own group box.
void FormViewTest::everyFormHasItsGroupAndPcComGroup_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::newRow("analog") << 1 << "ANALOG";
    QTest::newRow("digital") << 2 << "DIGITAL";
    QTest::newRow("serial") << 3 << "SERIAL";
    QTest::newRow("internal") << 4 << "INTERNAL";
    QTest::newRow("outputs") << 5 << "OUTPUT";
    QTest::newRow("early warning") << 6 << "EARLY WARNING SYSTEM";
    QTest::newRow("system") << 7 << "SYSTEM";
    QTest::newRow("modem") << 8 << "MODEM";
}

// Each form is built by the factory with no parent. The test checks that its group boxes are
// exactly its own group followed by "PC COM", and that the PC COM controls exist under that form's
// numbers and carry their labels and names.
void FormViewTest::everyFormHasItsGroupAndPcComGroup() {
    QFETCH(int, number);
    QFETCH(QString, caption);
    std::unique_ptr<CFormView> form(
        CreateConfigurationForm(number, *document_, nullptr));
    QVERIFY(form);
    QCOMPARE(form->FormNumber(), number);

    QStringList groups;
    for (QGroupBox* group : form->findChildren<QGroupBox*>()) groups << group->title();
    QCOMPARE(groups, QStringList({caption, "PC COM"}));

    // The PC COM numbers depend on the form. The tab-order rows show the system form's send and
    // retrieve buttons as 1502 and 1503 and the modem form's as 1517 and 1518.
    const CFormView::PcComNumbers& pcCom = CFormView::PcComNumbersOf(number);
    QComboBox* port = Find<QComboBox>(*form, pcCom.port);
    QComboBox* baud = Find<QComboBox>(*form, pcCom.baudRate);
    QCheckBox* setSystemTime = Find<QCheckBox>(*form, pcCom.setSystemTime);
    QComboBox* device = Find<QComboBox>(*form, pcCom.device);
    QPushButton* send = Find<QPushButton>(*form, pcCom.send);
    QPushButton* retrieve = Find<QPushButton>(*form, pcCom.retrieve);
    QVERIFY(port && baud && setSystemTime && device && send && retrieve);
    QCOMPARE(form->ProgressBar(), Find<QProgressBar>(*form, pcCom.progress));
    QCOMPARE(form->ProgressBar()->minimum(), 0);
    QCOMPARE(form->ProgressBar()->maximum(), 100);

    QVERIFY(port->isEditable() && baud->isEditable() && device->isEditable());
    // NoInsert keeps a typed port that the probe did not find from being added as a list item.
    QCOMPARE(port->insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(baud->count(), 7);
    QCOMPARE(baud->itemText(0), "1200");
    QCOMPARE(baud->itemText(6), "115200");
    QCOMPARE(device->count(), 0);

    // Found by a person and by assistive technology alike.
    QCOMPARE(LabelledBy(port), "Port");
    // SpokenName cuts the description at the first ": ", so "Port: The PC's port…" yields "Port".
    QCOMPARE(SpokenName(port), "Port");
    QVERIFY(port->accessibleDescription().endsWith(": The PC's port the logger is connected to. "
                                                   "It stays on the PC and is not sent."));
    // The list's edit field carries the same name as the list, so the name is also read when the
    // field has the focus.
    QCOMPARE(AccessibleText(port->lineEdit(), QAccessible::Name), "Port");
    QCOMPARE(LabelledBy(baud), "Baud rate");
    QCOMPARE(SpokenName(baud), "Baud rate");
    QCOMPARE(AccessibleText(setSystemTime, QAccessible::Name), "Set System Time");
    QCOMPARE(LabelledBy(device), "Select Device");
    QCOMPARE(SpokenName(device), "Select Device");
    QCOMPARE(AccessibleText(form->ProgressBar(), QAccessible::Name), "Progress");
    QCOMPARE(AccessibleText(send, QAccessible::Name), "Send");
    QCOMPARE(AccessibleText(retrieve, QAccessible::Name), "Retrieve");
}

// Every shown field is set to a distinct value, both forms are loaded, and each control's text is
// then compared with the model. A control number can mean different settings on the two forms:
// 1075 is EWS on the system form and TimeZone on the modem form.
void FormViewTest::aFormShowsTheModel() {
    ConfigurationModel& model = document_->Model();
    SystemSettings& s = model.System;
    s.SN = "0102123456";
    s.Firmware = "V2.31";
    s.Name = "Millbrook Weir";
    s.MeasInterval = 60;
    s.MeasDelay = 5;
    // A negative interval is shown with its sign, "-1".
    s.LogInterval = -1;
    // Shown rounded to two decimals, "2500.12", which the save at the end writes back.
    s.Vref = 2500.123f;
    s.Serial1 = "9600";
    s.Serial2 = "4800";  // not an item: shown all the same
    s.DataFormat = "CSV";
    s.RS485 = 1;
    s.EWS = 1;
    s.Date = {"16", "12", "2024"};
    s.Time = {"13", "05", "59"};
    s.SetTime = 1;
    ModemSettings& m = model.Modem;
    m.ModemInterval = 0.5f;
    m.ModemOnTime = {6, 30};
    // The largest 32-bit unsigned value, shown in full rather than wrapped.
    m.ModemOnDuration = 4294967295u;
    m.TimeZone = -5;
    m.ModemMode = "ftp";
    m.APN = "internet.example";
    // Port, baud rate, the set-system-time flag and the device, shown in the PC COM group of both
    // forms.
    model.PcCom = {"COM3", "19200", 1, "BrevantGSM"};

    system_->Load();
    modem_->Load();

    const std::vector<std::pair<int, QString>> systemTexts = {
        {1525, "0102123456"}, {1542, "V2.31"}, {1526, "Millbrook Weir"},
        {1527, "60"},         {1528, "5"},     {1529, "-1"},
        {1531, "2500.12"},    {1532, "9600"},  {1533, "4800"},
        {1534, "CSV"},        {1536, "16"},    {1537, "12"},
        {1538, "2024"},       {1539, "13"},    {1540, "05"},
        {1541, "59"},         {1103, "COM3"},  {1105, "19200"},
        {1108, "BrevantGSM"}};
    // The control number is the failure message, so a mismatch names the field.
    for (const auto& [number, text] : systemTexts)
        QVERIFY2(ShownText(Find(*system_, number)) == text, qPrintable(QString::number(number)));
    // 1074 is RS485, 1075 EWS, 1109 SetTime and 1107 the PC COM set-system-time box; the model
    // sets each to 1.
    QVERIFY(Find<QCheckBox>(*system_, 1074)->isChecked());
    QVERIFY(Find<QCheckBox>(*system_, 1075)->isChecked());
    QVERIFY(Find<QCheckBox>(*system_, 1109)->isChecked());
    QVERIFY(Find<QCheckBox>(*system_, 1107)->isChecked());
    // Bound to nothing: always unchecked.
    QVERIFY(!Find<QCheckBox>(*system_, 1076)->isChecked());
    QVERIFY(!Find<QCheckBox>(*system_, 1077)->isChecked());

    // ModemOnTime {6, 30} is split into an hour box, 1060, and a minute box, 1069.
    const std::vector<std::pair<int, QString>> modemTexts = {{1058, "0.5"},
                                                             {1060, "6"},
                                                             {1069, "30"},
                                                             {1061, "4294967295"},
                                                             {1075, "-5"},
                                                             {1109, "ftp"},
                                                             {1063, "internet.example"},
                                                             {1103, "COM3"},
                                                             {1105, "19200"}};
    for (const auto& [number, text] : modemTexts)
        QVERIFY2(ShownText(Find(*modem_, number)) == text, qPrintable(QString::number(number)));

    // The shown Vref is what the next save stores.
    QVERIFY(system_->Save());
    // Save parses the shown text, so 2500.123f becomes 2500.12f in the model.
    QCOMPARE(s.Vref, 2500.12f);
}

// Blanks around an integer, as in "60 " and " 600", are accepted, and the stored value is the
// integer. DataFormat and RS485Address are stored as the typed text.
void FormViewTest::typedValuesAreStoredOnSave() {
    system_->Load();
    modem_->Load();
    // Shown so that typing reaches the widgets.
    system_->show();

    Type(Find(*system_, 1526), "Riverside Station");
    Type(Find(*system_, 1527), "60 ");
    Type(Find(*system_, 1528), "255");
    Type(Find(*system_, 1529), " 600");
    Type(Find(*system_, 1530), "-3600");
    Type(Find(*system_, 1532), "115200");
    Type(Find(*system_, 1534), "5");
    Type(Find(*system_, 1535), "12");
    Type(Find(*system_, 1538), "2025");
    Type(Find(*system_, 1541), "07");
    Type(Find(*system_, 1105), "4800");
    Type(Find(*system_, 1108), "Palmeta");
    // Space flips each box once. The later checks for 1 therefore mean that both boxes start
    // unchecked under the defaults.
    for (int box : {1109, 1107}) {
        Find(*system_, box)->setFocus();
        QTest::keyClick(Find(*system_, box), Qt::Key_Space);
    }
    QVERIFY(system_->Save());
    // No box was shown, so no field was refused.
    QVERIFY(boxes_->boxes.empty());

    const ConfigurationModel& model = document_->Model();
    QCOMPARE(model.System.Name, "Riverside Station");
    QCOMPARE(model.System.MeasInterval, 60);
    QCOMPARE(model.System.MeasDelay, 255);
    QCOMPARE(model.System.LogInterval, 600);
    QCOMPARE(model.System.RepInterval, -3600);
    QCOMPARE(model.System.Serial1, "115200");
    QCOMPARE(model.System.DataFormat, "5");
    QCOMPARE(model.System.RS485Address, "12");
    QCOMPARE(model.System.Date.Year, "2025");
    QCOMPARE(model.System.Time.Second, "07");
    QCOMPARE(model.System.SetTime, 1);
    QCOMPARE(model.PcCom.BaudRate, "4800");
    QCOMPARE(model.PcCom.Device, "Palmeta");
    QCOMPARE(model.PcCom.SetSystemTime, 1);

    system_->hide();
    modem_->show();
    // Both forms bind PcCom, so the modem form shows the baud rate that the system form's save
    // stored.
    modem_->Load();  // as a switch to the form does: the PC COM group shows the same settings
    QVERIFY(Find<QCheckBox>(*modem_, 1107)->isChecked());
    QCOMPARE(ShownText(Find(*modem_, 1105)), "4800");
    Type(Find(*modem_, 1058), "0.5");
    Type(Find(*modem_, 1060), "23");
    Type(Find(*modem_, 1061), "15");
    Type(Find(*modem_, 1075), "-5");
    Type(Find(*modem_, 1109), "ftp");
    Type(Find(*modem_, 1067), "+15550100");
    Type(Find(*modem_, 1077), "192.0.2.21:5000");
    QVERIFY(modem_->Save());
    QCOMPARE(model.Modem.ModemInterval, 0.5f);
    // Hour and duration are unsigned, hence the u literals.
    QCOMPARE(model.Modem.ModemOnTime.Hour, 23u);
    QCOMPARE(model.Modem.ModemOnDuration, 15u);
    QCOMPARE(model.Modem.TimeZone, -5);
    QCOMPARE(model.Modem.ModemMode, "ftp");  // as typed, not the item "FTP"
    QCOMPARE(model.Modem.SmsCenter, "+15550100");
    QCOMPARE(model.Modem.IPConfig, "192.0.2.21:5000");
}

// Also texts whose line the logger would cut.
void FormViewTest::aRejectedFieldLeavesTheModelAsItWas_data() {
    // Each row types a refused value into field. It also types a valid value into a field saved
    // before it and one saved after it, whose changes must not reach the model either.
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("before");  // a field saved before it: not stored either (0: none)
    QTest::addColumn<QString>("beforeText");
    QTest::addColumn<int>("after");  // a field of the form saved after it: not stored
    QTest::addColumn<QString>("afterText");

    const int system = CSystemView::Number;
    const int modem = CModemView::Number;
    // 256 is one past the top of MeasDelay's 0–255 range.
    QTest::newRow("MeasDelay 256")
        << system << 1528 << "256"
        << "Enter an integer between 0 and 255." << 1527 << "45" << 1526 << "Not stored";
    // Here the field saved after is the PC COM baud rate, 1105, so a refusal also keeps the PC COM
    // group from being stored.
    QTest::newRow("MeasDelay 256 leaves the PC COM group unstored")
        << system << 1528 << "256"
        << "Enter an integer between 0 and 255." << 1527 << "30" << 1105 << "38400";
    // "12a" is not an integer; before 0 means that no earlier field is typed.
    QTest::newRow("MeasInterval 12a") << system << 1527 << "12a"
                                      << "Enter an integer." << 0 << "" << 1532 << "300";
    // An empty RepInterval is refused like a non-number.
    QTest::newRow("RepInterval empty") << system << 1530 << ""
                                       << "Enter an integer." << 1529 << "900" << 1535 << "7";
    // A comma is not taken as a decimal point.
    QTest::newRow("ModemInterval 1,5") << modem << 1058 << "1,5"
                                       << "Enter a number." << 0 << "" << 1063 << "apn.example";
    // The hour is unsigned, so -1 is refused.
    QTest::newRow("ModemOnTime hour -1")
        << modem << 1060 << "-1"
        << "Enter a positive integer." << 1058 << "0.5" << 1109 << "ftp";
    // "+0" is refused for TimeZone, although "-5" is accepted.
    QTest::newRow("TimeZone +0") << modem << 1075 << "+0"
                                 << "Enter an integer." << 1061 << "15" << 1105 << "38400";
    // A text the logger would cut: "Name " and 122 characters and CR are 128 bytes.
    QTest::newRow("Name too long for the logger")
        << system << 1526 << QString(122, 'n')
        << "Name is too long for the logger: its line would be 128 bytes, and the logger takes "
           "at most 127.\nShorten the text."
        << 1527 << "45" << 1532 << "300";
    // "APN " (4) plus 200 characters plus CR comes to 205 bytes, over the 127 the logger takes.
    QTest::newRow("APN too long for the logger")
        << modem << 1063 << QString(200, 'a')
        << "APN is too long for the logger: its line would be 205 bytes, and the logger takes "
           "at most 127.\nShorten the text."
        << 1062 << "1234" << 1064 << "192.0.2.1";
}

void FormViewTest::aTooLongValueReadFromAFileIsKept() {
    // A setup file keeps whatever it holds; only a text changed on the form is refused.
    ConfigurationModel& model = document_->Model();
    // The name's line would be 5 + 150 + 1 = 156 bytes, yet saving succeeds because the field was
    // not changed on the form.
    const std::string longName(150, 'f');
    model.System.Name = longName;
    system_->Load();
    system_->show();
    QVERIFY(system_->Save());
    QVERIFY(boxes_->boxes.empty());
    QCOMPARE(model.System.Name, longName);

    // The line is 5 + 140 + 1 = 146 bytes for a typed text, so one box is shown and the model
    // keeps the longer name read earlier.
    Type(Find(*system_, 1526), QString(140, 'g'));
    QVERIFY(!system_->Save());
    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(model.System.Name, longName);
    // A valid text typed after the refusal is stored normally.
    Type(Find(*system_, 1526), "Riverside");
    QVERIFY(system_->Save());
    QCOMPARE(model.System.Name, "Riverside");
}

// The form is loaded and shown active, because key input needs an active window. The texts shown
// before typing are kept, so that a fresh form loading the model can prove that nothing was
// stored.
void FormViewTest::aRejectedFieldLeavesTheModelAsItWas() {
    QFETCH(int, form);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, before);
    QFETCH(QString, beforeText);
    QFETCH(int, after);
    QFETCH(QString, afterText);

    CFormView& view = Form(form);
    view.Load();
    QVERIFY(ShowActive(&view));
    const QString fieldShown = ShownText(Find(view, field));
    const QString beforeShown = before != 0 ? ShownText(Find(view, before)) : QString();
    const QString afterShown = ShownText(Find(view, after));
    // Without a real change, the check that the field saved after was not stored would prove
    // nothing.
    QVERIFY(afterShown != afterText);
    if (before != 0) Type(Find(view, before), beforeText);
    Type(Find(view, after), afterText);
    // The refused field is typed last, so the focus has to be moved back to it by the refusal.
    Type(Find(view, field), typed);

    QVERIFY(!view.Save());
    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(boxes_->boxes[0].icon, QMessageBox::Warning);
    // The caption names the field: "Enter an integer." alone does not say which.
    QVERIFY(!Find(view, field)->accessibleName().isEmpty());
    // The caption is the field's accessible name followed by " - BrevantSetup".
    QCOMPARE(boxes_->boxes[0].caption, Find(view, field)->accessibleName() + " - BrevantSetup");
    QCOMPARE(boxes_->boxes[0].text, message);

    // The focus is in the rejected field, its whole text selected to be typed over.
    QCOMPARE(FocusedControl(), field);
    // The refused fields in these rows are edit boxes.
    auto* edit = Find<QLineEdit>(view, field);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->selectedText(), typed);

    // The model as another form of the same kind shows it: nothing of the form was stored,
    // and every field still shows what was typed.
    std::unique_ptr<CFormView> fresh(CreateConfigurationForm(form, *document_, nullptr));
    // A form made from the model alone shows what was stored: the texts from before typing.
    fresh->Load();
    if (before != 0) QCOMPARE(ShownText(Find(*fresh, before)), beforeShown);
    QCOMPARE(ShownText(Find(*fresh, field)), fieldShown);
    QCOMPARE(ShownText(Find(*fresh, after)), afterShown);
    // The refused form itself still shows everything typed, so the user loses no input.
    if (before != 0) QCOMPARE(ShownText(Find(view, before)), beforeText);
    QCOMPARE(ShownText(Find(view, after)), afterText);
}

// AvailablePorts is indexed by port number. OnInitialUpdate rebuilds the list from it, sorting the
// names as text, so COM10 and COM11 come before COM2.
void FormViewTest::thePortListHoldsTheProbedPortsSortedAsText() {
    ConfigurationModel& model = document_->Model();
    QComboBox* ports = Find<QComboBox>(*system_, 1103);

    // Marks ports 1, 2, 3, 10 and 11 as found.
    for (int n : {1, 2, 3, 10, 11}) model.AvailablePorts[n] = 1;
    model.PcCom.Port.clear();
    system_->OnInitialUpdate();
    QCOMPARE(ListItems(ports), QStringList({"COM1", "COM10", "COM11", "COM2", "COM3"}));
    // With no Port set, the first item is shown; it becomes Port only when saved.
    QCOMPARE(ports->currentText(), "COM1");
    QVERIFY(system_->Save());
    QCOMPARE(model.PcCom.Port, "COM1");  // the first port becomes Port at the next save

    // A port the probe did not find is shown all the same.
    model.PcCom.Port = "COM7";
    system_->OnInitialUpdate();
    // COM7 was not found by the probe, but it is shown without being added to the five items.
    QCOMPARE(ports->currentText(), "COM7");
    QCOMPARE(ListItems(ports).size(), 5);

    // A new probe that finds fewer ports: the list is rebuilt.
    model.AvailablePorts = {};
    model.AvailablePorts[2] = 1;
    system_->OnInitialUpdate();
    QCOMPARE(ListItems(ports), QStringList({"COM2"}));
    QCOMPARE(ports->currentText(), "COM7");

    // No port at all and no Port: the field stays empty.
    model.AvailablePorts = {};
    model.PcCom.Port.clear();
    system_->OnInitialUpdate();
    QCOMPARE(ports->count(), 0);
    QCOMPARE(ports->currentText(), "");
}

void FormViewTest::maskedFieldsShowAndStoreWhatWasTyped() {
    // The modem fields that show a mask.
    const std::vector<int> masked = {1062, 1073, 1071, 1079};
    // Every edit box on the form is checked, including a drop-down list's field. Such a field has
    // no number as its object name, so toInt gives 0, which is not in the list; it must therefore
    // show its text normally.
    for (QLineEdit* edit : modem_->findChildren<QLineEdit*>()) {
        const int number = edit->objectName().toInt();
        const bool isMasked = std::find(masked.begin(), masked.end(), number) != masked.end();
        QVERIFY2((edit->echoMode() == QLineEdit::Password) == isMasked,
                 qPrintable(edit->objectName()));
    }
    for (QLineEdit* edit : system_->findChildren<QLineEdit*>())
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);

    ConfigurationModel& model = document_->Model();
    // Load puts the plain text into the masked field: text() returns it, while the accessible
    // value must not contain it.
    model.Modem.Password = "sample-mail-pw";
    modem_->Load();
    QCOMPARE(Find<QLineEdit>(*modem_, 1073)->text(), "sample-mail-pw");
    // What a screen reader is given of a masked field is its mask, never the text.
    QVERIFY(!AccessibleText(Find(*modem_, 1073), QAccessible::Value).contains("sample"));

    modem_->show();
    Type(Find(*modem_, 1062), "0042");
    // Blanks and a non-ASCII letter, typed through Type's input-method path, are stored unchanged.
    // The model holds the letter as UTF-8, which is why the comparison uses \xc3\xb6.
    Type(Find(*modem_, 1071), QString::fromUtf8(" p@ss wörd "));
    QVERIFY(modem_->Save());
    QCOMPARE(model.Modem.ModemPIN, "0042");
    QCOMPARE(model.Modem.PasswordConfig, " p@ss w\xc3\xb6rd ");
}

// EWS, 1075, starts disabled. Activating the modem form sends an update but leaves the box
// disabled; activating the system form enables it, while the fixed disabled controls stay so.
void FormViewTest::theEwsBoxIsEnabledOnceTheSystemFormIsActive() {
    QCheckBox* ews = Find<QCheckBox>(*system_, 1075);
    // SN, Firmware, Vref, RS485 and the two unbound boxes, disabled by the layout.
    const std::vector<int> alwaysDisabled = {1525, 1542, 1531, 1074, 1076, 1077};
    QVERIFY(!ews->isEnabled());
    // The modem's ModemOnTime minute box is disabled from the start.
    QVERIFY(!Find(*modem_, 1069)->isEnabled());

    // While another form is active, the system form keeps its layout's states.
    frame_.Activate(*modem_);
    QVERIFY(!ews->isEnabled());

    frame_.Activate(*system_);
    QVERIFY(ews->isEnabled());
    QVERIFY(!ews->isHidden());
    for (int number : alwaysDisabled)
        QVERIFY2(!Find(*system_, number)->isEnabled(), qPrintable(QString::number(number)));

    // The user can now check it; RS485 only shows what the model holds.
    system_->show();
    // RS485 is disabled, so only the model can check it: it is set to 1 and loaded.
    document_->Model().System.RS485 = 1;
    system_->Load();
    ews->setFocus();
    QTest::keyClick(ews, Qt::Key_Space);
    QVERIFY(system_->Save());
    // The key press from the unchecked state stores 1.
    QCOMPARE(document_->Model().System.EWS, 1);
    QVERIFY(Find<QCheckBox>(*system_, 1074)->isChecked());
}

// UpdateAllViews reloads the system form from the model while it is hidden. The modem form keeps
// what its last Load showed, an empty APN under the defaults.
void FormViewTest::theSystemFormFollowsTheModelWhileHiddenTheModemFormDoesNot() {
    system_->Load();
    modem_->Load();
    document_->Model().System.Name = "Updated";
    document_->Model().Modem.APN = "updated.example";
    document_->UpdateAllViews();
    QCOMPARE(ShownText(Find(*system_, 1526)), "Updated");
    QCOMPARE(ShownText(Find(*modem_, 1063)), "");
}

void FormViewTest::controlsAreNamedForAssistiveTechnology_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("control");
    // The first of a group of controls (day of Date) has the label; the ones after it (month) have
    // none and are told apart by their names.
    QTest::addColumn<QString>("label");  // the label that names it, or "" when none does
    QTest::addColumn<QString>("name");   // its accessible name (not for a drop-down list)
    QTest::addColumn<QString>("description");

    const int system = CSystemView::Number;
    const int modem = CModemView::Number;
    QTest::newRow("edit box") << system << 1527 << "MeasInterval"
                              << "MeasInterval"
                              << "";
    QTest::newRow("disabled edit box") << system << 1525 << "SN"
                                       << "SN"
                                       << "";
    QTest::newRow("first of three") << system << 1536 << "Date"
                                    << "Date day"
                                    << "";
    QTest::newRow("second of three") << system << 1537 << ""
                                     << "Date month"
                                     << "";
    QTest::newRow("check box beside a label") << system << 1075 << "EWS"
                                              << "EWS"
                                              << "";
    QTest::newRow("check box with a caption") << system << 1109 << ""
                                              << "Set Time"
                                              << "";
    QTest::newRow("drop-down list") << system << 1532 << "Serial1"
                                    << ""
                                    << "Serial1";
    QTest::newRow("button") << system << 1582 << ""
                            << "Set Default Config"
                            << "";
    QTest::newRow("disabled minute") << modem << 1069 << ""
                                     << "ModemOnTime minute"
                                     << "";
    QTest::newRow("masked field") << modem << 1062 << "ModemPIN"
                                  << "ModemPIN"
                                  << "";
    QTest::newRow("label with a blank") << modem << 1067 << "SMS Center"
                                        << "SMS Center"
                                        << "";
    QTest::newRow("modem drop-down list") << modem << 1109 << "ModemMode"
                                          << ""
                                          << "ModemMode";
}

// The expected description is built from FindSetting's meaning, or "" when the control has no
// setting. For a list it is the description column, then ": ", then the meaning.
void FormViewTest::controlsAreNamedForAssistiveTechnology() {
    QFETCH(int, form);
    QFETCH(int, control);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(QString, description);

    QWidget* widget = Find(Form(form), control);
    QVERIFY(widget);
    // The object name is the control number as text, which FocusedControl and the masked-field
    // test depend on.
    QCOMPARE(widget->objectName(), QString::number(control));
    QCOMPARE(LabelledBy(widget), label);
    if (!name.isEmpty()) QCOMPARE(AccessibleText(widget, QAccessible::Name), name);
    // Then what the setting does; a drop-down list's description begins with its label.
    const SettingDescription* setting = FindSetting(form, control);
    const QString meaning = setting != nullptr ? QString::fromStdString(setting->meaning) : "";
    QCOMPARE(AccessibleText(widget, QAccessible::Description),
             description.isEmpty() ? meaning : description + ": " + meaning);
    // The list's field is named by the list's label and described by the meaning alone.
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(AccessibleText(list->lineEdit(), QAccessible::Name), description);
        QCOMPARE(AccessibleText(list->lineEdit(), QAccessible::Description), meaning);
    }
}

// Each order ends with its first control again, showing that Tab wraps around. The system row
// leaves out 1525, 1531 and 1542, which are disabled, and the modem row leaves out 1069.
void FormViewTest::tabOrderFollowsTheLayout_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QList<int>>("order");
    // Disabled controls are passed over; the EWS box is enabled by the form's rule.
    QTest::newRow("system") << CSystemView::Number
                            << QList<int>{1526, 1527, 1528, 1529, 1530, 1532, 1533, 1534, 1535,
                                          1075, 1536, 1537, 1538, 1539, 1540, 1541, 1109, 1582,
                                          1103, 1105, 1107, 1108, 1502, 1503, 1526};
    QTest::newRow("modem") << CModemView::Number
                           << QList<int>{1058, 1060, 1061, 1062, 1063, 1064, 1065, 1070, 1072,
                                         1073, 1074, 1075, 1109, 1067, 1076, 1077, 1068, 1071,
                                         1078, 1079, 1103, 1105, 1107, 1108, 1517, 1518, 1058};
}

void FormViewTest::tabOrderFollowsTheLayout() {
    QFETCH(int, form);
    QFETCH(QList<int>, order);

    CFormView& view = Form(form);
    // Activated before it is shown, so the system form's EWS box, 1075, is enabled and becomes a
    // tab stop.
    frame_.Activate(view);
    QVERIFY(ShowActive(&view));
    // The row's size is the number of stops, so 25 entries take 24 Tab presses.
    QCOMPARE(TabStops(view, order.front(), order.size()), order);
}

// The grid form is built directly and not added to the document's views, so only its own Load
// fills it.
void FormViewTest::gridCellsAreNamedByRowAndColumnAndBoundToTheirChannel() {
    GridForm form(*document_);
    QCheckBox* measure2 = Find<QCheckBox>(form, 1074);
    QComboBox* range1 = Find<QComboBox>(form, 1072);
    QVERIFY(measure2 && range1);
    QCOMPARE(AccessibleText(measure2, QAccessible::Name), "AIN2 MEASURE");
    QCOMPARE(range1->accessibleDescription(), "AIN1 RANGE");
    // The eight items come from AnalogRanges.
    QCOMPARE(range1->count(), 8);
    QCOMPARE(range1->itemText(2), "625");

    ConfigurationModel& model = document_->Model();
    model.Analog[1].Measure = 1;
    model.Analog[0].Range = "1250";
    form.Load();
    QVERIFY(measure2->isChecked());
    QVERIFY(!Find<QCheckBox>(form, 1070)->isChecked());
    QCOMPARE(range1->currentText(), "1250");

    form.show();
    // 1076 is AIN2's range. "39" is not an item, yet it is stored as typed, and AIN1's range is
    // left as loaded.
    Type(Find(form, 1076), "39");
    QVERIFY(form.Save());
    QCOMPARE(model.Analog[1].Range, "39");
    QCOMPARE(model.Analog[0].Range, "1250");
}

void FormViewTest::aBindingLeftOutOfTheOrderIsCaughtWhenTheFormIsBuilt() {
    // The braces build a temporary IncompleteForm, and the exception comes from FinishForm inside
    // its constructor.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, IncompleteForm{*document_});
}

BREVANT_QTEST(FormViewTest);
#include "formview_test.moc"
