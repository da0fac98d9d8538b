// brevantsetup: the desktop program.
#include <QApplication>

#include <cstdio>

#include "app/talmarsetup.h"

int main(int argc, char** argv) {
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
