// The application: start-up from the command line, the settings store, the setup document and
// the main window, the demo's simulated logger, and the About command.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "link/linkcontext.h"

namespace brevant {

namespace sim {
class LoggerSimulator;
}

class CMainFrame;
class CPortWatcher;
class CRecentFileList;
class CTalmarSetupDoc;

struct StartOptions {
    QString setupFile;                       // opened at start when given
    bool demo = false;                       // a simulated logger on a free COM port
    LinkTiming timing = LinkTiming::Real();  // the logger's; tests and benchmarks compress it
};

enum class CommandLineResult { Start, Help, Version, Error };

// Reads "brevantsetup [--demo] [FILE]". For Help, Version and Error, message holds the text
// to print (to standard output, or to standard error for Error).
CommandLineResult ParseCommandLine(const QStringList& arguments, StartOptions& options,
                                   QString& message);

class CTalmarSetupApp {
public:
    // The settings live in ~/.config/BrevantSetup/, beside the user's sensor catalogue.
    static constexpr const char* OrganizationName = "BrevantSetup";
    // Where earlier versions kept them; taken over once (see InitInstance).
    static constexpr const char* OldOrganizationName = "Local AppWizard-Generated Applications";
    static constexpr const char* ApplicationName = "BrevantSetup";
    static constexpr const char* Version = "1.10";

    CTalmarSetupApp();
    // The port watcher first, then the window, the document and the simulated logger.
    ~CTalmarSetupApp();

    // Start-up, with the QApplication in place: the settings and the recent files, the
    // document and the main window, a new document (with the demo's logger selected), the
    // port watcher, the setup file of the command line opened over it, and the window shown.
    // False when start-up failed; the user has been told why.
    bool InitInstance(const StartOptions& options);

    CMainFrame* MainFrame() const { return frame_.get(); }
    CTalmarSetupDoc* Document() const { return document_.get(); }
    sim::LoggerSimulator* DemoLogger() const { return demoLogger_.get(); }
    CPortWatcher* PortWatcher() const { return portWatcher_.get(); }

    void OnAppAbout();

private:
    // Settings kept under OldOrganizationName are copied once into a store that is still
    // empty; the old file stays for an older version to read.
    static void TakeOverOldSettings();
    // Starts the simulated logger and maps it to the highest COM number the port map leaves
    // free; returns that port's name, or an empty text when none is free.
    QString StartDemoLogger();

    std::unique_ptr<sim::LoggerSimulator> demoLogger_;
    std::unique_ptr<CRecentFileList> recentFiles_;
    std::unique_ptr<CTalmarSetupDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CPortWatcher> portWatcher_;
};

}  // namespace brevant
