// brevantsetup: the desktop program.
#include <QApplication>

#include <cstdio>

#include "app/talmarsetup.h"

namespace {

// Help and version need no display: they are answered before the window system is reached. Any
// other outcome waits for QApplication, which takes Qt's own options (-platform and the like)
// out of the arguments first.
bool AnsweredWithoutDisplay(int argc, char** argv) {
    const QCoreApplication core(argc, argv);  // names the program in the help text
    brevant::StartOptions options;
    QString message;
    switch (brevant::ParseCommandLine(QCoreApplication::arguments(), options, message)) {
        case brevant::CommandLineResult::Help:
        case brevant::CommandLineResult::Version: std::fputs(qPrintable(message), stdout); return true;
        default: return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredWithoutDisplay(argc, argv)) return 0;
    QApplication application(argc, argv);
    brevant::StartOptions options;
    QString message;
    switch (brevant::ParseCommandLine(QApplication::arguments(), options, message)) {
        case brevant::CommandLineResult::Start: break;
        case brevant::CommandLineResult::Help:
        case brevant::CommandLineResult::Version: std::fputs(qPrintable(message), stdout); return 0;
        case brevant::CommandLineResult::Error: std::fputs(qPrintable(message), stderr); return 2;
    }
    brevant::CTalmarSetupApp app;
    if (!app.InitInstance(options)) return 1;
    return QApplication::exec();
}
