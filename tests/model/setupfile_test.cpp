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

std::string WrittenText(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return sink.bytes;
}

class RecordingObserver : public ParseObserver {
public:
    void LineNotUsed(int line, const std::string& what) override { lines.emplace_back(line, what); }
    std::vector<std::pair<int, std::string>> lines;
};

// A fresh folder made the current directory, so "sensor.ini" and relative names land there.
class SetupFileTest : public ::testing::Test {
protected:
    void SetUp() override { ApplyDefaults(model_); }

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
        WriteFile("in.txt", bytes);
        const FileResult opened = OpenSetupFile(model_, "in.txt", observer);
        EXPECT_TRUE(opened.ok) << opened.message;
        return WrittenText(model_);
    }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    test::TemporaryCurrentFolder folder_{"setupfile"};
    ConfigurationModel model_;
};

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
    EXPECT_EQ(ReadFile("station.txt"), WrittenText(saved));

    ASSERT_TRUE(OpenSetupFile(model_, "station.txt").ok);

    EXPECT_EQ(WrittenText(model_), WrittenText(saved));
    EXPECT_EQ(model_.System.Name, "Station North");
    EXPECT_EQ(model_.Analog[9].Range, "312");
    EXPECT_EQ(model_.Modem.SmsNumbers[11], "0123");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"station.txt"});
}

TEST_F(SetupFileTest, FileWithOnlyNameLineChangesTheNameAndNothingElse) {
    model_ = RichModel();
    std::string expected = WrittenText(model_);
    expected.replace(expected.find("Name Station North\r\n"), 20, "Name Station\r\n");

    EXPECT_EQ(OpenBytes("Name Station\r\n"), expected);
}

TEST_F(SetupFileTest, LastLineWithoutLineEndIsIgnoredAndReported) {
    RecordingObserver observer;

    OpenBytes("Name Station\r\nMeasInterval 60\r", &observer);

    EXPECT_EQ(model_.System.Name, "Station");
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

TEST_F(SetupFileTest, LineLongerThan127BytesIsReadWhole) {
    const std::string alias(300, 'x');
    const std::string name = "Station " + std::string(200, 'n') + " end";

    OpenBytes("Name " + name + "\r\no 3, I=A1, A=" + alias + "\r\nMeasInterval 60\r\n");

    EXPECT_EQ(model_.System.Name, name);
    EXPECT_EQ(model_.Outputs[2].Alias, alias);
    EXPECT_EQ(model_.Outputs[2].Input, "A1");
    EXPECT_EQ(model_.System.MeasInterval, 60);
}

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
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SetupFileTest, SaveThroughSymbolicLinkReplacesTheFileItPointsAt) {
    fs::create_directory("store");
    WriteFile("store/station.txt", "old bytes");
    fs::create_symlink("store/station.txt", "link.txt");

    ASSERT_TRUE(SaveSetupFile(model_, "link.txt").ok);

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
    EXPECT_EQ(entries, (std::vector<std::string>{"folder.txt", "plain"}));
}

// A file-size limit makes the write itself fail part way, as a full disk would.
TEST_F(SetupFileTest, SaveThatFailsWhileWritingKeepsTheOldFileByteForByte) {
    const std::string old = "EWS 0\r\nName Old\r\n";
    WriteFile("station.txt", old);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const FileResult result = SaveSetupFile(RichModel(), "station.txt");

    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("station.txt"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("File too large"), std::string::npos) << result.message;
    EXPECT_EQ(ReadFile("station.txt"), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"station.txt"});
}

// A new document's setup file as the logger and the program know it, written out by hand
// rather than by the writer under test.
const std::vector<std::string> NewDocumentLines = {
    "EWS 0",
    "Name ",
    "MeasInterval 0",
    "MeasDelay 0",
    "LogInterval 0",
    "RepInterval 0",
    "Vref 2500.000",
    "Serial1 115200",
    "Serial2 115200",
    "DataFormat 0",
    "RS485Address ",
    "RS485 0",
    "ModemInterval 0.000",
    "ModemOnTime 0:0:00",
    "ModemOnDuration 0",
    "ModemPIN ",
    "ModemNumber   ",
    "APN ",
    "IP ",
    "EmailFrom ",
    "EmailTo ",
    "UserName ",
    "Password ",
    "TimeServer ",
    "TimeZone 0",
    "Ftp 0",
    "SmsCenter ",
    "IPConnect ",
    "IPConfig ",
    "UserNameConfig ",
    "PasswordConfig ",
    "UserNameApn ",
    "PasswordApn ",
    "a 1, M=0, V=0, P=1, O=0",
    "a 2, M=0, V=0, P=1, O=0",
    "a 3, M=0, V=0, P=1, O=0",
    "a 4, M=0, V=0, P=1, O=0",
    "a 5, M=0, V=0, P=1, O=0",
    "a 6, M=0, V=0, P=1, O=0",
    "a 7, M=0, V=0, P=1, O=0",
    "a 8, M=0, V=0, P=1, O=0",
    "a 9, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 10, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 11, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 12, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 13, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 14, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 15, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 16, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 17, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 18, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 19, M=0, U=0, G=1, R=0, P=1, O=0",
    "a 20, M=0, U=0, G=1, R=0, P=1, O=0",
    "d 1, M=0, F=1, P=1, O=0",
    "d 2, M=0, F=1, P=1, O=0",
    "d 3, M=0, F=1, P=1, O=0",
    "d 4, M=0, F=1, P=1, O=0",
    "d 5, M=0, F=1, P=1, O=0",
    "d 6, M=0, F=1, P=1, O=0",
    "d 7, M=0, F=1, P=1, O=0",
    "d 8, M=0, F=1, P=1, O=0",
    "i 1, B=0, C=0, P=1, O=0",
    "i 2, B=0, C=0, P=1, O=0",
    "i 3, B=0, C=0, P=1, O=0",
    "i 4, B=0, C=0, P=1, O=0",
    "i 5, B=0, C=0, P=1, O=0",
    "i 6, B=0, C=0, P=1, O=0",
    "i 7, B=0, C=0, P=1, O=0",
    "i 8, B=0, C=0, P=1, O=0",
    "i 9, B=0, C=0, P=1, O=0",
    "i 10, B=0, C=0, P=1, O=0",
    "i 11, B=0, C=0, P=1, O=0",
    "i 12, B=0, C=0, P=1, O=0",
    "i 13, B=0, C=0, P=1, O=0",
    "i 14, B=0, C=0, P=1, O=0",
    "i 15, B=0, C=0, P=1, O=0",
    "i 16, B=0, C=0, P=1, O=0",
    "i 17, B=0, C=0, P=1, O=0",
    "i 18, B=0, C=0, P=1, O=0",
    "i 19, B=0, C=0, P=1, O=0",
    "s 1, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 2, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 3, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 4, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 5, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 6, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 7, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "s 8, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=",
    "o 1, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 2, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 3, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 4, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 5, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 6, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 7, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 8, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 9, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 10, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 11, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 12, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 13, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 14, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 15, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 16, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 17, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 18, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 19, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 20, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 21, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 22, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 23, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 24, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 25, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 26, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 27, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 28, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 29, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 30, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 31, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "o 32, I=0, N=0, X=0, S=0, V=0, P=1, A=",
    "e 1, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 2, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 3, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 4, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 5, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 6, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 7, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 8, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 9, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 10, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 11, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 12, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 13, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 14, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 15, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "e 16, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000",
    "p 1, 0=0, 1=1, 2=0, 3=0",
    "p 2, 0=0, 1=0, 2=0, 3=0",
    "p 3, 0=0, 1=0, 2=0, 3=0",
    "p 4, 0=0, 1=0, 2=0, 3=0",
    "p 5, 0=0, 1=0, 2=0, 3=0",
    "p 6, 0=0, 1=0, 2=0, 3=0",
    "p 7, 0=0, 1=0, 2=0, 3=0",
    "p 8, 0=0, 1=0, 2=0, 3=0",
    "p 9, 0=0, 1=0, 2=0, 3=0",
    "p 10, 0=0, 1=0, 2=0, 3=0",
    "p 11, 0=0, 1=0, 2=0, 3=0",
    "p 12, 0=0, 1=0, 2=0, 3=0",
    "p 13, 0=0, 1=0, 2=0, 3=0",
    "p 14, 0=0, 1=0, 2=0, 3=0",
    "p 15, 0=0, 1=0, 2=0, 3=0",
    "p 16, 0=0, 1=0, 2=0, 3=0",
    "SmsNumber 1 ",
    "SmsNumber 2 ",
    "SmsNumber 3 ",
    "SmsNumber 4 ",
    "SmsNumber 5 ",
    "SmsNumber 6 ",
    "SmsNumber 7 ",
    "SmsNumber 8 ",
    "SmsNumber 9 ",
    "SmsNumber 10 ",
    "SmsNumber 11 ",
    "SmsNumber 12 ",
    "SmsNumber 13 ",
    "SmsNumber 14 ",
    "SmsNumber 15 ",
    "SmsNumber 16 ",
    "SaveConfig",
    "EWS 0",
    "SaveConfig",
};

TEST_F(SetupFileTest, NewDocumentResetsTheModelAndLoadsTheSensorFile) {
    model_ = RichModel();
    WriteFile("sensor.ini", "Rain;digital;count;0;0.2;0;0;1,2\r\n");

    NewDocumentConfiguration(model_);

    // What a new document keeps of the rich model shows in three lines of the file.
    std::vector<std::string> expected = NewDocumentLines;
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
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(model_.System.EWS, 1);  // survives a new document
    EXPECT_EQ(model_.SensorLibrary[0].Name, "Rain");
    EXPECT_EQ(model_.SensorLibrary[0].Type, "COUNT");
}

}  // namespace
}  // namespace brevant
