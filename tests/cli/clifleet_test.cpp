// brevantsetup-cli fleet against many logger simulators at once: each row's result in the
// summary, the whole run's status, --jobs, the list's errors, Ctrl+C, and the JSON document
// held against the table.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "clitestsupport.h"
#include "model/configtext.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant::clitest;

namespace {

using Clock = std::chrono::steady_clock;

// A row of the summary table, read by the columns its heading sets.
struct TableRow {
    std::string station, port, result, seconds, verdict;
};

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::vector<TableRow> Table(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    EXPECT_EQ(start, out.size()) << out;
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    const std::string& heading = lines[0];
    const std::size_t at[] = {0, heading.find("PORT"), heading.find("RESULT"),
                              heading.find("SECONDS"), heading.find("VERDICT")};
    for (std::size_t c = 1; c < 5; ++c) EXPECT_NE(at[c], std::string::npos) << heading;
    std::vector<TableRow> rows;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string line = lines[k] + std::string(at[4] + 1, ' ');
        // Aligned: each column starts where its heading does, after a blank.
        for (std::size_t c = 1; c < 5; ++c) EXPECT_EQ(line[at[c] - 1], ' ') << lines[k];
        rows.push_back({Trimmed(line.substr(0, at[1])), Trimmed(line.substr(at[1], at[2] - at[1])),
                        Trimmed(line.substr(at[2], at[3] - at[2])),
                        Trimmed(line.substr(at[3], at[4] - at[3])), Trimmed(line.substr(at[4]))});
    }
    return rows;
}

std::string Bytes(const QJsonValue& value) {
    EXPECT_TRUE(value.isString());
    return value.toString().toLatin1().toStdString();
}

QJsonObject Parsed(const std::string& out) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << out;
    return document.object();
}

class CliFleetTest : public CliTest {
protected:
    void TearDown() override {
        for (auto& logger : loggers) logger->Stop();
        unsetenv("BREVANTSETUP_PORTMAP");
        CliTest::TearDown();
    }

    // count simulators on COM1 upwards, each with a serial number of its own (their backups
    // are named after it), found through the port map.
    void StartLoggers(int count) {
        std::string map = "default=off";
        for (int k = 0; k < count; ++k) {
            brevant::ConfigurationModel held = brevant::sim::BuiltInConfiguration();
            held.System.SN = "0320" + std::to_string(1000 + k);
            loggers.push_back(std::make_unique<brevant::sim::LoggerSimulator>(held));
            loggers.back()->Start();
            map += " COM" + std::to_string(k + 1) + "=" + loggers.back()->DevicePath();
        }
        setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
    }

    std::string SetupFileOf(int k) const {
        brevant::StringSink sink;
        brevant::WriteConfigurationText(loggers[k]->Configuration(), sink);
        return sink.bytes;
    }

    // When logger k was first and last spoken to.
    std::pair<Clock::time_point, Clock::time_point> Busy(int k) const {
        const std::vector<brevant::sim::LoggedCommand> log = loggers[k]->CommandLog();
        EXPECT_FALSE(log.empty()) << k;
        if (log.empty()) return {};
        return {log.front().time, log.back().time};
    }

    // The most loggers spoken to at one moment.
    int MostAtOnce() const {
        int most = 0;
        for (std::size_t k = 0; k < loggers.size(); ++k) {
            const Clock::time_point moment = Busy(k).first;
            int atOnce = 0;
            for (std::size_t j = 0; j < loggers.size(); ++j) {
                const auto [from, to] = Busy(j);
                if (from <= moment && moment <= to) ++atOnce;
            }
            most = std::max(most, atOnce);
        }
        return most;
    }

    std::vector<std::unique_ptr<brevant::sim::LoggerSimulator>> loggers;
};

// Sixteen loggers, each sent a new name with a backup and a read-back: one silent, one that
// hangs up while its configuration is read, one that acknowledges the name but keeps its old
// one. The others are not held back or changed by them.
TEST_F(CliFleetTest, SendToSixteenLoggersReportsEachOnItsOwnAndTheWorstStatus) {
    StartLoggers(16);
    constexpr int Silent = 3, HangsUp = 7, KeepsOld = 11;
    brevant::sim::FaultOptions silent;
    silent.silent = true;
    loggers[Silent]->SetFaults(silent);
    brevant::sim::FaultOptions hangsUp;
    hangsUp.hangUpDuring = "Config3?\r";
    loggers[HangsUp]->SetFaults(hangsUp);
    brevant::sim::FaultOptions keepsOld;
    keepsOld.ignoreKey = "Name";
    loggers[KeepsOld]->SetFaults(keepsOld);

    std::string list = "station,port,file\r\n";
    std::vector<std::string> oldNames;
    for (int k = 0; k < 16; ++k) {
        const std::string file = "station " + std::to_string(k) + ".txt";
        oldNames.push_back(loggers[k]->Configuration().System.Name);
        WriteFile(In(file), Replaced(SetupFileOf(k), "Name " + oldNames[k] + "\r\n",
                                     "Name Station " + std::to_string(k) + "\r\n"));
        list += "S" + std::to_string(k) + ",COM" + std::to_string(k + 1) + "," + file + "\r\n";
    }
    WriteFile(In("stations.csv"), list);

    const Outcome run =
        Run({"fleet", "send", "--list", "stations.csv", "--backup", "backups", "--changed-only"});
    EXPECT_EQ(run.status, 6) << run.out << run.err;  // the hang-up is the worst
    const std::vector<TableRow> rows = Table(run.out);
    ASSERT_EQ(rows.size(), 16u) << run.out;
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const TableRow& row = rows[k];
        EXPECT_EQ(row.station, "S" + std::to_string(k));
        EXPECT_EQ(row.port, "COM" + std::to_string(k + 1));
        EXPECT_NE(row.seconds.find_first_of("0123456789"), std::string::npos);
        const std::string name = loggers[k]->Configuration().System.Name;
        if (k == Silent) {
            EXPECT_EQ(row.result, "no response");
            EXPECT_EQ(row.verdict,
                      "Nothing was sent: the logger's configuration could not be read first "
                      "(No Response from Datalogger).");
            EXPECT_EQ(name, oldNames[k]);
        } else if (k == HangsUp) {
            EXPECT_EQ(row.result, "communication error");
            EXPECT_EQ(row.verdict.rfind("Nothing was sent: ", 0), 0u) << row.verdict;
        } else if (k == KeepsOld) {
            EXPECT_EQ(row.result, "settings differ");
            EXPECT_EQ(row.verdict, "These settings differ from what was sent:");
            EXPECT_EQ(name, oldNames[k]);
        } else {
            EXPECT_EQ(row.result, "ok");
            EXPECT_EQ(row.verdict, "The logger holds every setting that was sent.");
            EXPECT_EQ(name, "Station " + std::to_string(k));
        }
    }
    // Each logger that could be read was backed up under its own serial number.
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(In("backups"))) {
        EXPECT_EQ(entry.path().filename().string().rfind("0320", 0), 0u);
        ++backups;
    }
    EXPECT_EQ(backups, 14);
    // One line a logger on standard error as it finished, the silent one with its cure.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 16) << run.err;
    EXPECT_NE(run.err.find("S3 (COM4): no response, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Check the cable"), std::string::npos) << run.err;

    // The same fleet compared with what it holds now, as text and as JSON: the document says
    // what the table says, and the logger that kept its name shows the difference. The one that
    // hung up is left out: what its line does next is the system's affair.
    std::string diffList;
    std::vector<int> compared;
    for (int k = 0; k < 16; ++k) {
        if (k == HangsUp) continue;
        compared.push_back(k);
        diffList += "S" + std::to_string(k) + ",COM" + std::to_string(k + 1) + ",station " +
                    std::to_string(k) + ".txt\n";
    }
    WriteFile(In("compare.csv"), diffList);
    const Outcome diff = Run({"fleet", "diff", "--list", "compare.csv"});
    const Outcome json = Run({"fleet", "diff", "--list", "compare.csv", "--json"});
    EXPECT_EQ(diff.status, 3) << diff.out << diff.err;  // the silent one
    EXPECT_EQ(json.status, diff.status);
    const std::vector<TableRow> table = Table(diff.out);
    const QJsonObject document = Parsed(json.out);
    EXPECT_EQ(Bytes(document["command"]), "diff");
    EXPECT_EQ(document["exitStatus"].toInt(-1), diff.status);
    const QJsonArray entries = document["loggers"].toArray();
    ASSERT_EQ(entries.size(), 15);
    ASSERT_EQ(table.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        const int k = compared[i];
        SCOPED_TRACE(k);
        const QJsonObject entry = entries[i].toObject();
        EXPECT_EQ(Bytes(entry["station"]), table[i].station);
        EXPECT_EQ(Bytes(entry["port"]), table[i].port);
        EXPECT_EQ(Bytes(entry["file"]), "station " + std::to_string(k) + ".txt");
        EXPECT_EQ(Bytes(entry["result"]), table[i].result);
        EXPECT_EQ(Bytes(entry["verdict"]), table[i].verdict);
        EXPECT_TRUE(entry["seconds"].isDouble());
        EXPECT_GT(entry["seconds"].toDouble(), 0.0);
        EXPECT_EQ(entry["exitStatus"].toInt(-1), k == KeepsOld ? 1 : k == Silent ? 3 : 0);
        if (k == KeepsOld) {
            const QJsonArray kept = entry["differences"].toArray();
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(Bytes(kept[0]["setting"]), "Name");
            EXPECT_EQ(Bytes(kept[0]["left"]), "Station 11");
            EXPECT_EQ(Bytes(kept[0]["right"]), oldNames[KeepsOld]);
            EXPECT_EQ(table[i].verdict, "1 setting differs:");
        } else if (k != Silent) {
            EXPECT_EQ(table[i].verdict, "No setting differs.");
        }
    }
}

// --jobs bounds how many loggers talk at once, with the same results; without it they all do.
TEST_F(CliFleetTest, JobsBoundsHowManyLoggersTalkAtOnce) {
    StartLoggers(4);
    // A header, a comment, a blank line, a quoted path with a comma and a quote, a row's rate.
    WriteFile(In("list.csv"),
              "Station,Port,File,Baud\n# the river\n\nA,COM1,\"a, \"\"first\"\".txt\"\n"
              "B,COM2,b.txt,115200\r\nC,COM3,c.txt\nD,COM4,d.txt\n");
    const std::vector<std::string> files = {"a, \"first\".txt", "b.txt", "c.txt", "d.txt"};

    const Outcome two = Run({"fleet", "retrieve", "--list", "list.csv", "--jobs", "2"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(MostAtOnce(), 2);
    const std::vector<TableRow> rows = Table(two.out);
    ASSERT_EQ(rows.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[k].result, "ok");
        EXPECT_EQ(rows[k].verdict, "Saved to " + files[k]);
        EXPECT_EQ(ReadFile(In(files[k])), SetupFileOf(k)) << files[k];
        loggers[k]->ClearCommandLog();
    }

    const Outcome all = Run({"fleet", "retrieve", "--list", "list.csv", "--force"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(MostAtOnce(), 4);
}

TEST_F(CliFleetTest, AListThatIsNotWholeIsRefusedNamingItsLineBeforeAnyLoggerIsTouched) {
    StartLoggers(2);
    const struct {
        const char* action;
        std::string list;
        std::string message;
    } cases[] = {
        {"retrieve", "A,COM1\n", "l.csv:1: a row is station,port,file[,baud], not 2 fields"},
        {"retrieve", "A,COM1,a.txt\n#\nB,COM1,b.txt\n",
         "l.csv:3: the port 'COM1' is also on line 1"},
        {"retrieve", "A,COM1,a.txt\nB,COM2,./a.txt\n",
         "l.csv:2: the file './a.txt' is also written on line 1"},
        {"send", "A,COM1,a.txt\nB,COM9,b.txt,300x\n", "l.csv:2: the baud rate '300x'"},
        {"diff", "A,COM1,a.txt\nB,\"COM2,b.txt\n", "l.csv:2: a quote is never closed"},
        {"diff", "A,\"COM1\"x,a.txt\n", "l.csv:1: text after a closing quote"},
        {"diff", "A,serial1,a.txt\n",
         "l.csv:1: the port 'serial1' is neither COM1 to COM255 nor a network address"},
        {"diff", "A,tcp://host,a.txt\n", "l.csv:1: 'tcp://host' is no network address"},
        {"diff", ",COM1,a.txt\n", "l.csv:1: the station has no name"},
        {"retrieve", "A,COM1,-\n", "l.csv:1: '-' is no file for a fleet"},
        {"diff", "station,port,file\n# none\n", "the list 'l.csv' names no logger"},
        // One device by two spellings: both rows would talk to it at once.
        {"diff", "A,tcp://127.0.0.1:7060,a.txt\nB,tcp://localhost:7060,b.txt\n",
         "l.csv:2: the port 'tcp://localhost:7060' is also on line 1 under another name"},
        {"diff", "A,tcp://127.0.0.1:7060,a.txt\nB,tcp://127.0.0.1:07060,b.txt\n",
         "l.csv:2: the port 'tcp://127.0.0.1:07060' is also on line 1"},
        {"diff", "A,tcp://127.0.0.1:7060,a.txt\nB,rfc2217://127.0.0.1:7060,b.txt\n",
         "l.csv:2: the port 'rfc2217://127.0.0.1:7060' is also on line 1"},
        // An output that is the list itself would replace the list.
        {"retrieve", "A,COM1,l.csv\n", "l.csv:1: the file 'l.csv' is the list itself"},
        {"retrieve", "A,COM1,./l.csv\n", "l.csv:1: the file './l.csv' is the list itself"},
        // A quoted line end in a station would split its row of the table.
        {"diff", "\"North\nEast\",COM1,a.txt\n",
         "l.csv:1: the station's name holds a line end or a control byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        WriteFile(In("l.csv"), c.list);
        const Outcome run = Run({"fleet", c.action, "--list", "l.csv"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Two names of one device are one port.
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM1=" + loggers[0]->DevicePath() + " COM2=" + loggers[0]->DevicePath())
               .c_str(),
           1);
    WriteFile(In("l.csv"), "A,COM1,a.txt\nB,COM2,b.txt\n");
    EXPECT_NE(Run({"fleet", "diff", "--list", "l.csv"}).err.find("l.csv:2: the port 'COM2'"),
              std::string::npos);
    // So are two aliases of one device, a link and the device it names.
    fs::create_symlink(loggers[0]->DevicePath(), In("logger-link"));
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM1=" + loggers[0]->DevicePath() + " COM2=" + In("logger-link").string())
               .c_str(),
           1);
    EXPECT_NE(Run({"fleet", "diff", "--list", "l.csv"})
                  .err.find("l.csv:2: the port 'COM2' is also on line 1 under another name"),
              std::string::npos);
    fs::remove(In("logger-link"));
    EXPECT_EQ(Run({"fleet", "diff", "--list", "missing.csv"}).status, 2);
    EXPECT_EQ(Run({"fleet", "diff", "--list", "l.csv", "--jobs", "0"}).status, 2);
    EXPECT_EQ(Run({"fleet", "diff", "--list", "l.csv", "--backup", "b"}).status, 2);
    EXPECT_EQ(Run({"fleet", "upload", "--list", "l.csv"}).status, 2);
    for (const auto& logger : loggers) EXPECT_TRUE(logger->CommandLog().empty());
    EXPECT_FALSE(fs::exists(In("a.txt")));
}

// The fleet's --baud was checked apart from the single command's, in other words.
TEST_F(CliTest, ARateTheLineCannotRunAtIsRefusedAlikeByACommandAListAndAFleet) {
    for (const std::string rate : {"12345", "", "96OO", "4294976896", "-9600"}) {
        SCOPED_TRACE(rate);
        const std::string refusal = "the baud rate '" + rate +
                                    "' is not one the serial line can run at (9600, 115200, ...)";
        const Outcome single = Run({"retrieve", "--port", "COM1", "--baud", rate, "-o", "x.txt"});
        EXPECT_EQ(single.status, 2);
        EXPECT_NE(single.err.find("--baud: " + refusal), std::string::npos) << single.err;

        WriteFile(In("l.csv"), "A,COM1,a.txt\n");
        const Outcome fleet = Run({"fleet", "retrieve", "--list", "l.csv", "--baud", rate});
        EXPECT_EQ(fleet.status, 2);
        EXPECT_NE(fleet.err.find("--baud: " + refusal), std::string::npos) << fleet.err;

        if (rate.empty()) continue;  // an empty field leaves the rate to the command
        WriteFile(In("l.csv"), "A,COM1,a.txt," + rate + "\n");
        const Outcome row = Run({"fleet", "retrieve", "--list", "l.csv"});
        EXPECT_EQ(row.status, 2);
        EXPECT_NE(row.err.find("l.csv:1: " + refusal), std::string::npos) << row.err;
    }
    EXPECT_FALSE(fs::exists(In("x.txt")));
    EXPECT_FALSE(fs::exists(In("a.txt")));
}

// A list saved by a spreadsheet as "CSV UTF-8" starts with a byte order mark: its heading was
// taken for a logger. Loggers that report one serial number lost all backups but one, and a
// send without read-back claimed that each logger held what was sent.
TEST_F(CliFleetTest, AHeadingAfterAByteOrderMarkIsAHeadingAndEachLoggerGetsItsOwnBackup) {
    StartLoggers(3);
    for (int k = 0; k < 3; ++k) {
        brevant::ConfigurationModel held = loggers[k]->Configuration();
        held.System.SN = "03201000";
        loggers[k]->Stop();
        loggers[k] = std::make_unique<brevant::sim::LoggerSimulator>(held);
        loggers[k]->Start();
    }
    std::string map = "default=off";
    for (int k = 0; k < 3; ++k)
        map += " COM" + std::to_string(k + 1) + "=" + loggers[k]->DevicePath();
    setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
    std::string list = "\xEF\xBB\xBFstation,port,file\n";
    for (int k = 0; k < 3; ++k) {
        const std::string file = "s" + std::to_string(k) + ".txt";
        WriteFile(In(file), Replaced(SetupFileOf(k), "MeasInterval 60\r\n", "MeasInterval 90\r\n"));
        list += "S" + std::to_string(k) + ",COM" + std::to_string(k + 1) + "," + file + "\n";
    }
    WriteFile(In("l.csv"), list);

    const Outcome run =
        Run({"fleet", "send", "--list", "l.csv", "--backup", "backups", "--no-verify"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<TableRow> rows = Table(run.out);
    ASSERT_EQ(rows.size(), 3u) << run.out;
    for (const TableRow& row : rows) {
        EXPECT_EQ(row.result, "ok");
        EXPECT_TRUE(
            std::regex_match(row.verdict, std::regex("Sent [0-9]+ lines; not read back\\.")))
            << row.verdict;
    }
    std::set<std::string> backups;
    for (const auto& entry : fs::directory_iterator(In("backups")))
        backups.insert(entry.path().filename().string());
    EXPECT_EQ(backups.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(loggers[k]->Configuration().System.MeasInterval, 90);
}

// A fleet send stopped while a logger's lines go out leaves that logger in service mode on
// purpose: its row says so with the command that restores its backup, and the fleet exits 10.
TEST_F(CliFleetTest, ASendStoppedMidwayNamesTheLoggerLeftInServiceModeAndItsRestore) {
    StartLoggers(1);
    WriteFile(In("s.txt"), Replaced(SetupFileOf(0), "MeasInterval 60\r\n", "MeasInterval 90\r\n"));
    WriteFile(In("l.csv"), "S0,COM1,s.txt\n");
    const pid_t child = Spawn({"fleet", "send", "--list", "l.csv", "--backup", "backups"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(loggers[0]->WaitForCommand("MeasInterval 90\r", std::chrono::seconds(60)));
    ::kill(child, SIGINT);
    const Outcome run = WaitSpawned(child);
    EXPECT_EQ(run.status, 10);
    EXPECT_TRUE(loggers[0]->InServiceMode());
    const std::vector<TableRow> rows = Table(run.out);
    ASSERT_EQ(rows.size(), 1u) << run.out;
    EXPECT_EQ(rows[0].result, "stopped in service mode");
    EXPECT_EQ(
        rows[0].verdict,
        "Stopped. The logger may hold part of the new configuration, which it has not saved.");
    std::smatch restore;
    ASSERT_TRUE(std::regex_search(
        run.err, restore, std::regex("brevantsetup-cli send --port COM1 (backups/[^\n]+)\n")))
        << run.err;
    EXPECT_EQ(Run({"send", "--port", "COM1", restore[1]}).status, 0);
    EXPECT_FALSE(loggers[0]->InServiceMode());
    EXPECT_EQ(loggers[0]->Configuration().System.MeasInterval, 60);
}

// Ctrl+C stops the loggers being spoken to, as the single commands do, and starts no more.
TEST_F(CliFleetTest, InterruptStopsEveryRunningLoggerAndStartsNoOther) {
    StartLoggers(3);
    brevant::sim::FaultOptions silent;
    silent.silent = true;  // the retrievals would try for a while
    loggers[0]->SetFaults(silent);
    loggers[1]->SetFaults(silent);
    WriteFile(In("l.csv"), "A,COM1,a.txt\nB,COM2,b.txt\nC,COM3,c.txt\n");
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open((folder_ / ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((folder_ / ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (::chdir(folder_.c_str()) != 0) ::_exit(127);
        ::execl(BREVANTSETUP_CLI, BREVANTSETUP_CLI, "fleet", "retrieve", "--list", "l.csv",
                "--jobs", "2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(loggers[0]->WaitForCommand("Service\r", std::chrono::seconds(20)));
    ASSERT_TRUE(loggers[1]->WaitForCommand("Service\r", std::chrono::seconds(20)));
    ::kill(child, SIGINT);
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), 130);
    const std::vector<TableRow> rows = Table(ReadFile(folder_ / ".stdout"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].result, "stopped");
    EXPECT_EQ(rows[0].verdict, "Stopped.");
    EXPECT_EQ(rows[1].result, "stopped");
    EXPECT_EQ(rows[2].result, "not run");
    EXPECT_EQ(rows[2].seconds, "-");
    EXPECT_TRUE(loggers[2]->CommandLog().empty());
    EXPECT_TRUE(FolderEntries() == std::vector<std::string>({".stderr", ".stdout", "l.csv"}));
    // The ports were closed: the loggers can be read at once.
    brevant::sim::FaultOptions none;
    loggers[0]->SetFaults(none);
    loggers[1]->SetFaults(none);
    EXPECT_EQ(Run({"fleet", "retrieve", "--list", "l.csv"}).status, 0);
}

}  // namespace
