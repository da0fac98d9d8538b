// A configuration that is only looked at stays exactly as it was read: open a setup file or
// retrieve one from the logger simulator, with the Analog or the Output form shown, visit all
// nine forms, and find every byte of the configuration as read and the document unchanged.
#include <QCoreApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>

#include "apptestsupport.h"
#include "forms/formview.h"
#include "model/configtext.h"
#include "model/setupfile.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/temporaryfolder.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

constexpr int Timeout = 30000;  // ms; generous for sanitizer builds

// References no list item equals, names that are prefixes of items, and coefficients that six
// significant digits cannot show.
ConfigurationModel UnusualConfiguration() {
    ConfigurationModel model = sim::BuiltInConfiguration();
    model.Analog[9].Measure = 1;  // offers A10, which begins with A1
    model.Analog[1].Measure = 1;
    model.Analog[1].Sensor = "PT100";
    model.Outputs[0].Input = "D1";  // DIN1 is not measured: no item
    model.Outputs[1].Input = "A1";  // AIN1 is not measured; A10 is an item
    model.Outputs[2].Input = "A2";  // shows as A2_PT100
    model.Outputs[3].Input = "i1";  // shows as I1_V3V
    model.Outputs[4].Input = "S3_Gone";
    model.Polys[2] = {1.23456705f, -0.000123456789f, 3.3e38f, 1e-30f};
    model.Polys[5] = {0.1f, 2500.0001f, -7.7777777f, 123456789.0f};
    model.Modem.ModemInterval = 0.123f;
    return model;
}

std::string TextOf(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return sink.bytes;
}

}  // namespace

class FormVisitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(settingsHome_.isValid());
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", settingsHome_.path().toLocal8Bit());
    }

    void cleanup() {
        app_.reset();
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
    }

    void visitingEveryFormChangesNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("shownForm");  // the form shown while the configuration arrives
        for (const char* source : {"golden new file", "logger's own file", "unusual file",
                                   "retrieved", "retrieved unusual"}) {
            for (int form : {1, 5}) {
                QTest::addRow("%s, form %d shown", source, form)
                    << QString::fromLatin1(source) << form;
            }
        }
    }

    void visitingEveryFormChangesNothing() {
        QFETCH(QString, source);
        QFETCH(int, shownForm);
        const bool unusual = source.contains(QLatin1String("unusual"));
        logger_.emplace(unusual ? UnusualConfiguration() : sim::BuiltInConfiguration());
        logger_->Start();
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(),
               1);
        MessageBoxes boxes;
        app_ = StartProgram();
        QVERIFY(app_);
        CMainFrame& frame = *app_->MainFrame();
        CTalmarSetupDoc& document = *app_->Document();
        ClickFormButton(frame, shownForm);

        if (source.startsWith(QLatin1String("retrieved"))) {
            TypeInto(Control(frame, shownForm, 1103), QStringLiteral("COM250"));
            TypeInto(Control(frame, shownForm, 1105), QString::number(logger_->LineSpeed()));
            Click(Control(frame, shownForm, CFormView::PcComNumbersOf(shownForm).retrieve));
            QTRY_VERIFY_WITH_TIMEOUT(!document.Runner().Running(), Timeout);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(document.Model().System.SN, logger_->Configuration().System.SN);
            // What the logger holds, as its own setup file would hold it.
            QCOMPARE(document.ConfigurationText(), TextOf(logger_->Configuration()));
        } else {
            ConfigurationModel written;
            if (source == QLatin1String("golden new file")) NewDocumentConfiguration(written);
            if (source == QLatin1String("logger's own file")) written = sim::BuiltInConfiguration();
            if (unusual) written = UnusualConfiguration();
            TemporaryFolder folder("brevant-visit-test");
            const std::string path = (folder.path() / "read.txt").string();
            QVERIFY(SaveSetupFile(written, path));
            QVERIFY(frame.OpenDocumentFile(QString::fromStdString(path)));
            QCOMPARE(document.ConfigurationText(), TextOf(written));
        }
        const std::string read = document.ConfigurationText();
        // A retrieved configuration is in no file yet; an opened one is its file.
        const bool retrieved = source.startsWith(QLatin1String("retrieved"));
        QCOMPARE(document.IsModified(), retrieved);

        for (int form : {1, 2, 3, 4, 5, 6, 7, 8, 9, shownForm}) ClickFormButton(frame, form);
        QCOMPARE(document.ConfigurationText(), read);
        QCOMPARE(document.IsModified(), retrieved);
        QCOMPARE(frame.isWindowModified(), retrieved);
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        // A retrieved configuration is the logger's, in no file: untitled until saved.
        const QString title = QString::fromStdString(document.Title());
        if (retrieved) QVERIFY2(title.startsWith(QStringLiteral("Retrieved from logger ")), qPrintable(title));
        frame.close();
        QCOMPARE(boxes.Texts(), retrieved ? QStringList{QStringLiteral("Save changes to %1?").arg(title)}
                                          : QStringList());
    }

private:
    QTemporaryDir settingsHome_;
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(FormVisitTest);
#include "formvisits_test.moc"
