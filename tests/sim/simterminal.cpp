/*
 * Opens a terminal device non-blocking and raw at a chosen speed, writes whole strings to it and
 * gathers what comes back in pending_. Each reading method loops over ReadSome, which polls once
 * for at most its wait and appends one read's bytes. The loop runs until the method's own
 * condition holds, its deadline passes or the line hangs up. Bytes a call does not return stay in
 * pending_ for the next call.
 */
#include "simterminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace brevant::sim::test {

namespace {

// Maps a numeric rate to its termios constant; any other rate, such as 300, throws
// invalid_argument.
speed_t SpeedConstant(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: throw std::invalid_argument("unsupported test speed");
    }
}

}  // namespace

Terminal::Terminal(const std::string& path, int baud) {
    // O_NONBLOCK keeps write and read from blocking, so Send and ReadSome wait in poll instead;
    // O_NOCTTY keeps the device from becoming the controlling terminal.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + path);
    SetSpeed(baud);
}

Terminal::~Terminal() {
    if (fd_ >= 0) close(fd_);
}

void Terminal::SetSpeed(int baud) {
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0)
        throw std::system_error(errno, std::generic_category(), "tcgetattr");
    // Raw mode turns off echo, line editing and byte translation; CLOCAL ignores the modem control
    // lines and CREAD turns on the receiver.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&settings, SpeedConstant(baud));
    if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
        throw std::system_error(errno, std::generic_category(), "tcsetattr");
    }
}

void Terminal::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // write may take only part of the rest, so the loop carries on from sent.
        const ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "write");
        } else {
            // On EAGAIN, EINTR or a zero-byte write, wait up to 10 ms for room and retry; poll's
            // result is not checked.
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

bool Terminal::ReadSome(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout or a poll failure counts as the line still being open; the caller's deadline ends
    // its loop.
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // read 0 or EIO: the other side closed the line
}

std::string Terminal::ReadUntil(const std::string& until, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const std::size_t found = pending_.find(until);
        if (found != std::string::npos) {
            // Example: with pending_ "OK\r\nREADY" and until "\r\n", found is 2, so this returns
            // "OK\r\n" and leaves "READY".
            const std::string text = pending_.substr(0, found + until.size());
            pending_.erase(0, found + until.size());
            return text;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        // Each round waits at most 50 ms so the deadline is checked often; a hang-up returns ""
        // and keeps pending_.
        if (!ReadSome(std::min(left, std::chrono::milliseconds(50)))) return "";
    }
}

std::string Terminal::ReadUntilMatch(const std::function<bool(const std::string&)>& done,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // done sees all of pending_ each round, including bytes that earlier calls left there.
    while (!done(pending_)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        if (!ReadSome(std::min(left, std::chrono::milliseconds(50)))) return "";
    }
    std::string text;
    text.swap(pending_);
    return text;
}

bool Terminal::ReadUntilHangUp(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each round polls for a full 50 ms whatever is left of the timeout, so the call can run
        // up to that much past the deadline.
        if (!ReadSome(std::chrono::milliseconds(50))) return true;
    }
    return false;
}

}  // namespace brevant::sim::test
