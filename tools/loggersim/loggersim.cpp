/*
 * Simulates a data logger on a pseudo-terminal. Start opens the terminal, can link a fixed path to
 * it, and runs Serve on a thread that polls for bytes from the PC, collects CR-terminated commands
 * and, between them, sends timed measurement lines and bytes queued by Print. Each command passes
 * through HandleCommand, which logs it and applies the fault options under the mutex, then through
 * Execute and ConfigurationLine, which change the model; Send paces replies to the line speed. The
 * caller's threads go through public methods guarded by the same mutex. A PC set to a different
 * speed gets its commands marked garbled and measurement lines turned into noise.
 */
#include "tools/loggersim/loggersim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "model/configlines.h"
#include "model/configtext.h"
#include "model/vocabulary.h"
#include "tools/loggersim/replies.h"

namespace brevant::sim {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the thread waits for bytes before it looks at its clock and its flags again.
constexpr auto PollStep = 20ms;
// A command line longer than this without a CR is line noise; the logger drops it.
constexpr std::size_t MaxCommandLength = 1024;
// Unread measurement lines beyond this are lost, as on a serial port nobody reads; without
// that, a logger left printing would fill the terminal and stall on its next reply. A reader
// (the live view takes up to 512 bytes every 100 to 200 ms) never lets this much pile up.
constexpr int MaxUnreadBytes = 3072;
// A PC that takes no bytes for this long gets the rest of a reply dropped.
constexpr auto WriteStallLimit = 2s;
// An oversized reply is padded past the program's 10000-byte reply buffer.
constexpr std::size_t OversizedReplyBytes = 12000;

// Both begin with CR LF, so they stand on a line of their own after an echoed command.
constexpr const char* Ack = "\r\nOK\r\n";
constexpr const char* Refusal = "\r\nERROR\r\n";

// Maps rates in bps to termios constants both ways. A rate that is not listed gives 0 one way and
// B0 the other.
const struct {
    int rate;
    speed_t constant;
} SpeedTable[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

int RateOf(speed_t constant) {
    for (const auto& s : SpeedTable) {
        if (s.constant == constant) return s.rate;
    }
    return 0;
}

speed_t ConstantOf(int rate) {
    for (const auto& s : SpeedTable) {
        if (s.rate == rate) return s.constant;
    }
    return B0;
}

// Falls back to 115200 when Serial2 gives no rate that LoggerBaudRate accepts.
int SpeedFromConfiguration(const ConfigurationModel& model) {
    return LoggerBaudRate(model.System.Serial2).value_or(115200);
}

// Reads "12", "05" or "2024": digits only, at most maxDigits of them.
bool ReadNumber(const std::string& text, std::size_t maxDigits, int& value) {
    // "2024" with maxDigits 4 gives 2024, while "", "+5" and "12345" fail. On failure value may
    // already hold part of the number.
    if (text.empty() || text.size() > maxDigits) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Splits "a.b.c" (or "a:b:c") into three parts.
bool SplitThree(const std::string& text, char separator, std::string parts[3]) {
    const std::size_t first = text.find(separator);
    if (first == std::string::npos) return false;
    const std::size_t second = text.find(separator, first + 1);
    if (second == std::string::npos) return false;
    parts[0] = text.substr(0, first);
    parts[1] = text.substr(first + 1, second - first - 1);
    parts[2] = text.substr(second + 1);
    return true;
}

std::string TrimTerminator(const std::string& command) {
    std::string text = command;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // compare clamps its count to the text, so a text shorter than the prefix simply fails to
    // match.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whether a configuration line sets this setting: "o 12" is "o 12, I=...", not "o 120, ...".
bool SetsSetting(const std::string& line, const std::string& setting) {
    // An empty setting matches nothing, so an empty ignoreKey turns that fault off.
    if (setting.empty() || !StartsWith(line, setting.c_str())) return false;
    if (line.size() == setting.size()) return true;
    const char next = line[setting.size()];
    return next == ' ' || next == ',' || next == '\r' || next == '\n';
}

// Counts the lines the parser did not use. ConfigurationLine refuses a line when there is even
// one.
class CountingObserver : public ParseObserver {
public:
    void LineNotUsed(int, const std::string&) override { ++complaints; }
    int complaints = 0;
};

// The state the fault options keep from one command to the next.
struct FaultState {
    // Resets with each SetFaults. lastCommand and repeats count consecutive identical commands for
    // answerOnAttempt.
    int commandsHeard = 0;
    std::string lastCommand;
    int repeats = 0;
    bool silenced = false;  // after silentFrom
};

// What the thread does for one command once its effect is decided.
struct Response {
    std::string reply;     // may be empty: nothing to say
    int newLineSpeed = 0;  // > 0: switch to it after the reply
    bool partial = false;  // send part of the reply only
    bool hangUp = false;   // close the line after the partial reply
};

}  // namespace

// Masks secrets first, then writes CR and LF as \r and \n, and every other control or 8-bit byte
// as \xHH, so 0x07 becomes "\x07".
std::string PrintableCommand(const std::string& text) {
    const std::string masked = configlines::MaskSecrets(text);
    std::string out;
    for (unsigned char c : masked) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct LoggerSimulator::Impl {
    // tm_gmtoff is the local offset from UTC, for example 3600 at UTC+1. LoggerClock applies
    // gmtime to the time shifted by it, which gives the PC's local wall time.
    explicit Impl(const ConfigurationModel& initial)
        : config(initial),
          lineSpeed(SpeedFromConfiguration(initial)),
          random(std::random_device{}()) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        clockOffset = local.tm_gmtoff;  // the logger's clock starts at the PC's local time
    }

    // ---- state shared with the caller's threads, guarded by mutex ----
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    ConfigurationModel config;
    bool serviceMode = false;
    int lineSpeed;
    FaultOptions faults;
    FaultState faultState;
    std::chrono::milliseconds measurementInterval{0};
    // Read and moved only under the mutex, by Serve, SendMeasurement, Exit, Start and
    // SetMeasurementInterval.
    Clock::time_point nextMeasurement;
    std::string toPrint;  // bytes a test asked to put on the line
    // Every command, heard or not, in the order it arrived. CommandLog copies it and
    // ClearCommandLog empties it.
    std::vector<LoggedCommand> log;
    // Atomic, so BytesSent reads it without the mutex.
    std::atomic<uint64_t> bytesSent{0};
    std::function<void(const LoggedCommand&)> observer;
    long clockOffset = 0;  // seconds between the system clock and the logger's, read as UTC
    std::string devicePath;
    std::string linkPath;
    // running is set by Start and cleared by Stop. hangUpRequested ends the Serve loop. hungUp
    // records that the terminal was closed for a hang-up, which HangUp waits for.
    bool running = false;
    bool hangUpRequested = false;
    bool hungUp = false;

    // ---- owned by the serving thread while it runs ----
    int master = -1;
    int slave = -1;
    std::thread thread;
    std::atomic<bool> stopRequested{false};
    // The bytes of the command being collected. pendingGarbled is set when any of them arrived
    // while the speeds differed.
    std::string pending;
    bool pendingGarbled = false;
    // Set after a command that ended in CR, so that a following LF is attached to it instead of
    // starting a new command.
    bool lastWasCR = false;
    Clock::time_point startedAt;
    replies::MeasurementSource measurements;
    std::mt19937 random;

    std::string OpenTerminal(int speed);  // returns the device's path
    void CloseTerminal();
    void Serve();
    void Feed(const char* bytes, std::size_t count, bool speedMatches);
    void HandleCommand(const std::string& text, bool garbled);
    Response Execute(const std::string& text, const FaultOptions& f);
    Response ConfigurationLine(const std::string& text);
    bool SetClock(const std::string& text);
    void SendMeasurement();
    void SendPrinted();
    bool Send(const std::string& bytes, int baud);
    std::string AddNoise(const std::string& bytes);
    int PcLineSpeed() const;
    std::tm LoggerClock() const;  // with mutex held
    bool HangUpPending();
};

std::string LoggerSimulator::Impl::OpenTerminal(int speed) {
    // Non-blocking, so that the reads in Serve and the writes in Send never block the thread.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        const int error = errno;
        CloseTerminal();
        throw std::system_error(error, std::generic_category(), "preparing the pseudo-terminal");
    }
    // Raw 8N1 at the logger's speed; on a pseudo-terminal the master's settings are the device's.
    termios settings{};
    if (tcgetattr(master, &settings) == 0) {
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        cfsetspeed(&settings, ConstantOf(speed));
        tcsetattr(master, TCSANOW, &settings);
    }
    // Our own descriptor on the device keeps it from hanging up when the PC closes and reopens
    // it. It is only ever asked for the PC's settings, never read, and takes no lock.
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave < 0) {
        const int error = errno;
        CloseTerminal();
        throw std::system_error(error, std::generic_category(), std::string("open ") + name);
    }
    return name;
}

// Can be called twice: both descriptors go back to -1, which Send (checking master) and
// PcLineSpeed (checking slave) read as closed.
void LoggerSimulator::Impl::CloseTerminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    slave = master = -1;
}

// Reads the speed the PC set through the simulator's own slave descriptor. It gives 0 when that
// fails or the rate is not in the table, and callers count 0 as a match.
int LoggerSimulator::Impl::PcLineSpeed() const {
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) return 0;
    return RateOf(cfgetospeed(&settings));
}

std::tm LoggerSimulator::Impl::LoggerClock() const {
    const std::time_t now = std::time(nullptr) + clockOffset;
    std::tm clock{};
    gmtime_r(&now, &clock);
    return clock;
}

// Takes the mutex for itself, so callers must not hold it.
bool LoggerSimulator::Impl::HangUpPending() {
    std::lock_guard<std::mutex> lock(mutex);
    return hangUpRequested;
}

void LoggerSimulator::Impl::Serve() {
    char buffer[512];
    while (!stopRequested) {
        if (HangUpPending()) break;
        // Waits at most PollStep, and only until the next measurement is due. When something is
        // queued for printing it does not wait at all.
        Clock::duration wait = PollStep;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (measurementInterval.count() > 0 && !serviceMode) {
                // The clamp turns a measurement that is already due into a wait of 0.
                wait = std::clamp<Clock::duration>(nextMeasurement - Clock::now(), 0ms, PollStep);
            }
            if (!toPrint.empty()) wait = 0ms;
        }
        pollfd p{master, POLLIN, 0};
        const int ready = poll(
            &p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                int speed = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    speed = lineSpeed;
                }
                const int pcSpeed = PcLineSpeed();
                // The bytes count as heard at the right speed when the PC's speed is unknown (0)
                // or equals the logger's.
                Feed(buffer, static_cast<std::size_t>(n), pcSpeed == 0 || pcSpeed == speed);
            }
        }
        // Measurements and printed bytes go out only between commands, never in the middle of a
        // reply.
        SendMeasurement();
        SendPrinted();
    }
    // After a hang-up requested by HangUp, the thread closes the line itself and wakes the waiter.
    // A hangUpDuring fault has already set hungUp, so nothing more is done; after Stop, Stop
    // closes the line.
    std::lock_guard<std::mutex> lock(mutex);
    if (hangUpRequested && !hungUp) {
        CloseTerminal();
        hungUp = true;
        changed.notify_all();
    }
}

void LoggerSimulator::Impl::Feed(const char* bytes, std::size_t count, bool speedMatches) {
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        // The program ends some lines with CR LF; the LF belongs to the line before, and the
        // log keeps it there so that tests see every terminator as it was sent.
        if (lastWasCR && c == '\n') {
            lastWasCR = false;
            std::lock_guard<std::mutex> lock(mutex);
            if (!log.empty()) log.back().text += '\n';
            continue;
        }
        lastWasCR = false;
        pending += c;
        if (!speedMatches) pendingGarbled = true;
        // A command ends at CR or after MaxCommandLength bytes. A full line without CR is logged
        // but never heard, since HandleCommand requires a final CR.
        if (c == '\r' || pending.size() >= MaxCommandLength) {
            const std::string command = pending;
            const bool garbled = pendingGarbled;
            pending.clear();
            pendingGarbled = false;
            lastWasCR = c == '\r';
            HandleCommand(command, garbled);
            // After a stop or hang-up, the rest of the buffer is dropped.
            if (stopRequested || HangUpPending()) return;
        }
    }
}

// Logs the command, wakes waiters and decides what it does under the mutex, with Execute changing
// state there too. Calling the observer and Send happens outside the lock, so paced writes never
// hold up the caller's threads.
void LoggerSimulator::Impl::HandleCommand(const std::string& text, bool garbled) {
    LoggedCommand entry;
    FaultOptions f;
    std::function<void(const LoggedCommand&)> notify;
    bool heard = false;
    Response response;
    int replySpeed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        entry = LoggedCommand{Clock::now(), text, lineSpeed, garbled};
        log.push_back(entry);
        changed.notify_all();
        notify = observer;
        f = faults;  // the faults in force when the command came are the ones it meets
        FaultState& s = faultState;
        // Garbled, silenced or unterminated commands neither count nor get answered. text is never
        // empty here, since Feed passes at least one byte.
        if (!garbled && !f.silent && !s.silenced && text.back() == '\r') {
            ++s.commandsHeard;
            if (text == s.lastCommand) {
                ++s.repeats;
            } else {
                s.lastCommand = text;
                s.repeats = 1;
            }
            // With answerOnAttempt 3, the same command must arrive three times in a row before it
            // is answered. With stopAfterCommands 2, every heard command from the third on is
            // ignored. A command that starts with any non-empty neverAcknowledge prefix is never
            // answered.
            heard = (f.stopAfterCommands < 0 || s.commandsHeard <= f.stopAfterCommands) &&
                    s.repeats >= f.answerOnAttempt &&
                    std::none_of(f.neverAcknowledge.begin(), f.neverAcknowledge.end(),
                                 [&](const std::string& prefix) {
                                     return !prefix.empty() && StartsWith(text, prefix.c_str());
                                 });
        }
        if (heard) {
            response = Execute(text, f);
            if (!f.silentFrom.empty() && text == f.silentFrom) {
                response.partial = true;
                s.silenced = true;
            }
            if (!f.hangUpDuring.empty() && text == f.hangUpDuring) {
                response.partial = true;
                response.hangUp = true;
            }
        }
        // slowBaud only slows the pacing in Send. lineSpeed and the garbling decision stay as they
        // are.
        replySpeed = f.slowBaud > 0 ? f.slowBaud : lineSpeed;
    }
    if (notify) notify(entry);
    if (!heard) return;

    std::string reply = response.reply;
    if (response.partial) {
        // Part of the reply, never its closing OK.
        std::size_t cut = reply.size() / 2;
        // Cuts at half the reply or at its last "OK", whichever comes first. Ack "\r\nOK\r\n" has
        // 6 bytes, half is 3 and OK is at 2, so only "\r\n" goes out.
        const std::size_t ok = reply.rfind("OK");
        if (ok != std::string::npos) cut = std::min(cut, ok);
        reply.resize(cut);
    }
    // With echo, the command goes out in front of the reply, as a terminal echoing its input
    // would.
    std::string bytes = f.echo ? text + reply : reply;
    if (f.noise) bytes = AddNoise(bytes);
    if (!bytes.empty()) Send(bytes, replySpeed);

    std::lock_guard<std::mutex> lock(mutex);
    // The line closes at once. hangUpRequested ends Serve's loop, and hungUp lets HangUp and later
    // Stop calls treat the line as already down.
    if (response.hangUp) {
        CloseTerminal();
        hangUpRequested = true;
        hungUp = true;
        changed.notify_all();
        return;
    }
    // The new speed takes effect only after the reply went out at the old one.
    if (response.newLineSpeed > 0) lineSpeed = response.newLineSpeed;
}

// Runs with the mutex held, so it may touch the configuration and mode directly.
Response LoggerSimulator::Impl::Execute(const std::string& text, const FaultOptions& f) {
    Response r;
    if (text == "\r") return r;  // the wake-up
    if (text == "Exit\r") {
        serviceMode = false;
        // Leaving service mode restarts the measurement timer from now.
        nextMeasurement = Clock::now() + measurementInterval;
        return r;
    }
    if (text == "Service\r") {
        serviceMode = true;
        r.reply = "Service mode started\r\nOK\r\n";
        return r;
    }
    if (!serviceMode) return r;  // while it measures, the logger listens for "Service" only

    replies::Query query;
    if (replies::QueryFor(text, query)) {
        std::vector<std::string> lines;
        if (query == replies::Query::General) {
            const auto on =
                std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - startedAt);
            lines = replies::GeneralLines(config, LoggerClock(), on.count());
        } else if (query == replies::Query::SerialDriver) {
            lines = replies::DriverReportLines(f.driverLines);
        } else {
            lines = replies::ConfigurationLines(query, config);
            if (f.okOnly) lines.clear();
            // Adds numbered padding lines until the running size, with 2 bytes counted for each
            // line's terminator, passes OversizedReplyBytes.
            if (f.oversizedReply) {
                // Lines that are no configuration, so whatever the program reads stays sound.
                std::size_t size = replies::Reply(lines).size();
                for (int n = 1; size <= OversizedReplyBytes; ++n) {
                    char line[80];
                    std::snprintf(line, sizeof line,
                                  "------ %04d ----------------------------------------------", n);
                    lines.emplace_back(line);
                    size += std::strlen(line) + 2;
                }
            }
        }
        r.reply = replies::Reply(lines);
        return r;
    }
    // The reply is the full configuration after the reset.
    if (text == "SetDefaultConfig\r") {
        ConfigurationModel defaults = DefaultConfiguration();
        // The logger keeps its identity and the PC link's speed, so the PC stays connected.
        defaults.System.SN = config.System.SN;
        defaults.System.Firmware = config.System.Firmware;
        defaults.System.Serial2 = config.System.Serial2;
        config = defaults;
        r.reply = replies::Reply(replies::AllConfigurationLines(config));
        return r;
    }
    if (text == "SaveConfig\r") {
        r.reply = Ack;
        return r;
    }
    if (StartsWith(text, "Date ") || StartsWith(text, "Time ")) {
        r.reply = SetClock(text) ? Ack : Refusal;
        return r;
    }
    // Acknowledges a line that sets ignoreKey but never applies it.
    if (SetsSetting(text, f.ignoreKey)) {
        r.reply = Ack;  // and nothing changes
        return r;
    }
    return ConfigurationLine(text);
}

// Parses the line onto a copy, which replaces the configuration only when nothing in it was
// refused. Serial1 is checked only when it changed. A line starting with "Serial2" must give a
// rate LoggerBaudRate accepts, and that rate becomes the next line speed.
Response LoggerSimulator::Impl::ConfigurationLine(const std::string& text) {
    Response r;
    r.reply = Refusal;
    // What the logger reports about itself cannot be set from outside.
    if (StartsWith(text, "SN ") || StartsWith(text, "Version") ||
        StartsWith(text, "SystemOnTime")) {
        return r;
    }
    ConfigurationModel updated = config;
    CountingObserver complaints;
    ParseConfigurationText(updated, text.data(), text.size(), &complaints);
    if (complaints.complaints > 0) return r;
    const std::string& serial1 = updated.System.Serial1;
    if (serial1 != config.System.Serial1 && !LoggerBaudRate(serial1)) return r;
    if (StartsWith(text, "Serial2")) {
        const std::optional<int> rate = LoggerBaudRate(updated.System.Serial2);
        if (!rate) return r;
        r.newLineSpeed = *rate;  // the reply still goes out at the old speed
    }
    config = std::move(updated);
    r.reply = Ack;
    return r;
}

// "Date 31.12.24\r" reads as day 31, month 12, year 24, which becomes 2024. "Time 7:05:00\r" also
// passes, since each part may have one or two digits. Fields that are not set come from the
// logger's current clock, and only the offset to the system clock is stored.
bool LoggerSimulator::Impl::SetClock(const std::string& text) {
    const bool date = StartsWith(text, "Date ");
    std::string value = TrimTerminator(text.substr(5));
    value.erase(0, value.find_first_not_of(' '));
    std::string parts[3];
    int a = 0, b = 0, c = 0;
    if (!SplitThree(value, date ? '.' : ':', parts) || !ReadNumber(parts[0], 2, a) ||
        !ReadNumber(parts[1], 2, b) || !ReadNumber(parts[2], date ? 4 : 2, c)) {
        return false;
    }
    std::tm clock = LoggerClock();
    if (date) {
        if (c < 100) c += 2000;
        if (c < 1970 || c > 2099 || b < 1 || b > 12 || a < 1 || a > 31) return false;
        clock.tm_mday = a;
        clock.tm_mon = b - 1;
        clock.tm_year = c - 1900;
    } else {
        if (a > 23 || b > 59 || c > 59) return false;
        clock.tm_hour = a;
        clock.tm_min = b;
        clock.tm_sec = c;
    }
    std::tm normalised = clock;
    // timegm normalises the fields, so 31.02. rolls into March and fails the day check.
    const std::time_t set = timegm(&normalised);
    if (normalised.tm_mday != clock.tm_mday) return false;  // 31.02. and the like
    clockOffset = static_cast<long>(set - std::time(nullptr));
    return true;
}

// Each measurement is scheduled from the previous due time so that lines do not drift. A thread
// that fell a whole interval behind is re-anchored to now: with a 1 s interval and a 3.5 s stall,
// one line goes out and the next is due 1 s later, with no burst of missed lines.
void LoggerSimulator::Impl::SendMeasurement() {
    std::string line;
    int speed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (measurementInterval.count() <= 0 || serviceMode || faults.silent) return;
        const Clock::time_point now = Clock::now();
        if (now < nextMeasurement) return;
        nextMeasurement += measurementInterval;
        if (nextMeasurement <= now) nextMeasurement = now + measurementInterval;
        const double seconds = std::chrono::duration<double>(now - startedAt).count();
        line = measurements.Line(config, LoggerClock(), seconds) + "\r\n";
        speed = faults.slowBaud > 0 ? faults.slowBaud : lineSpeed;
    }
    const int pcSpeed = PcLineSpeed();
    if (pcSpeed != 0 && pcSpeed != speed) {
        // At the wrong speed the PC receives garbage of about the same length.
        std::uniform_int_distribution<int> byte(0, 255);
        for (char& c : line) c = static_cast<char>(byte(random));
    }
    int unread = 0;
    // TIOCINQ on the slave gives how many bytes the PC has not read yet. Past MaxUnreadBytes they
    // are flushed before the new line goes out.
    if (ioctl(slave, TIOCINQ, &unread) == 0 && unread > MaxUnreadBytes) tcflush(slave, TCIFLUSH);
    Send(line, speed);
}

void LoggerSimulator::Impl::SendPrinted() {
    std::string bytes;
    int speed = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (toPrint.empty()) return;
        // Swapping empties the queue under the lock, so Print can add more while these bytes are
        // sent.
        bytes.swap(toPrint);
        speed = faults.slowBaud > 0 ? faults.slowBaud : lineSpeed;
    }
    Send(bytes, speed);
}

std::string LoggerSimulator::Impl::AddNoise(const std::string& bytes) {
    // Control and 8-bit bytes, never CR or LF, so the line structure survives the noise.
    std::uniform_int_distribution<int> gap(8, 64), burst(1, 6), pick(0, 160);
    std::string out;
    std::size_t next = static_cast<std::size_t>(gap(random)) % (bytes.size() + 1);
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == next) {
            for (int n = burst(random); n > 0; --n) {
                int code = pick(random);  // 0..31 and 127..255
                code = code < 32 ? code : code + 95;
                // CR and LF become 0x07, so the noise never ends a line.
                if (code == '\r' || code == '\n') code = 0x07;
                out += static_cast<char>(code);
            }
            next += static_cast<std::size_t>(gap(random));
        }
        if (i < bytes.size()) out += bytes[i];
    }
    return out;
}

// At 9600 baud a byte takes about 1.04 ms, so a 100-byte reply takes about 104 ms; due counts the
// bytes whose time has come, plus one. Returns false on stop, hang-up, a closed line, a write
// error, or a stall longer than WriteStallLimit.
bool LoggerSimulator::Impl::Send(const std::string& bytes, int baud) {
    // Bytes leave at the line's pace, 10 bits each, in whatever chunk is due when we look.
    const double byteSeconds = 10.0 / std::max(baud, 1);
    const Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = start;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (stopRequested || HangUpPending() || master < 0) return false;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const std::size_t due =
            std::min(bytes.size(), static_cast<std::size_t>(elapsed / byteSeconds) + 1);
        if (due <= sent) {
            const auto nextDue = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(sent * byteSeconds));
            std::this_thread::sleep_until(std::min(nextDue, Clock::now() + PollStep));
            continue;
        }
        const ssize_t n = write(master, bytes.data() + sent, due - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            bytesSent += static_cast<uint64_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // The PC's input is full: wait for room, and give up on a PC that reads nothing.
        if (Clock::now() - lastProgress > WriteStallLimit) return false;
        pollfd p{master, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(PollStep.count()));
    }
    return true;
}

// Starts from BuiltInConfiguration.
LoggerSimulator::LoggerSimulator() : LoggerSimulator(BuiltInConfiguration()) {}

LoggerSimulator::LoggerSimulator(const ConfigurationModel& initial)
    : impl_(std::make_unique<Impl>(initial)) {}

LoggerSimulator::~LoggerSimulator() {
    Stop();
}

uint64_t LoggerSimulator::BytesSent() const {
    return impl_->bytesSent.load();
}

// Throws logic_error when the simulator is already running. The terminal opens at the current
// lineSpeed, which is kept from an earlier run, as are the log, faults and configuration. Command
// parsing and service mode start afresh.
void LoggerSimulator::Start(const std::string& linkPath) {
    Impl& d = *impl_;
    int speed = 0;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (d.running) throw std::logic_error("the logger simulator is already running");
        speed = d.lineSpeed;
    }
    const std::string device = d.OpenTerminal(speed);
    if (!linkPath.empty()) {
        struct stat existing {};
        if (lstat(linkPath.c_str(), &existing) == 0) {
            // A link left by an earlier run is replaced; anything else is not ours to remove.
            if (!S_ISLNK(existing.st_mode) || unlink(linkPath.c_str()) != 0) {
                d.CloseTerminal();
                throw std::runtime_error(linkPath + " exists and is not a symbolic link");
            }
        }
        if (symlink(device.c_str(), linkPath.c_str()) != 0) {
            const int error = errno;
            d.CloseTerminal();
            throw std::system_error(error, std::generic_category(), "symlink " + linkPath);
        }
    }
    std::lock_guard<std::mutex> lock(d.mutex);
    d.devicePath = device;
    d.linkPath = linkPath;
    d.running = true;
    d.hangUpRequested = false;
    d.hungUp = false;
    d.serviceMode = false;
    d.pending.clear();
    d.pendingGarbled = false;
    d.lastWasCR = false;
    d.stopRequested = false;
    d.startedAt = Clock::now();
    d.nextMeasurement = d.startedAt + d.measurementInterval;
    // The thread holds d by reference. Stop, which the destructor calls, joins it before Impl goes
    // away.
    d.thread = std::thread([&d] { d.Serve(); });
}

void LoggerSimulator::Stop() {
    Impl& d = *impl_;
    // Joins before it takes the mutex, because Serve takes the same mutex and would otherwise
    // block the join.
    d.stopRequested = true;
    if (d.thread.joinable()) d.thread.join();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.running) return;
    d.CloseTerminal();
    if (!d.linkPath.empty()) {
        char target[PATH_MAX];
        // readlink does not end the name with NUL, so the string is built from n. The link is
        // removed only while it still points at this run's device.
        const ssize_t n = readlink(d.linkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == d.devicePath) {
            unlink(d.linkPath.c_str());
        }
    }
    d.running = false;
}

std::string LoggerSimulator::DevicePath() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->devicePath;
}

void LoggerSimulator::SetFaults(const FaultOptions& faults) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->faults = faults;
    // A new set of faults also starts its counts and silence over.
    impl_->faultState = FaultState{};
}

void LoggerSimulator::SetMeasurementInterval(std::chrono::milliseconds interval) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->measurementInterval = interval;
    // Restarts the timer from now. An interval of zero or less stops measurements.
    impl_->nextMeasurement = Clock::now() + interval;
}

void LoggerSimulator::HangUp() {
    Impl& d = *impl_;
    std::unique_lock<std::mutex> lock(d.mutex);
    // Returns at once when the simulator is not running or the line is already down. Otherwise it
    // waits until Serve closes the line and notifies.
    if (!d.running || d.hungUp) return;
    d.hangUpRequested = true;
    d.changed.wait(lock, [&d] { return d.hungUp; });
}

void LoggerSimulator::Print(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The thread sends the bytes on its next pass, at the current speed.
    impl_->toPrint += bytes;
}

std::vector<LoggedCommand> LoggerSimulator::CommandLog() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->log;
}

void LoggerSimulator::ClearCommandLog() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->log.clear();
}

bool LoggerSimulator::WaitForCommand(const std::string& text,
                                     std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    // Matches the exact logged text, terminators included, and entries logged earlier count too.
    // To wait for a new command, call ClearCommandLog first.
    return impl_->changed.wait_for(lock, timeout, [&] {
        return std::any_of(impl_->log.begin(), impl_->log.end(),
                           [&](const LoggedCommand& c) { return c.text == text; });
    });
}

ConfigurationModel LoggerSimulator::Configuration() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    ConfigurationModel model = impl_->config;
    const std::tm clock = impl_->LoggerClock();
    const std::string date = replies::FormatDate(clock);
    const std::string time = replies::FormatTime(clock);
    // The date and time come from the logger's clock, split at fixed character positions: the date
    // at 0, 3 and 6, and the time at 0, 3 and 6, two characters each.
    model.System.Date = {date.substr(0, 2), date.substr(3, 2), date.substr(6)};
    model.System.Time = {time.substr(0, 2), time.substr(3, 2), time.substr(6, 2)};
    return model;
}

bool LoggerSimulator::InServiceMode() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->serviceMode;
}

int LoggerSimulator::LineSpeed() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lineSpeed;
}

void LoggerSimulator::SetCommandObserver(std::function<void(const LoggedCommand&)> observer) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->observer = std::move(observer);
}

}  // namespace brevant::sim
