// The window starts with its first form only and builds every other form when it is first
// needed: shown, gone to from the search, or marked. A form built late must look exactly as one
// built at start would.
#include <QApplication>
#include <QTest>

#include "apptestsupport.h"
#include "forms/formregistry.h"
#include "forms/formview.h"
#include "model/setupfile.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/temporaryfolder.h"

using namespace brevant;
using namespace brevant::test;

namespace {

class LazyFormsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(settingsHome_.isValid());
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
    }

    void init() { ClearProgramSettings(); }

    void onlyTheFirstFormIsBuiltUntilAnotherIsShownAndVisitsChangeNothing() {
        MessageBoxes boxes;
        auto app = StartProgram({}, StartedForms::AsBuilt);
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // What the program queued behind its first frame has run: still nothing else built.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        QVERIFY(frame.Form(1) != nullptr);
        for (int form = 2; form <= 9; ++form)
            QVERIFY2(frame.Form(form) == nullptr, qPrintable(QString::number(form)));
        QCOMPARE(app->Document()->Views().size(), std::size_t{1});

        ClickFormButton(frame, 7);
        QVERIFY(frame.Form(7) != nullptr && frame.Form(7)->isVisible());
        QCOMPARE(frame.ActiveView()->FormNumber(), 7);
        QVERIFY(frame.Form(2) == nullptr);
        QCOMPARE(app->Document()->Views().size(), std::size_t{2});
        // The live view is built the same way, with its pane in the status bar.
        ClickFormButton(frame, 9);
        QVERIFY(frame.Form(9) != nullptr && frame.Form(9)->isVisible());
        // A form built on its first visit changes nothing: no mark, no question at the end.
        for (const FormRegistration& form : FormRegistry) ClickFormButton(frame, form.number);
        QVERIFY(!frame.isWindowModified());
        QVERIFY(frame.close());
        QVERIFY(boxes.Seen().empty());
    }

    void aFormBuiltLateShowsTheDocumentAsItIsNow() {
        MessageBoxes boxes;
        TemporaryFolder folder("brevant-lazyforms-test");
        ConfigurationModel model;
        NewDocumentConfiguration(model);
        model.System.Name = "Quiet Creek";
        model.Modem.APN = "opened.apn";
        const std::string path = (folder.path() / "station.txt").string();
        QVERIFY(SaveSetupFile(model, path));

        auto app = StartProgram({}, StartedForms::AsBuilt);
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        QVERIFY(frame.OpenDocumentFile(QString::fromStdString(path)));
        // A change the forms never showed: the form built for it marks it.
        app->Document()->Model().System.Name = "Changed Creek";
        ClickFormButton(frame, 7);
        QWidget* name = Control(frame, 7, 1526);
        QCOMPARE(TextOf(name), QStringLiteral("Changed Creek"));
        QVERIFY(name->property("changedSinceBaseline").toBool());
        QVERIFY(name->toolTip().contains(QStringLiteral("was: Quiet Creek")));
        // A setting gone to is shown on its form, built for it, with the focus in its field.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.Form(8) == nullptr);
        frame.GoToSetting(QStringLiteral("APN"));
        QCOMPARE(frame.ActiveView()->FormNumber(), 8);
        QCOMPARE(TextOf(Control(frame, 8, 1063)), QStringLiteral("opened.apn"));
        QCOMPARE(QApplication::focusWidget(), Control(frame, 8, 1063));
        QVERIFY(!Control(frame, 8, 1063)->property("changedSinceBaseline").toBool());
        // The PC COM group's settings are on the form shown.
        frame.GoToSetting(QStringLiteral("Baud rate"));
        QCOMPARE(frame.ActiveView()->FormNumber(), 8);
        QWidget* baudRate = Control(frame, 8, CFormView::PcComNumbersOf(8).baudRate);
        QVERIFY(QApplication::focusWidget() == baudRate ||
                baudRate->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(boxes.Seen().empty());
    }

private:
    QTemporaryDir settingsHome_;
};

}  // namespace

BREVANT_QTEST(LazyFormsTest);
#include "lazyforms_test.moc"
