// Opening and saving setup files on a real temporary folder.
#include "model/setupfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temporaryfolder.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

// Renders a model through the writer into memory. The tests compare models by this text rather
// than field by field, so any setting the writer emits is covered.
std::string WrittenText(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return sink.bytes;
}

// Keeps every unused-line report as a pair of file line number and reason, in arrival order.
class RecordingObserver : public ParseObserver {
public:
    void LineNotUsed(int line, const std::string& what) override { lines.emplace_back(line, what); }
    std::vector<std::pair<int, std::string>> lines;
};

// A fresh folder made the current directory, so "sensor.ini" and relative names land there.
class SetupFileTest : public ::testing::Test {
protected:
    // Each test starts from the defaults a new configuration has.
    void SetUp() override { ApplyDefaults(model_); }

    // Binary mode stores "\r\n" and a lone "\n" exactly as given, which the line-ending tests rely
    // on.
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream file(path, std::ios::binary);
        file << bytes;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Opens bytes written to a file and returns what the model writes afterwards.
    std::string OpenBytes(const std::string& bytes, ParseObserver* observer = nullptr) {
        // The same relative name is overwritten on each call and lands in the temporary current
        // folder.
        WriteFile("in.txt", bytes);
        const FileResult opened = OpenSetupFile(model_, "in.txt", observer);
        // EXPECT rather than ASSERT, so the written text is still returned and compared when the
        // open fails.
        EXPECT_TRUE(opened.ok) << opened.message;
        return WrittenText(model_);
    }

    // Lists the folder's top-level names, unsorted. The tests use it to prove that a save leaves
    // no stray file behind.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Declared before model_ and so constructed first; the current directory has already moved
    // here when any test body runs.
    test::TemporaryCurrentFolder folder_{"setupfile"};
    ConfigurationModel model_;
};

// Each field set here differs from its default, so a round trip that dropped any of them would
// show up in the written text.
ConfigurationModel RichModel() {
    ConfigurationModel m;
    ApplyDefaults(m);
    m.System.Name = "Station North";
    m.System.MeasInterval = 60;
    m.System.EWS = 1;
    m.Modem.APN = "internet.example";
    m.Modem.SmsNumbers[11] = "0123";
    m.Analog[9].Measure = 1;
    m.Analog[9].Range = "312";
    m.Digital[1].Type = "COUNT";
    m.Outputs[4].Alias = "Level";
    m.Warnings[3].T[0] = 1;
    m.Polys[2].A0 = 0.5f;
    return m;
}

TEST_F(SetupFileTest, SaveThenOpenRestoresTheModel) {
    const ConfigurationModel saved = RichModel();
    const FileResult result = SaveSetupFile(saved, "station.txt");
    ASSERT_TRUE(result.ok) << result.message;
    // The saved file must equal the writer's text byte for byte.
    EXPECT_EQ(ReadFile("station.txt"), WrittenText(saved));

    ASSERT_TRUE(OpenSetupFile(model_, "station.txt").ok);

    EXPECT_EQ(WrittenText(model_), WrittenText(saved));
    EXPECT_EQ(model_.System.Name, "Station North");
    EXPECT_EQ(model_.Analog[9].Range, "312");
    EXPECT_EQ(model_.Modem.SmsNumbers[11], "0123");
    // The folder must hold only the saved file, with no temporary name left over.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"station.txt"});
}

TEST_F(SetupFileTest, FileWithOnlyNameLineChangesTheNameAndNothingElse) {
    model_ = RichModel();
    std::string expected = WrittenText(model_);
    // The replaced length is 20: "Name " (5) plus "Station North" (13) plus "\r\n" (2).
    expected.replace(expected.find("Name Station North\r\n"), 20, "Name Station\r\n");

    // Opening merges into the model: every line the file lacks leaves its setting as it was,
    // including the rich values.
    EXPECT_EQ(OpenBytes("Name Station\r\n"), expected);
}

TEST_F(SetupFileTest, LastLineWithoutLineEndIsIgnoredAndReported) {
    RecordingObserver observer;

    OpenBytes("Name Station\r\nMeasInterval 60\r", &observer);

    EXPECT_EQ(model_.System.Name, "Station");
    // Still 0, the value MeasInterval had before the open, because its line was ignored.
    EXPECT_EQ(model_.System.MeasInterval, 0);
    using Report = std::pair<int, std::string>;
    EXPECT_EQ(observer.lines,
              (std::vector<Report>{{2, "no line end at the end of the file; ignored"}}));
}

TEST_F(SetupFileTest, LinesEndedByLfAloneSetNothingAndAreReportedByFileLine) {
    RecordingObserver observer;
    const std::string before = WrittenText(model_);

    EXPECT_EQ(OpenBytes("Name Station\nMeasInterval 60\n", &observer), before);

    ASSERT_EQ(observer.lines.size(), 2u);
    EXPECT_EQ(observer.lines[0].first, 1);
    EXPECT_EQ(observer.lines[1].first, 2);
}

TEST_F(SetupFileTest, UnusedLinesAreReportedWithTheirFileLineNumbers) {
    RecordingObserver observer;

    OpenBytes("Name Station\r\nBogus 1\r\n\r\nMeasInterval 60\r\na 99, M=1\r\nSaveConfig\r\n",
              &observer);

    EXPECT_EQ(model_.System.MeasInterval, 60);
    ASSERT_EQ(observer.lines.size(), 2u);
    EXPECT_EQ(observer.lines[0].first, 2);
    EXPECT_EQ(observer.lines[1].first, 5);
}

// Lines of about 200 and 300 bytes must arrive whole, and the line after them must still be
// parsed.
TEST_F(SetupFileTest, LineLongerThan127BytesIsReadWhole) {
    const std::string alias(300, 'x');
    const std::string name = "Station " + std::string(200, 'n') + " end";

    OpenBytes("Name " + name + "\r\no 3, I=A1, A=" + alias + "\r\nMeasInterval 60\r\n");

    EXPECT_EQ(model_.System.Name, name);
    EXPECT_EQ(model_.Outputs[2].Alias, alias);
    // "o 3" fills Outputs[2], because the index in the file is one-based.
    EXPECT_EQ(model_.Outputs[2].Input, "A1");
    EXPECT_EQ(model_.System.MeasInterval, 60);
}

// Both failures name the path and the system's error text, and the model's written text stays as
// it was.
TEST_F(SetupFileTest, FileThatCannotBeReadIsReportedAndLeavesTheModel) {
    fs::create_directory("folder.txt");
    const std::string before = WrittenText(model_);
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {{"missing.txt", "No such file or directory"}, {"folder.txt", "Is a directory"}};

    for (const auto& c : cases) {
        const FileResult result = OpenSetupFile(model_, c.path);
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_NE(result.message.find(c.path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
    }
    EXPECT_EQ(WrittenText(model_), before);
}

TEST_F(SetupFileTest, SaveOverExistingFileReplacesItAndKeepsItsPermissions) {
    WriteFile("station.txt", "old bytes");
    ASSERT_EQ(::chmod("station.txt", 0640), 0);

    ASSERT_TRUE(SaveSetupFile(model_, "station.txt").ok);

    EXPECT_EQ(ReadFile("station.txt"), WrittenText(model_));
    struct stat info {};
    ASSERT_EQ(::stat("station.txt", &info), 0);
    // Masking with 07777 keeps only the permission bits. 0640 shows that the existing mode
    // survived the replacement.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// It holds the PIN and passwords: a new file is its owner's alone, whatever the umask allows.
TEST_F(SetupFileTest, SaveCreatesANewFileReadableByItsOwnerOnly) {
    // With umask 0, a result of 0600 can only come from the save itself.
    const mode_t previous = ::umask(0);
    const FileResult saved = SaveSetupFile(model_, "new.txt");
    ::umask(previous);
    ASSERT_TRUE(saved.ok) << saved.message;

    struct stat info {};
    ASSERT_EQ(::stat("new.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SetupFileTest, SaveThroughSymbolicLinkReplacesTheFileItPointsAt) {
    fs::create_directory("store");
    WriteFile("store/station.txt", "old bytes");
    fs::create_symlink("store/station.txt", "link.txt");

    ASSERT_TRUE(SaveSetupFile(model_, "link.txt").ok);

    // The link is still a link, and only the file it points at holds the new text.
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(ReadFile("store/station.txt"), WrittenText(model_));
}

TEST_F(SetupFileTest, SaveThatCannotBeMadeFailsWithMessageAndChangesNothing) {
    WriteFile("plain", "plain bytes");
    fs::create_directory("folder.txt");
    WriteFile("folder.txt/inside", "inside bytes");
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {{"plain/station.txt", "Not a directory"}, {"folder.txt", "Is a directory"}};

    for (const auto& c : cases) {
        const FileResult result = SaveSetupFile(model_, c.path);
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_NE(result.message.find(c.path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
    }
    EXPECT_EQ(ReadFile("plain"), "plain bytes");
    EXPECT_EQ(ReadFile("folder.txt/inside"), "inside bytes");
    std::vector<std::string> entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    // After both failures only the two entries made by this test remain, so no partial or
    // temporary file was left.
    EXPECT_EQ(entries, (std::vector<std::string>{"folder.txt", "plain"}));
}

// A file-size limit makes the write itself fail part way, as a full disk would.
TEST_F(SetupFileTest, SaveThatFailsWhileWritingKeepsTheOldFileByteForByte) {
    const std::string old = "EWS 0\r\nName Old\r\n";
    WriteFile("station.txt", old);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, going past the size limit makes the write fail with "File too large"
    // instead of killing the test process.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // The RichModel text must exceed 512 bytes for the write to fail part way.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const FileResult result = SaveSetupFile(RichModel(), "station.txt");

    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("station.txt"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("File too large"), std::string::npos) << result.message;
    // The old file is unchanged and is the only entry, so the failed write replaced nothing and
    // removed its partial output.
    EXPECT_EQ(ReadFile("station.txt"), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"station.txt"});
}

// A new document's setup file as the logger and the program know it, written out by hand
// rather than by the writer under test.
std::vector<std::string> NewDocumentLines() {
    // TEST_FIXTURES is a compile-time path to the fixture folder.
    std::ifstream file(std::string(TEST_FIXTURES) + "/default.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    // Splits on "\r\n" only; any text after the last "\r\n" is dropped.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST_F(SetupFileTest, NewDocumentResetsTheModelAndLoadsTheSensorFile) {
    model_ = RichModel();
    WriteFile("sensor.ini", "Rain;digital;count;0;0.2;0;0;1,2\r\n");

    // The reset reads sensor.ini from the current directory, which is the temporary folder.
    NewDocumentConfiguration(model_);

    // What a new document keeps of the rich model shows in three lines of the file.
    std::vector<std::string> expected = NewDocumentLines();
    ASSERT_EQ(expected.size(), 171u);
    expected[123] = "e 4, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000001";
    expected[163] = "SmsNumber 12 0123";
    expected[169] = "EWS 1";
    const std::string written = WrittenText(model_);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = written.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(written.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), expected.size()) << written;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Printed as i + 1, so a mismatch names the file's one-based line.
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(model_.System.EWS, 1);  // survives a new document
    EXPECT_EQ(model_.SensorLibrary[0].Name, "Rain");
    EXPECT_EQ(model_.SensorLibrary[0].Type, "COUNT");
}

}  // namespace
}  // namespace brevant
