// brevantsetup-cli as a user runs it: the built program in a real temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>

#include <chrono>

#include "model/configtext.h"
#include "model/setupfile.h"
#include "clitestsupport.h"
#include "tests/support/deniedport.h"
#include "tests/support/deviceserver.h"
#include "tests/support/fakesystemtree.h"
#include "tests/support/ptypeer.h"
#include "tests/support/scopedvariable.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant::clitest;

namespace {

// new with only -o must print nothing on either stream and exit 0. The saved file must equal
// DefaultFile() exactly, line ends included, so any change to the writer's default bytes fails
// here first.
TEST_F(CliTest, NewWritesTheDefaultSetupFileByteForByte) {
    const Outcome run = Run({"new", "-o", "x.txt"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(In("x.txt")), DefaultFile());
}

TEST_F(CliTest, LoadLaysEachFileOverTheOnesBeforeIt) {
    WriteFile(In("first.txt"), "Name First\r\nMeasInterval 60\r\nd 2, C=1\r\n");
    WriteFile(In("second.txt"), "Name Second\r\nLogInterval 300\r\n");
    // The expected file is the defaults with each setting the two inputs name swapped in. Name
    // comes from second.txt, which is laid over first.txt's Name First. MeasInterval 60 survives
    // because second.txt does not name it.
    std::string expected = Replaced(DefaultFile(), "Name \r\n", "Name Second\r\n");
    expected = Replaced(expected, "MeasInterval 0\r\n", "MeasInterval 60\r\n");
    expected = Replaced(expected, "LogInterval 0\r\n", "LogInterval 300\r\n");
    // The default line of digital input 2 carries F=1; the loaded C=1 takes that place, so the
    // line shows COUNT in place of FREQ while M=0 stays.
    expected = Replaced(expected, "d 2, M=0, F=1,", "d 2, M=0, C=1,");

    // --output is the long spelling of -o, and it may come after the inputs.
    const Outcome run = Run({"load", "first.txt", "second.txt", "--output", "out.txt"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(In("out.txt")), expected);
}

TEST_F(CliTest, DashAsOutputWritesTheSetupFileToStandardOutput) {
    WriteFile(In("a.txt"), "Name Station\r\n");

    // -o followed by - and the joined -o- both send the file to standard output.
    const Outcome load = Run({"load", "-o", "-", "a.txt"});
    const Outcome fresh = Run({"new", "-o-"});

    EXPECT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, Replaced(DefaultFile(), "Name \r\n", "Name Station\r\n"));
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, DefaultFile());
    // Only the input is left in the folder: neither run made a file named "-".
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a.txt"});
}

// check must accept both its own output and the hand-written station fixture: exit 0 and silence
// on both streams.
TEST_F(CliTest, CheckIsCleanOnAFileTheProgramWrote) {
    ASSERT_EQ(Run({"new", "-o", "x.txt"}).status, 0);
    fs::copy_file(fs::path(TEST_FIXTURES) / "station.txt", In("station.txt"));

    for (const char* file : {"x.txt", "station.txt"}) {
        const Outcome run = Run({"check", file});
        EXPECT_EQ(run.status, 0) << file;
        EXPECT_EQ(run.out, "") << file;
        EXPECT_EQ(run.err, "") << file;
    }
}

// The bytes of a file that no program of ours wrote, and what check says of them.
struct ForeignFile {
    // A std::string, so the zero bytes of a case survive when it is built with an explicit length.
    std::string bytes;
    std::string findings;  // check's output for the file x.txt
};

// The length 18 is given so that the string keeps its zero bytes; built from the literal alone, it
// would end at the first one.
const std::string Utf16Text("\xFF\xFEN\0a\0m\0e\0 \0A\0\r\0\n\0", 18);
// Built with an explicit length of 16 for the same reason: the literal holds zero bytes.
const std::string BinaryData(
    "\x7f"
    "ELF\x02\x01\x01\0\0\0\n\x03\0>\0",
    16);

TEST_F(CliTest, CheckNamesEveryLineTheReaderSkipsCutsOrChanges) {
    // Each case pairs the bytes with check's complete standard output, so the order, wording and
    // column of every finding are pinned. Columns count from 1: in the first case "Name Gr" fills
    // columns 1 to 7, so the four bytes above 127 start at column 8. For the tab, "MeasInterval"
    // is 12 characters, so the tab is column 13. For the long line, "Name " plus 130 letters plus
    // CR is 136 bytes.
    const std::vector<ForeignFile> cases = {
        {"Name Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         "x.txt:1: 4 bytes the logger cannot store dropped, from column 8 (characters outside "
         "ASCII)\n"},
        {"Name A\r\nModemPIN 1234\nPassword secret\r\n", "x.txt:2: no CR at the end of the line\n"},
        {"MeasInterval\t60\r\n",
         "x.txt:1: 1 byte the logger cannot store dropped, from column 13 (tab)\n"
         "x.txt:1: matches no key and no channel kind\n"
         "x.txt: sets no setting at all\n"},
        {"Name " + std::string(130, 'x') + "\r\n",
         "x.txt:1: line of 136 bytes with its CR; the logger takes 127 at most and would cut "
         "it\n"},
        {"Name A\rMeasInterval 60\r\n",
         "x.txt:1: CR at column 7 inside the line; read as two lines\n"},
        {std::string("MeasInterval 60\r\nName A\0B\r\nLogInterval 300\r\n", 44),
         "x.txt:2: zero byte at column 7; the rest of the line is not read\n"
         "x.txt:2: no CR at the end of the line\n"},
        {"\xEF\xBB\xBFName A\r\n", "x.txt:1: UTF-8 byte order mark dropped\n"},
        {"\r\n\r\n",
         "x.txt:1: empty line; skipped\nx.txt:2: empty line; skipped\n"
         "x.txt: sets no setting at all\n"},
        {"SaveConfig\r\n", "x.txt: sets no setting at all\n"},
        {"MeasInterval 6O\r\nLogInterval 6 0\r\n",
         "x.txt:1: MeasInterval: \"6O\" is not a whole number; read as 6\n"
         "x.txt:2: LogInterval: \"6 0\" is not a whole number; read as 6\n"},
        // Read as written, but values that no list of the forms offers and the logger does not
        // take: a polynomial "PP3" and speeds its ports do not have.
        {"Serial2 4800\r\na 12, M=1, U=0, G=2, R=0, P=P3, O=1\r\n"
         "s 2, M=1, C=1, S=14400, B=8, P=None, T=1, D=0, A=\r\n",
         "x.txt: AIN12 POLY (Analog inputs form) is \"PP3\", not P1 to P16\n"
         "x.txt: SIN2 BRATE (Serial inputs form) is \"14400\", not one of 300, 600, 1200, 2400, "
         "4800, 9600, 19200, 38400, 57600 or 115200\n"
         "x.txt: Serial2 (System form) is \"4800\", not one of 300, 1200, 2400, 9600, 19200, "
         "38400, 57600 or 115200\n"},
        {Utf16Text,
         "x.txt: UTF-16 text (it begins with a UTF-16 byte order mark), not the 8-bit text of a "
         "setup file; its lines are not read as written\nx.txt: sets no setting at all\n"},
        {BinaryData,
         "x.txt: binary data, not the text of a setup file; its lines are not read as written\n"
         "x.txt: sets no setting at all\n"},
    };
    // Every case overwrites the same x.txt, so each case's findings name x.txt.
    for (const ForeignFile& c : cases) {
        // The trace prints the case's bytes, so a failing expectation shows which case it came
        // from.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        WriteFile(In("x.txt"), c.bytes);
        const Outcome run = Run({"check", "x.txt"});
        // Status 1 is check's answer for a file with findings; the error tests below expect 2 for
        // input that cannot be read at all.
        EXPECT_EQ(run.status, 1) << run.err;
        // Only standard output is compared: the findings go there, not to standard error.
        EXPECT_EQ(run.out, c.findings);
    }
}

// A FIFO without a writer would block the reader for good; /dev/zero never ends.
TEST_F(CliTest, InputsThatAreNoRegularFileOrTooLargeAreRefusedAtOnce) {
    // mkfifo must succeed, or the FIFO cases below would test a missing file instead.
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0600), 0);
    WriteFile(In("a.txt"), "Name A\r\n");
    WriteFile(In("big.txt"), "Name A\r\n");
    // 16 * 1024 * 1024 + 1 is 16777217 bytes, the first size above 16 MiB, and the number the
    // expected message quotes.
    fs::resize_file(In("big.txt"), 16 * 1024 * 1024 + 1);  // sparse: no disk taken
    const std::string fifo =
        "brevantsetup-cli: cannot read 'fifo': it is a FIFO, not a regular "
        "file; a setup file is read only from one\n";
    const std::string big =
        "brevantsetup-cli: cannot read 'big.txt': it is 16777217 bytes, "
        "more than the 16 MiB a setup file could ever be\n";
    // The FIFO is refused even as load's second input after a good one and as diff's second file.
    // /dev/null is refused as a character device, and big.txt on its size alone.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"check", "fifo"}, fifo},
        {{"load", "a.txt", "fifo", "-o", "x.txt"}, fifo},
        {{"diff", "a.txt", "fifo"}, fifo},
        {{"check", "/dev/null"},
         "brevantsetup-cli: cannot read '/dev/null': it is a character device, not a regular "
         "file; a setup file is read only from one\n"},
        {{"check", "big.txt"}, big},
        {{"load", "big.txt", "-o", "x.txt"}, big},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, message);
    }
    // No refused load got as far as writing: x.txt never appears, although two cases name it as
    // output.
    EXPECT_FALSE(fs::exists(In("x.txt")));
}

// What each kind of target is, to see that a refused one is still what it was.
fs::file_type KindOf(const fs::path& path) {
    // symlink_status, not status, so a link reports itself as a link rather than as what it points
    // to; this is what shows link-to-fifo is still a link afterwards.
    return fs::symlink_status(path).type();
}

// Renaming over a device node, a FIFO or a link to one would destroy it (as root, -o /dev/null
// replaced /dev/null); the traffic log would block on a FIFO.
TEST_F(CliTest, OutputsAreOnlyEverRegularFiles) {
    WriteFile(In("a.txt"), "Name A\r\n");
    ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0600), 0);
    // A relative target resolves beside the link, so link-to-fifo points at the FIFO in the same
    // folder.
    fs::create_symlink("fifo", In("link-to-fifo"));
    std::vector<std::string> targets = {"fifo", "link-to-fifo"};
    // A null device of the test's own, where it may make one.
    if (::mknod(In("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back("null");
    for (const std::string& target : targets) {
        // The kind is recorded before the runs and compared after each one, so a rename over the
        // target would show as a regular file.
        const fs::file_type kind = KindOf(In(target));
        // Every command that writes a file is covered: the setup file of new, load and retrieve,
        // and the traffic log of send and reset-defaults.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"new", "-o", target},
                 {"load", "a.txt", "-o", target},
                 {"retrieve", "--port", "COM250", "-o", target},
                 {"send", "a.txt", "--port", "COM250", "--traffic", target},
                 {"reset-defaults", "--port", "COM250", "--traffic", target},
             }) {
            SCOPED_TRACE(::testing::PrintToString(args));
            const Outcome run = Run(args);
            EXPECT_EQ(run.status, 2) << run.err;
            // Only the phrase is pinned, not the whole message, so it holds for the setup file and
            // the traffic log alike.
            EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
            EXPECT_EQ(KindOf(In(target)), kind);
        }
    }
    // A link to nothing was replaced by a file.
    fs::create_symlink("nowhere.txt", In("dangling"));
    // A dangling link is tried only with the setup-file outputs of new, load and retrieve.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"new", "-o", "dangling"},
             {"load", "a.txt", "-o", "dangling"},
             {"retrieve", "--port", "COM250", "-o", "dangling"},
         }) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("'dangling': it is a symbolic link to a file that does not exist"),
                  std::string::npos)
            << run.err;
        // The link must stay a link, and its missing target must not be created through it.
        EXPECT_TRUE(fs::is_symlink(In("dangling")));
        EXPECT_FALSE(fs::exists(In("nowhere.txt")));
    }
}

TEST_F(CliTest, AWriteProtectedOutputIsReplacedOnlyWithForceKeepingOwnerAndGroup) {
    WriteFile(In("kept.txt"), "earlier bytes");
    // Owner and group may read, nobody may write: this is what makes the file write-protected for
    // the refusal below.
    fs::permissions(In("kept.txt"), fs::perms::owner_read | fs::perms::group_read);

    const Outcome refused = Run({"new", "-o", "kept.txt"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "brevantsetup-cli: cannot save 'kept.txt': the file is write-protected; --force "
              "replaces it\n");
    // The refused run leaves the earlier bytes untouched.
    EXPECT_EQ(ReadFile(In("kept.txt")), "earlier bytes");

    const Outcome forced = Run({"new", "--force", "-o", "kept.txt"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFile(In("kept.txt")), DefaultFile());
    // The forced run replaces the contents but keeps the permission bits, so the file stays
    // write-protected.
    EXPECT_EQ(fs::status(In("kept.txt")).permissions(),
              fs::perms::owner_read | fs::perms::group_read);

    // Giving a file to another user needs root, so without it the remaining checks are skipped
    // rather than passed.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const unsigned other = brevant::test::UnprivilegedId;
    WriteFile(In("theirs.txt"), "earlier bytes");
    ASSERT_EQ(::chown(In("theirs.txt").c_str(), other, other), 0);
    // No --force here: the file is writable, and the point is that the replacement keeps the other
    // user's owner and group instead of the running user's.
    ASSERT_EQ(Run({"new", "-o", "theirs.txt"}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(In("theirs.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other);
    EXPECT_EQ(info.st_gid, other);
    EXPECT_EQ(ReadFile(In("theirs.txt")), DefaultFile());
}

TEST_F(CliTest, CheckListsEveryLineItCannotUseByFileAndLine) {
    WriteFile(In("bad.txt"),
              "Name A\r\n"
              "Bogus\r\n"
              "a 30, M=1\r\n"
              "MeasInterval abc\r\n"
              "Name B\n"
              "SaveConfig\r\n"
              "o 2, I=A1, Q=5\r\n"
              "Name C");

    const Outcome run = Run({"check", "bad.txt"});

    EXPECT_EQ(run.status, 1) << run.err;
    // One finding per line, with the file name and line number, in file order.
    EXPECT_EQ(run.out,
              "bad.txt:2: matches no key and no channel kind\n"
              "bad.txt:3: a: channel number 30 out of range 1..20\n"
              "bad.txt:4: MeasInterval: value is not a number\n"
              "bad.txt:5: no CR at the end of the line\n"
              "bad.txt:7: o 2: unknown field key 'Q'\n"
              "bad.txt:8: no line end at the end of the file; ignored\n");
    // check writes its findings to standard output; standard error stays empty.
    EXPECT_EQ(run.err, "");
}

// Installed as a package installs it (PREFIX/bin and the sample in PREFIX/share/brevantsetup),
// the program finds the sample wherever PREFIX is; a catalogue in the current folder or the
// user's own comes first.
TEST_F(CliTest, NewVerboseNamesTheSensorCatalogueItRead) {
    const fs::path prefix = In("prefix");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "brevantsetup");
    // The program is copied under the prefix, so it looks for the sample relative to where it is
    // installed.
    fs::copy_file(BREVANTSETUP_CLI, prefix / "bin" / "brevantsetup-cli");
    fs::copy_file(SAMPLE_CATALOGUE, prefix / "share" / "brevantsetup" / "sensor.ini");
    // From here Run starts the copy instead of the built program.
    program_ = (prefix / "bin" / "brevantsetup-cli").string();
    const fs::path configHome = In("config");
    // Points XDG_CONFIG_HOME inside the test folder, so the user's real settings folder is never
    // read.
    const brevant::test::ScopedVariable variable("XDG_CONFIG_HOME", configHome.c_str());

    Outcome run = Run({"new", "--verbose", "-o", "x.txt"});
    EXPECT_EQ(run.status, 0);
    // The installed sample is found, with its sensor count; the count is plural, "24 sensors".
    EXPECT_EQ(run.err, "brevantsetup-cli: sensor catalogue " +
                           (prefix / "share" / "brevantsetup" / "sensor.ini").string() +
                           " (24 sensors)\n");

    fs::create_directories(configHome / "BrevantSetup");
    // One catalogue line makes one sensor, and the message says "1 sensor" in the singular.
    WriteFile(configHome / "BrevantSetup" / "sensor.ini", "Mine;digital;count;0;1;0;0;1\n");
    run = Run({"new", "-v", "-o", "x.txt"});
    // The user's catalogue now wins over the installed sample, which is still in place.
    EXPECT_EQ(run.err, "brevantsetup-cli: sensor catalogue " +
                           (configHome / "BrevantSetup" / "sensor.ini").string() + " (1 sensor)\n");

    // Two lines, two sensors; this catalogue is in the current folder.
    WriteFile(In("sensor.ini"), "Here;digital;count;0;1;0;0;1\nThere;digital;freq;0;1;0;0;2\n");
    // The catalogue in the current folder wins over the user's, which still exists.
    run = Run({"new", "-v", "-o", "x.txt"});
    EXPECT_EQ(run.err,
              "brevantsetup-cli: sensor catalogue " + In("sensor.ini").string() + " (2 sensors)\n");

    // Without any, it says where it looked; without --verbose it says nothing. (The build
    // folder has the sample beside its programs, as an installation does.)
    fs::remove_all(prefix / "share");
    fs::remove(In("sensor.ini"));
    fs::remove_all(configHome);
    run = Run({"new", "-v", "-o", "x.txt"});
    EXPECT_EQ(run.status, 0);
    // rfind at 0 checks only the start of the message: the current folder's name and the user's
    // path, in that order. The rest of the list of places is not pinned.
    EXPECT_EQ(run.err.rfind("brevantsetup-cli: no sensor catalogue found; looked for sensor.ini, " +
                                (configHome / "BrevantSetup" / "sensor.ini").string() + ", ",
                            0),
              0u)
        << run.err;
    // Without --verbose, new says nothing on standard error, even with no catalogue found.
    EXPECT_EQ(Run({"new", "-o", "x.txt"}).err, "");
}

TEST_F(CliTest, HelpListsTheCommandsAndSucceeds) {
    for (const char* help : {"--help", "-h"}) {
        const Outcome run = Run({help});
        EXPECT_EQ(run.status, 0);
        // Only three usage lines are looked for, anywhere in the output, not the whole text.
        for (const char* command : {"new [-v] -o FILE", "load FILE... -o OUT", "check FILE"}) {
            EXPECT_NE(run.out.find(command), std::string::npos) << command;
        }
    }
    // Help after a command prints that command's options, and it exits 0 as well.
    const Outcome commandHelp = Run({"load", "--help"});
    EXPECT_EQ(commandHelp.status, 0);
    EXPECT_NE(commandHelp.out.find("-o, --output FILE"), std::string::npos) << commandHelp.out;
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string stderrStart;  // the program's one-line diagnosis
    // Whether "Usage:" must appear anywhere in standard error; where it is false, it must not.
    bool usageFollows;
};

TEST_F(CliTest, ErrorsExitWithStatusTwoAndOneClearLine) {
    WriteFile(In("good.txt"), "Name Good\r\n");
    WriteFile(In("plain"), "plain bytes");
    // Missing files, a directory and a path through a plain file give one diagnostic line without
    // usage. Wrong commands, options and arguments add the usage text. An empty argument list is
    // matched only by the start of the usage text.
    const std::vector<ErrorCase> cases = {
        {{"load", "good.txt", "missing.txt", "-o", "out.txt"},
         "brevantsetup-cli: cannot open 'missing.txt': No such file or directory\n",
         false},
        {{"check", "missing.txt"},
         "brevantsetup-cli: cannot open 'missing.txt': No such file or directory\n",
         false},
        {{"check", "."}, "brevantsetup-cli: cannot read '.': Is a directory\n", false},
        {{"new", "-o", "plain/x.txt"},
         "brevantsetup-cli: cannot save 'plain/x.txt': Not a directory\n",
         false},
        {{}, "Usage: brevantsetup-cli COMMAND", true},
        {{"frobnicate"}, "brevantsetup-cli: unknown command 'frobnicate'\n", true},
        {{"new"}, "brevantsetup-cli new: option '--output' is required\n", true},
        {{"new", "-o"}, "brevantsetup-cli new: option '-o' needs a value\n", true},
        {{"new", "-x", "-o", "x.txt"}, "brevantsetup-cli new: unknown option '-x'\n", true},
        {{"new", "-o", "a.txt", "-o", "b.txt"},
         "brevantsetup-cli new: option '-o' given twice\n",
         true},
        {{"load", "-o", "out.txt"}, "brevantsetup-cli load: missing argument\n", true},
        {{"check", "good.txt", "plain"},
         "brevantsetup-cli check: unexpected argument 'plain'\n",
         true},
    };

    for (const ErrorCase& c : cases) {
        const Outcome run = Run(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // A prefix check: the diagnosis must be the first line, and anything after it is only
        // checked for "Usage:".
        EXPECT_EQ(run.err.rfind(c.stderrStart, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find("Usage:") != std::string::npos, c.usageFollows) << run.err;
    }
    // None of the failed runs created a file: only the two inputs are left.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"good.txt", "plain"}));
}

TEST_F(CliTest, FailedLoadLeavesAnExistingOutputFileAsItWas) {
    WriteFile(In("out.txt"), "earlier bytes");
    WriteFile(In("good.txt"), "Name Good\r\n");
    // A folder named like a file makes the save fail at the output itself.
    fs::create_directory(In("folder.txt"));

    const Outcome missingInput = Run({"load", "good.txt", "missing.txt", "-o", "out.txt"});
    const Outcome outputIsFolder = Run({"load", "good.txt", "-o", "folder.txt"});

    EXPECT_EQ(missingInput.status, 2);
    EXPECT_EQ(outputIsFolder.status, 2);
    EXPECT_NE(outputIsFolder.err.find("Is a directory"), std::string::npos) << outputIsFolder.err;
    // The missing input stops the run before out.txt is touched: its earlier bytes are still
    // there.
    EXPECT_EQ(ReadFile(In("out.txt")), "earlier bytes");
    // The folder named as output stays empty: nothing was written into it.
    EXPECT_TRUE(fs::is_empty(In("folder.txt")));
    // No other file, of any name, is left beside the three.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"folder.txt", "good.txt", "out.txt"}));
}

}  // namespace

TEST_F(CliLinkTest, PortsListsTheSimulatedLoggersPort) {
    const Outcome run = Run({"ports"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each line is the port name, a tab and the device path. The expected output holds COM250
    // alone.
    EXPECT_EQ(run.out, "COM250\t" + logger.DevicePath() + "\n");
}

TEST_F(CliLinkTest, RetrieveSavesTheLoggersConfigurationAndSendBringsItBack) {
    // What the file holds byte for byte: RetrieveWritesWhatALoggerHoldsByteForByte.
    const Outcome retrieved = Run({"retrieve", "--port", "COM250", "-o", "logger.txt"});
    ASSERT_EQ(retrieved.status, 0) << retrieved.err;
    // Standard error is a file here, not a terminal: neither the bar nor the phase is drawn.
    EXPECT_EQ(retrieved.err, "");

    // The retrieved file is changed in one setting, so the send below has one visible effect.
    WriteFile(In("change.txt"),
              Replaced(ReadFile(In("logger.txt")), "MeasInterval 60\r\n", "MeasInterval 120\r\n"));
    const Outcome sent = Run({"send", "change.txt", "--port", "COM250", "--baud", "115200"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    // With standard error not a terminal, no phase text and no carriage returns for redrawing the
    // bar reach it.
    EXPECT_EQ(sent.err.find("Sending"), std::string::npos) << sent.err;
    EXPECT_EQ(sent.err.find('\r'), std::string::npos) << sent.err;
    // The simulator now holds the sent value.
    EXPECT_EQ(logger.Configuration().System.MeasInterval, 120);
}

TEST_F(CliLinkTest, RetrieveShowsItsPhaseBesideTheBarOnATerminal) {
    // Standard error on a pseudo-terminal, as in a technician's shell.
    brevant::test::PtyPeer terminal;
    const pid_t child = ::fork();
    if (child == 0) {
        // O_NOCTTY keeps the pseudo-terminal from becoming the child's controlling terminal.
        const int err = ::open(terminal.DevicePath().c_str(), O_RDWR | O_NOCTTY);
        const int out = ::open("/dev/null", O_WRONLY);
        // Status 127 marks a failure to set the child up; the parent's check on the exit status
        // then fails.
        if (err < 0 || out < 0 || ::chdir(folder_.c_str()) != 0) ::_exit(127);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execl(program_.c_str(), program_.c_str(), "retrieve", "--port", "COM250", "-o", "x.txt",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Read while it runs: a terminal's buffer that nobody empties would block the program.
    std::string shown;
    int wait = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Polls the child without blocking and reads the terminal between polls. It kills the child
    // after 120 seconds, so a hung program cannot hang the test.
    while (::waitpid(child, &wait, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait, 0);
            break;
        }
        // Each turn reads up to 64 KiB, waiting at most 50 ms.
        shown += terminal.Read(1 << 16, std::chrono::milliseconds(50));
    }
    // One more read after the child has ended catches the last bytes it wrote.
    shown += terminal.Read(1 << 16, std::chrono::milliseconds(50));
    ASSERT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << shown;
    EXPECT_NE(shown.find("%  Waking the logger"), std::string::npos) << shown;
    // The phase follows the percentage, with the count of blocks read so far.
    EXPECT_NE(shown.find("%  Reading the logger's configuration 10 of 10"), std::string::npos)
        << shown;
    // The line is erased at the end: the shell's prompt starts on a clean line.
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    EXPECT_TRUE(fs::exists(In("x.txt")));
}

TEST_F(CliTest, RetrieveWritesWhatALoggerHoldsByteForByte) {
    // A logger set up from a setup file written by hand: the retrieved file is that file.
    const std::string station = ReadFile(fs::path(TEST_FIXTURES) / "station.txt");
    // The defaults first, then the fixture laid over them, so the simulator holds what the fixture
    // sets.
    brevant::ConfigurationModel configuration = brevant::sim::DefaultConfiguration();
    ASSERT_TRUE(
        brevant::OpenSetupFile(configuration, (fs::path(TEST_FIXTURES) / "station.txt").string()));
    brevant::sim::LoggerSimulator logger(configuration);
    logger.Start();
    // Maps COM250 to the simulator and turns every other port off. The third argument of 1
    // overwrites any map already set.
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);

    // The port is named in lower case; it must be taken as COM250.
    const Outcome run = Run({"retrieve", "--port", "com250", "-o", "station.txt"});
    // Stopped and the variable unset before the assertions, so an early return from a failed
    // ASSERT cannot leave the simulator running or the map set for later tests.
    logger.Stop();
    unsetenv("BREVANTSETUP_PORTMAP");
    ASSERT_EQ(run.status, 0) << run.err;
    // Byte for byte the hand-written fixture: its settings were sent to the simulator and the
    // writer reproduces them exactly.
    EXPECT_EQ(ReadFile(In("station.txt")), station);
}

TEST_F(CliLinkTest, FailuresExitWithTheirOwnStatusAndTheLoggersText) {
    brevant::sim::FaultOptions faults;
    faults.silent = true;
    logger.SetFaults(faults);
    Outcome run = Run({"retrieve", "--port", "COM250", "-o", "nothing.txt"});
    // A logger that never answers ends with status 3, and nothing is saved.
    EXPECT_EQ(run.status, 3);
    // The logger's own error text first, then the line NoAnswerLine returns beneath it.
    EXPECT_EQ(run.err, "Error Message: No Response from Datalogger\n" + NoAnswerLine());
    EXPECT_FALSE(fs::exists(In("nothing.txt")));

    // With nothing read at all there is nothing to keep: an existing file stays as it was.
    WriteFile(In("partial.txt"), "earlier bytes");
    // --keep-partial saves nothing when nothing was read at all.
    run = Run({"retrieve", "--port", "COM250", "--keep-partial", "-o", "partial.txt"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(ReadFile(In("partial.txt")), "earlier bytes");

    run = Run({"reset-defaults", "--port", "COM251"});
    // An unmapped port ends with status 6, with the logger's text and a line that says no device
    // is assigned to the port.
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err,
              "Error Message: COM port not found\n"
              "brevantsetup-cli: COM251 is not a serial port of this PC (no device is assigned "
              "to it).\n");
}

// A serial device the user may not open: the message says what failed, then the cure.
TEST_F(CliLinkTest, APortTheUserMayNotOpenNamesTheDeviceAndTheCure) {
    const std::string device = logger.DevicePath();
    // DenyDevice returns the name of the group the message must name; an empty name means the
    // device could not be denied.
    const std::string group = brevant::test::DenyDevice(device);
    ASSERT_FALSE(group.empty());

    // Status 6, and the message names the device and the group to join.
    const Outcome run = Run({"reset-defaults", "--port", "COM250"}, true);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err,
              "Error Message: Communication Error. Check PC baud rate setting, please.\n"
              "brevantsetup-cli: Permission denied on " +
                  device + ": add your user to the " + group + " group, then log in again\n");
    // Nothing reached the logger: the failure came at opening the port.
    EXPECT_TRUE(logger.CommandLog().empty());
}

TEST_F(CliLinkTest, KeepPartialSavesWhatArrivedBeforeTheLineWentDead) {
    brevant::sim::FaultOptions faults;
    // The line goes dead while the logger answers the third block query, so the blocks before it
    // have already arrived.
    faults.hangUpDuring = "Config3?\r";
    logger.SetFaults(faults);
    const Outcome run =
        Run({"retrieve", "--port", "COM250", "--keep-partial", "-o", "partial.txt"});
    EXPECT_EQ(run.status, 6);
    const std::string partial = ReadFile(In("partial.txt"));
    const std::string whole = LoggerSetupFile();
    // The analog block arrived: its lines are the logger's.
    const std::size_t analog = whole.find("a 1, ");
    ASSERT_NE(analog, std::string::npos);
    EXPECT_NE(partial.find(whole.substr(analog, whole.find("d 1, ") - analog)), std::string::npos);
}

TEST_F(CliLinkTest, BadPortsRatesAndOutputsAreRefusedBeforeTheLoggerIsTouched) {
    WriteFile(In("empty.txt"), "");
    WriteFile(In("binary.txt"), std::string("\x7f"
                                            "ELF\x02\x01\x01\0\0\0\n\x03\0>\0",
                                            16));
    WriteFile(In("words.txt"), "this is a letter\r\nnot a setup file\r\n");
    // Port names, rates and a repeated flag the program does not take, outputs in a missing
    // folder, and files to send that set nothing or are not text. Each must end in status 2 with a
    // message, before a byte goes to the logger.
    const std::vector<std::vector<std::string>> cases = {
        {"retrieve", "--port", "COM4294967297", "-o", "x.txt"},
        {"retrieve", "--port", "COM5x", "-o", "x.txt"},
        {"retrieve", "--port", "COM0", "-o", "x.txt"},
        {"retrieve", "--port", "/dev/ttyS0", "-o", "x.txt"},
        {"retrieve", "--port", "COM250", "--baud", "4294976896", "-o", "x.txt"},
        {"retrieve", "--port", "COM250", "--baud", "12345", "-o", "x.txt"},
        {"retrieve", "--port", "COM250", "-o", "nodir/x.txt"},
        {"retrieve", "--port", "COM250", "-o", "x.txt", "--keep-partial", "--keep-partial"},
        {"reset-defaults", "--port", "COM250", "-o", "nodir/out.txt"},
        {"send", "empty.txt", "--port", "COM250"},
        {"send", "binary.txt", "--port", "COM250"},
        {"send", "words.txt", "--port", "COM250"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    // Not even the wake-up was sent, and no run saved x.txt.
    EXPECT_TRUE(logger.CommandLog().empty());
    EXPECT_FALSE(fs::exists(In("x.txt")));
}

TEST_F(CliLinkTest, InterruptStopsTheOperationClosesThePortAndExitsWith130) {
    brevant::sim::FaultOptions faults;
    faults.silent = true;  // the retrieval would try for a while
    logger.SetFaults(faults);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        // Standard error goes to a file in the test folder, so the parent can read what the child
        // printed after it ends.
        const std::string err = (folder_ / ".stderr").string();
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errFd, STDERR_FILENO);
        if (::chdir(folder_.c_str()) != 0) ::_exit(127);
        ::execl(BREVANTSETUP_CLI, BREVANTSETUP_CLI, "retrieve", "--port", "COM250", "-o", "x.txt",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // The signal is sent only once Service has reached the logger, so it lands in the middle of
    // the operation.
    ASSERT_TRUE(logger.WaitForCommand("Service\r", std::chrono::seconds(20)));
    ::kill(child, SIGINT);
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait));
    // 130 is 128 plus SIGINT's number 2, the status a shell gives a command ended by Ctrl+C.
    EXPECT_EQ(WEXITSTATUS(wait), 130);
    // The only output on standard error is "Stopped.": no error message and no usage.
    EXPECT_EQ(ReadFile(folder_ / ".stderr"), "Stopped.\n");
    EXPECT_FALSE(fs::exists(In("x.txt")));
    // The port was closed: another program can open it at once.
    brevant::sim::FaultOptions none;
    logger.SetFaults(none);
    // With the faults cleared, a new retrieval on the same port succeeds, which needs the stopped
    // run to have released it.
    EXPECT_EQ(Run({"retrieve", "--port", "COM250", "-o", "x.txt"}).status, 0);
}

// Each signal that ends a command takes the logger out of service mode first, so that it
// measures again; a closed terminal (SIGHUP) ended the program at once with the logger in it.
TEST_F(CliLinkTest, EverySignalThatEndsARetrievalLeavesServiceModeWithItsOwnStatus) {
    brevant::sim::FaultOptions faults;
    faults.slowBaud = 2400;  // a retrieval of many seconds
    logger.SetFaults(faults);
    // Each status is 128 plus the signal's number: SIGINT 2 gives 130, SIGTERM 15 gives 143,
    // SIGHUP 1 gives 129.
    for (const auto& [signal, status] :
         {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
        SCOPED_TRACE(signal);
        // The log is cleared for each signal, so back() below is this run's last command.
        logger.ClearCommandLog();
        const pid_t child = Spawn({"retrieve", "--port", "COM250", "-o", "x.txt"});
        ASSERT_GT(child, 0);
        // The first block query has arrived, so the signal comes while the logger is in service
        // mode.
        ASSERT_TRUE(logger.WaitForCommand("Config1?\r", std::chrono::seconds(30)));
        ASSERT_TRUE(logger.InServiceMode());
        ::kill(child, signal);
        const Outcome run = WaitSpawned(child);
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.err, "Stopped.\n");
        EXPECT_FALSE(fs::exists(In("x.txt")));
        // The logger hears the Exit once the reply it is slowly sending is out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every 20 ms for up to 30 seconds, since the slow line delays the Exit.
        while (logger.InServiceMode() && std::chrono::steady_clock::now() < deadline)
            ::usleep(20000);
        EXPECT_FALSE(logger.InServiceMode());
        EXPECT_EQ(logger.CommandLog().back().text, "Exit\r");
    }
}

// A send stopped while its lines go out keeps the logger in service mode on purpose (an Exit
// would have it measure with half a configuration): it says so, with the command that puts it
// right, and exits with a status of its own instead of passing for a plain Ctrl+C.
TEST_F(CliLinkTest, ASendStoppedMidwaySaysTheLoggerIsInServiceModeAndHowToRestoreIt) {
    // The configuration before the send; a backup taken by the send must hold exactly this.
    const brevant::ConfigurationModel before = logger.Configuration();
    WriteFile(In("change.txt"),
              Replaced(LoggerSetupFile(), "MeasInterval 60\r\n", "MeasInterval 120\r\n"));
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup);
        logger.ClearCommandLog();
        std::vector<std::string> args = {"send", "change.txt", "--port", "COM250", "--json"};
        // A backup folder whose name has a space, so the printed command must quote the file it
        // names.
        if (withBackup) args.insert(args.end(), {"--backup", "my backups"});
        const pid_t child = Spawn(args);
        ASSERT_GT(child, 0);
        // The changed setting has reached the logger, so the stop lands after some configuration
        // lines are already out.
        ASSERT_TRUE(logger.WaitForCommand("MeasInterval 120\r", std::chrono::seconds(60)));
        ::kill(child, SIGINT);
        const Outcome run = WaitSpawned(child);
        // Status 10, distinct from the 130 of a plain interrupt.
        EXPECT_EQ(run.status, 10);
        EXPECT_TRUE(logger.InServiceMode());
        EXPECT_NE(run.out.find("\"inServiceMode\": true"), std::string::npos) << run.out;
        // The lead-in before the colon is matched loosely; the capture holds whatever follows the
        // port in the printed command.
        const std::regex said(
            "Stopped\\. The logger may hold part of the new configuration, which it has not "
            "saved\\.\n[0-9]+ configuration lines were sent before the stop\\.\n"
            "The logger is still in service mode and is not measuring\\.\n.*:\n  "
            "brevantsetup-cli send --port COM250 (.*)\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(run.err, match, said)) << run.err;
        std::string file = match[1];
        if (withBackup) {
            // With a backup, the printed name is quoted and lies in the backup folder.
            ASSERT_EQ(file.rfind("'my backups/", 0), 0u) << file;
            // Strips the quotes, the first and the last character, to get the path itself.
            file = file.substr(1, file.size() - 2);
            // The backup holds what the writer makes of the configuration from before the send.
            EXPECT_EQ(ReadFile(In(file)), [&] {
                brevant::StringSink sink;
                brevant::WriteConfigurationText(before, sink);
                return sink.bytes;
            }());
        } else {
            // Without a backup, the command to put things right resends the changed file itself,
            // unquoted.
            EXPECT_EQ(file, "change.txt");
        }
        // The command it names runs as printed and leaves the logger measuring.
        const Outcome restored = Run({"send", "--port", "COM250", file});
        EXPECT_EQ(restored.status, 0) << restored.err;
        EXPECT_FALSE(logger.InServiceMode());
        // Resending the backup restores 60; resending the changed file completes the change to
        // 120.
        EXPECT_EQ(logger.Configuration().System.MeasInterval, withBackup ? 60 : 120);
    }
}

// A core dump of a running send held the PIN and passwords.
TEST_F(CliLinkTest, ARunningSendMakesNoCoreDumpAndCannotBeReadByOtherProcesses) {
    brevant::sim::FaultOptions faults;
    // A slow line keeps the send running long enough to inspect its process files.
    faults.slowBaud = 2400;
    logger.SetFaults(faults);
    WriteFile(In("pin.txt"), Replaced(LoggerSetupFile(), "ModemPIN ", "ModemPIN 4711"));
    const pid_t child = Spawn({"send", "pin.txt", "--port", "COM250", "--no-verify"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(logger.WaitForCommand("Service\r", std::chrono::seconds(30)));
    const std::string proc = "/proc/" + std::to_string(child);
    const std::string limits = ReadFile(proc + "/limits");
    // Both the soft and the hard core file size limits must be 0.
    const std::regex noCore("Max core file size +0 +0 ");
    EXPECT_TRUE(std::regex_search(limits, noCore)) << limits;
    // A process that may not be dumped has its /proc files owned by root, out of the user's
    // reach; as root the test cannot tell them apart.
    struct stat status {};
    // stat of environ must succeed; only its owner is checked, and only when not running as root.
    ASSERT_EQ(::stat((proc + "/environ").c_str(), &status), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(status.st_uid, 0u);
    }
    ::kill(child, SIGTERM);
    const Outcome run = WaitSpawned(child);
    // The SIGTERM ends the send with status 143.
    EXPECT_EQ(run.status, 143);
}

// A logger that answered a query with OK alone gave exit 0 and a saved file of defaults.
TEST_F(CliLinkTest, ARetrievalFailsNamingTheBlockAnsweredWithNoConfigurationLine) {
    brevant::sim::FaultOptions faults;
    // The logger answers each query with OK and nothing else.
    faults.okOnly = true;
    logger.SetFaults(faults);
    const Outcome run = Run({"retrieve", "--port", "COM250", "-o", "x.txt"});
    // Status 4, and nothing saved, instead of a file of defaults.
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err,
              "Error Message: No Expected  Response from Datalogger\nbrevantsetup-cli: The logger "
              "answered \"Config1?\" (the analog inputs) with no configuration line.\n");
    EXPECT_FALSE(fs::exists(In("x.txt")));
    // Given up after service mode, it left service mode all the same. The simulator reads
    // that last command on its own thread, after the program has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (logger.InServiceMode() && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
    // The last command the logger heard is the Exit that ends service mode.
    EXPECT_EQ(logger.CommandLog().back().text, "Exit\r");
    EXPECT_FALSE(logger.InServiceMode());
}

TEST_F(CliLinkTest, UnacknowledgedCommandsAreListedMaskedWithTheirOwnStatus) {
    brevant::sim::FaultOptions faults;
    // Commands that begin with "ModemPIN " get no acknowledgement.
    faults.neverAcknowledge = {"ModemPIN "};
    logger.SetFaults(faults);
    WriteFile(In("pin.txt"), "ModemPIN 4711\r\n");
    const Outcome run = Run({"send", "pin.txt", "--port", "COM250"});
    EXPECT_EQ(run.status, 7);
    // The command is listed with its PIN masked, and the send ends with status 7.
    EXPECT_EQ(run.err, "Commands with no response:\n  ModemPIN ****\n");

    // The EWS lines go out with CR LF: each is an item of its own, with no blank one after it.
    faults.neverAcknowledge = {"EWS "};
    logger.SetFaults(faults);
    // --no-verify, so the status comes from the unanswered commands alone and no read-back
    // follows.
    const Outcome ews = Run({"send", "pin.txt", "--port", "COM250", "--no-verify"});
    EXPECT_EQ(ews.status, 7);
    // Three EWS lines go unanswered, each listed on its own line.
    EXPECT_EQ(ews.err, "Commands with no response:\n  EWS 0\n  EWS 0\n  EWS 0\n");
}

TEST_F(CliTest, DiffOfSetupFilesWithTheSameSettingsPrintsNothingAndExitsZero) {
    WriteFile(In("a.txt"), DefaultFile());
    // "MeasInterval 0 sec" reads as 0, and the default Name is empty, so both files set the same
    // values in other bytes.
    WriteFile(In("b.txt"), "Name \r\nMeasInterval 0 sec\r\n");  // the same settings, other bytes

    const Outcome run = Run({"diff", "a.txt", "b.txt"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, DiffPrintsOneLinePerDifferingSettingAndExitsOne) {
    WriteFile(In("a.txt"), "Name North\r\nModemPIN 1234\r\na 3, M=1\r\n");
    // Channel 3 is measured in a.txt and channel 13 in b.txt, so each differs from the other's
    // default of 0.
    WriteFile(In("b.txt"), "Name South\r\nModemPIN 9999\r\na 13, M=1\r\n");

    const Outcome run = Run({"diff", "a.txt", "b.txt"});

    EXPECT_EQ(run.status, 1) << run.err;
    // The PIN line is listed because the values differ, but both sides are masked.
    EXPECT_EQ(run.out,
              "Name: North -> South\n"
              "ModemPIN: **** -> ****\n"
              "AIN3 MEASURE: 1 -> 0\n"
              "AIN13 MEASURE: 0 -> 1\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliLinkTest, DiffWithAPortComparesTheFileWithWhatTheLoggerHoldsNow) {
    WriteFile(In("logger.txt"), LoggerSetupFile());
    WriteFile(In("changed.txt"),
              Replaced(LoggerSetupFile(), "MeasInterval 60\r\n", "MeasInterval 120\r\n"));

    const Outcome same = Run({"diff", "logger.txt", "--port", "COM250"});
    // --port and --baud may come before the file.
    const Outcome changed = Run({"diff", "--port", "COM250", "--baud", "115200", "changed.txt"});
    const Outcome unreachable = Run({"diff", "logger.txt", "--port", "COM251"});

    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(changed.status, 1) << changed.err;
    // The file's value is on the left, the logger's on the right.
    EXPECT_EQ(changed.out, "MeasInterval: 120 -> 60\n");
    EXPECT_EQ(logger.Configuration().System.MeasInterval, 60);  // only read, never sent
    // A retrieval that fails ends as 'retrieve' does, with nothing compared.
    EXPECT_EQ(unreachable.status, 6);
    EXPECT_EQ(unreachable.out, "");
}

TEST_F(CliLinkTest, DiffUsageAndFileErrorsExitTwoBeforeTheLoggerIsTouched) {
    WriteFile(In("a.txt"), "Name A\r\n");
    // One file and no port; three files; two files and a port; --baud without --port; an invalid
    // port; a missing file with or without a port. Each is a usage or file error, status 2, caught
    // before the logger is opened.
    const std::vector<std::vector<std::string>> cases = {
        {"diff", "a.txt"},
        {"diff", "a.txt", "a.txt", "a.txt"},
        {"diff", "a.txt", "a.txt", "--port", "COM250"},
        {"diff", "a.txt", "a.txt", "--baud", "9600"},
        {"diff", "a.txt", "--port", "COM0"},
        {"diff", "a.txt", "missing.txt"},
        {"diff", "missing.txt", "--port", "COM250"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_TRUE(logger.CommandLog().empty());
}

TEST_F(CliLinkTest, TrafficFileHoldsBothDirectionsOfARetrievalWithSecretsMasked) {
    const Outcome run =
        Run({"retrieve", "--port", "COM250", "-o", "logger.txt", "--traffic", "traffic.log"});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string log = ReadFile(In("traffic.log"));
    ASSERT_FALSE(log.empty());
    // It holds user names and numbers: the user's alone.
    EXPECT_EQ(fs::status(In("traffic.log")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(log.back(), '\n');
    std::istringstream lines(log);
    // Each line is a time with milliseconds, a direction sign and the text.
    const std::regex entry("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} [<>] .+");
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, entry)) << line;
    // Control characters are written as <CR> and <LF>; ">" marks what the PC sent, "<" what the
    // logger answered.
    EXPECT_NE(log.find(" > Service<CR>\n"), std::string::npos);
    EXPECT_NE(log.find(" < Service mode started<CR><LF>OK<CR><LF>"), std::string::npos);
    EXPECT_NE(log.find("ModemPIN ****<CR><LF>"), std::string::npos);
    const brevant::ModemSettings modem = logger.Configuration().Modem;
    // None of the simulator's three passwords appears anywhere in the log.
    for (const std::string& secret : {modem.Password, modem.PasswordConfig, modem.PasswordApn})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // send's help lists --traffic as well.
    EXPECT_NE(Run({"send", "--help"}).out.find("--traffic FILE"), std::string::npos);
}

TEST_F(CliLinkTest, TrafficFileThatCannotBeWrittenStopsTheCommandBeforeTheLoggerIsTouched) {
    WriteFile(In("a.txt"), "Name A\r\n");
    const std::vector<std::vector<std::string>> cases = {
        {"retrieve", "--port", "COM250", "-o", "x.txt", "--traffic", "nodir/t.log"},
        {"send", "a.txt", "--port", "COM250", "--traffic", "nodir/t.log"},
        {"reset-defaults", "--port", "COM250", "--traffic", "nodir/t.log"},
        {"diff", "a.txt", "--port", "COM250", "--traffic", "nodir/t.log"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  "brevantsetup-cli: cannot write the traffic log 'nodir/t.log': "
                  "No such file or directory\n");
    }
    // The logger heard nothing, and no log or output was created.
    EXPECT_TRUE(logger.CommandLog().empty());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a.txt"});
}

TEST_F(CliLinkTest, ATrafficLogNamingAnotherFileOfTheCommandIsRefused) {
    WriteFile(In("a.txt"), "Name A\r\n");
    WriteFile(In("out.txt"), "earlier bytes");
    fs::create_symlink("a.txt", In("link.log"));
    // The traffic log may not be an input, the output, or a link to either. Two spellings of one
    // new file count as the same file too.
    const std::vector<std::vector<std::string>> cases = {
        {"send", "a.txt", "--port", "COM250", "--traffic", "a.txt"},
        {"send", "a.txt", "--port", "COM250", "--traffic", "./link.log"},
        {"diff", "a.txt", "--port", "COM250", "--traffic", "a.txt"},
        {"retrieve", "--port", "COM250", "-o", "out.txt", "--traffic", "./out.txt"},
        {"retrieve", "--port", "COM250", "-o", "new.txt", "--traffic", "new.txt"},
        {"reset-defaults", "--port", "COM250", "-o", "out.txt", "--traffic", "out.txt"},
        // Neither there yet: one file by two spellings (the setup file went over the log,
        // and reset-defaults still reset the logger).
        {"retrieve", "--port", "COM250", "-o", "new.txt", "--traffic", "./new.txt"},
        {"reset-defaults", "--port", "COM250", "-o", "./new.txt", "--traffic", "new.txt"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("a file of this command"), std::string::npos) << run.err;
    }
    // "-" is no file: it made one named "-".
    const Outcome dash = Run({"retrieve", "--port", "COM250", "-o", "out.txt", "--traffic", "-"});
    EXPECT_EQ(dash.status, 2);
    EXPECT_NE(dash.err.find("'-' is no file for the traffic log"), std::string::npos) << dash.err;
    EXPECT_FALSE(fs::exists(In("-")));
    // No case reached the logger, and the files named keep their bytes.
    EXPECT_TRUE(logger.CommandLog().empty());
    EXPECT_EQ(ReadFile(In("a.txt")), "Name A\r\n");
    EXPECT_EQ(ReadFile(In("out.txt")), "earlier bytes");
    EXPECT_FALSE(fs::exists(In("new.txt")));
}

// ---- send: only what the program could have written -----------------------------------------

// Each of these was sent with exit 0, every unnamed setting reset to its default.
TEST_F(CliLinkTest, SendRefusesAFileTheProgramWouldNotHaveWrittenAndSendsNothing) {
    std::string lostCr = LoggerSetupFile();  // as after a careless sed on a retrieved file
    const std::size_t pin = lostCr.find("ModemPIN ");
    ASSERT_NE(pin, std::string::npos);
    // Removes the first CR after the PIN key, so exactly that line ends in LF alone.
    lostCr.erase(lostCr.find('\r', pin), 1);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"blank lines", "\r\n\r\n\r\n"},
        {"UTF-16", Utf16Text},
        {"only SaveConfig", "SaveConfig\r\n"},
        {"control bytes", "\x01\x02\x03\r\n\x04\x05\r\n"},
        {"binary", BinaryData},
        {"prose", "Dear team,\r\nplease find attached.\r\n"},
        {"a line without its CR", lostCr},
        {"letters the logger cannot store",
         "Name Gr\xC3\xBC\xC3\x9F"
         "e\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WriteFile(In("x.txt"), bytes);
        const Outcome run = Run({"send", "x.txt", "--port", "COM250"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // The file's findings come first on standard error, then the verdict that nothing was
        // sent.
        EXPECT_EQ(run.err.rfind("x.txt", 0), 0u) << run.err;  // the findings come first
        EXPECT_NE(run.err.find("brevantsetup-cli: nothing was sent: 'x.txt' "), std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(logger.CommandLog().empty());

    // --force sends a file with findings, never one that sets nothing.
    WriteFile(In("x.txt"), "SaveConfig\r\n");
    // Even with --force, a file that sets nothing is refused with status 2.
    EXPECT_EQ(Run({"send", "x.txt", "--port", "COM250", "--force"}).status, 2);
    EXPECT_TRUE(logger.CommandLog().empty());
    WriteFile(In("x.txt"), lostCr);
    // With --force, the file with a missing CR is sent, and its finding is still printed.
    const Outcome forced = Run({"send", "x.txt", "--port", "COM250", "--force", "--no-verify"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find(": no CR at the end of the line\n"), std::string::npos) << forced.err;
    EXPECT_EQ(logger.Configuration().Modem.ModemPIN, "");
}

// Each was sent as 6 (or 12, 1, 0) with the verdict that the logger holds what was sent.
TEST_F(CliLinkTest, AMistypedNumberIsAFindingThatSendAndLoadRefuse) {
    const int before = logger.Configuration().System.MeasInterval;
    for (const char* typed : {"6O", "12.5", "1,5", "0x3C", "6e1", "6 0"}) {
        SCOPED_TRACE(typed);
        const std::string file = Replaced(LoggerSetupFile(), "MeasInterval 60\r\n",
                                          std::string("MeasInterval ") + typed + "\r\n");
        WriteFile(In("x.txt"), file);
        // The finding's line number is the count of LFs before the typed value, plus 1.
        const std::size_t line = static_cast<std::size_t>(std::count(
                                     file.begin(), file.begin() + file.find(typed), '\n')) +
                                 1;
        const std::string finding = "x.txt:" + std::to_string(line) + ": MeasInterval: \"" + typed +
                                    "\" is not a whole number";

        const Outcome check = Run({"check", "x.txt"});
        EXPECT_EQ(check.status, 1);
        // Only the start of the finding is pinned, up to "is not a whole number".
        EXPECT_EQ(check.out.rfind(finding, 0), 0u) << check.out;

        logger.ClearCommandLog();
        const Outcome send = Run({"send", "x.txt", "--port", "COM250"});
        EXPECT_EQ(send.status, 2);
        EXPECT_EQ(send.out, "");
        EXPECT_EQ(send.err.rfind(finding, 0), 0u) << send.err;
        // Nothing reached the logger for any typed value.
        EXPECT_TRUE(logger.CommandLog().empty());

        const Outcome load = Run({"load", "x.txt", "-o", "out.txt"});
        EXPECT_EQ(load.status, 2);
        EXPECT_EQ(load.err.rfind(finding, 0), 0u) << load.err;
        // load refuses with status 2 and writes no output.
        EXPECT_FALSE(fs::exists(In("out.txt")));
    }
    // After all the refused runs, the logger still holds the value from before.
    EXPECT_EQ(logger.Configuration().System.MeasInterval, before);
    // --force takes the file as the logger would read it.
    EXPECT_EQ(Run({"load", "x.txt", "-o", "out.txt", "--force"}).status, 0);
    // "6 0" is read as 6, so the saved file has MeasInterval 6.
    EXPECT_NE(ReadFile(In("out.txt")).find("MeasInterval 6\r\n"), std::string::npos);
}

// load wrote a clean-looking file of defaults (PIN and passwords blank) for each of these, and
// diff of two of them printed nothing with exit 0.
TEST_F(CliTest, LoadAndDiffRefuseAFileThatIsNoSetupFile) {
    WriteFile(In("good.txt"), "Name Good\r\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LF-only lines", "Name A\nModemPIN 1234\n"},
        {"prose", "Dear team,\r\nplease find attached.\r\n"},
        {"binary", BinaryData},
        {"UTF-16", Utf16Text},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WriteFile(In("x.txt"), bytes);
        // good.txt comes first, so the refusal is of the second input.
        const Outcome load = Run({"load", "good.txt", "x.txt", "-o", "out.txt"});
        EXPECT_EQ(load.status, 2);
        EXPECT_NE(load.err.find("x.txt: sets no setting at all\n"), std::string::npos) << load.err;
        // The message says how to load the file anyway.
        EXPECT_NE(load.err.find("--force loads it anyway"), std::string::npos) << load.err;
        EXPECT_FALSE(fs::exists(In("out.txt")));

        // diff refuses the file whichever side it is on.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"diff", "good.txt", "x.txt"},
              std::vector<std::string>{"diff", "x.txt", "good.txt"}}) {
            const Outcome diff = Run(args);
            EXPECT_EQ(diff.status, 2);
            EXPECT_EQ(diff.out, "");
            EXPECT_NE(diff.err.find("brevantsetup-cli: nothing to compare: 'x.txt' sets no "
                                    "setting, so it is no setup file\n"),
                      std::string::npos)
                << diff.err;
        }
    }
    WriteFile(In("binary.bin"), BinaryData);
    WriteFile(In("prose.txt"), "Dear team,\r\nplease find attached.\r\n");
    const Outcome both = Run({"diff", "binary.bin", "prose.txt"});
    EXPECT_EQ(both.status, 2);
    // With both files bad, only the first one's findings and refusal appear: diff stops at the
    // first file that sets nothing.
    EXPECT_EQ(both.err,
              "binary.bin: binary data, not the text of a setup file; its lines are not read as "
              "written\nbinary.bin: sets no setting at all\nbrevantsetup-cli: nothing to "
              "compare: 'binary.bin' sets no setting, so it is no setup file\n");
}

TEST_F(CliLinkTest, SendReadsBackAndComparesUnlessToldNotTo) {
    brevant::sim::FaultOptions faults;
    // The logger takes MeasInterval without changing it, so the read-back differs from what was
    // sent.
    faults.ignoreKey = "MeasInterval";
    logger.SetFaults(faults);
    WriteFile(In("change.txt"),
              Replaced(LoggerSetupFile(), "MeasInterval 60\r\n", "MeasInterval 120\r\n"));

    // Verification is on by default: without --no-verify, the difference gives status 9.
    const Outcome verified = Run({"send", "change.txt", "--port", "COM250", "--changed-only"});
    EXPECT_EQ(verified.status, 9) << verified.err;
    // What was sent is on the left, what the logger holds on the right.
    EXPECT_EQ(verified.out, "These settings differ from what was sent:\nMeasInterval: 120 -> 60\n");

    const Outcome unverified =
        Run({"send", "change.txt", "--port", "COM250", "--changed-only", "--no-verify"});
    EXPECT_EQ(unverified.status, 0) << unverified.err;
    // It says what it did, never that the logger holds what was sent: nothing checked that.
    EXPECT_TRUE(std::regex_match(unverified.out,
                                 std::regex("Sent 1 line \\([0-9]+ unchanged left out\\); not read "
                                            "back\\.\n")))
        << unverified.out;

    const Outcome plain = Run({"send", "change.txt", "--port", "COM250", "--no-verify"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(std::regex_match(plain.out, std::regex("Sent [0-9]+ lines; not read back\\.\n")))
        << plain.out;
}

// ---- send with checks ----------------------------------------------------------------------

TEST_F(CliLinkTest, SendWithBackupAndVerifyPrintsTheBackupAndTheVerdict) {
    const std::string previous = LoggerSetupFile();
    WriteFile(In("change.txt"), Replaced(previous, "MeasInterval 60\r\n", "MeasInterval 120\r\n"));

    // --backup reads the logger first and saves what it holds in the backups folder.
    const Outcome run = Run({"send", "change.txt", "--port", "COM250", "--backup", "backups",
                             "--verify", "--changed-only"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string label = "Backup: ";
    ASSERT_EQ(run.out.rfind(label + "backups/", 0), 0u) << run.out;
    // The backup's path is the rest of the first output line after "Backup: ".
    const std::string backup = run.out.substr(label.size(), run.out.find('\n') - label.size());
    // The second line is the verdict of the read-back.
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1),
              "The logger holds every setting that was sent.\n");
    // The backup holds the configuration from before the send.
    EXPECT_EQ(ReadFile(In(backup)), previous);
    EXPECT_EQ(logger.Configuration().System.MeasInterval, 120);
}

TEST_F(CliLinkTest, VerifyExitsWithNineNamingTheSettingTheLoggerKept) {
    brevant::sim::FaultOptions faults;
    faults.ignoreKey = "MeasInterval";
    logger.SetFaults(faults);
    WriteFile(In("change.txt"),
              Replaced(LoggerSetupFile(), "MeasInterval 60\r\n", "MeasInterval 120\r\n"));

    const Outcome run =
        Run({"send", "change.txt", "--port", "COM250", "--verify", "--changed-only"});
    // An explicit --verify gives the same status 9 and the same report as the default.
    EXPECT_EQ(run.status, 9) << run.err;
    EXPECT_EQ(run.out, "These settings differ from what was sent:\nMeasInterval: 120 -> 60\n");
}

TEST_F(CliLinkTest, FailedBackupExitsWithItsReasonAndSendsNothing) {
    WriteFile(In("plain"), "a file, not a folder");
    WriteFile(In("change.txt"), Replaced(LoggerSetupFile(), "Name ", "Name Never sent "));

    const Outcome run =
        Run({"send", "change.txt", "--port", "COM250", "--backup", "plain/backups", "--verify"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The message begins with the verdict that nothing was sent, then the backup's reason.
    EXPECT_EQ(run.err.rfind("brevantsetup-cli: Nothing was sent: the backup failed: ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;
    // The logger was only read: wake-up, service mode and queries.
    for (const brevant::sim::LoggedCommand& c : logger.CommandLog()) {
        EXPECT_TRUE(c.text == "\r" || c.text == "Exit\r" || c.text == "Service\r" ||
                    c.text.find("?\r") == c.text.size() - 2)
            << c.text;
    }
    // The changed Name never reached the logger.
    EXPECT_EQ(logger.Configuration().System.Name.rfind("Never sent", 0), std::string::npos);
}

// ---- ports ----------------------------------------------------------------------------------

TEST_F(CliLinkTest, PortsNamesEachUsbAdapterByItsMakerProductAndSerialNumber) {
    // An adapter as the system describes it, in a device tree of the test's own.
    brevant::test::PtyPeer adapter;
    // A device tree of the test's own under the test folder, where the program reads what each
    // adapter is.
    brevant::test::FakeSystemTree system(In("system"));
    fs::create_directories(In("system") / "dev");
    // The device node the port map names is a link to a pseudo-terminal.
    const fs::path node = In("system") / "dev" / "ttyUSB0";
    fs::create_symlink(adapter.DevicePath(), node);
    brevant::test::FakeUsbAdapter ftdi;
    ftdi.manufacturer = "FTDI";
    ftdi.product = "FT232R USB UART";
    ftdi.serial = "A50285BI";
    system.AddUsbTty(adapter.DevicePath(), ftdi);
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM250=" + logger.DevicePath() + " COM33=" + node.string()).c_str(), 1);
    // BREVANTSETUP_SYSTEM_ROOT points the program at that tree instead of the system's own.
    setenv("BREVANTSETUP_SYSTEM_ROOT", In("system").c_str(), 1);

    const Outcome run = Run({"ports"});
    unsetenv("BREVANTSETUP_SYSTEM_ROOT");
    EXPECT_EQ(run.status, 0) << run.err;
    // Ports come in number order: COM33 before COM250, though as text COM250 would sort first.
    // Only the adapter gets the third column with its maker, product and serial number.
    EXPECT_EQ(run.out, "COM33\t" + node.string() + "\tFTDI FT232R USB UART (serial A50285BI)\n" +
                           "COM250\t" + logger.DevicePath() + "\n");

    // A device that names itself with an escape sequence or a zero byte reaches no terminal.
    brevant::test::PtyPeer rogue;
    brevant::test::FakeUsbAdapter named;
    // The explicit length of 14 keeps the zero byte and the rest of the name.
    named.manufacturer = std::string("Ev\x1b[2Jil\0Corp\a", 14);
    named.product = "UART";
    system.AddUsbTty(rogue.DevicePath(), named);
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM34=" + rogue.DevicePath()).c_str(), 1);
    setenv("BREVANTSETUP_SYSTEM_ROOT", In("system").c_str(), 1);
    const Outcome shown = Run({"ports"});
    unsetenv("BREVANTSETUP_SYSTEM_ROOT");
    // The escape, the zero byte and the final \a each show as "?".
    EXPECT_EQ(shown.out,
              "COM34\t" + rogue.DevicePath() + "\tEv?[2Jil?Corp? UART (serial A50285BI)\n");
}

// ---- reset-defaults --backup, and the line beneath each failure -----------------------------

TEST_F(CliLinkTest, ResetDefaultsWithBackupSavesTheLoggersConfigurationFirstAndPrintsIt) {
    const std::string previous = LoggerSetupFile();
    const brevant::ConfigurationModel defaults = brevant::sim::DefaultConfiguration();
    // The logger's name differs from the default one, so the reset is visible.
    ASSERT_NE(logger.Configuration().System.Name, defaults.System.Name);

    const Outcome run =
        Run({"reset-defaults", "--port", "COM250", "--backup", "backups", "-o", "after.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string label = "Backup: ";
    ASSERT_EQ(run.out.rfind(label + "backups/", 0), 0u) << run.out;
    ASSERT_EQ(run.out.back(), '\n');
    // The whole output is one line, "Backup: " and the path; the path is what lies between them
    // and the final newline.
    const std::string backup = run.out.substr(label.size(), run.out.size() - label.size() - 1);
    EXPECT_EQ(ReadFile(In(backup)), previous);
    EXPECT_EQ(logger.Configuration().System.Name, defaults.System.Name);
    // after.txt holds the configuration the logger has once it is reset.
    EXPECT_EQ(ReadFile(In("after.txt")), LoggerSetupFile());
    // The logger has left service mode.
    EXPECT_FALSE(logger.InServiceMode());
}

TEST_F(CliLinkTest, ResetDefaultsWhoseBackupFailsResetsNothingAndSaysWhy) {
    WriteFile(In("plain"), "a file, not a folder");
    const std::string held = LoggerSetupFile();

    // The backup folder would go inside a plain file, so the backup fails.
    Outcome run = Run({"reset-defaults", "--port", "COM250", "--backup", "plain/backups"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Here the reason comes under "Error Message:", the same prefix as the logger's own failures.
    EXPECT_EQ(run.err.rfind("Error Message: Nothing was reset: the backup failed: ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;

    // A logger that cannot be read: its failure, and the line beneath it.
    brevant::sim::FaultOptions faults;
    faults.silent = true;
    logger.SetFaults(faults);
    run = Run({"reset-defaults", "--port", "COM250", "--backup", "backups"});
    // Status 3, as for a retrieval that gets no answer.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error Message: No Response from Datalogger\n" + NoAnswerLine());
    // The backups folder is either absent or empty.
    EXPECT_FALSE(fs::exists(In("backups")) && !fs::is_empty(In("backups")));

    for (const brevant::sim::LoggedCommand& c : logger.CommandLog())
        EXPECT_NE(c.text, "SetDefaultConfig\r");
    // The logger still holds its configuration from before.
    EXPECT_EQ(LoggerSetupFile(), held);
}

TEST_F(CliLinkTest, AMissingDeviceOrUnmappedPortIsNamedNotBlamedOnTheBaudRate) {
    const std::string missing = In("ttyUSB0").string();  // unplugged: no such device
    // COM33 names a device that does not exist and COM34 names /dev/null. default=off leaves COM7
    // with no device.
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM250=" + logger.DevicePath() + " COM33=" + missing + " COM34=/dev/null")
               .c_str(),
           1);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"retrieve", "--port", "COM33", "-o", "x.txt"},
         "Error Message: COM port not found\nbrevantsetup-cli: COM33: " + missing +
             " is not there (unplugged?)\n"},
        {{"reset-defaults", "--port", "COM7", "--backup", "backups"},
         "Error Message: COM port not found\nbrevantsetup-cli: COM7 is not a serial port of "
         "this PC (no device is assigned to it).\n"},
        {{"retrieve", "--port", "COM34", "-o", "x.txt"},
         "Error Message: COM port not found\nbrevantsetup-cli: COM34 (/dev/null): not a serial "
         "port\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome run = Run(c.args);
        EXPECT_EQ(run.status, 6);
        EXPECT_EQ(run.err, c.err);
        // No message suggests the baud rate.
        EXPECT_EQ(run.err.find("baud"), std::string::npos);
    }
    // No case reached the logger.
    EXPECT_TRUE(logger.CommandLog().empty());
}

// An adapter unplugged while the logger answers: the device is gone, not the baud rate wrong.
TEST_F(CliLinkTest, ADeviceThatGoesAwayMidwayIsNamedNotBlamedOnTheBaudRate) {
    brevant::sim::FaultOptions faults;
    faults.slowBaud = 2400;
    logger.SetFaults(faults);
    const std::string link = In("ttyUSB0").string();  // the adapter's device node
    // The port is reached through a link, so removing the link makes the device disappear.
    fs::create_symlink(logger.DevicePath(), link);
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM33=" + link).c_str(), 1);
    const pid_t child = Spawn({"retrieve", "--port", "COM33", "-o", "x.txt"});
    ASSERT_GT(child, 0);
    // The retrieval is underway when the device goes.
    ASSERT_TRUE(logger.WaitForCommand("Config1?\r", std::chrono::seconds(30)));
    fs::remove(link);
    // The link is removed and the simulator hangs up, so the port is gone mid-operation.
    logger.HangUp();
    const Outcome run = WaitSpawned(child);
    // Status 6, with the device named and the disappearance said.
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err, "Error Message: COM port not found\nbrevantsetup-cli: COM33 (" + link +
                           "): the device went away during the operation (unplugged?)\n");
}

// The station's setup file with what a retrieval adds and what must never be printed in clear.
std::string StationWithSecrets() {
    // Three lines are appended: a serial number, a version and a password that must appear only
    // masked.
    return ReadFile(fs::path(TEST_FIXTURES) / "station.txt") +
           "SN 12340301\r\nVersion 2.14\r\nPassword s3cret\r\n";
}

TEST_F(CliTest, ReportWritesTheSheetAsHtmlAndAsAnA4Pdf) {
    WriteFile(In("station.txt"), StationWithSecrets());

    const Outcome html = Run({"report", "station.txt", "-o", "sheet.html"});
    const Outcome shown = Run({"report", "station.txt", "-o", "-"});
    const Outcome pdf = Run({"report", "station.txt", "--output", "Sheet.PDF"});

    ASSERT_EQ(html.status, 0) << html.err;
    EXPECT_EQ(html.err, "");
    const std::string page = ReadFile(In("sheet.html"));
    // The serial number, the source file's name, the masked password, AIN3 with MEASURE on, and
    // MeasInterval with its unit.
    for (const char* row :
         {">Serial number</th><td>12340301</td>", ">Configuration from</th><td>station.txt</td>",
          ">Password</th><td><b>****</b></td>", ">AIN3</th>",
          "<span class=\"name\">MEASURE</span>&nbsp;<b>on</b>",
          ">MeasInterval</th><td><b>60</b>&nbsp;sec</td>"}) {
        EXPECT_NE(page.find(row), std::string::npos) << row;
    }
    // The sheet has no AIN1 row.
    EXPECT_EQ(page.find(">AIN1</th>"), std::string::npos);
    EXPECT_EQ(page.find("s3cret"), std::string::npos);
    // The same sheet on standard output; only the minute it was made may differ.
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::regex made("Sheet made</th><td>[^<]*</td>");
    // The standard-output sheet equals the file once the "Sheet made" cells are removed from both.
    EXPECT_EQ(std::regex_replace(shown.out, made, ""), std::regex_replace(page, made, ""));

#ifdef BREVANT_CLI_PDF
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.err, "");
    const std::string document = ReadFile(In("Sheet.PDF"));
    EXPECT_EQ(document.compare(0, 5, "%PDF-"), 0);
    EXPECT_NE(document.find("/Type /Page\n"), std::string::npos);
    EXPECT_NE(document.find("/MediaBox [0 0 595.000000 842.000000]"), std::string::npos);  // A4
    EXPECT_EQ(document.find("s3cret"), std::string::npos);
#else
    // Without PDF support, a .pdf name is refused with status 2 and a message saying so.
    EXPECT_EQ(pdf.status, 2);
    EXPECT_NE(pdf.err.find("writes no PDF"), std::string::npos) << pdf.err;
#endif
}

TEST_F(CliTest, ReportRefusesAnOutputWhoseFormatItCannotTell) {
    WriteFile(In("station.txt"), StationWithSecrets());
    // An unknown extension, no extension, .pdf followed by more, and the input file's own name.
    for (const char* output : {"sheet.txt", "sheet", "sheet.pdf.bak", "station.txt"}) {
        SCOPED_TRACE(output);
        const Outcome run = Run({"report", "station.txt", "-o", output});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("brevantsetup-cli report: cannot tell which format to write '" +
                               std::string(output) +
                               "' in: name it .html or .pdf, or - for HTML on standard output"),
                  std::string::npos)
            << run.err;
    }
    // None of the refusals wrote a file, and the input keeps its bytes.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"station.txt"});
    EXPECT_EQ(ReadFile(In("station.txt")), StationWithSecrets());
}

// A technician needs the sheet even of a file with a stray line, but the paper says so; a file
// that sets nothing would print the defaults as if they were the station's.
TEST_F(CliTest, ReportNamesTheFilesFindingsOnStderrAndOnTheSheet) {
    WriteFile(In("odd.txt"), "Name Lake\r\nMeasInterval 60\r\nBogus line\r\n");
    WriteFile(In("empty.txt"), "");

    const Outcome odd = Run({"report", "odd.txt", "-o", "odd.html"});
    const Outcome empty = Run({"report", "empty.txt", "-o", "empty.html"});

    EXPECT_EQ(odd.status, 0) << odd.err;
    EXPECT_NE(odd.err.find("odd.txt:3: "), std::string::npos) << odd.err;
    // One line differs from the file as written, so the sheet's notice uses "line" in the
    // singular.
    EXPECT_NE(ReadFile(In("odd.html"))
                  .find("The file has 1 line not read as written; the sheet shows what was read."),
              std::string::npos);
    // A file that sets nothing gets no sheet, and the run ends with status 2.
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("brevantsetup-cli: 'empty.txt' sets no setting; no sheet written"),
              std::string::npos)
        << empty.err;
    EXPECT_FALSE(fs::exists(In("empty.html")));
}

TEST_F(CliTest, ReportReplacesOnlyRegularFilesAndWriteProtectedOnesWithForce) {
    WriteFile(In("station.txt"), StationWithSecrets());
    ASSERT_EQ(::mkfifo(In("fifo.html").c_str(), 0600), 0);
    WriteFile(In("kept.html"), "earlier bytes");
    // Owner read only, so the file is write-protected.
    fs::permissions(In("kept.html"), fs::perms::owner_read);

    const Outcome fifo = Run({"report", "station.txt", "-o", "fifo.html"});
    const Outcome refused = Run({"report", "station.txt", "-o", "kept.html"});
    const Outcome forced = Run({"report", "station.txt", "-o", "kept.html", "--force"});

    EXPECT_EQ(fifo.status, 2);
    EXPECT_NE(fifo.err.find("not a regular file"), std::string::npos) << fifo.err;
    // The FIFO is still a FIFO.
    EXPECT_EQ(KindOf(In("fifo.html")), fs::file_type::fifo);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "brevantsetup-cli: cannot save 'kept.html': the file is write-protected; --force "
              "replaces it\n");
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The forced run wrote the sheet over the write-protected file.
    EXPECT_NE(ReadFile(In("kept.html")).find(">AIN3</th>"), std::string::npos);
}

// A logger behind a serial device server: --port takes its address as it takes COMn, and a
// connection that cannot be made says where it tried.
// Over raw TCP the device server sets the line's rate: a Serial2 switch cut the logger off
// (SaveConfig, the EWS line and Exit garbled, the logger out of reach). Such a send is refused
// before a byte goes out, saying what to do; the same rate goes through.
TEST_F(CliLinkTest, ARateChangeOverRawTcpIsRefusedWithWhatToDo) {
    using Server = brevant::test::DeviceServer;
    const std::string missing = Server::Unavailable(Server::Kind::Ser2netRaw);
    // Unavailable returns why the device server cannot run here, or an empty text when it can.
    if (!missing.empty()) GTEST_SKIP() << missing;
    // The server runs at the simulator's current line speed.
    const Server server(Server::Kind::Ser2netRaw, logger.DevicePath(), logger.LineSpeed());
    const std::string address = server.Address();
    const std::string hostAndPort = address.substr(std::string("tcp://").size());
    const std::string held = LoggerSetupFile();
    // Only the speed of the logger's line to the PC changes, from 115200 to 9600.
    WriteFile(In("slower.txt"), Replaced(held, "Serial2 115200\r\n", "Serial2 9600\r\n"));
    // Changes only the Name and keeps the speed, so the send goes through.
    WriteFile(In("same.txt"), Replaced(held, "Name ", "Name Weir "));

    const Outcome refused = Run({"send", "slower.txt", "--port", address});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(
        refused.err,
        "brevantsetup-cli: nothing was sent: the file sets Serial2, the logger's line to this "
        "PC, to 9600 bps, but the logger is reached over raw TCP (" +
            address +
            ") at 115200 bps, where the PC cannot follow it to a new rate: the rest of the "
            "send would arrive garbled and the logger would be out of reach. Keep Serial2 "
            "at 115200 in the file, reach the logger as rfc2217://" +
            hostAndPort +
            " (the device server then follows the change), or send with --force and set "
            "the device server's line to 9600 bps as soon as the send has switched\n");
    // The refusal comes before service mode: the logger heard nothing.
    EXPECT_TRUE(logger.CommandLog().empty());
    EXPECT_FALSE(logger.InServiceMode());

    const Outcome sent = Run({"send", "same.txt", "--port", address});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(logger.Configuration().System.Name.rfind("Weir ", 0), 0u);
    // The line speed is unchanged after the allowed send.
    EXPECT_EQ(logger.LineSpeed(), 115200);
}

TEST_F(CliLinkTest, PortTakesANetworkAddress) {
    using Server = brevant::test::DeviceServer;
    const std::string missing = Server::Unavailable(Server::Kind::Ser2netRfc2217);
    if (!missing.empty()) GTEST_SKIP() << missing;
    const Server server(Server::Kind::Ser2netRfc2217, logger.DevicePath(), logger.LineSpeed());

    const Outcome retrieved = Run({"retrieve", "--port", server.Address(), "-o", "logger.txt"});
    ASSERT_EQ(retrieved.status, 0) << retrieved.err;
    // Over RFC 2217 the retrieval is the same file, byte for byte, as over the serial line.
    EXPECT_EQ(ReadFile(In("logger.txt")), LoggerSetupFile());

    // A loopback port that nothing listens on, so the connection is refused.
    const std::string closed = "127.0.0.1:" + std::to_string(brevant::test::FreeLoopbackPort());
    const Outcome refused = Run({"retrieve", "--port", "tcp://" + closed, "-o", "x.txt"});
    EXPECT_EQ(refused.status, 6);
    EXPECT_EQ(refused.err,
              "Error Message: COM port not found\nbrevantsetup-cli: Cannot connect to " + closed +
                  ": connection refused\n");

    // No port part, so the address is a usage error, status 2, before any connection is tried.
    const Outcome malformed = Run({"retrieve", "--port", "tcp://10.0.0.5", "-o", "x.txt"});
    EXPECT_EQ(malformed.status, 2);
    EXPECT_NE(malformed.err.find("'tcp://10.0.0.5' is no network address: tcp://HOST:PORT or "
                                 "rfc2217://HOST:PORT"),
              std::string::npos)
        << malformed.err;
}
