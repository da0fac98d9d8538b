// File > Print, Print Preview and Print Setup: the configuration sheet of what the window shows,
// printed to a PDF file as a printer would get it, and the preview's pages.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <string>

#include "apptestsupport.h"
#include "tests/qtest/qtestsuites.h"

using namespace brevant;
using namespace brevant::test;

namespace {

// Command identifiers, a form number and two control numbers, used as given with frame.Command,
// ClickFormButton and Control.
constexpr int FilePrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintPreview = 57609;
constexpr int SystemForm = 7;
constexpr int NameField = 1526;
constexpr int MeasIntervalField = 1527;

// Returns the whole file, or an empty array when it cannot be opened, so a missing PDF fails the
// later startsWith check instead of stopping the test.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The station's setup file with the serial number and firmware a retrieval adds.
QString WriteStation(const QTemporaryDir& folder) {
    // The fixture is read in binary mode so its CRLF line ends reach the copy unchanged; a missing
    // fixture yields an empty string, leaving only the appended lines.
    std::ifstream fixture(std::string(TEST_FIXTURES) + "/station.txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(fixture),
                            std::istreambuf_iterator<char>()};
    const QString path = folder.filePath(QStringLiteral("station.txt"));
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path reaches StartProgram.
    std::ofstream(path.toStdString(), std::ios::binary)
        << bytes << "SN 12340301\r\nVersion 2.14\r\nPassword s3cret\r\n";
    return path;
}

// A PDF printer writing to path, as File > Print with "Print to File" would.
void PrintToPdf(QPrinter& printer, const QString& path) {
    // With PdfFormat, QPrinter writes to the named file instead of a system printer, so the test
    // needs no printer installed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

}  // namespace

class PrintSheetTest : public QObject {
    Q_OBJECT

private slots:
    // Set before any program starts, so the settings the program reads and writes go under the
    // temporary folder and not the user's own.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        qputenv("XDG_CONFIG_HOME", folder_.filePath(QStringLiteral("config")).toLocal8Bit());
    }

    // Settings are cleared before every test so none sees what an earlier one stored.
    void init() {
        ClearProgramSettings();
    }

    void printOfferedWithItsKeyAndListedAmongTheShortcuts() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        for (int command : {FilePrint, FilePrintPreview, FilePrintSetup})
            QVERIFY2(frame.Command(command)->isEnabled(), qPrintable(QString::number(command)));
        QCOMPARE(frame.Command(FilePrint)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

        frame.Command(HelpKeyboardShortcutsCommand)->trigger();
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        // The menu path in the shortcut table is joined with U+203A, not ">", so the expected row
        // must use that character.
        QVERIFY2(boxes.Seen()[0].text.contains(
                     QStringLiteral("<td>Ctrl+P</td><td>File \u203A Print</td>")),
                 qPrintable(boxes.Seen()[0].text));
    }

    // The sheet shows the edits of the shown form, as Save would write them.
    void printSavesTheShownFormAndWritesTheSheetsPages() {
        MessageBoxes boxes;
        auto app = StartProgram({WriteStation(folder_)});
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        ClickFormButton(frame, SystemForm);
        // The name holds angle brackets, so the model, the printer's document name and the sheet
        // must all carry it through literally.
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Lake <North>"));

        QPrinter printer;
        const QString pdf = folder_.filePath(QStringLiteral("sheet.pdf"));
        PrintToPdf(printer, pdf);
        // Returns true only when the sheet was printed; the edit typed above must already be in
        // the model by then.
        QVERIFY(frame.PrintConfigurationSheet(printer));

        // No message box may appear; on failure every captured box text is printed, one per line.
        QVERIFY2(boxes.Seen().empty(), qPrintable(boxes.Texts().join('\n')));
        QCOMPARE(app->Document()->Model().System.Name, std::string("Lake <North>"));
        QCOMPARE(printer.docName(), QStringLiteral("Configuration sheet Lake <North>"));
        const QByteArray bytes = FileBytes(pdf);
        QVERIFY(bytes.startsWith("%PDF-"));
        // The newline keeps "/Type /Pages" from matching, so this finds an actual page object; the
        // next check requires that the password appended by WriteStation is not in the bytes.
        QVERIFY(bytes.contains("/Type /Page\n"));
        QVERIFY(!bytes.contains("s3cret"));
    }

    void aRejectedFieldStopsThePrintAndTheFormSaysWhy() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        ClickFormButton(frame, SystemForm);
        // "ten" is not a number, so the measuring interval is rejected before anything is printed.
        TypeInto(Control(frame, SystemForm, MeasIntervalField), QStringLiteral("ten"));

        QPrinter printer;
        const QString pdf = folder_.filePath(QStringLiteral("rejected.pdf"));
        PrintToPdf(printer, pdf);
        QVERIFY(!frame.PrintConfigurationSheet(printer));

        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        // The file's absence shows the rejection stops the print before the printer writes
        // anything.
        QVERIFY(!QFile::exists(pdf));
    }

    void printPreviewShowsTheSheetsPages() {
        auto app = StartProgram({WriteStation(folder_)});
        QVERIFY(app);
        // -1 tells "never counted" apart from a count of zero.
        int pages = -1;
        bool preview = false;
        // trigger() blocks in the preview dialog's modal loop, and this zero-delay timer fires
        // inside that loop; it counts the pages and closes the dialog so trigger() returns. If no
        // modal dialog is active when it fires, preview stays false.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            preview = true;
            if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) {
                // The preview is rendered before counting, so pageCount reports the sheet's pages.
                widget->updatePreview();
                pages = widget->pageCount();
            }
            dialog->close();
        });
        app->MainFrame()->Command(FilePrintPreview)->trigger();
        QVERIFY(preview);
        QCOMPARE(pages, 1);
    }

private:
    // One folder lives for the whole test case: settings, the station file and the PDFs all go
    // there and are removed with the test object.
    QTemporaryDir folder_;
};

BREVANT_QTEST(PrintSheetTest);
#include "printsheet_test.moc"
