#include "cli/sheetpdf.h"

#ifdef BREVANT_CLI_PDF

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>
#include <QtGlobal>

#include <cstdio>
#include <memory>

namespace brevant::cli {

namespace {

// Qt's own warnings about the session it runs in (no runtime folder, no display) say nothing
// to the user of a command line; its critical messages still go to stderr.
void DropQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

bool CanWriteSheetPdf() {
    return true;
}

std::string SheetPdf(const std::string& html, const std::string& title, std::string& error) {
    // Fonts and text layout need a GUI application; the offscreen platform needs no display,
    // so a report runs on a server or in CI as it does at a desk.
    std::unique_ptr<QGuiApplication> application;
    if (QGuiApplication::instance() == nullptr) {
        qInstallMessageHandler(DropQtWarnings);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "brevantsetup-cli";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("BrevantSetup"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The text layout keeps its own 2 cm margins on every page, as it does on a printer.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QTextDocument document;
        document.setHtml(QString::fromStdString(html));
        document.print(&writer);
    }
    buffer.close();
    if (bytes.isEmpty()) {
        error = "no PDF was produced";
        return "";
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace brevant::cli

#else

namespace brevant::cli {

bool CanWriteSheetPdf() {
    return false;
}

std::string SheetPdf(const std::string&, const std::string&, std::string& error) {
    error = "this build of the program writes no PDF (it was built without Qt)";
    return "";
}

}  // namespace brevant::cli

#endif
