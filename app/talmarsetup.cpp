#include "app/talmarsetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSettings>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>

#include "app/aboutdlg.h"
#include "app/mainfrm.h"
#include "app/networkportsdialog.h"
#include "app/portwatcher.h"
#include "app/recentfilelist.h"
#include "base/comport.h"
#include "document/talmarsetupdoc.h"
#include "link/portmap.h"
#include "tools/loggersim/loggersim.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

constexpr const char PortMapVariable[] = "BREVANTSETUP_PORTMAP";

void SetUpCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Configures field data loggers over their serial line: retrieve, edit and send a "
        "logger's configuration, and keep it as a setup file."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("demo"),
                      QStringLiteral("Attach a simulated logger on a free COM port and select "
                                     "it, so that Retrieve, Send and Set Default Config work "
                                     "without hardware.")});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A setup file to open at start."),
                                 QStringLiteral("[FILE]"));
}

}  // namespace

CommandLineResult ParseCommandLine(const QStringList& arguments, StartOptions& options,
                                   QString& message) {
    QCommandLineParser parser;
    SetUpCommandLine(parser);
    if (!parser.parse(arguments)) {
        message = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        return CommandLineResult::Error;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        message = parser.helpText();
        return CommandLineResult::Help;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        message =
            QStringLiteral("%1 %2\n").arg(QString::fromLatin1(CTalmarSetupApp::ApplicationName),
                                          QString::fromLatin1(CTalmarSetupApp::Version));
        return CommandLineResult::Version;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        message = QStringLiteral("Only one setup file can be opened.\n\n") + parser.helpText();
        return CommandLineResult::Error;
    }
    options.setupFile = files.value(0);
    options.demo = parser.isSet(QStringLiteral("demo"));
    return CommandLineResult::Start;
}

CTalmarSetupApp::CTalmarSetupApp() = default;

void CTalmarSetupApp::TakeOverOldSettings() {
    QSettings current;
    if (!current.allKeys().isEmpty()) return;
    const QSettings old(QString::fromLatin1(OldOrganizationName),
                        QString::fromLatin1(ApplicationName));
    for (const QString& key : old.allKeys()) current.setValue(key, old.value(key));
}

CTalmarSetupApp::~CTalmarSetupApp() {
    // The watcher refreshes the forms and the document's port table: it goes before both. The
    // window stops and joins a running operation; the document and the logger go after it.
    portWatcher_.reset();
    frame_.reset();
    document_.reset();
}

bool CTalmarSetupApp::InitInstance(const StartOptions& options) {
    // QApplication takes the user's locale for the C library, and setup files and the logger's
    // lines are written with its number formats: a decimal comma would corrupt every float.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Version));
    TakeOverOldSettings();
    // The user's network ports join the port map before anything looks at it: the demo's
    // logger takes a number they leave free, and the new document's probe offers them.
    ApplyNetworkPorts(LoadNetworkPorts());

    recentFiles_ = std::make_unique<CRecentFileList>();
    recentFiles_->Load();

    // The logger's port must be in the port map before the new document probes the ports.
    QString demoPort;
    if (options.demo) {
        demoPort = StartDemoLogger();
        if (demoPort.isEmpty()) {
            ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromLatin1(ApplicationName),
                           QStringLiteral("The simulated logger cannot be attached: every COM "
                                          "number from 1 to 255 is taken."));
            return false;
        }
    }

    document_ = std::make_unique<CTalmarSetupDoc>(options.timing);
    frame_ = std::make_unique<CMainFrame>(*document_, *recentFiles_);
    QObject::connect(frame_.get(), &CMainFrame::AboutRequested, frame_.get(),
                     [this] { OnAppAbout(); });
    // Loading the icon takes longer than drawing the window: it follows the first frame.
    QObject::connect(frame_.get(), &CMainFrame::FirstFrameDrawn, frame_.get(), [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/brevantsetup.png")));
    });
    if (demoLogger_) frame_->SetDemoLogger(demoPort, demoLogger_->LineSpeed());

    // A setup file is laid over a new document, so that the port list, the sensor library and
    // the PC's settings are there as after File New and File Open.
    if (!frame_->NewDocument()) return false;
    // From here on, the port lists follow adapters being plugged in and out.
    portWatcher_ = std::make_unique<CPortWatcher>(*document_);
    if (!options.setupFile.isEmpty() && !frame_->OpenDocumentFile(options.setupFile)) {
        return false;
    }
    frame_->show();
    return true;
}

QString CTalmarSetupApp::StartDemoLogger() {
    int port = 0;
    for (int n = LastComPort; n >= FirstComPort && port == 0; --n) {
        if (PortDevicePath(n).empty()) port = n;
    }
    if (port == 0) return {};
    demoLogger_ = std::make_unique<sim::LoggerSimulator>();
    // A measurement line every two seconds in normal mode, so that the live view has a lively
    // table and plot to show.
    demoLogger_->SetMeasurementInterval(std::chrono::seconds(2));
    demoLogger_->Start();
    const char* current = std::getenv(PortMapVariable);
    std::string map = current != nullptr ? current : "";
    if (!map.empty()) map += ' ';
    map += ComPortName(port) + "=" + demoLogger_->DevicePath();
    setenv(PortMapVariable, map.c_str(), 1);
    return QString::fromStdString(ComPortName(port));
}

void CTalmarSetupApp::OnAppAbout() {
    CAboutDlg about(frame_.get());
    about.exec();
}

}  // namespace brevant
