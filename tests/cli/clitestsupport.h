// What the command line's suites share: the built program run in a real temporary folder with
// its output caught, and the same against the logger simulator found through the port map.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/configtext.h"
#include "tests/support/deniedport.h"
#include "tools/loggersim/loggersim.h"

namespace brevant::clitest {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// The default setup file, written by hand from the line list of the configuration text.
inline std::string DefaultFile() {
    return ReadFile(fs::path(TEST_FIXTURES) / "default.txt");
}

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }

    void TearDown() override { fs::remove_all(folder_); }

    // Runs the program in the test's folder with standard output and error caught in files;
    // asUnprivileged runs it as the user nobody when the test runs as root.
    Outcome Run(const std::vector<std::string>& args, bool asUnprivileged = false) const {
        const fs::path outPath = folder_ / ".stdout";
        const fs::path errPath = folder_ / ".stderr";
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::chdir(folder_.c_str()) != 0) ::_exit(127);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            const unsigned id = brevant::test::UnprivilegedId;
            if (asUnprivileged && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)) {
                ::_exit(126);
            }
            std::vector<char*> argv{const_cast<char*>(program_.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program_.c_str(), argv.data());
            ::_exit(127);
        }
        Outcome outcome;
        int wait = 0;
        // A program that hangs (on a FIFO, say) is killed and fails its test with status -1.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        pid_t ended = 0;
        while (child > 0 && (ended = ::waitpid(child, &wait, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            ::usleep(10000);
        }
        if (child > 0 && ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait, 0);
        } else if (ended == child && WIFEXITED(wait)) {
            outcome.status = WEXITSTATUS(wait);
        }
        outcome.out = ReadFile(outPath);
        outcome.err = ReadFile(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return outcome;
    }

    // Starts the program in the test's folder without waiting, standard output and error
    // into .stdout and .stderr there, for a test that signals it while it runs.
    pid_t Spawn(const std::vector<std::string>& args) const {
        const pid_t child = ::fork();
        if (child == 0) {
            const int out =
                ::open((folder_ / ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err =
                ::open((folder_ / ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::chdir(folder_.c_str()) != 0) ::_exit(127);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(program_.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program_.c_str(), argv.data());
            ::_exit(127);
        }
        return child;
    }

    // The exit status of a spawned program, with what it wrote; -1 when it did not exit
    // normally within two minutes (it is killed then).
    Outcome WaitSpawned(pid_t child) const {
        Outcome outcome;
        int wait = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &wait, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            ::usleep(10000);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &wait, 0);
        } else if (ended == child && WIFEXITED(wait)) {
            outcome.status = WEXITSTATUS(wait);
        }
        outcome.out = ReadFile(folder_ / ".stdout");
        outcome.err = ReadFile(folder_ / ".stderr");
        return outcome;
    }

    fs::path In(const std::string& name) const { return folder_ / name; }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    std::string program_ = BREVANTSETUP_CLI;
};

// The link commands against the logger simulator; the program finds it through the port map.
class CliLinkTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        logger.Start();
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);
    }
    void TearDown() override {
        logger.Stop();
        unsetenv("BREVANTSETUP_PORTMAP");
        CliTest::TearDown();
    }

    std::string LoggerSetupFile() const {
        brevant::StringSink sink;
        brevant::WriteConfigurationText(logger.Configuration(), sink);
        return sink.bytes;
    }

    // The line beneath "No Response from Datalogger" for the simulator's port.
    std::string NoAnswerLine() const {
        return "brevantsetup-cli: No answer on COM250 (" + logger.DevicePath() +
               ") at 115200 baud. Check the cable, the logger's power and the PC baud rate.\n";
    }

    brevant::sim::LoggerSimulator logger;
};

}  // namespace brevant::clitest
