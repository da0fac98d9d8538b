// The analog and digital input forms with a sensor catalogue read from a real "sensor.ini" at
// the start of a new document, driven as a user does: what the SENSOR lists offer, what
// choosing a sensor does to a channel and what the next save stores, what shows after the
// forms' control-state rules, the channel bindings, names and tab order.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QVariant>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "forms/analogview.h"
#include "forms/digitalview.h"
#include "formtestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/temporaryfolder.h"

using namespace brevant;
using namespace formtest;

namespace {

// Analog sensors on AIN9 to AIN12 and on AIN10 alone, with each kind of range and polarity text;
// a vector sensor on AIN2 and AIN5; "Rain" twice, digital first; a digital sensor whose type the
// catalogue does not know; then an entry without a name, after which nothing is offered.
constexpr const char* SensorFile =
    "# analog sensors\r\n"
    "PT100;analog;bipolar;2500mV;no;no;-245.9;0.2357;0;0;9,10,11,12\r\n"
    "Baro635;analog;unipolar;635mV;yes;no;600;0.1;0;0;10\r\n"
    "Level625;analog;unipolar;625mV;no;no;0;1;0;0;10,13\r\n"
    "WindCaps;analog;Unipolar;1250mV;yes;no;0;1;0;0;10\r\n"
    "Anemometer;analog;bipolar;2500mV;no;yes;0;0.1;0;0;2,5\r\n"
    "# digital sensors\r\n"
    "Rain;digital;count;0;0.2;0;0;1,2\r\n"
    "Rain;analog;unipolar;1250mV;yes;no;0;1;0;0;10\r\n"
    "Gust;digital;pulses;0;1;0;0;2\r\n"
    ";analog;bipolar;2500mV;no;no;0;0;0;0;\r\n"
    "Beyond;analog;bipolar;2500mV;no;no;0;1;0;0;1,2,9,10\r\n"
    "BeyondPulse;digital;freq;0;1;0;0;1,2\r\n";

// The control in a row's cell under a column label, found as a person finds it on the form;
// nullptr for an empty cell.
QWidget* CellAt(const QWidget& form, const QString& row, const QString& column) {
    for (QGridLayout* grid : form.findChildren<QGridLayout*>()) {
        int rowLine = -1;
        int columnPlace = -1;
        for (int i = 0; i < grid->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
            // Labels inside the cells are also visited, but only the position checks below let a
            // label count as a row or column header.
            if (label == nullptr || (label->text() != row && label->text() != column)) continue;
            int line = 0, place = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &line, &place, &rows, &columns);
            if (label->text() == row && place == 0) rowLine = line;
            if (label->text() == column && line == 0) columnPlace = place;
        }
        // A grid missing either header is passed over, so the search goes on to the next grid.
        if (rowLine < 0 || columnPlace < 0) continue;
        // The first grid that holds both headers decides, even when its cell is empty. There is no
        // item there, or the item is not a widget, so the result is nullptr and no later grid is
        // tried.
        QLayoutItem* cell = grid->itemAtPosition(rowLine, columnPlace);
        return cell ? cell->widget() : nullptr;
    }
    return nullptr;
}

// Returns the first label among all the form's children whose text equals the row name, in any
// grid or position, or nullptr when there is none.
QLabel* RowLabel(const QWidget& form, const QString& row) {
    for (QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text() == row) return label;
    }
    return nullptr;
}

}  // namespace

// Builds a new document from the catalogue in SensorFile before each test function and tears it
// down after. The tests then drive the analog and digital forms and read the model to see what a
// save stores.
class InputFormsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts from a freshly made-new document and
    // freshly filled lists.
    void init();
    // Runs after each test function and fails the test if any message box was recorded during it.
    void cleanup();

    void sensorListsOfferTheCatalogueByChannelInItsOrder();
    void aSensorChosenOnAin10SetsTheChannelFromItsDefinition_data();
    void aSensorChosenOnAin10SetsTheChannelFromItsDefinition();
    void aSensorChosenOnAin2SetsTheHiddenVectBox();
    void typingASensorNameChangesNothingElse_data();
    void typingASensorNameChangesNothingElse();
    void aSensorChosenOnDin2SetsItsType_data();
    void aSensorChosenOnDin2SetsItsType();
    void theRulesLeaveEachRowItsControls_data();
    void theRulesLeaveEachRowItsControls();
    void everyCellIsBoundToItsChannelAndNamedByRowAndColumn();
    void tabOrderRunsAlongEachRow_data();
    void tabOrderRunsAlongEachRow();

private:
    // Any number other than the analog form's returns the digital form.
    CFormView& Form(int number) {
        if (number == CAnalogView::Number) return *analog_;
        return *digital_;
    }

    // The temporary current folder that holds sensor.ini for as long as the document lives.
    std::unique_ptr<test::TemporaryCurrentFolder> folder_;
    std::unique_ptr<CTalmarSetupDoc> document_;
    // Stands in for the main window; its active form decides which form the control-state rules
    // treat as shown.
    TestFrame frame_;
    std::unique_ptr<CAnalogView> analog_;
    std::unique_ptr<CDigitalView> digital_;
    // Records message boxes; it is created after setup, so only boxes raised by the test itself
    // count.
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void InputFormsTest::init() {
    // The program reads the catalogue from the current folder when a document is made new.
    folder_ = std::make_unique<test::TemporaryCurrentFolder>("inputforms");
    // Binary mode writes the CRLF line ends exactly as given; text mode on Windows would add a
    // second carriage return to each line.
    std::ofstream(folder_->path() / "sensor.ini", std::ios::binary) << SensorFile;
    document_ = std::make_unique<CTalmarSetupDoc>();
    document_->SetProbesPorts(false);
    document_->SetFrame(&frame_);
    analog_ = AddForm<CAnalogView>(*document_);
    digital_ = AddForm<CDigitalView>(*document_);
    // The active form is set before OnNewDocument, as it is when the program starts.
    frame_.active = analog_.get();  // the first form, as at program start
    QVERIFY(document_->OnNewDocument());
    document_->SendInitialUpdate();
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void InputFormsTest::cleanup() {
    // The outcome is read before the teardown and checked only at the end, because a failing
    // QVERIFY returns at once and would skip the resets below.
    const bool noBoxShown = boxes_->boxes.empty();
    boxes_.reset();
    // The forms are released before the document they were added to, and the folder last, once
    // nothing can still be reading from it.
    digital_.reset();
    analog_.reset();
    document_.reset();
    folder_.reset();
    QVERIFY(noBoxShown);
}

void InputFormsTest::sensorListsOfferTheCatalogueByChannelInItsOrder() {
    // Derived from SensorFile, in file order. AIN10 gets PT100, Baro635, Level625, WindCaps and
    // the analog Rain. AIN13 gets Level625 through its "10,13". DIN1 and DIN2 get the digital Rain
    // and DIN2 also gets Gust. Nothing after the nameless entry appears, and a channel missing
    // from the map must offer an empty list.
    const std::map<QString, QStringList> offered = {
        {"AIN2", {"Anemometer"}},   {"AIN5", {"Anemometer"}},
        {"AIN9", {"PT100"}},        {"AIN10", {"PT100", "Baro635", "Level625", "WindCaps", "Rain"}},
        {"AIN11", {"PT100"}},       {"AIN12", {"PT100"}},
        {"AIN13", {"Level625"}},    {"DIN1", {"Rain"}},
        {"DIN2", {"Rain", "Gust"}},
    };
    const auto expectOffered = [&] {
        // One count runs over both forms. For example, k = AnalogChannels + 2 gives the row "DIN2"
        // on the digital form.
        for (int k = 1; k <= AnalogChannels + DigitalChannels; ++k) {
            const bool analog = k <= AnalogChannels;
            const QString row = analog ? QStringLiteral("AIN%1").arg(k)
                                       : QStringLiteral("DIN%1").arg(k - AnalogChannels);
            const CFormView& form = analog ? Form(CAnalogView::Number) : Form(CDigitalView::Number);
            auto* list = qobject_cast<QComboBox*>(CellAt(form, row, "SENSOR"));
            QVERIFY2(list, qPrintable(row));
            const auto expected = offered.find(row);
            QCOMPARE(ListItems(list), expected == offered.end() ? QStringList() : expected->second);
        }
    };
    expectOffered();
    // A failed check inside the lambda only leaves the lambda, so the test stops here itself.
    if (QTest::currentTestFailed()) return;

    // Opening a file sends the initial update again: each sensor is still offered once, and
    // each field keeps the channel's sensor, offered or not.
    ConfigurationModel& model = document_->Model();
    // Indexes are zero-based: Analog[9] is AIN10, Analog[10] is AIN11 with a name the catalogue
    // lacks, and Digital[1] is DIN2. Sending the update twice checks that refilling does not add
    // items twice.
    model.Analog[9].Sensor = "Baro635";
    model.Analog[10].Sensor = "Retired probe";
    model.Digital[1].Sensor = "Gust";
    document_->SendInitialUpdate();
    document_->SendInitialUpdate();
    expectOffered();
    if (QTest::currentTestFailed()) return;
    auto* ain10 = qobject_cast<QComboBox*>(CellAt(*analog_, "AIN10", "SENSOR"));
    QCOMPARE(ain10->currentText(), "Baro635");
    // Index 1 is Baro635, the second item of the AIN10 list after PT100, so the loaded name
    // selects its item.
    QCOMPARE(ain10->currentIndex(), 1);
    QCOMPARE(qobject_cast<QComboBox*>(CellAt(*analog_, "AIN11", "SENSOR"))->currentText(),
             "Retired probe");
    QCOMPARE(qobject_cast<QComboBox*>(CellAt(*digital_, "DIN2", "SENSOR"))->currentText(), "Gust");
    // Filling the lists chose nothing.
    QVERIFY(analog_->Save());
    // Choosing Baro635 would check MEASURE and select 625, so Measure still 0 and the range still
    // "2500" after the save show that loading the name applied nothing from its definition.
    QCOMPARE(model.Analog[9].Measure, 0);
    QCOMPARE(model.Analog[9].Range, "2500");
}

void InputFormsTest::aSensorChosenOnAin10SetsTheChannelFromItsDefinition_data() {
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("ratio");
    QTest::addColumn<QString>("polarity");
    // The fifth catalogue field gives RATIO and the sixth VECT: Baro635 and WindCaps have "yes"
    // fifth and expect RATIO, Anemometer has "yes" sixth.
    QTest::addColumn<QString>("range");  // "39": the range the row showed stays

    // "bipolar" and "2500mV" select BIP and 2500; the fifth field "no" leaves RATIO off.
    QTest::newRow("PT100: bipolar, 2500mV") << "PT100" << false << "BIP"
                                            << "2500";
    QTest::newRow("635mV selects 625") << "Baro635" << true << "UNIP"
                                       << "625";
    QTest::newRow("625mV selects no range") << "Level625" << false << "UNIP"
                                            << "39";
    // The polarity text is matched with case, so "Unipolar" does not select UNIP.
    QTest::newRow("Unipolar with a capital is bipolar") << "WindCaps" << true << "BIP"
                                                        << "1250";
    // The analog Rain would give UNIP, 1250 and RATIO: the digital Rain comes first.
    QTest::newRow("the first of two entries of a name") << "Rain" << false << "BIP"
                                                        << "39";
}

void InputFormsTest::aSensorChosenOnAin10SetsTheChannelFromItsDefinition() {
    QFETCH(QString, sensor);
    QFETCH(bool, ratio);
    QFETCH(QString, polarity);
    QFETCH(QString, range);

    // The row shows the opposite of what the sensor gives, where the sensor gives anything.
    AnalogInput& ain10 = document_->Model().Analog[9];
    // Each value starts opposite to what the sensor should set, and the range starts at "39", so
    // every change the choice makes is visible. Output and Poly hold markers that must survive.
    ain10.Measure = 0;
    ain10.Ratio = ratio ? 0 : 1;
    ain10.Polarity = polarity == "BIP" ? "UNIP" : "BIP";
    ain10.Range = "39";
    ain10.Output = "O5";
    ain10.Poly = "P6";
    // Load copies the prepared model into the row's controls before the choice is made.
    analog_->Load();
    analog_->show();

    Choose(qobject_cast<QComboBox*>(CellAt(*analog_, "AIN10", "SENSOR")), sensor);
    QVERIFY(qobject_cast<QCheckBox*>(CellAt(*analog_, "AIN10", "MEASURE"))->isChecked());
    QCOMPARE(qobject_cast<QCheckBox*>(CellAt(*analog_, "AIN10", "RATIO"))->isChecked(), ratio);
    auto* polarityList = qobject_cast<QComboBox*>(CellAt(*analog_, "AIN10", "POLARITY"));
    auto* rangeList = qobject_cast<QComboBox*>(CellAt(*analog_, "AIN10", "RANGE"));
    QCOMPARE(polarityList->currentText(), polarity);
    // Comparing the index with findText checks that the item itself is selected, not just text
    // that happens to match in the field.
    QCOMPARE(polarityList->currentIndex(), polarityList->findText(polarity));
    QCOMPARE(rangeList->currentText(), range);
    QCOMPARE(rangeList->currentIndex(), rangeList->findText(range));

    // Only the controls changed; the next save stores them, OUTPUT and POLY as they were.
    QCOMPARE(ain10.Measure, 0);
    QVERIFY(analog_->Save());
    QCOMPARE(ain10.Sensor, sensor.toStdString());
    QCOMPARE(ain10.Measure, 1);
    QCOMPARE(ain10.Ratio, ratio ? 1 : 0);
    QCOMPARE(ain10.Polarity, polarity.toStdString());
    QCOMPARE(ain10.Range, range.toStdString());
    QCOMPARE(ain10.Output, "O5");
    QCOMPARE(ain10.Poly, "P6");
}

void InputFormsTest::aSensorChosenOnAin2SetsTheHiddenVectBox() {
    // The control-state rules hide AIN2's VECT box, but a choice still sets it and a save stores
    // it.
    auto* vect = qobject_cast<QCheckBox*>(CellAt(*analog_, "AIN2", "VECT"));
    QVERIFY(vect->isHidden());
    QVERIFY(!vect->isChecked());
    analog_->show();

    Choose(qobject_cast<QComboBox*>(CellAt(*analog_, "AIN2", "SENSOR")), "Anemometer");
    QVERIFY(qobject_cast<QCheckBox*>(CellAt(*analog_, "AIN2", "MEASURE"))->isChecked());
    // Anemometer's sixth field is "yes", which checks VECT.
    QVERIFY(vect->isChecked());
    QVERIFY(vect->isHidden());

    const AnalogInput& ain2 = document_->Model().Analog[1];
    QVERIFY(analog_->Save());
    QCOMPARE(ain2.Vect, 1);
    QCOMPARE(ain2.Measure, 1);
    QCOMPARE(ain2.Sensor, "Anemometer");
}

void InputFormsTest::typingASensorNameChangesNothingElse_data() {
    // Supplies the finish and modifiers columns fetched below, one row for each way a typed name
    // can be ended.
    AddTypingEndRows();
}

void InputFormsTest::typingASensorNameChangesNothingElse() {
    QFETCH(int, finish);
    QFETCH(int, modifiers);
    AnalogInput& ain10 = document_->Model().Analog[9];
    // These values differ from what choosing PT100 would set (BIP, 2500, no ratio), so if they are
    // kept after the save, typing made no choice.
    ain10.Range = "39";
    ain10.Polarity = "UNIP";
    ain10.Ratio = 1;
    analog_->Load();
    QVERIFY(ShowActive(analog_.get()));

    // A name of the list, typed, is text in the field, not a choice; also where the list takes
    // it over as its item.
    auto* sensor = qobject_cast<QComboBox*>(CellAt(*analog_, "AIN10", "SENSOR"));
    Type(sensor, "PT100");
    FinishTyping(sensor, finish, modifiers);
    // The typed text matches PT100, item 0, and the list shows that item, yet MEASURE stays
    // unchecked.
    QCOMPARE(sensor->currentIndex(), 0);
    QVERIFY(!qobject_cast<QCheckBox*>(CellAt(*analog_, "AIN10", "MEASURE"))->isChecked());

    QVERIFY(analog_->Save());
    QCOMPARE(ain10.Sensor, "PT100");
    QCOMPARE(ain10.Measure, 0);
    QCOMPARE(ain10.Range, "39");
    QCOMPARE(ain10.Polarity, "UNIP");
    QCOMPARE(ain10.Ratio, 1);

    // The arrow key moves to the next sensor of the list: that is a choice.
    Choose(sensor, "Baro635", Way::ArrowKey);
    QVERIFY(qobject_cast<QCheckBox*>(CellAt(*analog_, "AIN10", "MEASURE"))->isChecked());
    QCOMPARE(ShownText(CellAt(*analog_, "AIN10", "RANGE")), "625");
}

void InputFormsTest::aSensorChosenOnDin2SetsItsType_data() {
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("shownType");
    QTest::addColumn<QString>("type");

    // Rain's type "count" selects COUNT. The row starts at FREQ so that the change shows.
    QTest::newRow("a counting sensor") << "Rain"
                                       << "FREQ"
                                       << "COUNT";
    // Gust's "pulses" matches no type, so the TIME the row already showed stays.
    QTest::newRow("a type the catalogue does not know") << "Gust"
                                                        << "TIME"
                                                        << "TIME";
}

void InputFormsTest::aSensorChosenOnDin2SetsItsType() {
    QFETCH(QString, sensor);
    QFETCH(QString, shownType);
    QFETCH(QString, type);

    DigitalInput& din2 = document_->Model().Digital[1];
    din2.Measure = 0;
    din2.Type = shownType.toStdString();
    digital_->Load();
    digital_->show();

    Choose(qobject_cast<QComboBox*>(CellAt(*digital_, "DIN2", "SENSOR")), sensor);
    QVERIFY(qobject_cast<QCheckBox*>(CellAt(*digital_, "DIN2", "MEASURE"))->isChecked());
    auto* typeList = qobject_cast<QComboBox*>(CellAt(*digital_, "DIN2", "TYPE"));
    QCOMPARE(typeList->currentText(), type);
    QCOMPARE(typeList->currentIndex(), typeList->findText(type));

    QCOMPARE(din2.Measure, 0);
    QVERIFY(digital_->Save());
    QCOMPARE(din2.Measure, 1);
    QCOMPARE(din2.Type, type.toStdString());
    QCOMPARE(din2.Sensor, sensor.toStdString());
}

void InputFormsTest::theRulesLeaveEachRowItsControls_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Any column not listed must have no control, or a hidden one, in every row of the band.
    QTest::addColumn<QStringList>("shown");     // every other cell shows nothing
    QTest::addColumn<QStringList>("readOnly");  // of those shown, the disabled ones

    const int analog = CAnalogView::Number;
    const int digital = CDigitalView::Number;
    QTest::newRow("AIN1 to AIN4") << analog << "AIN" << 1 << 4
                                  << QStringList{"MEASURE", "RANGE", "OUTPUT", "SENSOR", "POLY"}
                                  << QStringList{"OUTPUT", "POLY"};
    QTest::newRow("AIN5 to AIN8") << analog << "AIN" << 5 << 8
                                  << QStringList{"VECT", "RANGE", "OUTPUT", "POLY"}
                                  << QStringList{"VECT", "OUTPUT", "POLY"};
    QTest::newRow("AIN9 to AIN12")
        << analog << "AIN" << 9 << 12
        << QStringList{"MEASURE", "POLARITY", "RANGE", "RATIO", "OUTPUT", "SENSOR", "POLY"}
        << QStringList{"OUTPUT", "POLY"};
    QTest::newRow("AIN13 to AIN20") << analog << "AIN" << 13 << 20 << QStringList{"OUTPUT", "POLY"}
                                    << QStringList{"OUTPUT", "POLY"};
    QTest::newRow("DIN1 to DIN4") << digital << "DIN" << 1 << 4
                                  << QStringList{"MEASURE", "TYPE", "OUTPUT", "SENSOR", "POLY"}
                                  << QStringList{"OUTPUT", "POLY"};
    // DIN5 to DIN8 keep their row labels but show no control in any column.
    QTest::newRow("DIN5 to DIN8") << digital << "DIN" << 5 << 8 << QStringList{} << QStringList{};
}

void InputFormsTest::theRulesLeaveEachRowItsControls() {
    QFETCH(int, form);
    QFETCH(QString, prefix);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, readOnly);

    CFormView& view = Form(form);
    const QStringList columns = form == CAnalogView::Number
                                    ? QStringList{"MEASURE", "VECT",   "POLARITY", "RANGE",
                                                  "RATIO",   "OUTPUT", "SENSOR",   "POLY"}
                                    : QStringList{"MEASURE", "TYPE", "OUTPUT", "SENSOR", "POLY"};

    // While another form is active, the form keeps its layout's states: every control of its
    // own columns shows, the VECT boxes do not.
    frame_.Activate(Form(form == CAnalogView::Number ? CDigitalView::Number : CAnalogView::Number));
    if (form == CDigitalView::Number)
        QVERIFY(!CellAt(view, QStringLiteral("DIN%1").arg(last), "MEASURE")->isHidden());

    frame_.Activate(view);
    for (int k = first; k <= last; ++k) {
        const QString row = prefix + QString::number(k);
        QVERIFY2(!RowLabel(view, row)->isHidden(), qPrintable(row));
        for (const QString& column : columns) {
            const QWidget* cell = CellAt(view, row, column);
            const QString where = row + " " + column;
            const bool shows = cell != nullptr && !cell->isHidden();
            QVERIFY2(shows == shown.contains(column), qPrintable(where));
            // A shown control is enabled unless its column is listed as read-only.
            if (shows) QVERIFY2(cell->isEnabled() != readOnly.contains(column), qPrintable(where));
        }
    }
    if (form == CAnalogView::Number) {
        // The VECT label stays hidden while the boxes of AIN5 to AIN8 show.
        for (QLabel* label : view.findChildren<QLabel*>()) {
            if (label->text() == "VECT") QVERIFY(label->isHidden());
            // The fixed "2500mV" range labels of AIN1 to AIN8 stay shown.
            if (label->text() == "2500mV") QVERIFY(!label->isHidden());
        }
    }
    // The hidden controls still pass their values through: a save stores what a load showed.
    ConfigurationModel& model = document_->Model();
    // Analog[14] is AIN15, whose RANGE is hidden, and Digital[6] is DIN7, whose TYPE is hidden.
    // The model is cleared after the load, so only the hidden controls can bring the values back
    // on save.
    model.Analog[14].Range = "78";
    model.Digital[6].Type = "TIME";
    view.Load();
    model.Analog[14].Range.clear();
    model.Digital[6].Type.clear();
    QVERIFY(view.Save());
    if (form == CAnalogView::Number) QCOMPARE(model.Analog[14].Range, "78");
    if (form == CDigitalView::Number) QCOMPARE(model.Digital[6].Type, "TIME");
}

void InputFormsTest::everyCellIsBoundToItsChannelAndNamedByRowAndColumn() {
    // Every channel with values of its own, so a control bound to the wrong channel or field
    // shows the wrong one.
    ConfigurationModel& model = document_->Model();
    for (int k = 1; k <= AnalogChannels; ++k) {
        AnalogInput& a = model.Analog[k - 1];
        // The fields start Measure, Vect, Ratio, then range and polarity from the tables, then the
        // S, P and O markers. For example, k = 3 gives Measure 1, Vect 1, Ratio (1 + 1) % 2 = 0
        // and sensor "S3".
        a = {k % 2,
             (k / 2) % 2,
             (k / 3 + 1) % 2,
             AnalogRanges[k % 8].text,
             Polarities[k % 2].text,
             "S" + std::to_string(k),
             "P" + std::to_string(k),
             "O" + std::to_string(k)};
    }
    for (int k = 1; k <= DigitalChannels; ++k) {
        DigitalInput& d = model.Digital[k - 1];
        // The P and O markers are offset by 20 so that no digital value equals an analog one.
        d = {(k + 1) % 2, DigitalTypes[k % 3].text, "D" + std::to_string(k),
             "P" + std::to_string(k + 20), "O" + std::to_string(k + 20)};
    }
    // A copy of the values as loaded, compared against what each save writes back.
    const ConfigurationModel loaded = model;
    analog_->Load();
    digital_->Load();

    // Checks that the cell exists and that its spoken name is "row column", such as "AIN10
    // SENSOR". A check box is compared by its checked state and any other control by its shown
    // text.
    const auto expectShown = [](const CFormView& form, const QString& row, const QString& column,
                                const QVariant& value) {
        QWidget* cell = CellAt(form, row, column);
        const QString where = row + " " + column;
        QVERIFY2(cell, qPrintable(where));
        QCOMPARE(SpokenName(cell), where);
        if (auto* box = qobject_cast<QCheckBox*>(cell))
            QVERIFY2(box->isChecked() == value.toBool(), qPrintable(where));
        else
            QVERIFY2(ShownText(cell) == value.toString(), qPrintable(where));
    };
    for (int k = 1; k <= AnalogChannels; ++k) {
        const AnalogInput& a = loaded.Analog[k - 1];
        const QString row = QStringLiteral("AIN%1").arg(k);
        expectShown(*analog_, row, "MEASURE", a.Measure == 1);
        expectShown(*analog_, row, "OUTPUT", QString::fromStdString(a.Output));
        expectShown(*analog_, row, "SENSOR", QString::fromStdString(a.Sensor));
        expectShown(*analog_, row, "POLY", QString::fromStdString(a.Poly));
        // AIN1 to AIN8 have a fixed "2500mV" label as RANGE and no POLARITY or RATIO cell; AIN9
        // onward have no VECT cell.
        if (k <= 8) {
            expectShown(*analog_, row, "VECT", a.Vect == 1);
            QCOMPARE(qobject_cast<QLabel*>(CellAt(*analog_, row, "RANGE"))->text(), "2500mV");
            QVERIFY(CellAt(*analog_, row, "POLARITY") == nullptr);
            QVERIFY(CellAt(*analog_, row, "RATIO") == nullptr);
        } else {
            QVERIFY(CellAt(*analog_, row, "VECT") == nullptr);
            expectShown(*analog_, row, "POLARITY", QString::fromStdString(a.Polarity));
            expectShown(*analog_, row, "RANGE", QString::fromStdString(a.Range));
            expectShown(*analog_, row, "RATIO", a.Ratio == 1);
        }
    }
    for (int k = 1; k <= DigitalChannels; ++k) {
        const DigitalInput& d = loaded.Digital[k - 1];
        const QString row = QStringLiteral("DIN%1").arg(k);
        expectShown(*digital_, row, "MEASURE", d.Measure == 1);
        expectShown(*digital_, row, "TYPE", QString::fromStdString(d.Type));
        expectShown(*digital_, row, "OUTPUT", QString::fromStdString(d.Output));
        expectShown(*digital_, row, "SENSOR", QString::fromStdString(d.Sensor));
        expectShown(*digital_, row, "POLY", QString::fromStdString(d.Poly));
    }
    // Failures inside the lambda do not return from the test, and the list below uses cells
    // without a null check, so the test stops here.
    if (QTest::currentTestFailed()) return;
    // The logger's numbers of a few controls, the fixed labels included.
    const std::vector<std::tuple<const CFormView*, QString, QString, int>> numbers = {
        {analog_.get(), "AIN1", "RANGE", 1572},   {analog_.get(), "AIN8", "VECT", 1099},
        {analog_.get(), "AIN11", "SENSOR", 1111}, {analog_.get(), "AIN15", "RANGE", 1137},
        {analog_.get(), "AIN19", "SENSOR", 1214}, {analog_.get(), "AIN20", "POLY", 1122},
        {digital_.get(), "DIN4", "TYPE", 1022},   {digital_.get(), "DIN4", "SENSOR", 1021},
        {digital_.get(), "DIN8", "OUTPUT", 1066}, {digital_.get(), "DIN8", "POLY", 1065},
    };
    // A control's object name holds its logger number as decimal text.
    for (const auto& [form, row, column, number] : numbers)
        QCOMPARE(CellAt(*form, row, column)->objectName(), QString::number(number));

    // Saved over other values, every bound field comes back; the fields these forms do not
    // show (a range, polarity and ratio on AIN1 to AIN8, a vector flag on AIN9 to AIN20) keep
    // theirs.
    for (AnalogInput& a : model.Analog) a = {0, 1, 1, "19", "UNIP", "x", "x", "x"};
    for (DigitalInput& d : model.Digital) d = {0, "x", "x", "x", "x"};
    QVERIFY(analog_->Save());
    QVERIFY(digital_->Save());
    for (int k = 1; k <= AnalogChannels; ++k) {
        const AnalogInput& a = model.Analog[k - 1];
        const AnalogInput& expected = loaded.Analog[k - 1];
        const bool fixedRange = k <= 8;
        QCOMPARE(a.Measure, expected.Measure);
        QCOMPARE(a.Vect, fixedRange ? expected.Vect : 1);
        QCOMPARE(a.Ratio, fixedRange ? 1 : expected.Ratio);
        QCOMPARE(a.Range, fixedRange ? "19" : expected.Range);
        QCOMPARE(a.Polarity, fixedRange ? "UNIP" : expected.Polarity);
        QCOMPARE(a.Sensor, expected.Sensor);
        QCOMPARE(a.Output, expected.Output);
        QCOMPARE(a.Poly, expected.Poly);
    }
    for (int k = 1; k <= DigitalChannels; ++k) {
        const DigitalInput& d = model.Digital[k - 1];
        const DigitalInput& expected = loaded.Digital[k - 1];
        QCOMPARE(d.Measure, expected.Measure);
        QCOMPARE(d.Type, expected.Type);
        QCOMPARE(d.Sensor, expected.Sensor);
        QCOMPARE(d.Output, expected.Output);
        QCOMPARE(d.Poly, expected.Poly);
    }
}

void InputFormsTest::tabOrderRunsAlongEachRow_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QList<int>>("order");
    // Hidden and disabled controls are passed over: OUTPUT and POLY, AIN5 to AIN8, AIN13 on.
    QTest::newRow("analog") << CAnalogView::Number
                            << QList<int>{1078, 1081, 1082, 1085, 1102, 1104, 1106, 1113,
                                          1062, 1127, 1134, 1141, 1148, 1069, 1162};
    QTest::newRow("digital") << CDigitalView::Number
                             << QList<int>{1012, 1259, 1235, 1236, 1022, 1021, 1103, 1105};
}

void InputFormsTest::tabOrderRunsAlongEachRow() {
    QFETCH(int, form);
    QFETCH(QList<int>, order);

    CFormView& view = Form(form);
    frame_.Activate(view);
    QVERIFY(ShowActive(&view));
    // Compares the chain of tab stops, starting at the first expected control and as long as the
    // expected list, with that list.
    QCOMPARE(TabStops(view, order.front(), order.size()), order);
}

BREVANT_QTEST(InputFormsTest);
#include "inputforms_test.moc"
