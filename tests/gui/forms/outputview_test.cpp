// The outputs form driven as a user does: the INPUT lists built from the inputs configured, the
// entry an output's stored input selects, choosing a sensor's input and the free polynomial it
// fills, a rejected coefficient, and the controls, names and tab order of the rows.
#include <QAccessible>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "forms/outputview.h"
#include "formtestsupport.h"
#include "model/sensorlibrary.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/temporaryfolder.h"

using namespace brevant;
using namespace formtest;

namespace {

// PT100 clears VECT, Anemometer sets it; Zero has no calibration at all.
const char* const SensorFile =
    "# sensors on the outputs form\r\n"
    "PT100;analog;bipolar;2500mV;no;no;-245.9;0.2357;0;0;2,9,10,11,12\r\n"
    "Anemometer;analog;unipolar;1250mV;no;yes;0.5;0.05;0;1e-06;3\r\n"
    "Zero;digital;count;0;0;0;0;1\r\n";

// Output rows and polynomials whose controls the tests address.
constexpr int Out3Input = 1019, Out3Vect = 1439, Out3Poly = 1440;
// INPUT numbers step by seven from row to row (1019, 1026, 1033, … 1061) and POLY numbers by four
// (1440, 1444, … 1464).
constexpr int Out4Input = 1026, Out4Poly = 1444;
constexpr int Out5Input = 1033, Out5Vect = 1447, Out5Poly = 1448;
constexpr int Out6Input = 1040, Out6Poly = 1452;
constexpr int Out7Input = 1047;
constexpr int Out8Input = 1054, Out8Poly = 1460;
constexpr int Out9Input = 1061, Out9Vect = 1463, Out9Poly = 1464;
// Each polynomial's four coefficient boxes sit at consecutive numbers from its A0, which is what
// Coefficients reads, and the A0 numbers step by four: P1A0 1252 plus 15 × 4 gives P16A0 1312.
constexpr int P1A0 = 1252, P2A0 = 1256, P3A0 = 1260, P4A0 = 1264, P15A0 = 1308, P16A0 = 1312;

// Every numbered control's text or check state, to find what a choice changed.
std::map<int, QString> ShownControls(const CFormView& form) {
    // Keyed by the control's number, so two snapshots can be compared entry by entry; controls
    // whose object name is not a whole number are left out.
    std::map<int, QString> shown;
    for (QWidget* control : form.findChildren<QWidget*>()) {
        bool isNumber = false;
        const int number = control->objectName().toInt(&isNumber);
        if (!isNumber) continue;
        // A check box's text stays the same when it is ticked, so its state is recorded instead.
        if (auto* box = qobject_cast<QCheckBox*>(control))
            shown[number] = box->isChecked() ? "checked" : "unchecked";
        else
            shown[number] = ShownText(control);
    }
    return shown;
}

// The controls whose shown state differs.
std::set<int> Changed(const std::map<int, QString>& before, const std::map<int, QString>& after) {
    // Only controls present in the later snapshot are compared, and before.at throws
    // std::out_of_range if one of them was missing earlier, so both snapshots must come from the
    // same set of numbered controls.
    std::set<int> changed;
    for (const auto& [number, text] : after) {
        if (before.at(number) != text) changed.insert(number);
    }
    return changed;
}

}  // namespace

// Qt Test runs init before and cleanup after every test function, so each test starts with a new
// folder, sensor file, document, form and message-box recorder. The frame is the one member that
// lives across tests, and init points it at the new form.
class OutputViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withNoInputMeasuredEveryListOffersZeroAndTheInternalInputs();
    void theListsOfferTheConfiguredInputsInTheLoggersOrder();
    void aSerialInputOffersTheValuesThatFollowItsDriver_data();
    void aSerialInputOffersTheValuesThatFollowItsDriver();
    void aStoredInputShowsAsStoredOrAsItsEntryWithItsName_data();
    void aStoredInputShowsAsStoredOrAsItsEntryWithItsName();
    void theStoredInputsShowAndStayAfterEveryUpdate();
    void choosingASensorsInputFillsTheFirstFreePolynomial();
    void typingASensorsInputIsNoChoice_data();
    void typingASensorsInputIsNoChoice();
    void choosingAnInputWithoutACatalogueSensorChangesNothingElse_data();
    void choosingAnInputWithoutACatalogueSensorChangesNothingElse();
    void withNoFreePolynomialThePolyListKeepsItsText();
    void aCoefficientThatIsNotANumberStopsTheSaveAndStoresNothing();
    void anAliasTooLongForTheLoggersLineIsRefused();
    void everyRowIsBoundAndNamedByItsControls_data();
    void everyRowIsBoundAndNamedByItsControls();
    void theTabOrderRunsAlongEachRow();

private:
    QComboBox* List(int number) { return Find<QComboBox>(*form_, number); }
    QString Shown(int number) { return ShownText(form_->FindControl(number)); }
    // Reads the four coefficient texts A0 to A3 of the polynomial whose A0 box is firstBox.
    QStringList Coefficients(int firstBox) {
        QStringList texts;
        for (int a = 0; a < 4; ++a) texts << Shown(firstBox + a);
        return texts;
    }
    // The form as the user finds it after switching to it.
    void ShowForm() {
        // The views are updated before the form loads from the model, and the window must be
        // exposed before any typing, focus or tab test acts on it.
        document_->UpdateAllViews();
        form_->Load();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Created in init in the order folder, document, form, recorder, and released by cleanup in
    // the reverse order.
    std::unique_ptr<test::TemporaryFolder> folder_;
    std::unique_ptr<CTalmarSetupDoc> document_;
    TestFrame frame_;
    std::unique_ptr<COutputView> form_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void OutputViewTest::init() {
    folder_ = std::make_unique<test::TemporaryFolder>("outputview");
    const std::string sensorFile = (folder_->path() / "sensor.ini").string();
    // Written in binary mode so the "\r\n" line ends reach the file unchanged.
    std::ofstream(sensorFile, std::ios::binary) << SensorFile;

    document_ = DocumentWithDefaults(frame_);
    LoadSensorLibrary(document_->Model(), sensorFile);
    // Zero is the third line of data, so index 2 holding it shows the "#" line became no library
    // entry and the three sensors kept the file's order.
    QCOMPARE(document_->Model().SensorLibrary[2].Name, "Zero");

    form_ = AddForm<COutputView>(*document_);
    // The frame reports the new form as its active view; cleanup does not reset this pointer, and
    // the next init sets it again.
    frame_.active = form_.get();
    // Collects the message boxes the form raises, which the save tests count and read.
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void OutputViewTest::cleanup() {
    // The form is released before the document it was added to, and the folder last, so the sensor
    // file outlives everything that read it.
    boxes_.reset();
    form_.reset();
    document_.reset();
    folder_.reset();
}

void OutputViewTest::withNoInputMeasuredEveryListOffersZeroAndTheInternalInputs() {
    form_->OnInitialUpdate();

    // Internal entries are numbered from 1 and joined to their names with an underscore, so index
    // i of InternalInputNames gives entry i + 1 of the list.
    QStringList expected{"0"};
    for (size_t i = 0; i < InternalInputNames.size(); ++i)
        expected << QStringLiteral("I%1_%2").arg(i + 1).arg(InternalInputNames[i]);
    // Twenty entries: "0" followed by the nineteen internal inputs.
    QCOMPARE(expected.size(), 20);
    QCOMPARE(expected[1], "I1_V3V");
    QCOMPARE(expected[13], "I13_IIN13");
    QCOMPARE(expected[14], "I14_IIN14");
    QCOMPARE(expected[19], "I19_SUM2_24H");

    // INPUT lists are picked out by their spoken name, which leaves the POLY lists out; one list
    // for each of the 32 rows OUT1 to OUT32 is expected.
    int lists = 0;
    for (QComboBox* list : form_->findChildren<QComboBox*>()) {
        if (!SpokenName(list).endsWith(" INPUT")) continue;
        ++lists;
        QCOMPARE(ListItems(list), expected);
        QCOMPARE(list->currentText(), "0");
    }
    QCOMPARE(lists, 32);
}

void OutputViewTest::theListsOfferTheConfiguredInputsInTheLoggersOrder() {
    ConfigurationModel& model = document_->Model();
    // Measured, in the order the list takes them; AIN5, AIN13 and DIN5 are never offered.
    model.Analog[11] = {1, 0, 0, "2500", "BIP", "Level", "P1", "O0"};
    model.Analog[1].Measure = 1;
    model.Analog[1].Sensor = "PT100";
    model.Analog[9].Measure = 1;
    // Indexes 4 and 12 are AIN5 and AIN13, measured here and still expected to stay out of the
    // list.
    for (int hidden : {4, 12}) model.Analog[hidden].Measure = 1;
    model.Digital[3].Measure = 1;
    model.Digital[3].Sensor = "Rain";
    model.Digital[4].Measure = 1;
    // A sensor alone does not make DIN1 an entry, since its Measure flag stays clear.
    model.Digital[0].Sensor = "Wind";  // not measured
    // An internal input with an empty sensor is offered by its number alone, as "I5" below.
    model.Internal[4].Sensor.clear();
    // A driver entry (second field 1) followed by its value (second field 0); both serial ports 1
    // and 3 run WXT, so each offers S<n>_Temperature.
    model.SerialDriverList[1] = {1, 1, "WXT"};
    model.SerialDriverList[2] = {2, 0, "Temperature"};
    model.Serial[2].Driver = "WXT";
    model.Serial[0].Driver = "WXT";

    document_->UpdateAllViews();

    const QStringList entries = ListItems(List(Out3Input));
    // Analog inputs come before digital ones, each group in input order.
    QCOMPARE(entries.mid(0, 5), QStringList({"0", "A2_PT100", "A10", "A12_Level", "D4_Rain"}));
    QCOMPARE(entries.mid(5, 6),
             QStringList({"I1_V3V", "I2_VRTC", "I3_VPOWER", "I4_VOUT", "I5", "I6_PA"}));
    // Five entries come before the internals and the nineteen internals fill indexes 5 to 23, so
    // index 23 is I19 and only the two serial values follow it.
    QCOMPARE(entries.mid(23), QStringList({"I19_SUM2_24H", "S1_Temperature", "S3_Temperature"}));
    // 1230 is OUT32's INPUT list; the last row gets the same entries as OUT3.
    QCOMPARE(ListItems(List(1230)), entries);  // OUT32
}

void OutputViewTest::aSerialInputOffersTheValuesThatFollowItsDriver_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("offered");
    // The table below makes WXT and Sonic drivers; the value entries following each one are
    // offered until the next driver or until End, whose first field is 0.
    QTest::newRow("its values up to the next driver")
        << "WXT" << QStringList{"S2_Temperature", "S2_Humidity"};
    QTest::newRow("its values up to the end of the list")
        << "Sonic" << QStringList{"S2_Speed", "S2_Direction"};
    // Hidden is a driver placed after End, so the test expects nothing to be offered for it.
    QTest::newRow("a driver after the end") << "Hidden" << QStringList{};
    // Lufft sits in entry 0 of the driver list, and the test expects that entry to be skipped.
    QTest::newRow("entry 0 is not read") << "Lufft" << QStringList{};
    QTest::newRow("names compare exactly") << "wxt" << QStringList{};
    QTest::newRow("NONE") << "NONE" << QStringList{};
    QTest::newRow("no driver") << "" << QStringList{};
}

void OutputViewTest::aSerialInputOffersTheValuesThatFollowItsDriver() {
    QFETCH(QString, driver);
    QFETCH(QStringList, offered);
    ConfigurationModel& model = document_->Model();
    auto& list = model.SerialDriverList;
    list[0] = {7, 1, "Lufft"};
    list[1] = {1, 1, "WXT"};
    list[2] = {2, 0, "Temperature"};
    list[3] = {3, 0, "Humidity"};
    list[4] = {4, 1, "Sonic"};
    list[5] = {5, 0, "Speed"};
    list[6] = {6, 0, "Direction"};
    list[7] = {0, 0, "End"};
    list[8] = {8, 1, "Hidden"};
    list[9] = {9, 0, "Beyond"};
    // Serial[1] is the second port, so its values carry the S2 prefix.
    model.Serial[1].Driver = driver.toStdString();
    // Port 1 gets the driver from entry 0, which offers nothing, so only port 2's values follow
    // the internal inputs.
    model.Serial[0].Driver = "Lufft";

    form_->OnUpdate();

    const QStringList entries = ListItems(List(Out3Input));
    QCOMPARE(entries.mid(20), offered);  // after "0" and the nineteen internal inputs
}

void OutputViewTest::aStoredInputShowsAsStoredOrAsItsEntryWithItsName_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Never another input's entry: A1 is not A10, D1 is not "0".
    QTest::newRow("A1, measured only on AIN10") << "A1"
                                                << "A1";
    QTest::newRow("D1, not measured") << "D1"
                                      << "D1";
    QTest::newRow("with its sensor's name") << "A2"
                                            << "A2_PT100";
    QTest::newRow("letters without regard to case") << "a2"
                                                    << "A2_PT100";
    QTest::newRow("a whole entry") << "I13_IIN13"
                                   << "I13_IIN13";
    QTest::newRow("I1 with its name, not I10") << "I1"
                                               << "I1_V3V";
    QTest::newRow("longer than any entry") << "A10_PT100"
                                           << "A10_PT100";
    QTest::newRow("no input") << "0"
                              << "0";
    QTest::newRow("no entry at all") << "S1_Rain"
                                     << "S1_Rain";
}

void OutputViewTest::aStoredInputShowsAsStoredOrAsItsEntryWithItsName() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ConfigurationModel& model = document_->Model();
    model.Analog[1].Measure = 1;
    model.Analog[1].Sensor = "PT100";
    model.Analog[9].Measure = 1;
    // Outputs[6] is the row OUT7, whose INPUT list is Out7Input.
    model.Outputs[6].Input = stored.toStdString();

    // Both orders of load and update hook show the same, and a save keeps the stored text.
    form_->Load();
    document_->UpdateAllViews();
    QCOMPARE(List(Out7Input)->currentText(), shown);
    form_->Load();
    QCOMPARE(List(Out7Input)->currentText(), shown);
    // An index of -1 means the shown text matches no entry. For "S1_Rain" both sides are then a
    // null string, and for "a2" the selected item is A2_PT100.
    const int item = List(Out7Input)->currentIndex();
    QCOMPARE(item < 0 ? QString() : List(Out7Input)->itemText(item),
             ListItems(List(Out7Input)).contains(shown) ? shown : QString());
    // Saving writes the stored text back exactly, so "a2" stays "a2" even though A2_PT100 is
    // shown.
    QVERIFY(form_->Save());
    QCOMPARE(QString::fromStdString(model.Outputs[6].Input), stored);
    // The program's selection is not the user's choice: no sensor is copied.
    QVERIFY(!form_->ChosenPolynomial());
    QCOMPARE(Coefficients(P2A0), QStringList({"0", "0", "0", "0"}));
}

void OutputViewTest::theStoredInputsShowAndStayAfterEveryUpdate() {
    ConfigurationModel& model = document_->Model();
    model.Analog[9].Measure = 1;
    // Only AIN10 is measured, so the list has no A1 entry and "A1", like the typed text of OUT2,
    // can show only as stored (1005 and 1012 are OUT1's and OUT2's INPUT lists).
    model.Outputs[0].Input = "A1";
    model.Outputs[1].Input = "X9 typed";

    // The initial update loads before its hook, a switch after it: the same shows either way.
    form_->OnInitialUpdate();
    QCOMPARE(Shown(1005), "A1");
    QCOMPARE(Shown(1012), "X9 typed");
    QVERIFY(form_->Save());
    // Updating the views and then loading again, with a save in between, must not replace the
    // stored texts with list entries.
    ShowForm();
    QCOMPARE(Shown(1005), "A1");
    QCOMPARE(Shown(1012), "X9 typed");
    QVERIFY(form_->Save());
    QCOMPARE(model.Outputs[0].Input, "A1");
    QCOMPARE(model.Outputs[1].Input, "X9 typed");
}

void OutputViewTest::choosingASensorsInputFillsTheFirstFreePolynomial() {
    ConfigurationModel& model = document_->Model();
    model.Analog[1].Measure = 1;
    model.Analog[1].Sensor = "PT100";
    model.Analog[2].Measure = 1;
    model.Analog[2].Sensor = "Anemometer";
    model.Digital[0].Measure = 1;
    model.Digital[0].Sensor = "Zero";
    // Outputs[2] is OUT3. MIN and ALIAS are set so the snapshot below can show that a choice
    // leaves them alone.
    model.Outputs[2].Vect = 1;  // PT100 clears it
    model.Outputs[2].Min = 1;
    model.Outputs[2].Alias = "Water";
    ShowForm();
    QVERIFY(!form_->ChosenPolynomial());
    // P1 holds the default 0, 1, 0, 0 and so is not free; the first PT100 choice is expected to
    // take P2.
    QCOMPARE(Coefficients(P1A0), QStringList({"0", "1", "0", "0"}));  // P1 is taken

    auto before = ShownControls(*form_);
    // Choosing with the keys in the open list counts as the user's choice, unlike typing or
    // loading.
    Choose(List(Out3Input), "A2_PT100", Way::KeysInOpenList);
    // PT100's calibration fields -245.9, 0.2357, 0, 0 become A0 to A3. A2 and A3 already showed
    // "0", so only A0 and A1 appear among the changed controls.
    QCOMPARE(Coefficients(P2A0), QStringList({"-245.9", "0.2357", "0", "0"}));
    QCOMPARE(Shown(Out3Poly), "P2");
    QVERIFY(!Find<QCheckBox>(*form_, Out3Vect)->isChecked());
    // The polynomial index starts at zero, so 1 is P2.
    QCOMPARE(form_->ChosenPolynomial(), 1);
    // MIN, MAX, SDEV, ALIAS and every other row stay as they were.
    QCOMPARE(Changed(before, ShownControls(*form_)),
             std::set<int>({Out3Input, Out3Poly, Out3Vect, P2A0, P2A0 + 1}));

    // P2 now holds the coefficients just written, so the same sensor on OUT4 gets the next free
    // polynomial, P3.
    Choose(List(Out4Input), "A2_PT100", Way::KeysInOpenList);
    QCOMPARE(Coefficients(P3A0), QStringList({"-245.9", "0.2357", "0", "0"}));
    QCOMPARE(Shown(Out4Poly), "P3");
    QCOMPARE(form_->ChosenPolynomial(), 2);

    Choose(List(Out5Input), "A3_Anemometer", Way::KeysInOpenList);
    // Anemometer's fields 0.5, 0.05, 0, 1e-06 fill P4, and because its VECT field is "yes" OUT5's
    // VECT box becomes ticked.
    QCOMPARE(Coefficients(P4A0), QStringList({"0.5", "0.05", "0", "1e-06"}));
    QCOMPARE(Shown(Out5Poly), "P4");
    QVERIFY(Find<QCheckBox>(*form_, Out5Vect)->isChecked());

    // A sensor without calibration writes "0" texts: its polynomial stays free.
    before = ShownControls(*form_);
    Choose(List(Out6Input), "D1_Zero", Way::KeysInOpenList);
    // P5, index 4, is taken because its coefficients stay "0" and so it remains free.
    QCOMPARE(Shown(Out6Poly), "P5");
    QCOMPARE(form_->ChosenPolynomial(), 4);
    QCOMPARE(Changed(before, ShownControls(*form_)), std::set<int>({Out6Input, Out6Poly}));

    // The model receives the choices with the next save.
    QCOMPARE(model.Outputs[2].Poly, "P1");
    QVERIFY(form_->Save());
    QCOMPARE(model.Outputs[2].Input, "A2_PT100");
    QCOMPARE(model.Outputs[2].Poly, "P2");
    QCOMPARE(model.Outputs[2].Vect, 0);
    QCOMPARE(model.Outputs[2].Min, 1);
    // The coefficients are stored as float, so they are compared with float literals.
    QCOMPARE(model.Polys[1].A0, -245.9f);
    QCOMPARE(model.Polys[1].A1, 0.2357f);
    // Polys[3] is P4, which took Anemometer's A3.
    QCOMPARE(model.Polys[3].A3, 1e-06f);
    QCOMPARE(model.Outputs[4].Vect, 1);
}

void OutputViewTest::typingASensorsInputIsNoChoice_data() {
    // Each row gives a key that ends the typing and the modifiers held with it, read by the test
    // below.
    AddTypingEndRows();
}

void OutputViewTest::typingASensorsInputIsNoChoice() {
    QFETCH(int, finish);
    QFETCH(int, modifiers);
    ConfigurationModel& model = document_->Model();
    model.Analog[1].Measure = 1;
    model.Analog[1].Sensor = "PT100";
    ShowForm();
    // The form must be the active window for typed keys to reach the list.
    QVERIFY(ShowActive(form_.get()));

    // The list takes a typed text that an entry holds over as that entry; it is still no choice.
    const auto before = ShownControls(*form_);
    QComboBox* out3 = List(Out3Input);
    Type(out3, "A2_PT100");
    FinishTyping(out3, finish, modifiers);
    // The typed text matches entry 1, A2_PT100, which becomes current without filling P2 or
    // changing any other control.
    QCOMPARE(out3->currentIndex(), 1);
    QCOMPARE(Changed(before, ShownControls(*form_)), std::set<int>({Out3Input}));
    QVERIFY(!form_->ChosenPolynomial());

    // The same entry chosen from the list afterwards is a choice.
    Choose(out3, "A2_PT100", Way::KeysInOpenList);
    // P1 still holds its default, so this first real choice takes P2, index 1.
    QCOMPARE(Shown(Out3Poly), "P2");
    QCOMPARE(form_->ChosenPolynomial(), 1);
}

void OutputViewTest::choosingAnInputWithoutACatalogueSensorChangesNothingElse_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("internal input") << "I1_V3V";
    QTest::newRow("no input") << "0";
    QTest::newRow("analog input without a sensor") << "A10";
    // AIN1's sensor Missing is not in the library; the next row's pt100 differs from PT100 only in
    // case.
    QTest::newRow("sensor the catalogue does not hold") << "A1_Missing";
    QTest::newRow("sensor names compare exactly") << "A4_pt100";
    // A serial value named like a library sensor is expected to copy nothing.
    QTest::newRow("serial value") << "S2_PT100";
}

void OutputViewTest::choosingAnInputWithoutACatalogueSensorChangesNothingElse() {
    QFETCH(QString, entry);
    ConfigurationModel& model = document_->Model();
    model.Analog[0] = {1, 0, 0, "2500", "BIP", "Missing", "P1", "O0"};
    model.Analog[3] = {1, 0, 0, "2500", "BIP", "pt100", "P1", "O0"};
    model.Analog[9].Measure = 1;
    model.SerialDriverList[1] = {1, 1, "Probe"};
    model.SerialDriverList[2] = {2, 0, "PT100"};
    model.Serial[1].Driver = "Probe";
    // Fields in the order Input, Min, Max, Sdev, Vect, Poly, Alias; the non-default values make
    // any change to them visible in the snapshot.
    model.Outputs[6] = {"I2", 1, 0, 1, 1, "P3", "Kept"};
    ShowForm();
    // The stored "I2" shows as its entry with its name.
    QCOMPARE(Shown(Out7Input), "I2_VRTC");

    const auto before = ShownControls(*form_);
    Choose(List(Out7Input), entry, Way::KeysInOpenList);
    QCOMPARE(Changed(before, ShownControls(*form_)), std::set<int>({Out7Input}));
    QVERIFY(!form_->ChosenPolynomial());
}

void OutputViewTest::withNoFreePolynomialThePolyListKeepsItsText() {
    ConfigurationModel& model = document_->Model();
    // The fields run Measure, then two more flags, range, polarity, sensor, polynomial and offset,
    // matching AIN12's use earlier.
    model.Analog[1] = {1, 0, 0, "2500", "BIP", "PT100", "P1", "O0"};
    model.Analog[2] = {1, 0, 0, "2500", "BIP", "Anemometer", "P1", "O0"};
    // A2 is set to n for P2 to P14, so none of them is free; P1 keeps its default, and only P15
    // and P16 are left all zero.
    for (int n = 1; n < 14; ++n) model.Polys[n].A2 = float(n);
    // Outputs[8] is OUT9, whose POLY list is set to P7 before any choice.
    model.Outputs[8].Poly = "P7";
    ShowForm();
    // P15 and P16 are zero in the model, but a typed 0.0 is not the text "0".
    Type(form_->FindControl(P15A0), "0.0");

    Choose(List(Out8Input), "A2_PT100", Way::KeysInOpenList);
    QCOMPARE(Shown(Out8Poly), "P16");
    QCOMPARE(Coefficients(P16A0), QStringList({"-245.9", "0.2357", "0", "0"}));
    // Index 15 is P16.
    QCOMPARE(form_->ChosenPolynomial(), 15);

    const auto before = ShownControls(*form_);
    // P16 was just filled, so no polynomial is free. The list keeps P7, no coefficient changes,
    // the sensor's VECT still ticks the box, and ChosenPolynomial keeps its last value.
    Choose(List(Out9Input), "A3_Anemometer", Way::KeysInOpenList);
    QCOMPARE(Shown(Out9Poly), "P7");
    QVERIFY(Find<QCheckBox>(*form_, Out9Vect)->isChecked());
    QCOMPARE(form_->ChosenPolynomial(), 15);
    QCOMPARE(Changed(before, ShownControls(*form_)), std::set<int>({Out9Input, Out9Vect}));
}

void OutputViewTest::aCoefficientThatIsNotANumberStopsTheSaveAndStoresNothing() {
    ConfigurationModel& model = document_->Model();
    ShowForm();
    QVERIFY(ShowActive(form_.get()));
    // These four edits come before the bad coefficient, to show that a failed save stores none of
    // them.
    Type(form_->FindControl(P1A0), "2.5");
    Type(form_->FindControl(1316), "Stored too soon");  // OUT1 ALIAS
    Find<QCheckBox>(*form_, 1001)->setChecked(true);    // OUT1 MIN
    Type(form_->FindControl(1105), "4800");             // PC COM baud rate
    // P3A0 + 1 is P3's A1 box.
    Type(form_->FindControl(P3A0 + 1), "abc");

    QVERIFY(!form_->Save());
    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(boxes_->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes_->boxes[0].text, "Enter a number.");
    // The failed save moves focus to the box holding "abc" and selects its text.
    QCOMPARE(FocusedControl(), P3A0 + 1);
    QCOMPARE(Find<QLineEdit>(*form_, P3A0 + 1)->selectedText(), "abc");

    // Save stores nothing when any box fails, so the model still has every default, including the
    // baud rate "115200".
    QCOMPARE(model.Polys[0].A0, 0.0f);  // before it, and not stored either
    QCOMPARE(model.Outputs[0].Alias, "");
    QCOMPARE(model.Outputs[0].Min, 0);
    QCOMPARE(model.PcCom.BaudRate, "115200");
}

void OutputViewTest::anAliasTooLongForTheLoggersLineIsRefused() {
    // "o 12, I=0, N=0, X=0, S=0, V=0, P=1, A=" is 38 characters: with CR, 88 more fit.
    ConfigurationModel& model = document_->Model();
    ShowForm();
    QVERIFY(ShowActive(form_.get()));
    // 38 characters, 88 alias characters and the CR make 127, the longest line the logger takes.
    Type(form_->FindControl(1327), QString(88, 'w'));  // OUT12 ALIAS
    QVERIFY(form_->Save());
    QCOMPARE(model.Outputs[11].Alias, std::string(88, 'w'));

    // OUT11's alias is valid on its own but must not be stored, because the save is refused as a
    // whole.
    Type(form_->FindControl(1326), "Kept");  // OUT11 ALIAS, saved before OUT12
    Type(form_->FindControl(1327), QString(89, 'w'));
    QVERIFY(!form_->Save());
    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(boxes_->boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes_->boxes[0].text,
             "OUT12 Alias is too long for the logger: its line would be 128 bytes, and the "
             "logger takes at most 127.\nShorten the text.");
    // Focus goes to the alias box that broke the limit.
    QCOMPARE(FocusedControl(), 1327);
    QCOMPARE(model.Outputs[10].Alias, "");  // nothing of the form is stored
    QCOMPARE(model.Outputs[11].Alias, std::string(88, 'w'));
}

void OutputViewTest::everyRowIsBoundAndNamedByItsControls_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("controls");   // INPUT, MIN, MAX, SDEV, VECT, POLY, ALIAS
    QTest::addColumn<int>("firstCoefficient");  // A0 of the polynomial beside it, or 0
    QTest::newRow("OUT1") << 1 << QList<int>{1005, 1001, 1000, 1430, 1431, 1432, 1316} << 1252;
    QTest::newRow("OUT9") << 9 << QList<int>{1061, 1057, 1461, 1462, 1463, 1464, 1500} << 1284;
    QTest::newRow("OUT12") << 12 << QList<int>{1211, 1113, 1112, 1472, 1473, 1474, 1327} << 1296;
    QTest::newRow("OUT16") << 16 << QList<int>{1215, 1141, 1140, 1483, 1484, 1143, 1331} << 1312;
    // Rows after OUT16 have no polynomial beside them, since there are only sixteen.
    QTest::newRow("OUT21") << 21 << QList<int>{1074, 1067, 1065, 1070, 1072, 1068, 1336} << 0;
    QTest::newRow("OUT32") << 32 << QList<int>{1230, 1175, 1174, 1188, 1499, 1176, 1347} << 0;
}

void OutputViewTest::everyRowIsBoundAndNamedByItsControls() {
    QFETCH(int, row);
    QFETCH(QList<int>, controls);
    QFETCH(int, firstCoefficient);
    const QString out = QStringLiteral("OUT%1").arg(row);
    ConfigurationModel& model = document_->Model();
    OutputChannel& output = model.Outputs[row - 1];
    // Fields in the order Input, Min, Max, Sdev, Vect, Poly, Alias, so the boxes expect MIN
    // ticked, MAX clear, SDEV ticked and VECT clear.
    output = {"I5_VMAIN", 1, 0, 1, 0, "P9", "Alias" + std::to_string(row)};
    // OUTn sits beside polynomial Pn, so the coefficients are set at index row - 1.
    if (firstCoefficient != 0) model.Polys[row - 1] = {1.5f, -2.0f, 0.25f, 1e-05f};
    ShowForm();

    QComboBox* input = List(controls[0]);
    QComboBox* poly = List(controls[5]);
    QVERIFY(input && poly);
    QCOMPARE(input->currentText(), "I5_VMAIN");
    QCOMPARE(SpokenName(input), out + " INPUT");
    QCOMPARE(poly->currentText(), "P9");
    // The POLY list offers the sixteen polynomials P1 to P16.
    QCOMPARE(poly->count(), 16);
    QCOMPARE(SpokenName(poly), out + " POLY");
    const QStringList boxNames = {"MIN", "MAX", "SDEV", "VECT"};
    const QList<bool> checked = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = Find<QCheckBox>(*form_, controls[1 + i]);
        QVERIFY(box);
        QCOMPARE(AccessibleText(box, QAccessible::Name), out + " " + boxNames[i]);
        QCOMPARE(box->isChecked(), checked[i]);
    }
    QCOMPARE(AccessibleText(form_->FindControl(controls[6]), QAccessible::Name), out + " Alias");
    QCOMPARE(Shown(controls[6]), QStringLiteral("Alias%1").arg(row));

    if (firstCoefficient != 0) {
        // The floats show in their shortest form: -2.0 as "-2" and 1e-05f as "1e-05".
        QCOMPARE(Coefficients(firstCoefficient), QStringList({"1.5", "-2", "0.25", "1e-05"}));
        for (int a = 0; a < 4; ++a)
            QCOMPARE(AccessibleText(form_->FindControl(firstCoefficient + a), QAccessible::Name),
                     QStringLiteral("P%1 a%2").arg(row).arg(a));
        // An exponent is accepted, so "-7e3" is stored as -7000 in A3.
        Type(form_->FindControl(firstCoefficient + 3), "-7e3");
    }

    // What the user changes goes back to the same fields.
    Type(input, "D2");
    // controls[2] is MAX and controls[3] is SDEV, so after the save MAX is 1 and SDEV is 0.
    Find<QCheckBox>(*form_, controls[2])->setChecked(true);
    Find<QCheckBox>(*form_, controls[3])->setChecked(false);
    Type(poly, "P12");
    Type(form_->FindControl(controls[6]), "Renamed");
    QVERIFY(form_->Save());
    QCOMPARE(output.Input, "D2");
    QCOMPARE(output.Min, 1);
    QCOMPARE(output.Max, 1);
    QCOMPARE(output.Sdev, 0);
    QCOMPARE(output.Poly, "P12");
    QCOMPARE(output.Alias, "Renamed");
    if (firstCoefficient != 0) QCOMPARE(model.Polys[row - 1].A3, -7000.0f);
}

void OutputViewTest::theTabOrderRunsAlongEachRow() {
    ShowForm();
    QVERIFY(ShowActive(form_.get()));

    const QList<QList<int>> stretches = {
        // OUT4, then OUT5: the polynomials are a table of their own
        {1026, 1022, 1441, 1442, 1443, 1444, 1319, 1033},
        // OUT32, then the polynomials from P1 on
        {1230, 1175, 1174, 1188, 1499, 1176, 1347, 1252},
        // P4, then P5
        {1264, 1265, 1266, 1267, 1268},
        // P16, then the PC COM group; the formula under it is nothing to stop at
        {1312, 1313, 1314, 1315, 1103}};
    // Each stretch starts at its first control and lists, in order, the controls that Tab is
    // expected to reach from there.
    for (const QList<int>& order : stretches)
        QCOMPARE(TabStops(*form_, order.front(), order.size()), order);
}

BREVANT_QTEST(OutputViewTest);
#include "outputview_test.moc"
