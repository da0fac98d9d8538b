/*
 * Adds Print, Print Preview and Print Setup to the File menu and prints the configuration sheet
 * built from the document's model. Print, Preview and PrintConfigurationSheet each first call
 * saveShownForm_, so the shown form's edits are in the model, and stop when it returns false. The
 * three commands share one QPrinter, so what Print Setup chooses carries into Print and Preview.
 * PrintSheet builds the sheet with SheetSource's text and the current time, adds a note when Open
 * listed lines of the opened file, and prints the sheet as HTML through a QTextDocument.
 */
#include "app/printcommands.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <chrono>
#include <utility>

#include "app/menucommand.h"
#include "app/setupfiles.h"
#include "document/talmarsetupdoc.h"
#include "model/configsheet.h"

namespace brevant {

namespace {

enum PrintCommand {
    FilePrintSetup = 57606,
    FilePrint = 57607,
    FilePrintPreview = 57609,
};

}  // namespace

CPrintCommands::CPrintCommands(QWidget* window, CTalmarSetupDoc& document,
                               std::function<bool()> saveShownForm,
                               std::function<QString()> changesSince)
    : QObject(window),
      window_(window),
      document_(document),
      saveShownForm_(std::move(saveShownForm)),
      changesSince_(std::move(changesSince)) {}

CPrintCommands::~CPrintCommands() = default;

void CPrintCommands::AddCommands(QMenu* file) {
    connect(AddMenuCommand(window_, file, FilePrint, "&Print...", "Print the active document",
                           {"Ctrl+P"}),
            &QAction::triggered, this, &CPrintCommands::OnPrint);
    connect(AddMenuCommand(window_, file, FilePrintPreview, "Print Pre&view", "Display full pages"),
            &QAction::triggered, this, &CPrintCommands::OnPrintPreview);
    connect(AddMenuCommand(window_, file, FilePrintSetup, "P&rint Setup...",
                           "Change the printer and printing options"),
            &QAction::triggered, this, &CPrintCommands::OnPrintSetup);
}

// Created on first use and kept in printer_ for the object's life; Print Setup changes this same
// printer.
QPrinter& CPrintCommands::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void CPrintCommands::OnPrintSetup() {
    QPrintDialog dialog(&Printer(), window_);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.exec();
}

void CPrintCommands::OnPrint() {
    // As Save: a rejected field stops it before any dialog, and the sheet shows the edits.
    if (!saveShownForm_()) return;
    QPrintDialog dialog(&Printer(), window_);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // A cancelled dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintSheet(Printer());
}

void CPrintCommands::OnPrintPreview() {
    if (!saveShownForm_()) return;
    QPrintPreviewDialog preview(&Printer(), window_);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    // The preview asks for its pages through paintRequested; each request builds the sheet anew
    // from the model as it is then.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintSheet(*printer); });
    preview.exec();
}

// Returns false, with nothing printed, when the form rejects a field.
bool CPrintCommands::PrintConfigurationSheet(QPrinter& printer) {
    if (!saveShownForm_()) return false;
    PrintSheet(printer);
    return true;
}

std::string CPrintCommands::SheetSource() const {
    // A document with no path yet is named by its title; one with a path is named by that path in
    // the platform's separators.
    QString source = document_.PathName().empty()
                         ? ShownPath(document_.Title())
                         : QDir::toNativeSeparators(ShownPath(document_.PathName()));
    // What the paper is filed as: the file or what the logger sent, and whether it was edited.
    const std::string& event = document_.BaselineEvent();
    // With changesSince_ giving "Retrieve at 14:02": a modified document adds " (changed since
    // Retrieve at 14:02, not saved)"; an unmodified one whose last event was a Retrieve adds "
    // (Retrieve at 14:02)"; after New, Open or Save nothing is added.
    if (document_.IsModified())
        source += QStringLiteral(" (changed since %1, not saved)").arg(changesSince_());
    else if (event != "New" && event != "Open" && event != "Save")
        source += QStringLiteral(" (%1)").arg(changesSince_());
    return source.toStdString();
}

void CPrintCommands::PrintSheet(QPrinter& printer) {
    ConfigurationSheet sheet = MakeConfigurationSheet(
        document_.Model(), SheetSource(), SheetTimeText(std::chrono::system_clock::now()));
    // The file as it was opened, with the lines Open listed: the paper says so, as the
    // command line's report does.
    if (const SetupFileReport* opened = document_.OpenedFileReport();
        opened != nullptr && !opened->findings.empty())
        sheet.notes.push_back(UnreadLinesNote(opened->findings.size()));
    const QString station = QString::fromStdString(sheet.station);
    // Trimmed so that an empty station leaves "Configuration sheet" with no trailing space.
    printer.setDocName(QStringLiteral("Configuration sheet %1").arg(station).trimmed());
    QTextDocument page;
    page.setHtml(QString::fromStdString(ConfigurationSheetHtml(sheet)));
    page.print(&printer);
}

}  // namespace brevant
