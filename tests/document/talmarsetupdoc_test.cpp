// The setup document without a display: New, Open and Save as the desktop and the command
// line run them, its views' updates, and its refusals while a logger operation runs.
#include "document/talmarsetupdoc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/setuptext.h"
#include "tests/support/temporaryfolder.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads in binary mode so CR LF endings reach the comparison unchanged. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next line reads or opens the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records every call the document makes, in one list shared by the views and the frame.
struct Journal {
    // Each entry is the call's name followed by the form number, so comparing the list checks both
    // order and target.
    std::vector<std::string> calls;
};

// Stands in for a form: it notes each callback the document makes, and its Save always reports
// success.
class RecordingView : public DocumentView {
public:
    RecordingView(int number, Journal& journal) : number_(number), journal_(journal) {}
    int FormNumber() const override { return number_; }
    bool Save() override { return Note("save"), true; }
    void Load() override { Note("load"); }
    void OnUpdate() override { Note("update"); }
    void OnInitialUpdate() override { Note("initial"); }
    void ApplyControlStateRules() override { Note("rules"); }

private:
    void Note(const char* what) { journal_.calls.push_back(what + std::to_string(number_)); }
    int number_;
    Journal& journal_;
};

class RecordingFrame : public DocumentFrame {
public:
    // Form 1 exists from construction, so the fixture can add it to the document before any New
    // creates the other forms.
    explicit RecordingFrame(Journal& journal) : journal_(journal), first_(1, journal) {}
    // Notes every call but adds forms 2 to 9 only the first time, so a second New still leaves
    // nine forms. All eight are built before any address is handed out, so later growth of the
    // vector cannot move views the document already points to.
    void CreateFormViews(CTalmarSetupDoc& document) override {
        journal_.calls.push_back("create");
        if (!others_.empty()) return;
        for (int n = 2; n <= 9; ++n) others_.emplace_back(n, journal_);
        for (RecordingView& view : others_) document.AddView(&view);
    }
    // Form 1 is always the active one, which is why only "rules1" and "save1" appear in the
    // journal.
    DocumentView* ActiveView() override { return &first_; }
    RecordingView& First() { return first_; }
    std::size_t FormCount() const { return 1 + others_.size(); }

private:
    Journal& journal_;
    RecordingView first_;
    std::vector<RecordingView> others_;
};

class SetupDocument : public ::testing::Test {
protected:
    // The members are built in declaration order: the temporary folder first, so relative names
    // land in it, and the journal before the frame that writes to it. The port map is set to
    // "default=off" before anything probes ports, so New finds none.
    SetupDocument() : folder("setupdoc"), frame(journal) {
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
        document.SetFrame(&frame);
        document.AddView(&frame.First());
    }
    ~SetupDocument() override { unsetenv("BREVANTSETUP_PORTMAP"); }

    test::TemporaryCurrentFolder folder;
    Journal journal;
    RecordingFrame frame;
    // Compressed timing keeps the retrieval in the last test short.
    CTalmarSetupDoc document{LinkTiming::Compressed()};
};

TEST_F(SetupDocument, NewCreatesTheFormsOnceResetsTheModelAndProbesThePorts) {
    // Written before New, which loads it; the test later finds its first entry's name in the
    // sensor library.
    WriteFile("sensor.ini", "PT100;analog;bipolar;2500mV;no;no;-245.9;0.2357;0;0;9,10\n");
    document.Model().System.Name = "old";
    // Port 7 is marked available beforehand so the check below shows New's probe overwrote it.
    document.Model().AvailablePorts[7] = 1;
    ASSERT_TRUE(document.OnNewDocument());
    // The second New checks that the forms are created once: the frame and the document still hold
    // nine.
    ASSERT_TRUE(document.OnNewDocument());
    EXPECT_EQ(frame.FormCount(), 9u);
    EXPECT_EQ(document.Views().size(), 9u);
    EXPECT_EQ(document.Model().System.Name, "");
    EXPECT_EQ(document.Model().AvailablePorts[7], 0) << "the probe finds no port in an empty map";
    EXPECT_EQ(document.Model().SensorLibrary[0].Name, "PT100");
    EXPECT_EQ(document.Title(), "Untitled");
    EXPECT_FALSE(document.IsModified());

    // Cleared so only the three calls below are compared: an update to each of the nine forms in
    // order, then an initial update to each, then rules for the active form alone.
    journal.calls.clear();
    document.UpdateAllViews();
    document.SendInitialUpdate();
    document.ApplyControlStates();
    std::vector<std::string> want;
    for (int n = 1; n <= 9; ++n) want.push_back("update" + std::to_string(n));
    for (int n = 1; n <= 9; ++n) want.push_back("initial" + std::to_string(n));
    want.push_back("rules1");  // the active form's rules only
    EXPECT_EQ(journal.calls, want);
}

TEST_F(SetupDocument, SaveAndOpenGiveBackTheSameConfigurationAndTrackChanges) {
    ASSERT_TRUE(document.OnNewDocument());
    document.Model().System.Name = "Lake Station";
    document.Model().Outputs[2].Alias = "Level";
    EXPECT_TRUE(document.IsModified());
    const std::string text = test::SetupText(document.Model());

    journal.calls.clear();
    ASSERT_TRUE(document.OnSaveDocument("station.txt"));
    // Only the active form is asked to save; the other eight are not.
    EXPECT_EQ(journal.calls, std::vector<std::string>{"save1"}) << "the active form is saved first";
    EXPECT_EQ(ReadFile("station.txt"), text);
    EXPECT_EQ(document.Title(), "station.txt");
    EXPECT_FALSE(document.IsModified());

    ASSERT_TRUE(document.OnNewDocument());
    EXPECT_EQ(document.Title(), "Untitled");
    // Opening by full path still titles the document with the file name alone.
    ASSERT_TRUE(document.OnOpenDocument((folder.path() / "station.txt").string()));
    EXPECT_EQ(test::SetupText(document.Model()), text);
    EXPECT_EQ(document.Title(), "station.txt");
    EXPECT_FALSE(document.IsModified());
}

TEST_F(SetupDocument, OpenReadsLinesOfAnyLengthAndLaysThemOverTheModel) {
    ASSERT_TRUE(document.OnNewDocument());
    document.Model().System.MeasInterval = 60;
    const std::string longName(5000, 'x');
    // The last line has no CR LF, so it is dropped and RepInterval keeps the 0 it had after New.
    WriteFile("long.txt", "Name " + longName + "\r\nLogInterval 300\r\nRepInterval 9");
    ASSERT_TRUE(document.OnOpenDocument("long.txt"));
    EXPECT_EQ(document.Model().System.Name, longName);
    EXPECT_EQ(document.Model().System.LogInterval, 300);
    EXPECT_EQ(document.Model().System.MeasInterval, 60) << "a value the file lacks is kept";
    EXPECT_EQ(document.Model().System.RepInterval, 0) << "a last line without its end is dropped";

    // A failed open keeps the path name of the last successful open.
    const FileResult missing = document.OnOpenDocument("missing.txt");
    EXPECT_FALSE(missing);
    EXPECT_EQ(document.PathName(), "long.txt");
}

// What the desktop shows after File Open, and what it refuses: a FIFO is refused at once (it
// would block the open for good), and a file's findings come back with the open.
TEST_F(SetupDocument, OpenRefusesAFifoAndReportsWhatItDidNotReadAsWritten) {
    ASSERT_TRUE(document.OnNewDocument());
    ASSERT_EQ(::mkfifo("fifo.txt", 0600), 0);
    SetupFileReport report;
    const FileResult fifo = document.OnOpenDocument("fifo.txt", report);
    EXPECT_FALSE(fifo);
    EXPECT_EQ(fifo.message,
              "cannot read 'fifo.txt': it is a FIFO, not a regular file; a setup file is read "
              "only from one");
    // The path name stays empty because New cleared it and the refused open did not set it.
    EXPECT_EQ(document.PathName(), "");

    // Only the second line ends in a bare LF, so it is the single finding, and the report counts
    // two setting lines out of the three in the file.
    WriteFile("lost.txt", "Name Lake\r\nModemPIN 4711\nPassword secret\r\n");
    ASSERT_TRUE(document.OnOpenDocument("lost.txt", report));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(FindingText("lost.txt", report.findings[0]),
              "lost.txt:2: no CR at the end of the line");
    EXPECT_EQ(report.settingLines, 2);
    EXPECT_EQ(document.Model().System.Name, "Lake");
    EXPECT_EQ(document.PathName(), "lost.txt");
}

TEST_F(SetupDocument, FailedSaveLeavesTheFileAsItWas) {
    ASSERT_TRUE(document.OnNewDocument());
    WriteFile("keep.txt", "earlier bytes");
    ::chmod(folder.path().c_str(), 0500);  // no new file can be made beside it
    const FileResult saved = document.OnSaveDocument("keep.txt");
    ::chmod(folder.path().c_str(), 0700);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile("keep.txt"), "earlier bytes");
    }
    // A save into a folder that does not exist fails, and the folder is not created.
    EXPECT_FALSE(document.OnSaveDocument("nofolder/x.txt"));
    EXPECT_FALSE(fs::exists("nofolder"));
}

// Waits for an operation's end on the test's thread, as the desktop's completion message does.
class WaitingFrontEnd : public OperationFrontEnd {
public:
    void ShowProgress(int) override {}
    void ShowMessageBox(const std::string&, const std::string& text) override {
        boxes.push_back(text);
    }
    // Called from outside the test's thread; the mutex guards outcome and finished_, and the
    // notify wakes Wait.
    void OperationFinished(const OperationOutcome& result) override {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome = result;
        finished_ = true;
        done_.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        // Returns false if nothing finishes within two minutes, which fails the test rather than
        // hanging it.
        return done_.wait_for(hold, 120s, [&] { return finished_; });
    }
    std::vector<std::string> boxes;
    OperationOutcome outcome;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
};

TEST_F(SetupDocument, NewOpenAndSaveAreRefusedWhileARetrievalRunsAndChangeNothing) {
    sim::LoggerSimulator logger;
    logger.Start();
    // The simulator's device is mapped to COM250, and the model below names that port and the
    // simulator's speed so the retrieval reaches it.
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);
    ASSERT_TRUE(document.OnNewDocument());
    document.Model().System.Name = "typed";
    document.Model().PcCom.Port = "COM250";
    document.Model().PcCom.BaudRate = std::to_string(logger.LineSpeed());
    WriteFile("keep.txt", "earlier bytes");
    WriteFile("other.txt", "Name Other\r\n");

    WaitingFrontEnd fe;
    ASSERT_TRUE(document.StartRetrieval(fe));
    // While the retrieval runs, a second operation is refused as Busy, and New, Save and Open all
    // fail without touching the file or the typed name.
    EXPECT_EQ(document.StartUpload(fe).status, StartStatus::Busy);
    EXPECT_FALSE(document.OnNewDocument());
    EXPECT_FALSE(document.OnSaveDocument("keep.txt"));
    EXPECT_FALSE(document.OnOpenDocument("other.txt"));
    EXPECT_EQ(ReadFile("keep.txt"), "earlier bytes");
    EXPECT_EQ(document.Model().System.Name, "typed");

    ASSERT_TRUE(fe.Wait());
    EXPECT_TRUE(fe.boxes.empty());
    // The outcome is applied on the test's thread, the way the desktop handles its completion
    // message; only then does the model hold the logger's configuration.
    document.OnOperationFinished(fe.outcome);
    EXPECT_EQ(document.Model().System.Name, logger.Configuration().System.Name);
    EXPECT_TRUE(document.IsModified()) << "a retrieved configuration is not saved yet";
    logger.Stop();
}

}  // namespace
}  // namespace brevant
