// The early-warning form driven as a user does: the warning for a TYPE chosen from the list and
// its absence for other kinds and for typed text, what each rule row and SMS number shows and
// stores, and names and tab order for assistive technology.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "forms/ewsview.h"
#include "formtestsupport.h"
#include "tests/qtest/qtestsuites.h"

using namespace brevant;
using namespace formtest;

namespace {

const QStringList TypeItems = {"NONE",    "MORE",    "MORE10M", "MORE24H", "LESS",
                               "LESS10M", "LESS24H", "WL1",     "WL2",     "WL3",
                               "RG10M",   "RG1H",    "RG6H",    "RG24H",   "DOOR"};

// Compared in full with the recorded box text, so any change of wording or line break fails both
// warning tests.
const QString WarningText = QStringLiteral(
    "This type of warning can produce many SMS messages.\nEvaluate other warning types.");

// Every control of the form under the name a screen reader gives it.
QMap<QString, QWidget*> ControlsByName(const CFormView& form) {
    QMap<QString, QWidget*> controls;
    for (QWidget* control : form.findChildren<QWidget*>()) {
        // toInt gives 0 for a name that is not a number, so only controls with a non-zero numeric
        // object name are kept, e.g. "1170" but not a layout helper's name.
        if (control->objectName().toInt() == 0) continue;
        const QString name = SpokenName(control);
        // A control with no spoken name is left out; two controls with one name keep only the
        // later, so duplicate names show up as failed lookups.
        if (!name.isEmpty()) controls.insert(name, control);
    }
    return controls;
}

}  // namespace

// Each test starts from the fresh document and shown form that init builds, and message boxes are
// recorded rather than shown, so a test counts them from zero.
class EwsViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosingATypeWarnsOnlyForMoreAndLess_data();
    void choosingATypeWarnsOnlyForMoreAndLess();
    void typingATypeDoesNotWarn_data();
    void typingATypeDoesNotWarn();
    void everyRuleAndSmsNumberShowsTheModelInItsRowAndColumn();
    void checkedFlagsAndTypedTextsAreStoredForTheirRule();
    void controlsAreNamedAndListsHoldTheirItems();
    void tabOrderRunsAlongARule();

private:
    // Looks up the combo box with this control number on the form under test.
    QComboBox* TypeList(int number) { return Find<QComboBox>(*form_, number); }

    std::unique_ptr<CTalmarSetupDoc> document_;
    TestFrame frame_;
    std::unique_ptr<CEwsView> form_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void EwsViewTest::init() {
    document_ = DocumentWithDefaults(frame_);
    form_ = AddForm<CEwsView>(*document_);
    frame_.active = form_.get();
    // The recorder exists before OnInitialUpdate and before the form is shown.
    boxes_ = std::make_unique<MessageBoxRecorder>();
    form_->OnInitialUpdate();
    // A form that cannot be shown and made active fails the test before any control is touched.
    QVERIFY(ShowActive(form_.get()));
}

void EwsViewTest::cleanup() {
    // Released in this order: the recorder first, then the form before the document it was added
    // to.
    boxes_.reset();
    form_.reset();
    document_.reset();
}

// Each way of choosing is tried with types that warn and types that do not, so only plain MORE and
// LESS warn; their 10M and 24H variants and DOOR stay silent.
void EwsViewTest::choosingATypeWarnsOnlyForMoreAndLess_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("warns");
    QTest::newRow("MORE, clicked") << "MORE" << Way::MouseInOpenList << true;
    QTest::newRow("LESS, by keys in the open list") << "LESS" << Way::KeysInOpenList << true;
    QTest::newRow("LESS, arrow key") << "LESS" << Way::ArrowKey << true;
    QTest::newRow("MORE10M, clicked") << "MORE10M" << Way::MouseInOpenList << false;
    QTest::newRow("MORE24H, arrow key") << "MORE24H" << Way::ArrowKey << false;
    QTest::newRow("LESS24H, by keys in the open list") << "LESS24H" << Way::KeysInOpenList << false;
    QTest::newRow("DOOR, clicked") << "DOOR" << Way::MouseInOpenList << false;
}

void EwsViewTest::choosingATypeWarnsOnlyForMoreAndLess() {
    QFETCH(QString, type);
    QFETCH(Way, way);
    QFETCH(bool, warns);

    // The list numbered 1170 belongs to rule 7, as the save into Warnings[6] below shows.
    QComboBox* ews7 = TypeList(1170);
    QVERIFY(ews7);
    Choose(ews7, type, way);

    if (warns) {
        // Exactly one box: a second box for a single choice would fail here.
        QCOMPARE(boxes_->boxes.size(), 1u);
        QCOMPARE(boxes_->boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes_->boxes[0].caption, "Warning Message");
        QCOMPARE(boxes_->boxes[0].text, WarningText);
    } else {
        QCOMPARE(boxes_->boxes.size(), 0u);
    }
    // The choice stays as made, and is the rule's type once the form is saved.
    QCOMPARE(ews7->currentText(), type);
    QVERIFY(form_->Save());
    QCOMPARE(document_->Model().Warnings[6].Type, type.toStdString());
    // Rule 6 keeps "NONE", so the choice reaches only its own rule.
    QCOMPARE(document_->Model().Warnings[5].Type, "NONE");
}

void EwsViewTest::typingATypeDoesNotWarn_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("finish");  // the key that ends the typing
    QTest::addColumn<int>("modifiers");
    QTest::newRow("MORE, Enter") << "MORE" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("MORE, Tab to the next field")
        << "MORE" << int(Qt::Key_Tab) << int(Qt::NoModifier);
    // Alt+Down opens the list, the third way a typed text is taken.
    QTest::newRow("MORE, the list opened") << "MORE" << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("LESS, Enter") << "LESS" << int(Qt::Key_Enter) << int(Qt::NoModifier);
}

void EwsViewTest::typingATypeDoesNotWarn() {
    QFETCH(QString, type);
    QFETCH(int, finish);
    QFETCH(int, modifiers);

    QComboBox* ews7 = TypeList(1170);
    Type(ews7, type);
    // Enter, leaving the field or opening the list makes the list take the typed text as its
    // item.
    FinishTyping(ews7, finish, modifiers);
    // The typed text becomes an existing item, e.g. "MORE" at index 1 and "LESS" at index 4.
    QCOMPARE(ews7->currentIndex(), TypeItems.indexOf(type));
    QCOMPARE(boxes_->boxes.size(), 0u);
    QVERIFY(form_->Save());
    QCOMPARE(document_->Model().Warnings[6].Type, type.toStdString());

    // The same item chosen from the list afterwards is a choice, and warns.
    Choose(ews7, type, Way::MouseInOpenList);
    // The typed entry raised none, so this one box comes from the later choice alone.
    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(boxes_->boxes[0].text, WarningText);
}

void EwsViewTest::everyRuleAndSmsNumberShowsTheModelInItsRowAndColumn() {
    ConfigurationModel& model = document_->Model();
    for (int k = 1; k <= 16; ++k) {
        WarningRule& rule = model.Warnings[k - 1];
        rule.Input = "O" + std::to_string(2 * k);
        // k % 15 wraps the sixteenth rule round: rule 15 gets NONE and rule 16 MORE.
        rule.Type = TypeItems[k % 15].toStdString();
        rule.LogInt = std::to_string(k) + "0";
        rule.ModemInt = std::to_string(k) + "00";
        rule.Alarm = std::to_string(k) + ".5";
        rule.Units = "u" + std::to_string(k);
        rule.T.fill(0);
        // Two mirrored flags per rule: rule 3 sets T3 and T14, rule 8 sets T8 and T9, so every row
        // has exactly two checked and no two rows share a pattern unless they mirror.
        rule.T[k - 1] = 1;
        rule.T[16 - k] = 1;
        model.Modem.SmsNumbers[k - 1] = "+4470090000" + std::to_string(k);
    }
    // Rule 12's type in lower case, so the TYPE list must show text that matches none of its
    // items.
    model.Warnings[11].Type = "rg1h";  // not an item: shown as it is
    form_->Load();

    // Built after Load, so each name maps to a control already holding the model's values.
    const QMap<QString, QWidget*> controls = ControlsByName(*form_);
    for (int k = 1; k <= 16; ++k) {
        const WarningRule& rule = model.Warnings[k - 1];
        const QString row = QStringLiteral("Rule %1 ").arg(k);
        const std::pair<const char*, std::string> texts[] = {
            {"INPUT", rule.Input},       {"TYPE", rule.Type},   {"LOGINT", rule.LogInt},
            {"MODEMINT", rule.ModemInt}, {"ALARM", rule.Alarm}, {"UNITS", rule.Units}};
        for (const auto& [column, text] : texts) {
            QWidget* control = controls.value(row + column);
            // The failure message names the heading that no control answers to, e.g. "Rule 3
            // UNITS".
            QVERIFY2(control, qPrintable(row + column));
            QCOMPARE(ShownText(control), QString::fromStdString(text));
        }
        for (int t = 1; t <= 16; ++t) {
            auto* box =
                qobject_cast<QCheckBox*>(controls.value(row + QStringLiteral("T%1").arg(t)));
            QVERIFY2(box, qPrintable(row + QStringLiteral("T%1").arg(t)));
            // The box numbers run from 1, so t == k and t == 17 - k match the indices k - 1 and 16
            // - k set above.
            QCOMPARE(box->isChecked(), t == k || t == 17 - k);
        }
        QCOMPARE(ShownText(controls.value(QStringLiteral("SMS %1").arg(k))),
                 QStringLiteral("+4470090000%1").arg(k));
    }
    QCOMPARE(ShownText(Find(*form_, 1370)), "rg1h");
    QCOMPARE(ShownText(Find(*form_, 1225)), "+447009000016");

    // A document-wide update only repaints: the form shows the model as it was loaded.
    model.Warnings[0].Alarm = "changed";
    model.Modem.SmsNumbers[0] = "changed";
    document_->UpdateAllViews();
    // 1067 shows rule 1's alarm, "1.5" from k = 1, and 1174 shows SMS 1, so neither took the
    // changed model values.
    QCOMPARE(ShownText(Find(*form_, 1067)), "1.5");
    QCOMPARE(ShownText(Find(*form_, 1174)), "+44700900001");
}

void EwsViewTest::checkedFlagsAndTypedTextsAreStoredForTheirRule() {
    // Rule 2's T3, stored as Warnings[1].T[2] below.
    QCheckBox* ews2T3 = Find<QCheckBox>(*form_, 1010);
    ews2T3->setFocus();
    // Space on the focused box checks it; the expectations below need every other flag to start
    // unchecked.
    QTest::keyClick(ews2T3, Qt::Key_Space);

    // EWS12, whose numbers break the pattern of the rows around it.
    Type(Find(*form_, 1369), "O12");
    Type(Find(*form_, 1104), "900");
    Type(Find(*form_, 1543), "3600");
    Type(Find(*form_, 1544), "-12.75");
    Type(Find(*form_, 1545), "m3/s");

    const QMap<QString, QWidget*> controls = ControlsByName(*form_);
    for (int n = 1; n <= 16; ++n)
        Type(controls.value(QStringLiteral("SMS %1").arg(n)), QStringLiteral("+4915550%1").arg(n));

    QVERIFY(form_->Save());
    // None of the typed values raised a box on saving.
    QVERIFY(boxes_->boxes.empty());
    const ConfigurationModel& model = document_->Model();
    for (int k = 0; k < 16; ++k) {
        std::array<int32_t, 16> expected{};
        // Only rule 2 has a flag, its T3; every other rule must stay all zero.
        if (k == 1) expected[2] = 1;
        QVERIFY2(model.Warnings[k].T == expected, qPrintable(QString::number(k + 1)));
    }
    const WarningRule& ews12 = model.Warnings[11];
    QCOMPARE(ews12.Input, "O12");
    // The TYPE was not touched, so it stays "NONE".
    QCOMPARE(ews12.Type, "NONE");
    QCOMPARE(ews12.LogInt, "900");
    QCOMPARE(ews12.ModemInt, "3600");
    QCOMPARE(ews12.Alarm, "-12.75");
    QCOMPARE(ews12.Units, "m3/s");
    // Rule 11's alarm stays empty, so rule 12's typing did not reach its neighbour.
    QCOMPARE(model.Warnings[10].Alarm, "");
    for (int n = 1; n <= 16; ++n)
        QCOMPARE(model.Modem.SmsNumbers[n - 1], "+4915550" + std::to_string(n));
    QCOMPARE(ShownText(Find(*form_, 1225)), "+491555016");
}

void EwsViewTest::controlsAreNamedAndListsHoldTheirItems() {
    const struct {
        int number;
        const char* name;
        const char* label;  // the label that names it for a person: only the SMS numbers have one
    } samples[] = {
        {1360, "Rule 5 INPUT", ""},     {1168, "Rule 5 TYPE", ""},        {1031, "Rule 5 T3", ""},
        {1083, "Rule 5 LOGINT", ""},    {1545, "Rule 12 UNITS", ""},      {1353, "Rule 16 T16", ""},
        {1180, "SMS 7", "SMS Number7"}, {1225, "SMS 16", "SMS Number16"},
    };
    for (const auto& sample : samples) {
        QWidget* control = Find(*form_, sample.number);
        QVERIFY2(control, qPrintable(QString::number(sample.number)));
        // An editable list is checked twice, on the list and on its line edit, since both carry
        // the name.
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            QCOMPARE(SpokenName(list), sample.name);
            QCOMPARE(AccessibleText(list->lineEdit(), QAccessible::Name), sample.name);
        } else {
            QCOMPARE(AccessibleText(control, QAccessible::Name), sample.name);
        }
        // Every sample but the SMS numbers expects an empty label.
        QCOMPARE(LabelledBy(control), sample.label);
    }

    QComboBox* inputs = Find<QComboBox>(*form_, 1354);
    // 33 items: "0", then O1 to O32.
    QCOMPARE(inputs->count(), 33);
    QCOMPARE(inputs->itemText(0), "0");
    QCOMPARE(inputs->itemText(1), "O1");
    QCOMPARE(inputs->itemText(32), "O32");
    QCOMPARE(ListItems(TypeList(1378)), TypeItems);
}

void EwsViewTest::tabOrderRunsAlongARule() {
    // EWS5: INPUT, TYPE, LOGINT, MODEMINT, ALARM, UNITS, T1 to T16, then EWS6's INPUT.
    const QList<int> order = {1360, 1168, 1083, 1084, 1082, 1212, 1030, 1032,
                              1031, 1034, 1035, 1036, 1136, 1158, 1230, 1246,
                              1262, 1278, 1294, 1310, 1326, 1342, 1361};
    // Tab goes through T1, T2, T3 although their numbers are 1030, 1032, 1031, so the order
    // follows the columns and not the control numbers.
    QCOMPARE(TabStops(*form_, order.front(), order.size()), order);
}

BREVANT_QTEST(EwsViewTest);
#include "ewsview_test.moc"
