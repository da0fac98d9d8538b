// brevantsetup-loggersim: a data logger on a pseudo-terminal, for demos, training and trying
// the program without a logger at hand.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "model/setupfile.h"
#include "tools/loggersim/loggersim.h"

namespace {

using brevant::sim::FaultOptions;

// Printed to standard output for -h or --help, after which ParseOptions returns -1 and main exits
// with 0. Each option named here has its own branch in ParseOptions, so the two must be changed
// together.
constexpr const char* Usage =
    "Usage: brevantsetup-loggersim [OPTIONS] [SETUP-FILE]\n"
    "\n"
    "Plays a data logger on a pseudo-terminal: the logger's service mode (queries, configuration\n"
    "lines, SaveConfig, SetDefaultConfig, Date and Time) and, in normal mode, its measurement\n"
    "lines. It prints the BREVANTSETUP_PORTMAP entry that makes the device a COM port of the\n"
    "program, then each command it receives (PIN and password values masked), until it gets\n"
    "SIGINT or SIGTERM.\n"
    "\n"
    "Configuration:\n"
    "  SETUP-FILE, --setup FILE   start from this setup file, laid over the logger's defaults\n"
    "                             (without one: a built-in station with every kind of setting)\n"
    "  --measure-interval MS      a measurement line every MS milliseconds in normal mode\n"
    "                             (default 5000; 0 prints none)\n"
    "\n"
    "Device:\n"
    "  --link PATH                also reach the device by this symbolic link (removed at exit)\n"
    "  --com COMn                 the port name to map the device to (default COM250)\n"
    "\n"
    "Faults (COMMAND is a command line such as 'Config3?'; its CR is added when missing, and\n"
    "\\r and \\n in it stand for CR and LF):\n"
    "  --silent                   answer nothing and print no measurement lines\n"
    "  --stop-after N             answer the first N commands, then nothing\n"
    "  --silent-from COMMAND      send part of this command's reply, then answer nothing\n"
    "  --never-ack PREFIX         never answer commands that begin with PREFIX (repeatable,\n"
    "                             e.g. --never-ack 'SmsNumber 3 ')\n"
    "  --echo                     echo every command before its reply\n"
    "  --noise                    mix bursts of control and 8-bit bytes into the replies\n"
    "  --oversized                pad the configuration replies beyond 10000 bytes\n"
    "  --ok-only                  answer the configuration queries with OK and no line\n"
    "  --driver-lines N           report N serial-driver lines (more than 256 to overflow)\n"
    "  --slow-baud RATE           pace the replies as on a line of RATE bits per second\n"
    "  --hang-up-during COMMAND   close the line in the middle of this command's reply\n"
    "  --answer-on-attempt N      answer a command only the Nth time it comes in a row\n"
    "  --ignore-setting SETTING   acknowledge the lines of this setting with OK but keep the\n"
    "                             old value (a key such as 'Name', a channel such as 'o 12')\n"
    "\n"
    "  -h, --help                 show this text\n";

// Filled by ParseOptions. A field keeps the default shown here, or the FaultOptions default, when
// its option is not given, so with no options there are no faults, the port is COM250 and a line
// is printed every 5000 ms.
struct Options {
    std::string setupFile;
    std::string link;
    std::string com = "COM250";
    int measureIntervalMs = 5000;
    FaultOptions faults;
};

// "\r" and "\n" typed on a command line stand for the bytes.
std::string Unescape(const std::string& text) {
    std::string out;
    // Only a backslash followed by r or n is replaced; any other backslash, and one at the very
    // end, is copied as it stands. For example, "Config3?\r" typed as text becomes "Config3?"
    // followed by a CR byte.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            out += text[i + 1] == 'r' ? '\r' : '\n';
            // Skips the letter after the backslash so that it is not copied as well.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string CommandArgument(const std::string& text) {
    std::string command = Unescape(text);
    // Commands are matched with their terminator. This adds one CR only when the text does not
    // already end in one, so "Config3?" and "Config3?\r" both give "Config3?" plus CR. An empty
    // argument becomes a lone CR.
    if (command.empty() || command.back() != '\r') command += '\r';
    return command;
}

// A count the simulator keeps as an int: a value beyond it is refused, never wrapped (so
// 4294967296 cannot turn into 0, "answer nothing").
bool ParseCount(const std::string& text, int& value) {
    const std::optional<int> number = brevant::ParseDecimal<int>(text);
    // Negative numbers are refused along with text that does not parse. On failure value is left
    // as it was.
    if (!number || *number < 0) return false;
    value = *number;
    return true;
}

// "COM" and digits only: the name is printed into the port map as it was given.
bool ValidComName(const std::string& text) {
    // The digit test on index 3 rejects "COM" alone and a sign after "COM" before ParseCount sees
    // it. The range then accepts "COM250" (250) but refuses "COM0" and "COM256".
    int number = 0;
    return text.size() > 3 && text.compare(0, 3, "COM") == 0 && text[3] >= '0' && text[3] <= '9' &&
           ParseCount(text.substr(3), number) && number >= 1 && number <= 255;
}

// Returns 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
    // Each usage error prints to standard error and yields exit status 2. It is told apart from -1
    // (help shown) and 0 (go on).
    auto fail = [](const std::string& message) {
        std::cerr << "brevantsetup-loggersim: " << message << "\n"
                  << "Try 'brevantsetup-loggersim --help'.\n";
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i so that an option's value is consumed here and is never read again as a setup
        // file or an option. It returns false when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto count = [&](int& out) {
            std::string text;
            // A missing value and a value that is not a count fail the same way, so each option
            // gives a single message for both.
            return value(text) && ParseCount(text, out);
        };
        std::string text;
        int number = 0;
        if (arg == "-h" || arg == "--help") {
            std::cout << Usage;
            return -1;
        } else if (arg == "--setup") {
            if (!value(options.setupFile)) return fail("--setup needs a file");
        } else if (arg == "--link") {
            if (!value(options.link)) return fail("--link needs a path");
        } else if (arg == "--com") {
            if (!value(options.com) || !ValidComName(options.com)) {
                return fail("--com needs a port name COM1 to COM255");
            }
        } else if (arg == "--measure-interval") {
            // 0 is accepted here; the usage text says it prints no measurement lines.
            if (!count(options.measureIntervalMs))
                return fail("--measure-interval needs milliseconds");
        } else if (arg == "--silent") {
            options.faults.silent = true;
        } else if (arg == "--stop-after") {
            // 0 is accepted, which makes the logger answer no command at all.
            if (!count(number)) return fail("--stop-after needs a count");
            options.faults.stopAfterCommands = number;
        } else if (arg == "--silent-from") {
            if (!value(text)) return fail("--silent-from needs a command");
            options.faults.silentFrom = CommandArgument(text);
        } else if (arg == "--never-ack") {
            // An empty prefix is refused because every command begins with it. The prefix is
            // unescaped but gets no CR, since it is matched only against the start of a command.
            if (!value(text) || text.empty()) return fail("--never-ack needs a command prefix");
            options.faults.neverAcknowledge.push_back(Unescape(text));
        } else if (arg == "--echo") {
            options.faults.echo = true;
        } else if (arg == "--noise") {
            options.faults.noise = true;
        } else if (arg == "--oversized") {
            options.faults.oversizedReply = true;
        } else if (arg == "--ok-only") {
            options.faults.okOnly = true;
        } else if (arg == "--driver-lines") {
            if (!count(number)) return fail("--driver-lines needs a count");
            options.faults.driverLines = number;
        } else if (arg == "--slow-baud") {
            // 0 is refused because slowBaud 0 is the field's value for unpaced replies.
            if (!count(number) || number == 0) return fail("--slow-baud needs a rate above 0");
            options.faults.slowBaud = number;
        } else if (arg == "--hang-up-during") {
            if (!value(text)) return fail("--hang-up-during needs a command");
            options.faults.hangUpDuring = CommandArgument(text);
        } else if (arg == "--answer-on-attempt") {
            // 0 is refused; the field's default of 1 answers the first time a command comes.
            if (!count(number) || number == 0)
                return fail("--answer-on-attempt needs a count above 0");
            options.faults.answerOnAttempt = number;
        } else if (arg == "--ignore-setting") {
            // Stored as typed, without Unescape, because it names a setting rather than a command
            // line.
            if (!value(options.faults.ignoreKey) || options.faults.ignoreKey.empty())
                return fail("--ignore-setting needs a key or a channel such as 'o 12'");
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (options.setupFile.empty()) {
            options.setupFile = arg;
        } else {
            return fail("only one setup file can be given");
        }
    }
    return 0;
}

// Gives the local wall-clock time as HH:MM:SS.mmm. The milliseconds are the epoch count modulo
// 1000, so 1234567 ms gives 567. localtime_r is used because the observer calls this on the
// simulator's thread.
std::string ClockText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Maps -1 (help was shown) to success and passes usage errors (2) through.
    if (const int status = ParseOptions(argc, argv, options); status != 0)
        return status < 0 ? 0 : status;

    brevant::ConfigurationModel initial = brevant::sim::BuiltInConfiguration();
    if (!options.setupFile.empty()) {
        // With a setup file, the built-in station is dropped and the file is laid over the
        // logger's own defaults. Settings the file leaves out then keep their default values.
        initial = brevant::sim::DefaultConfiguration();
        const brevant::FileResult result = brevant::OpenSetupFile(initial, options.setupFile);
        if (!result) {
            std::cerr << "brevantsetup-loggersim: " << result.message << "\n";
            // An unreadable setup file ends the program with status 1 before any device is opened.
            return 1;
        }
    }

    // The signals are taken by sigwait below; the simulator's thread must not see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before Start, because a thread inherits the signal mask of the thread that
    // creates it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    brevant::sim::LoggerSimulator logger(initial);
    // The faults and the interval are set before Start. The observer must be, as the header
    // requires.
    logger.SetFaults(options.faults);
    logger.SetMeasurementInterval(std::chrono::milliseconds(options.measureIntervalMs));
    // Keeps the observer's lines, written on the simulator's thread, from interleaving with the
    // banner written on this thread.
    std::mutex printLock;
    logger.SetCommandObserver([&](const brevant::sim::LoggedCommand& command) {
        std::lock_guard<std::mutex> lock(printLock);
        // std::endl flushes each line, so commands show at once even when the output is piped.
        std::cout << ClockText() << "  " << command.lineSpeed << " bps  "
                  << brevant::sim::PrintableCommand(command.text)
                  << (command.garbled ? "  (garbled: the PC's speed differs)" : "") << std::endl;
    });
    try {
        logger.Start(options.link);
    } catch (const std::exception& e) {
        std::cerr << "brevantsetup-loggersim: cannot open the logger's device: " << e.what()
                  << "\n";
        return 1;
    }

    // With --link, the port map names the link rather than the pts device. The banner below still
    // shows the real device.
    const std::string device = options.link.empty() ? logger.DevicePath() : options.link;
    {
        std::lock_guard<std::mutex> lock(printLock);
        std::cout << "BREVANTSETUP_PORTMAP=\"default=off " << options.com << "=" << device << "\"\n"
                  << "Logger on " << logger.DevicePath() << " at " << logger.LineSpeed()
                  << " bps; Ctrl+C ends it." << std::endl;
    }

    int signal = 0;
    // sigwait returns nonzero only on error, so the loop retries until SIGINT or SIGTERM is
    // actually taken.
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    // Stop also removes the --link symbolic link, as the header describes.
    logger.Stop();
    return 0;
}
