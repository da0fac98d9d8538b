// The brevantsetup-loggersim program: its options, its port map line, and what it prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <string>
#include <vector>

#include "simterminal.h"

namespace brevant::sim {
namespace {

using namespace std::chrono_literals;

// The program running as a child, its standard output and error on one pipe.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int pipeFds[2];
        // O_CLOEXEC closes both original pipe ends at exec; the dup2 copies on descriptors 1 and 2
        // do not carry the flag and stay open in the program.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            dup2(pipeFds[1], STDERR_FILENO);
            std::vector<char*> argv;
            args.insert(args.begin(), LOGGERSIM_PROGRAM);
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit skips the handlers and buffers copied from the
            // test process, and 127 marks the failed exec.
            _exit(127);
        }
        // The parent drops its write end, so read() returns 0 once the child has closed its own.
        close(pipeFds[1]);
        out_ = pipeFds[0];
        // Non-blocking, so a read after poll cannot stall past the deadline.
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Program() {
        // Wait sets pid_ to -1, so a child already reaped is not signalled or waited for again.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // Reads output until it holds `text`; false at the deadline or at the end of the output.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{out_, POLLIN, 0};
            // Waits at most 50 ms at a time, so the deadline is checked even while the program
            // prints nothing; a read that fails with n < 0 just loops.
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[1024];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            // 0 means end of output: no writer is left, so the text can no longer appear.
            if (n == 0) return false;
            if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Collects what the ended program left in the pipe.
    void Drain() {
        char buffer[1024];
        pollfd p{out_, POLLIN, 0};
        // Waits up to a second for each chunk; stops when nothing more comes or read reports end
        // or error.
        while (poll(&p, 1, 1000) > 0) {
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Sends the signal and returns the exit status.
    int Stop(int signal) {
        kill(pid_, signal);
        return Wait();
    }

    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        Drain();
        // Death by a signal gives -1, so expecting 0 after SIGTERM checks that the program caught
        // the signal and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output;

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::string TemporaryDirectory() {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/loggersim-program-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
}

TEST(LoggerSimProgramTest, ServesASetupFileOnItsLinkAndPrintsCommandsWithSecretsMasked) {
    const std::string dir = TemporaryDirectory();
    const std::string setup = dir + "/station.txt";
    const std::string link = dir + "/logger";
    std::ofstream(setup, std::ios::binary) << "Name FileStation\r\nMeasInterval 30\r\n";

    Program program({"--link", link, "--com", "COM7", "--measure-interval", "0", setup});
    // The test treats the Ctrl+C hint as the sign that the program is serving, and expects the
    // port map line to be in the output by then.
    ASSERT_TRUE(program.WaitForOutput("Ctrl+C")) << program.output;
    EXPECT_NE(program.output.find("BREVANTSETUP_PORTMAP=\"default=off COM7=" + link + "\"\n"),
              std::string::npos)
        << program.output;
    {
        // The scope closes the terminal before the program is stopped.
        test::Terminal terminal(link, 115200);
        terminal.Send("Service\r");
        ASSERT_FALSE(terminal.ReadUntil("OK\r\n").empty());
        terminal.Send("System?\r");
        const std::string system = terminal.ReadUntil("OK\r\n");
        // MeasInterval comes back with its unit added, so the file's value went through the
        // logger's settings and was not echoed back.
        EXPECT_NE(system.find("Name FileStation\r\nMeasInterval 30 sec\r\n"), std::string::npos)
            << system;
        terminal.Send("PasswordConfig hush-4321\r");
        EXPECT_EQ(terminal.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    }
    // The program prints each command it heard, with control bytes escaped and the value after
    // PasswordConfig replaced by asterisks; the next check makes sure the secret itself never
    // appears.
    ASSERT_TRUE(program.WaitForOutput("PasswordConfig ****\\r")) << program.output;
    EXPECT_EQ(program.output.find("hush-4321"), std::string::npos);

    EXPECT_EQ(program.Stop(SIGTERM), 0);
    struct stat gone {};
    // lstat looks at the link itself, so a link left dangling still counts as present.
    EXPECT_NE(lstat(link.c_str(), &gone), 0) << "the link outlives the program";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(LoggerSimProgramTest, OptionsAreCheckedAndExplained) {
    // Each case gives the arguments, the exit status expected (0 for --help, 2 for a bad option, 1
    // for an unreadable setup file) and a text the output must hold.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "--answer-on-attempt N"},
        {{"--stop-after", "many"}, 2, "--stop-after needs a count"},
        {{"--com", "LPT1"}, 2, "--com needs a port name"},
        {{"--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"--ignore-setting"}, 2, "--ignore-setting needs a key"},
        {{"/nonexistent/setup.txt"}, 1, "/nonexistent/setup.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        Program program(c.args);
        // Wait blocks until the program ends by itself, so every case here must end without being
        // signalled.
        EXPECT_EQ(program.Wait(), c.status);
        EXPECT_NE(program.output.find(c.says), std::string::npos) << program.output;
    }
}

// A count beyond an int once wrapped: 4294967296 gave 0, so "--stop-after" answered nothing
// and "--slow-baud" switched the pacing off instead of failing.
TEST(LoggerSimProgramTest, CountsBeyondAnIntAreRefusedNotWrapped) {
    // Each value must be refused with status 2 and the message given; none may be taken as a
    // smaller or zero count.
    const struct {
        const char* option;
        const char* value;
        const char* says;
    } cases[] = {
        {"--stop-after", "4294967296", "--stop-after needs a count"},
        {"--slow-baud", "4294967296", "--slow-baud needs a rate above 0"},
        {"--answer-on-attempt", "4294967297", "--answer-on-attempt needs a count above 0"},
        {"--driver-lines", "-1", "--driver-lines needs a count"},
        {"--measure-interval", "9223372036854775807", "--measure-interval needs milliseconds"},
        {"--com", "COM4294967297", "--com needs a port name"},
        {"--com", "COM+7", "--com needs a port name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        Program program({c.option, c.value});
        // A wrapped count would start the logger instead: wait for the refusal, not the end.
        if (!program.WaitForOutput(c.says)) {
            ADD_FAILURE() << program.output;
            continue;
        }
        // Reached only once the refusal was printed, so this wait ends.
        EXPECT_EQ(program.Wait(), 2);
    }
}

}  // namespace
}  // namespace brevant::sim
