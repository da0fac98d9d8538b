// The serial and internal input forms against a setup document, driven as a user does: the
// DRIVER lists built from the logger's driver report (by hand and from the logger simulator), a
// driver the report lacks, the internal form's operand lists before and after its rules, chosen
// and typed operands, the fixed quantity names, and both forms following the model while hidden.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "forms/internalview.h"
#include "forms/serialview.h"
#include "formtestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace formtest;

namespace {

// Upper bound, in milliseconds, on the wait for the simulated logger's retrieval to finish before
// the test fails.
constexpr int OperationTimeoutMs = 60000;

// Control numbers of one serial channel row, in the column order MEASURE, COM, BRATE, BITS,
// PARITY, STOPB, DRIVER, ADDRESS, which the serial tests rely on when they pair these fields with
// column names.
struct SerialNumbers {
    int measure, com, baudRate, bits, parity, stopBits, driver, address;
};

// SIN1 to SIN8 as the layout numbers them.
constexpr std::array<SerialNumbers, 8> SerialRows = {{
    {1393, 1008, 1394, 1395, 1396, 1006, 1009, 1397},
    {1398, 1015, 1399, 1400, 1401, 1013, 1016, 1066},
    {1402, 1022, 1403, 1404, 1405, 1020, 1023, 1406},
    {1407, 1029, 1408, 1409, 1410, 1027, 1030, 1411},
    {1412, 1036, 1413, 1414, 1415, 1034, 1037, 1069},
    {1416, 1043, 1417, 1418, 1419, 1041, 1044, 1420},
    {1421, 1050, 1422, 1423, 1424, 1048, 1051, 1071},
    {1425, 1056, 1426, 1427, 1428, 1055, 1057, 1429},
}};

// Control numbers of one internal channel row: its two operand lists and its OUTPUT box.
struct InternalNumbers {
    int input1, input2, output;
};

// IIN1 to IIN19 as the layout numbers them.
constexpr std::array<InternalNumbers, 19> InternalRows = {{
    {1003, 1004, 1379}, {1010, 1011, 1380}, {1017, 1018, 1381}, {1024, 1025, 1382},
    {1031, 1032, 1383}, {1038, 1039, 1384}, {1045, 1046, 1385}, {1052, 1053, 1386},
    {1059, 1060, 1387}, {1066, 1067, 1388}, {1108, 1109, 1389}, {1115, 1116, 1390},
    {1122, 1123, 1391}, {1129, 1130, 1392}, {1124, 1125, 1393}, {1131, 1132, 1394},
    {1133, 1134, 1395}, {1135, 1136, 1396}, {1137, 1138, 1397},
}};

// The fixed quantity label expected in grid column 4 of each internal row, indexed from IIN1, so
// entry k is compared with grid row k + 1.
const QStringList QuantityNames = {
    "V3V",   "VRTC", "VPOWER", "VOUT",  "VMAIN", "PA",  "GSM",  "RG10M",    "RG1H",    "RG6H",
    "RG24H", "A-B",  "IIN13",  "IIN14", "TD",    "QNH", "ACCU", "SUM1_24H", "SUM2_24H"};

// A serial-driver report as the retrieval stores it: one "Number,Kind,Name" per entry, from
// entry 0 on.
std::array<SerialDriverEntry, SerialDriverCapacity> DriverReport(const QStringList& entries) {
    // Value-initialised, so every entry past the given ones is zeroed and the first unset entry
    // carries number 0.
    std::array<SerialDriverEntry, SerialDriverCapacity> report{};
    // Precondition: entries.size() must not exceed SerialDriverCapacity, because report[i] is
    // indexed without a check.
    for (int i = 0; i < entries.size(); ++i) {
        // value() yields an empty string for a missing part, so a short entry gives 0 for number
        // or kind; mid(2).join(',') keeps commas inside a name, so "3,1,A,B" gives the name "A,B".
        const QStringList parts = entries[i].split(',');
        report[i] = {parts.value(0).toInt(), parts.value(1).toInt(),
                     parts.mid(2).join(',').toStdString()};
    }
    return report;
}

// A list's state as a person sees it once the form is shown.
QString StateOf(const QWidget* list) {
    // A hidden list is reported apart from a disabled one, and a hidden list that is still enabled
    // gets its own state, so the tests can tell whether the rules also disabled it.
    if (list->isHidden()) return list->isEnabled() ? "hidden but enabled" : "hidden";
    return list->isEnabled() ? "open" : "disabled";
}

// The grid of channel rows: the one whose first row is labelled rowLabel.
QGridLayout* ChannelGrid(const QWidget& form, const QString& rowLabel) {
    // Every grid in the form is tried, nested ones included; row 0 holds the column headings, so a
    // grid is recognised by the label in row 1, column 0, and nullptr is returned when none
    // matches.
    for (QGridLayout* grid : form.findChildren<QGridLayout*>()) {
        // itemAtPosition gives null for an empty cell, so that is checked before its widget is
        // read.
        QLayoutItem* first = grid->itemAtPosition(1, 0);
        auto* label = first ? qobject_cast<QLabel*>(first->widget()) : nullptr;
        if (label && label->text() == rowLabel) return grid;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, so every test starts from a fresh
// document carrying both forms.
class SerialInternalTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyDriverListHoldsNoneAloneBeforeAnyRetrieval();
    void theDriverListsHoldEachReportedDriverOnceInAlphabeticalOrder_data();
    void theDriverListsHoldEachReportedDriverOnceInAlphabeticalOrder();
    void theSerialFormShowsAndStoresEveryChannelAndKeepsAnUnreportedDriver();
    void afterARetrievalTheDriverListsHoldTheLoggersDriversAndBothFormsFollow();

    void theInternalListsFollowTheLayoutThenTheRules_data();
    void theInternalListsFollowTheLayoutThenTheRules();
    void theInternalFormFollowsTheModelWhileHiddenAndStoresChosenAndTypedOperands();
    void rulesAppliedWhileAnOperationHoldsTheFormStandAfterIt();

    void tabOrderRunsAlongEachRow_data();
    void tabOrderRunsAlongEachRow();

private:
    // Owns the configuration model that both forms load from and save to.
    std::unique_ptr<CTalmarSetupDoc> document_;
    TestFrame frame_;
    // Receives the document's operation callbacks; the retrieval test reads its finished count and
    // its recorded message boxes.
    std::unique_ptr<TestFrontEnd> frontEnd_;
    std::unique_ptr<CSerialView> serial_;
    std::unique_ptr<CInternalView> internal_;
    // Records message boxes the forms raise, so a Save can be checked for raising none.
    std::unique_ptr<MessageBoxRecorder> boxes_;
    // Set only by the retrieval test; every other test leaves it empty.
    std::unique_ptr<sim::LoggerSimulator> logger_;
};

void SerialInternalTest::init() {
    document_ = DocumentWithDefaults(frame_, LinkTiming::Compressed());
    // The front end and both forms are built on the document, so it has to exist first.
    frontEnd_ = std::make_unique<TestFrontEnd>(*document_, frame_);
    serial_ = AddForm<CSerialView>(*document_);
    internal_ = AddForm<CInternalView>(*document_);
    // The serial form starts active and the internal form stays hidden until a test activates it;
    // the "while hidden" checks depend on this.
    frame_.active = serial_.get();
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void SerialInternalTest::cleanup() {
    // The recorder and both forms are released before the document they are attached to.
    boxes_.reset();
    internal_.reset();
    serial_.reset();
    document_.reset();  // stops and joins an operation still running
    // The front end is released only after the document has joined its operation, so that
    // operation cannot report to a destroyed front end.
    frontEnd_.reset();
    // The simulator goes last, once no operation can still reach its device.
    logger_.reset();
    frame_.active = nullptr;
}

// Before any driver report exists, each list holds only NONE while its field still shows the
// channel's own Driver.
void SerialInternalTest::everyDriverListHoldsNoneAloneBeforeAnyRetrieval() {
    document_->SendInitialUpdate();
    for (const SerialNumbers& n : SerialRows) {
        auto* driver = Find<QComboBox>(*serial_, n.driver);
        QVERIFY(driver && driver->isEditable());
        QCOMPARE(ListItems(driver), QStringList{"NONE"});
        QCOMPARE(driver->currentText(), "");  // the new document's Driver, not the item
    }
}

void SerialInternalTest::theDriverListsHoldEachReportedDriverOnceInAlphabeticalOrder_data() {
    QTest::addColumn<QStringList>("report");  // from entry 0 on
    QTest::addColumn<QStringList>("items");

    // Only kind 1 entries are drivers; kind 0 entries such as TA, RH and LEVEL are values of the
    // driver before them and are left out, and NONE is sorted in with the rest.
    QTest::newRow("values of a driver are skipped")
        << QStringList{"0,0,",   "1,1,WEATHER_STATION", "2,0,TA",
                       "3,0,RH", "4,1,RADAR_LEVEL",     "5,0,LEVEL"}
        << QStringList{"NONE", "RADAR_LEVEL", "WEATHER_STATION"};
    QTest::newRow("a driver reported twice is listed once")
        << QStringList{"0,0,", "1,1,SDI12", "2,0,V1", "3,1,SDI12"} << QStringList{"NONE", "SDI12"};
    // "Modbus" matches the start of the listed MODBUS_RTU when case is ignored, so it is dropped.
    QTest::newRow("the beginning of a listed name, case aside, is left out")
        << QStringList{"0,0,", "1,1,MODBUS_RTU", "2,1,Modbus"} << QStringList{"MODBUS_RTU", "NONE"};
    // The prefix rule works one way only: MODBUS_RTU starts with the listed MODBUS and is still
    // added.
    QTest::newRow("a name that starts with a listed one is added")
        << QStringList{"0,0,", "1,1,MODBUS", "2,1,MODBUS_RTU"}
        << QStringList{"MODBUS", "MODBUS_RTU", "NONE"};
    // The first entry numbered 0 after entry 0 ends the walk, so NMEA_GPS is never read.
    QTest::newRow("an entry with number 0 ends the walk")
        << QStringList{"0,0,", "1,1,SDI12", "0,1,AFTER_THE_END", "3,1,NMEA_GPS"}
        << QStringList{"NONE", "SDI12"};
    // Entry 0 is skipped whatever its number and kind hold.
    QTest::newRow("entry 0 is the report's column line, never a driver")
        << QStringList{"7,1,ENTRY_ZERO", "1,1,SDI12"} << QStringList{"NONE", "SDI12"};
    // Sorting ignores case, so "nmea" lands between ALPHA and NONE.
    QTest::newRow("alphabetical, case aside")
        << QStringList{"0,0,", "1,1,weather", "2,1,ALPHA", "3,1,nmea", "4,1,Zeta"}
        << QStringList{"ALPHA", "nmea", "NONE", "weather", "Zeta"};

    // Every entry from 1 up to the capacity gets a nonzero number, so no 0 ends the walk early; of
    // the two drivers placed at 254 and 255, only LAST_READ may be listed.
    QStringList full{"0,0,"};
    for (int i = 1; i < SerialDriverCapacity; ++i) full << QString("%1,0,VALUE").arg(i);
    full[254] = "254,1,LAST_READ";
    full[255] = "255,1,NEVER_READ";
    QTest::newRow("the walk stops before entry 255") << full << QStringList{"LAST_READ", "NONE"};
}

void SerialInternalTest::theDriverListsHoldEachReportedDriverOnceInAlphabeticalOrder() {
    QFETCH(QStringList, report);
    QFETCH(QStringList, items);
    ConfigurationModel& model = document_->Model();
    // SIN2's Driver is set before any update, so the final check can see it shown again after the
    // lists are rebuilt.
    model.Serial[1].Driver = "SDI12";

    // An earlier report is replaced, not added to; the form is rebuilt while hidden.
    document_->SendInitialUpdate();
    // This report is set after the initial update, and the following check comes after nothing but
    // a change of active form, which leaves the serial form hidden.
    model.SerialDriverList = DriverReport({"0,0,", "1,1,EARLIER_DRIVER"});
    frame_.Activate(*internal_);
    // 1009 is SIN1's DRIVER list.
    QCOMPARE(ListItems(Find<QComboBox>(*serial_, 1009)), QStringList({"EARLIER_DRIVER", "NONE"}));

    model.SerialDriverList = DriverReport(report);
    // The second report arrives through a document-wide update, and every row must hold exactly
    // the expected items, with EARLIER_DRIVER gone.
    document_->UpdateAllViews();
    for (const SerialNumbers& n : SerialRows)
        QCOMPARE(ListItems(Find<QComboBox>(*serial_, n.driver)), items);
    // Every field shows its channel's Driver again, not the list's first item.
    QCOMPARE(ShownText(Find(*serial_, 1009)), "");
    QCOMPARE(ShownText(Find(*serial_, 1016)), "SDI12");
}

void SerialInternalTest::theSerialFormShowsAndStoresEveryChannelAndKeepsAnUnreportedDriver() {
    ConfigurationModel& model = document_->Model();
    model.SerialDriverList = DriverReport({"0,0,", "1,1,SDI12", "2,1,RADAR_LEVEL"});
    // Each channel gets values built from its number, so a value shown in the wrong row fails: k =
    // 2 (SIN3) gets Measure 0, COM3, 3200, 3b, Par3, 3s, DRIVER_3 and A3.
    for (int k = 0; k < 8; ++k) {
        const QString c = QString::number(k + 1);
        model.Serial[k] = {k % 2,
                           ("COM" + c).toStdString(),
                           (c + "200").toStdString(),
                           (c + "b").toStdString(),
                           ("Par" + c).toStdString(),
                           (c + "s").toStdString(),
                           ("DRIVER_" + c).toStdString(),
                           ("A" + c).toStdString()};
    }
    // SIN2 takes a driver the report holds, so a reported and an unreported driver are both shown.
    model.Serial[1].Driver = "SDI12";
    document_->SendInitialUpdate();

    // Each spoken name is the row name followed by one of these columns, for example "SIN3 BITS".
    const QStringList columns = {"MEASURE", "COM",   "BRATE",  "BITS",
                                 "PARITY",  "STOPB", "DRIVER", "ADDRESS"};
    for (int k = 0; k < 8; ++k) {
        const SerialNumbers& n = SerialRows[k];
        const SerialInput& in = model.Serial[k];
        const std::array<int, 8> cells = {n.measure, n.com,      n.baudRate, n.bits,
                                          n.parity,  n.stopBits, n.driver,   n.address};
        for (int c = 0; c < 8; ++c) {
            QWidget* control = Find(*serial_, cells[c]);
            QVERIFY2(control, qPrintable(QString::number(cells[c])));
            QCOMPARE(SpokenName(control), QString("SIN%1 %2").arg(k + 1).arg(columns[c]));
        }
        // The Measure box is ticked only when the stored value is 1.
        QCOMPARE(Find<QCheckBox>(*serial_, n.measure)->isChecked(), in.Measure == 1);
        const std::vector<std::pair<int, std::string>> texts = {
            {n.com, in.Com},        {n.baudRate, in.BaudRate}, {n.bits, in.Bits},
            {n.parity, in.Parity},  {n.stopBits, in.StopBits}, {n.driver, in.Driver},
            {n.address, in.Address}};
        for (const auto& [number, text] : texts)
            QCOMPARE(ShownText(Find(*serial_, number)), QString::fromStdString(text));
    }
    // 1008 is SIN1's COM list, 1394 its speed list with ten items and 1396 its parity list.
    QCOMPARE(ListItems(Find<QComboBox>(*serial_, 1008)), QStringList({"COM1", "COM2"}));
    QCOMPARE(ListItems(Find<QComboBox>(*serial_, 1394)).size(), 10);
    QCOMPARE(ListItems(Find<QComboBox>(*serial_, 1396)), QStringList({"None", "Even", "Odd"}));

    // A typed speed the list lacks and a ticked box are stored; a driver the report lacks is
    // kept as it stands.
    serial_->show();
    // 1403 is SIN3's speed and 1402 its Measure box; Space on the focused box turns the Measure
    // that k % 2 left at 0 into 1.
    Type(Find(*serial_, 1403), "14400");
    Find(*serial_, 1402)->setFocus();
    QTest::keyClick(Find(*serial_, 1402), Qt::Key_Space);
    // Save must succeed without raising a single message box.
    QVERIFY(serial_->Save());
    QVERIFY(boxes_->boxes.empty());
    QCOMPARE(model.Serial[2].BaudRate, "14400");
    QCOMPARE(model.Serial[2].Measure, 1);
    // DRIVER_3 was shown in a list that lacks it and is stored unchanged; the check on 1023
    // confirms it was not added to that list.
    QCOMPARE(model.Serial[2].Driver, "DRIVER_3");
    QCOMPARE(model.Serial[1].Driver, "SDI12");
    QVERIFY(!ListItems(Find<QComboBox>(*serial_, 1023)).contains("DRIVER_3"));
}

void SerialInternalTest::afterARetrievalTheDriverListsHoldTheLoggersDriversAndBothFormsFollow() {
    logger_ = std::make_unique<sim::LoggerSimulator>();
    logger_->Start();
    // The port map is passed through the environment and points the name COM250 at the simulator's
    // device; the last argument 1 overwrites any value already set.
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);
    // The new document is made after the map is set, so its PC COM port reads COM250.
    QVERIFY(document_->OnNewDocument());
    document_->SendInitialUpdate();
    QCOMPARE(ShownText(serial_->FindControl(1103)), "COM250");
    serial_->show();
    // The PC COM speed typed here matches the simulator's line speed.
    Type(serial_->FindControl(1105), QString::number(logger_->LineSpeed()));

    // A retrieval while the serial form is shown, as its Retrieve starts one in the program;
    // the internal form stays hidden.
    const int before = frontEnd_->finished.load();
    QVERIFY(serial_->Save());
    QVERIFY(document_->StartRetrieval(*frontEnd_));
    QVERIFY(QTest::qWaitFor(
        [&] { return frontEnd_->finished.load() == before + 1 && !document_->Runner().Running(); },
        OperationTimeoutMs));
    // The front end must have shown no message during the retrieval.
    QCOMPARE(frontEnd_->Boxes(), std::vector<std::string>{});

    // The expected list is built from the simulator's drivers by the same rules: NONE plus every
    // kind 1 name, sorted with case ignored.
    QStringList drivers{"NONE"};
    for (const SerialDriverEntry& entry : sim::SerialDrivers())
        if (entry.Kind == 1) drivers << QString::fromStdString(entry.Name);
    drivers.sort(Qt::CaseInsensitive);
    for (const SerialNumbers& n : SerialRows)
        QCOMPARE(ListItems(Find<QComboBox>(*serial_, n.driver)), drivers);

    // The simulator's configuration, against which the values the forms show are compared.
    const ConfigurationModel logger = logger_->Configuration();
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(ShownText(Find(*serial_, SerialRows[k].driver)),
                 QString::fromStdString(logger.Serial[k].Driver));
    }
    // IIN12 (index 11) is the first row whose operands are bound; the internal form stayed hidden
    // during the retrieval and must still show the retrieved values.
    const InternalNumbers& iin12 = InternalRows[11];
    QCOMPARE(ShownText(Find(*internal_, iin12.input1)),
             QString::fromStdString(logger.Internal[11].Input1));
    QCOMPARE(ShownText(Find(*internal_, iin12.input2)),
             QString::fromStdString(logger.Internal[11].Input2));
    QCOMPARE(ShownText(Find(*internal_, iin12.output)),
             QString::fromStdString(logger.Internal[11].Output));
    // Guards against a pass where the retrieved operand only equals the default.
    QVERIFY(logger.Internal[11].Input1 != "0");  // the simulator's are not the defaults
}

void SerialInternalTest::theInternalListsFollowTheLayoutThenTheRules_data() {
    QTest::addColumn<int>("row");  // 0 for IIN1
    QTest::addColumn<QString>("input1Layout");
    QTest::addColumn<QString>("input2Layout");
    QTest::addColumn<QString>("input1Rules");
    QTest::addColumn<QString>("input2Rules");
    // 33 means a full list, "0" followed by O1 to O32; 0 means an empty list.
    QTest::addColumn<int>("items1");  // 33: "0" and "O1" to "O32"
    QTest::addColumn<int>("items2");

    // IIN1 to IIN7 have both lists hidden and empty, before and after the rules.
    for (int k = 0; k < 7; ++k) {
        QTest::addRow("IIN%d", k + 1) << k << "hidden"
                                      << "hidden"
                                      << "hidden"
                                      << "hidden" << 0 << 0;
    }
    // IIN8 to IIN11 keep an empty, disabled first list and a hidden second.
    for (int k = 7; k < 11; ++k) {
        QTest::addRow("IIN%d", k + 1) << k << "disabled"
                                      << "hidden"
                                      << "disabled"
                                      << "hidden" << 0 << 0;
    }
    // From IIN12 on, both lists start disabled by the layout and the rules open the first, full
    // list; the second varies by row.
    const auto operands = [](int k, const char* input2Rules, int items2) {
        QTest::addRow("IIN%d", k + 1) << k << "disabled"
                                      << "disabled"
                                      << "open" << input2Rules << 33 << items2;
    };
    operands(11, "open", 33);
    // IIN13 and IIN14 have empty second lists that stay hidden.
    operands(12, "hidden", 0);
    operands(13, "hidden", 0);
    operands(14, "open", 33);
    operands(15, "open", 33);
    // IIN17 to IIN19 carry full second lists that the rules hide anyway.
    operands(16, "hidden", 33);
    operands(17, "hidden", 33);
    operands(18, "hidden", 33);
}

void SerialInternalTest::theInternalListsFollowTheLayoutThenTheRules() {
    QFETCH(int, row);
    QFETCH(QString, input1Layout);
    QFETCH(QString, input2Layout);
    QFETCH(QString, input1Rules);
    QFETCH(QString, input2Rules);
    QFETCH(int, items1);
    QFETCH(int, items2);

    const InternalNumbers& n = InternalRows[row];
    auto* input1 = Find<QComboBox>(*internal_, n.input1);
    auto* input2 = Find<QComboBox>(*internal_, n.input2);
    auto* output = Find<QLineEdit>(*internal_, n.output);
    QVERIFY(input1 && input2 && output);
    const QString iin = QString("IIN%1").arg(row + 1);
    QCOMPARE(SpokenName(input1), iin + " INPUT1");
    QCOMPARE(SpokenName(input2), iin + " INPUT2");
    QCOMPARE(SpokenName(output), iin + " OUTPUT");
    // The counts are read before any update, so they come from the layout.
    QCOMPARE(input1->count(), items1);
    QCOMPARE(input2->count(), items2);
    for (QComboBox* list : {input1, input2}) {
        if (list->count() == 0) continue;
        // Item order is "0" at index 0, O1 at index 1 and O32 at index 32.
        QCOMPARE(list->itemText(0), "0");
        QCOMPARE(list->itemText(1), "O1");
        QCOMPARE(list->itemText(32), "O32");
    }

    // While another form is active the layout's states stay.
    document_->SendInitialUpdate();
    internal_->show();
    QCOMPARE(StateOf(input1), input1Layout);
    QCOMPARE(StateOf(input2), input2Layout);
    // Activating the internal form is what applies its rules.
    frame_.Activate(*internal_);
    QCOMPARE(StateOf(input1), input1Rules);
    QCOMPARE(StateOf(input2), input2Rules);
    // Every OUTPUT box is shown but never editable, before and after the rules.
    QVERIFY(!output->isHidden() && !output->isEnabled());
    QCOMPARE(input1->currentText(), items1 == 0 ? "" : "0");  // a list that carries nothing
}

void SerialInternalTest::
    theInternalFormFollowsTheModelWhileHiddenAndStoresChosenAndTypedOperands() {
    ConfigurationModel& model = document_->Model();
    document_->SendInitialUpdate();
    for (int k = 0; k < 19; ++k) {
        InternalInput& in = model.Internal[k];
        // Sensor is set to a value no control shows, so Save can be checked for leaving it alone.
        in.Sensor = "NOT_SHOWN";
        in.Output = QString("O%1").arg(k + 1).toStdString();
        in.Input1 = QString("A%1").arg(k + 1).toStdString();
        in.Input2 = QString("B%1").arg(k + 1).toStdString();
    }
    // A document-wide update while the serial form is active and the internal form hidden.
    document_->UpdateAllViews();
    QVERIFY(internal_->isHidden());

    // The internal grid is the one whose first row label reads IIN1.
    QGridLayout* grid = ChannelGrid(*internal_, "IIN1");
    QVERIFY(grid);
    const QStringList columns = {"INPUT1", "INPUT2", "OUTPUT", "SENSOR", "POLY"};
    for (int c = 0; c < columns.size(); ++c) {
        // Row 0 holds the headings in columns 1 to 5, and only the POLY heading is hidden.
        auto* heading = qobject_cast<QLabel*>(grid->itemAtPosition(0, c + 1)->widget());
        QCOMPARE(heading->text(), columns[c]);
        QCOMPARE(heading->isHidden(), columns[c] == "POLY");
    }
    for (int k = 0; k < 19; ++k) {
        const InternalNumbers& n = InternalRows[k];
        // Only rows from IIN12 on bind a first operand, and only IIN12 and rows from IIN15 on bind
        // a second; an unbound list shows empty text although the model holds an A or B value.
        const bool input1Bound = k >= 11;
        const bool input2Bound = k == 11 || k >= 14;
        QCOMPARE(ShownText(Find(*internal_, n.output)), QString("O%1").arg(k + 1));
        QCOMPARE(ShownText(Find(*internal_, n.input1)),
                 input1Bound ? QString("A%1").arg(k + 1) : QString());
        QCOMPARE(ShownText(Find(*internal_, n.input2)),
                 input2Bound ? QString("B%1").arg(k + 1) : QString());
        // Grid column 4 holds each row's fixed quantity label.
        auto* quantity = qobject_cast<QLabel*>(grid->itemAtPosition(k + 1, 4)->widget());
        QVERIFY(quantity);
        QCOMPARE(quantity->text(), QuantityNames[k]);
    }

    // The user opens the form, chooses O5 as IIN12's first operand and types O40 as IIN15's
    // second.
    model.Internal[11].Input1 = "0";
    frame_.Activate(*internal_);
    QVERIFY(ShowActive(internal_.get()));
    // 1115 is IIN12's first operand list; 1125 is IIN15's second.
    auto* iin12Input1 = Find<QComboBox>(*internal_, 1115);
    QCOMPARE(iin12Input1->currentText(), "0");
    iin12Input1->setFocus();
    for (int i = 0; i < 5; ++i) QTest::keyClick(iin12Input1, Qt::Key_Down);
    QCOMPARE(iin12Input1->currentText(), "O5");
    Type(Find(*internal_, 1125), "O40");
    QVERIFY(internal_->Save());
    QVERIFY(boxes_->boxes.empty());

    QCOMPARE(model.Internal[11].Input1, "O5");
    QCOMPARE(model.Internal[14].Input2, "O40");
    QCOMPARE(model.Internal[16].Input2, "B17");  // hidden by the rules, still passed through
    QCOMPARE(model.Internal[12].Input2, "B13");  // no control carries it
    // IIN4 binds no first operand, so A4 comes through the Save unchanged.
    QCOMPARE(model.Internal[3].Input1, "A4");
    // Save leaves Sensor untouched in every row.
    for (int k = 0; k < 19; ++k) QCOMPARE(model.Internal[k].Sensor, "NOT_SHOWN");
}

void SerialInternalTest::rulesAppliedWhileAnOperationHoldsTheFormStandAfterIt() {
    document_->SendInitialUpdate();
    QVERIFY(ShowActive(internal_.get()));
    // At this point the lists still carry the layout's states, as the next two checks show.
    auto* opened = Find<QComboBox>(*internal_, InternalRows[11].input1);  // enabled by a rule
    auto* closed = Find<QComboBox>(*internal_, InternalRows[12].input2);  // disabled and hidden
    auto* fixed = Find<QComboBox>(*internal_, InternalRows[7].input1);    // disabled by the layout
    QVERIFY(opened && closed && fixed);
    QCOMPARE(StateOf(opened), "disabled");
    QCOMPARE(StateOf(closed), "disabled");

    // The form is first shown while an operation runs: its rules apply, and it stays held.
    internal_->SetOperationRunning(true);
    frame_.Activate(*internal_);
    QCOMPARE(StateOf(opened), "open");
    QCOMPARE(StateOf(closed), "hidden");
    // While held, the open list's edit is read-only, so typed text and a Down key both leave its
    // text as it was.
    QVERIFY(opened->lineEdit()->isReadOnly());
    const QString operand = opened->currentText();
    opened->lineEdit()->setFocus();
    QTest::keyClicks(opened->lineEdit(), "O5");
    QTest::keyClick(opened->lineEdit(), Qt::Key_Down);
    QCOMPARE(opened->currentText(), operand);

    // At its end each list is as the rules left it, and the open one takes edits again.
    internal_->SetOperationRunning(false);
    QCOMPARE(StateOf(opened), "open");
    QCOMPARE(StateOf(closed), "hidden");
    QCOMPARE(StateOf(fixed), "disabled");
    QVERIFY(!opened->lineEdit()->isReadOnly());
    // The open list accepts typing again once the hold is cleared.
    Type(opened, "O5");
}

void SerialInternalTest::tabOrderRunsAlongEachRow_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QList<int>>("order");
    // The serial order crosses SIN1's eight columns, then runs into SIN2's first two.
    QTest::newRow("serial, SIN1 into SIN2")
        << CSerialView::Number
        << QList<int>{1393, 1008, 1394, 1395, 1396, 1006, 1009, 1397, 1398, 1015};
    // The disabled OUTPUT boxes and the closed lists are passed over.
    QTest::newRow("internal, the open lists")
        << CInternalView::Number
        << QList<int>{1115, 1116, 1122, 1129, 1124, 1125, 1131, 1132, 1133, 1135, 1137, 1103};
}

void SerialInternalTest::tabOrderRunsAlongEachRow() {
    QFETCH(int, form);
    QFETCH(QList<int>, order);

    // The form number picks which of the two views is tested.
    CFormView& view = form == CSerialView::Number ? static_cast<CFormView&>(*serial_)
                                                  : static_cast<CFormView&>(*internal_);
    document_->SendInitialUpdate();
    frame_.Activate(view);
    QVERIFY(ShowActive(&view));
    // The controls reached by tabbing from the first number, for as many stops as listed, must
    // match the whole expected order.
    QCOMPARE(TabStops(view, order.front(), order.size()), order);
}

BREVANT_QTEST(SerialInternalTest);
#include "serialinternal_test.moc"
