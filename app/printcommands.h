// File > Print, Print Preview and Print Setup: the configuration sheet, every setting in use,
// printed for a site visit's file.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QPrinter;
class QWidget;

namespace brevant {

class CTalmarSetupDoc;

class CPrintCommands : public QObject {
public:
    // saveShownForm puts the shown form's fields into the model (false when it rejects one);
    // changesSince says what the changes are counted from ("Retrieve at 14:02").
    CPrintCommands(QWidget* window, CTalmarSetupDoc& document, std::function<bool()> saveShownForm,
                   std::function<QString()> changesSince);
    ~CPrintCommands() override;

    void AddCommands(QMenu* file);
    // Print without its dialog: the shown form saved into the model (false, and nothing
    // printed, when it rejects a field), then the sheet printed on printer.
    bool PrintConfigurationSheet(QPrinter& printer);

private:
    void OnPrintSetup();
    void OnPrint();
    void OnPrintPreview();
    // The printer of Print Setup, Print and Print Preview, kept for the session.
    QPrinter& Printer();
    // The sheet of the model as it is now, printed on printer.
    void PrintSheet(QPrinter& printer);
    // Where the printed configuration came from: the file or the document's title, and what
    // happened to it since.
    std::string SheetSource() const;

    QWidget* window_;
    CTalmarSetupDoc& document_;
    std::function<bool()> saveShownForm_;
    std::function<QString()> changesSince_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace brevant
