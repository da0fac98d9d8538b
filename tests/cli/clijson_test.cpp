// brevantsetup-cli --json as a script runs it: the built program, each document parsed back by
// an independent JSON parser and held against the text output of the same command.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdlib>
#include <string>
#include <vector>

#include "clitestsupport.h"
#include "model/configtext.h"
#include "tests/support/fakesystemtree.h"
#include "tests/support/ptypeer.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant::clitest;

namespace {

// A string of the document as the program's bytes: one character a byte, as the man page says.
std::string Bytes(const QJsonValue& value) {
    EXPECT_TRUE(value.isString());
    return value.toString().toLatin1().toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text without a line end at its end";
    return lines;
}

// What the text output prints for a value: "(empty)" for none.
std::string Shown(const std::string& value) {
    return value.empty() ? "(empty)" : value;
}

// The differences of a document as the text prints them, one line each.
std::vector<std::string> DifferenceLines(const QJsonArray& differences) {
    std::vector<std::string> lines;
    for (const QJsonValue& d : differences) {
        const QJsonObject o = d.toObject();
        lines.push_back(Bytes(o["setting"]) + ": " + Shown(Bytes(o["left"])) + " -> " +
                        Shown(Bytes(o["right"])));
    }
    return lines;
}

// A suite of the command line whose commands are also run with --json.
template <typename Suite>
class WithJson : public Suite {
protected:
    // The command run twice, as text and with --json: the same status and the same messages,
    // and the document parsed; a failure names the document.
    QJsonDocument TextAndJson(const std::vector<std::string>& args, Outcome& text) const {
        text = this->Run(args);
        std::vector<std::string> withJson = args;
        withJson.push_back("--json");
        const Outcome json = this->Run(withJson);
        EXPECT_EQ(json.status, text.status) << json.err;
        EXPECT_EQ(json.err, text.err);
        return Parsed(json.out);
    }

    static QJsonDocument Parsed(const std::string& out) {
        // Plain ASCII whatever the bytes were, one document and a line end.
        for (const char c : out) {
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " in " << out;
        }
        EXPECT_EQ(out.empty() ? '\0' : out.back(), '\n');
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError)
            << error.errorString().toStdString() << " at " << error.offset << " in\n"
            << out;
        return document;
    }
};

using CliJsonTest = WithJson<CliTest>;

// A file name holding a quote, a backslash, a control byte and a byte outside ASCII.
const std::string AwkwardName = "st\"at\\ion\x01\xE9.txt";

TEST_F(CliJsonTest, CheckGivesTheFindingsTheTextLists) {
    const struct {
        const char* what;
        std::string name;
        std::string bytes;
        bool setsNothing;
    } cases[] = {
        {"clean", "clean.txt", "Name North\r\nMeasInterval 60\r\n", false},
        {"findings", "x.txt",
         "Name Gr\xC3\xBC\xC3\x9F"
         "e\r\nbogus line\r\nLogInterval 5",
         false},
        {"sets nothing", "blank.txt", "\r\n\r\n", true},
        {"awkward name", AwkwardName, "Name A\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(In(c.name), c.bytes);
        Outcome text;
        const QJsonObject document = TextAndJson({"check", c.name}, text).object();

        EXPECT_EQ(Bytes(document["file"]), c.name);
        EXPECT_EQ(document["setsNothing"].toBool(!c.setsNothing), c.setsNothing);
        std::vector<std::string> lines;
        for (const QJsonValue& finding : document["findings"].toArray()) {
            const int line = finding["line"].toInt(-1);
            lines.push_back(c.name + (line == 0 ? "" : ":" + std::to_string(line)) + ": " +
                            Bytes(finding["reason"]));
        }
        EXPECT_EQ(lines, Lines(text.out));
        EXPECT_EQ(text.status, lines.empty() ? 0 : 1);
    }
}

TEST_F(CliJsonTest, DiffGivesTheDifferencesTheTextListsWithSecretsMasked) {
    WriteFile(In("a.txt"), "Name North \"7\" C:\\data\r\nModemPIN 1234\r\na 3, M=1\r\n");
    WriteFile(In(AwkwardName), "Name \r\nModemPIN 9999\r\na 13, M=1\r\n");
    Outcome text;
    const QJsonDocument parsed = TextAndJson({"diff", "a.txt", AwkwardName}, text);
    const QJsonObject document = parsed.object();

    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(Bytes(document["left"]), "a.txt");
    EXPECT_EQ(Bytes(document["right"]), AwkwardName);
    EXPECT_FALSE(document["rightIsLogger"].toBool(true));
    const QJsonArray differences = document["differences"].toArray();
    EXPECT_EQ(DifferenceLines(differences), Lines(text.out));
    ASSERT_EQ(differences.size(), 4);
    EXPECT_EQ(Bytes(differences[0]["left"]), "North \"7\" C:\\data");
    EXPECT_EQ(Bytes(differences[0]["right"]), "");  // the text's "(empty)"
    EXPECT_EQ(Bytes(differences[0]["form"]), "System");
    EXPECT_EQ(Bytes(differences[1]["left"]), "****");
    EXPECT_EQ(Bytes(differences[1]["right"]), "****");
    const std::string json = parsed.toJson().toStdString();
    EXPECT_EQ(json.find("1234"), std::string::npos);
    EXPECT_EQ(json.find("9999"), std::string::npos);

    // No difference: an empty list, as the text prints nothing.
    const QJsonObject same = TextAndJson({"diff", "a.txt", "a.txt"}, text).object();
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "");
    EXPECT_TRUE(same["differences"].isArray());
    EXPECT_TRUE(same["differences"].toArray().isEmpty());

    // A file that cannot be read: the message on standard error and no document.
    const Outcome missing = Run({"diff", "a.txt", "missing.txt", "--json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
}

// The link commands against the logger simulator, found through the port map.
class CliJsonLinkTest : public WithJson<CliLinkTest> {
protected:
    // The logger's setup file with its measurement interval (60 s) changed.
    std::string WithMeasInterval(const std::string& value) const {
        std::string text = LoggerSetupFile();
        const std::string from =
            "MeasInterval " + std::to_string(logger.Configuration().System.MeasInterval) + "\r\n";
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            text.replace(at, from.size(), "MeasInterval " + value + "\r\n");
        return text;
    }
};

TEST_F(CliJsonLinkTest, DiffWithTheLoggerGivesItsValuesAsTheTextShowsThem) {
    const std::string name = "N \"1\" C:\\logs";
    brevant::ConfigurationModel held = logger.Configuration();
    held.System.Name = name;
    logger.Stop();
    brevant::sim::LoggerSimulator quoting(held);
    quoting.Start();
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + quoting.DevicePath()).c_str(), 1);
    WriteFile(In("a.txt"), "Name Plain\r\n");

    Outcome text;
    const QJsonObject document = TextAndJson({"diff", "a.txt", "--port", "COM250"}, text).object();
    quoting.Stop();
    logger.Start();  // for TearDown

    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(Bytes(document["right"]), "COM250");
    EXPECT_TRUE(document["rightIsLogger"].toBool(false));
    const QJsonArray differences = document["differences"].toArray();
    EXPECT_EQ(DifferenceLines(differences), Lines(text.out));
    ASSERT_FALSE(differences.isEmpty());
    EXPECT_EQ(Bytes(differences[0]["setting"]), "Name");
    EXPECT_EQ(Bytes(differences[0]["right"]), name);
}

TEST_F(CliJsonLinkTest, PortsGivesWhatEachLineShows) {
    brevant::test::PtyPeer adapter;
    brevant::test::FakeSystemTree system(In("system"));
    fs::create_directories(In("system") / "dev");
    const fs::path node = In("system") / "dev" / "ttyUSB0";
    fs::create_symlink(adapter.DevicePath(), node);
    brevant::test::FakeUsbAdapter maker;
    maker.manufacturer = "M\xC3\xBCller \"Ger\xE4te\"";  // UTF-8 and Latin-1 bytes alike
    maker.product = "RS-232 Kabel";
    maker.serial = "A5\\0";
    system.AddUsbTty(adapter.DevicePath(), maker);
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM250=" + logger.DevicePath() + " COM33=" + node.string()).c_str(), 1);
    setenv("BREVANTSETUP_SYSTEM_ROOT", In("system").c_str(), 1);

    Outcome text;
    const QJsonDocument parsed = TextAndJson({"ports"}, text);
    unsetenv("BREVANTSETUP_SYSTEM_ROOT");

    EXPECT_EQ(text.status, 0);
    ASSERT_TRUE(parsed.isArray());
    std::vector<std::string> lines;
    for (const QJsonValue& port : parsed.array()) {
        const std::string summary = Bytes(port["summary"]);
        lines.push_back(Bytes(port["port"]) + "\t" + Bytes(port["device"]) +
                        (summary.empty() ? "" : "\t" + summary));
    }
    EXPECT_EQ(lines, Lines(text.out));
    ASSERT_EQ(parsed.array().size(), 2);
    const QJsonValue usb = parsed.array()[0];
    EXPECT_EQ(Bytes(usb["manufacturer"]), maker.manufacturer);
    EXPECT_EQ(Bytes(usb["serialNumber"]), "A5\\0");
    EXPECT_EQ(Bytes(usb["vendorId"]), "0403");
    EXPECT_TRUE(usb["present"].toBool(false));
}

TEST_F(CliJsonLinkTest, SendGivesTheVerdictTheBackupAndTheCounts) {
    WriteFile(In("change.txt"), WithMeasInterval("120"));
    const std::vector<std::string> args = {"send",     "change.txt", "--port",        "COM250",
                                           "--backup", "backups",    "--changed-only"};
    const Outcome text = Run(args);
    ASSERT_EQ(text.status, 0) << text.err;
    WriteFile(In("change.txt"), WithMeasInterval("180"));  // a change again for the second run
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    const Outcome json = Run(withJson);
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject document = Parsed(json.out).object();

    const std::vector<std::string> lines = Lines(text.out);  // "Backup: PATH", the verdict
    ASSERT_EQ(lines.size(), 2u) << text.out;
    EXPECT_EQ(Bytes(document["verdict"]), lines[1]);
    EXPECT_EQ(Bytes(document["verdictText"]), lines[1]);
    EXPECT_EQ(Bytes(document["file"]), "change.txt");
    EXPECT_EQ(Bytes(document["port"]), "COM250");
    const std::string backup = Bytes(document["backupPath"]);
    EXPECT_EQ(backup.rfind("backups/", 0), 0u) << backup;
    EXPECT_TRUE(fs::is_regular_file(In(backup))) << backup;
    EXPECT_TRUE(document["verified"].toBool(false));
    EXPECT_FALSE(document["stopped"].toBool(true));
    EXPECT_EQ(document["linesSent"].toInt(-1), 1);  // Quick Send: only MeasInterval
    EXPECT_GT(document["linesUnchanged"].toInt(-1), 100);
    EXPECT_TRUE(document["unacknowledged"].toArray().isEmpty());
    EXPECT_TRUE(document["differences"].toArray().isEmpty());
    EXPECT_EQ(logger.Configuration().System.MeasInterval, 180);
}

TEST_F(CliJsonLinkTest, SendGivesTheSettingsTheLoggerKeptAndTheCommandsItDidNotAcknowledge) {
    brevant::sim::FaultOptions faults;
    faults.ignoreKey = "MeasInterval";
    logger.SetFaults(faults);
    WriteFile(In("change.txt"), WithMeasInterval("120"));
    Outcome text;
    QJsonObject document =
        TextAndJson({"send", "change.txt", "--port", "COM250", "--changed-only"}, text).object();

    EXPECT_EQ(text.status, 9);
    EXPECT_EQ(Bytes(document["verdict"]), Lines(text.out).front());
    EXPECT_EQ(Bytes(document["verdictText"]) + "\n", text.out);
    EXPECT_EQ(DifferenceLines(document["differences"].toArray()),
              std::vector<std::string>{"MeasInterval: 120 -> 60"});
    EXPECT_TRUE(document["verified"].toBool(false));

    // A send without checks lists the commands the logger did not acknowledge on standard
    // error (each a wait for its answer: one run only); the document says the same, the PIN
    // masked, and how many lines went out.
    faults.neverAcknowledge = {"ModemPIN "};
    logger.SetFaults(faults);
    WriteFile(In("pin.txt"), "ModemPIN 4711\r\n");
    const Outcome unacknowledged =
        Run({"send", "pin.txt", "--port", "COM250", "--no-verify", "--json"});
    EXPECT_EQ(unacknowledged.status, 7);
    EXPECT_EQ(unacknowledged.err, "Commands with no response:\n  ModemPIN ****\n");
    EXPECT_EQ(unacknowledged.out.find("4711"), std::string::npos) << unacknowledged.out;
    document = Parsed(unacknowledged.out).object();
    EXPECT_EQ(document["unacknowledged"].toArray(), QJsonArray{"ModemPIN ****"});
    EXPECT_EQ(Bytes(document["verdict"]), "Commands with no response:");
    EXPECT_EQ(Bytes(document["verdictText"]), "Commands with no response:\nModemPIN ****");
    EXPECT_FALSE(document["verified"].toBool(true));
    EXPECT_GT(document["linesSent"].toInt(-1), 100);
    EXPECT_TRUE(document["backupPath"].isNull());
    EXPECT_TRUE(document["differences"].toArray().isEmpty());

    // Without verify, a send that went well says what it did, never the verified verdict.
    logger.SetFaults(brevant::sim::FaultOptions());
    const Outcome unverified =
        Run({"send", "pin.txt", "--port", "COM250", "--no-verify", "--json"});
    EXPECT_EQ(unverified.status, 0) << unverified.err;
    document = Parsed(unverified.out).object();
    const int sent = document["linesSent"].toInt(-1);
    EXPECT_GT(sent, 100);
    EXPECT_EQ(Bytes(document["verdict"]),
              "Sent " + std::to_string(sent) + " lines; not read back.");
    EXPECT_FALSE(document["verified"].toBool(true));

    // A file refused before the logger is touched: its findings on standard error, no document.
    WriteFile(In("bad.txt"), "Name A\r\nbogus\r\n");
    logger.ClearCommandLog();
    const Outcome refused = Run({"send", "bad.txt", "--port", "COM250", "--json"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("nothing was sent"), std::string::npos) << refused.err;
    EXPECT_TRUE(logger.CommandLog().empty());
}

}  // namespace
