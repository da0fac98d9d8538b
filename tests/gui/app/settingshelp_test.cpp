// The program explains its settings: every field's tooltip, status-bar prompt and What's This,
// the search box that goes to a setting's field, and Help > Settings Reference.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "app/settingsfinder.h"
#include "apptestsupport.h"
#include "forms/formview.h"
#include "model/settingsreference.h"
#include "tests/qtest/qtestsuites.h"

using namespace brevant;
using namespace brevant::test;

// Each test starts its own program with StartProgram and keeps a MessageBoxes object alive for the
// test's length so boxes are captured rather than left waiting.
class SettingsHelpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(settingsHome_.isValid());
        // Set before any program starts, so settings the program stores land in the temporary
        // folder.
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
    }

    void init() {
        // Cleared before each test so an earlier test's stored state cannot change what a field or
        // search shows.
        ClearProgramSettings();
    }

    // A sample of every form: the field's tooltip names it and gives its meaning, unit, range
    // and default; focused, the status bar says the same; What's This too.
    void everyFieldExplainsItself_data() {
        // A row gives a form number, a control on that form, and phrases that both its tooltip and
        // its status tip must contain.
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("control");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("analog range") << 1 << 1180
                                      << QStringList{"AIN12 RANGE", "input range", "Unit: mV",
                                                     "one of 2500, 1250", "Default: 2500."};
        QTest::newRow("digital type") << 2 << 1259
                                      << QStringList{"DIN3 TYPE", "count of pulses (COUNT)",
                                                     "Default: FREQ."};
        QTest::newRow("serial speed") << 3 << 1399
                                      << QStringList{"SIN2 BRATE", "Unit: bps", "Default: 115200."};
        QTest::newRow("internal operand") << 4 << 1124
                                          << QStringList{"IIN15 INPUT1", "TD", "0 means none"};
        QTest::newRow("output deviation") << 5 << 1442
                                          << QStringList{"OUT4 SDEV", "standard deviation",
                                                         "Kind: on or off", "Default: off."};
        QTest::newRow("coefficient") << 5 << 1265
                                     << QStringList{"P4 a1", "A0 + A1·x", "Default: 0."};
        QTest::newRow("rule flag") << 6 << 1031
                                   << QStringList{"Rule 5 T3", "SMS Number3"};
        QTest::newRow("measuring delay") << 7 << 1528
                                         << QStringList{"MeasDelay", "Unit: sec",
                                                        "Range: 0 to 255", "Default: 0."};
        QTest::newRow("apn") << 8 << 1063
                             << QStringList{"APN", "mobile data connection", "Kind: text"};
        // The control number of the PC port's baud rate comes from CFormView::PcComNumbersOf(8),
        // so the row follows whatever number form 8 uses for it.
        QTest::newRow("pc port") << 8 << CFormView::PcComNumbersOf(8).baudRate
                                 << QStringList{"Baud rate", "Serial2", "Unit: bps"};
    }

    void everyFieldExplainsItself() {
        QFETCH(int, form);
        QFETCH(int, control);
        QFETCH(QStringList, parts);
        MessageBoxes boxes;
        auto app = StartProgram();
        CMainFrame& frame = *app->MainFrame();
        frame.EnsureFormViews();
        ClickFormButton(frame, form);
        QWidget* field = Control(frame, form, control);
        for (const QString& part : parts) {
            // The tooltip is HTML, so each phrase is matched in its escaped form; the status tip
            // is plain text and is matched as written.
            QVERIFY2(field->toolTip().contains(part.toHtmlEscaped()),
                     qPrintable(part + " in " + field->toolTip()));
            QVERIFY2(field->statusTip().contains(part), qPrintable(part));
        }
        QCOMPARE(field->whatsThis(), field->toolTip());
        // Focus moves to the field with the keyboard: the status bar explains it.
        frame.statusBar()->clearMessage();  // the form switch's own line is read
        field->setFocus(Qt::TabFocusReason);
        // Delivers the focus change so the status tip is in the status bar before it is read.
        QApplication::processEvents();
        QCOMPARE(frame.statusBar()->currentMessage(), field->statusTip());
        // Screen readers get a description of the field as well; only its presence is checked.
        QVERIFY(!field->accessibleDescription().isEmpty());
    }

    // Ctrl+F, a few letters, Enter: the setting's form is shown and its field has the focus.
    void searchGoesToTheField_data() {
        // A row gives the text typed, the result expected first, and the form and control that
        // must hold the focus after Enter.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("control");
        QTest::newRow("apn") << "apn" << "APN" << 8 << 1063;
        QTest::newRow("name and column") << "range ain12" << "AIN12 RANGE" << 1 << 1180;
        QTest::newRow("digital") << "din3 type" << "DIN3 TYPE" << 2 << 1259;
        QTest::newRow("serial") << "sin2 brate" << "SIN2 BRATE" << 3 << 1399;
        QTest::newRow("internal") << "iin15 input1" << "IIN15 INPUT1" << 4 << 1124;
        QTest::newRow("alias") << "out12 alias" << "OUT12 Alias" << 5 << 1327;
        QTest::newRow("coefficient") << "p4 a1" << "P4 a1" << 5 << 1265;
        QTest::newRow("rule") << "rule 5 type" << "Rule 5 TYPE" << 6 << 1168;
        // Control 1180 also appears in the analog range row, on form 1; control numbers repeat
        // across forms, so each row needs its form too.
        QTest::newRow("sms number") << "sms 7" << "SMS 7" << 6 << 1180;
        QTest::newRow("by meaning") << "measuring delay" << "MeasDelay" << 7 << 1528;
        // Expects the baud rate on form 1, with the control number taken from PcComNumbersOf(1).
        QTest::newRow("pc com on the shown form") << "baud rate" << "Baud rate" << 1
                                                  << CFormView::PcComNumbersOf(1).baudRate;
    }

    void searchGoesToTheField() {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(int, form);
        QFETCH(int, control);
        MessageBoxes boxes;
        auto app = StartProgram();
        CMainFrame& frame = *app->MainFrame();
        frame.show();
        // The window is shown and exposed first, since the isVisible check and keyboard focus both
        // need a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CSettingSearchBox* box = frame.SearchBox();
        QVERIFY(box != nullptr && box->isVisible());
        QCOMPARE(frame.Command(EditFindSettingCommand)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+F")));
        frame.Command(EditFindSettingCommand)->trigger();
        QVERIFY(box->hasFocus());
        // Types one key at a time, so the results update as they do while a user types.
        QTest::keyClicks(box, typed);
        QVERIFY2(!box->Results().isEmpty(), qPrintable(typed));
        QCOMPARE(box->Results().front(), first);
        QVERIFY(box->Completer()->popup()->isVisible());
        // Return goes to the completer's popup, which holds the keyboard while it is open, and
        // choosing the entry must switch forms and move the focus.
        QTest::keyClick(box->Completer()->popup(), Qt::Key_Return);
        QCOMPARE(frame.ActiveView()->FormNumber(), form);
        QCOMPARE(QApplication::focusWidget(), Control(frame, form, control));
    }

    void searchListsNamesThenMeanings() {
        MessageBoxes boxes;
        auto app = StartProgram();
        CSettingSearchBox* box = app->MainFrame()->SearchBox();
        QTest::keyClicks(box, QStringLiteral("interval"));
        const QStringList interval = box->Results();
        // What a screen reader hears of the list, which pops up outside the window.
        QVERIFY(box->accessibleDescription().startsWith(
            QStringLiteral("%1 matches: MeasInterval, LogInterval, RepInterval, ModemInterval, ")
                .arg(SearchSettings("interval").size())));
        for (const char* name : {"MeasInterval", "LogInterval", "RepInterval", "ModemInterval"})
            QVERIFY2(interval.contains(QLatin1String(name)), name);
        // Cleared between searches so each keyClicks starts from an empty box.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("sms"));
        const QStringList sms = box->Results();
        QVERIFY(sms.contains(QStringLiteral("SMS 16")) && sms.contains(QStringLiteral("SMS Center")));
        // Names first: every SMS number before a rule's flag that mentions one.
        QVERIFY(sms.indexOf(QStringLiteral("SMS 16")) < sms.indexOf(QStringLiteral("Rule 1 T1")));
        box->clear();
        QTest::keyClicks(box, QStringLiteral("nothing like this"));
        QVERIFY(box->Results().isEmpty());
        // With no results, the description becomes this fixed sentence instead of a count and
        // list.
        QCOMPARE(box->accessibleDescription(), QStringLiteral("No setting matches."));
    }

    void settingsReferenceListsEverySettingFiltersAndGoesToIt() {
        MessageBoxes boxes;
        auto app = StartProgram();
        CMainFrame& frame = *app->MainFrame();
        frame.Command(HelpSettingsReferenceCommand)->trigger();
        CSettingsReferenceDialog* reference = frame.SettingsReference();
        QVERIFY(reference != nullptr && reference->isVisible());
        // Unfiltered, the table has one row per entry of SettingDescriptions and shows every one.
        QCOMPARE(reference->Table()->rowCount(), int(SettingDescriptions().size()));
        QCOMPARE(reference->ShownSettings().size(), int(SettingDescriptions().size()));

        QTest::keyClicks(reference->Filter(), QStringLiteral("apn"));
        const QStringList shown = reference->ShownSettings();
        // The filter ranks rows as the search box does, so the exact name comes first.
        QCOMPARE(shown.front(), QStringLiteral("APN"));  // as the search ranks them
        QVERIFY(shown.contains(QStringLiteral("APN")) && shown.contains(QStringLiteral("PasswordApn")));
        QVERIFY(!shown.contains(QStringLiteral("Name")));
        // The row of MeasDelay: name, form, meaning, unit, range and default.
        reference->Filter()->clear();
        QTableWidget* table = reference->Table();
        // The row is looked up through ShownSettings with the filter cleared, so this relies on
        // its order matching the table rows.
        const int row = reference->ShownSettings().indexOf(QStringLiteral("MeasDelay"));
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        QCOMPARE(cells, (QStringList{"MeasDelay", "System", "The measuring delay.", "sec",
                                     "0 to 255", "0"}));

        // Emitting itemActivated on the meaning cell stands for a double click or Enter on the
        // row; it must show the System form and focus the MeasDelay field.
        emit table->itemActivated(table->item(row, 2));
        QCOMPARE(frame.ActiveView()->FormNumber(), 7);
        QCOMPARE(QApplication::focusWidget(), Control(frame, 7, 1528));
    }

    void whatsThisIsOnShiftF1() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QAction* whatsThis = nullptr;
        for (QAction* menu : app->MainFrame()->menuBar()->actions()) {
            // Menus are matched by their text, mnemonic ampersand included; in the Help menu the
            // last action bound to Shift+F1 is kept.
            if (menu->text() != QStringLiteral("&Help")) continue;
            for (QAction* action : menu->menu()->actions())
                if (action->shortcut() == QKeySequence(Qt::SHIFT | Qt::Key_F1)) whatsThis = action;
        }
        QVERIFY(whatsThis != nullptr);
        QVERIFY(whatsThis->text().contains(QStringLiteral("What's This")));
    }

private:
    // Holds the settings for the whole test case and is removed with the test object.
    QTemporaryDir settingsHome_;
};

BREVANT_QTEST(SettingsHelpTest);
#include "settingshelp_test.moc"
