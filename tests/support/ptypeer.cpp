/*
 * Opens a pseudo-terminal master and keeps the slave's path, which the code under test opens as
 * its port. The test then speaks through the master with Write and Read, ends the line with HangUp
 * (the destructor also calls it), and reads back the speed the other side set. MapPorts changes an
 * environment variable for the whole process.
 */
#include "tests/support/ptypeer.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace brevant::test {

// O_NOCTTY keeps the test process from getting a controlling terminal. grantpt and unlockpt must
// both succeed before the slave can be opened, and any failing step throws.
PtyPeer::PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal");
    devicePath_ = name;
}

PtyPeer::~PtyPeer() {
    HangUp();
}

// Loops because write may take only part of the bytes. EINTR is retried, while zero or any other
// error throws.
void PtyPeer::Write(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("pseudo-terminal write failed");
        sent += static_cast<std::size_t>(put);
    }
}

// The time left is worked out again on each pass, so the whole call never waits past the timeout.
// A poll that times out loops back and then stops on left <= 0. Each read asks for no more than
// the missing bytes, so anything extra stays for the next call, and the result may be shorter than
// count.
std::string PtyPeer::Read(std::size_t count, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd entry{master_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        if (!(entry.revents & POLLIN)) break;  // the device side is closed: nothing more will come
        char chunk[256];
        const ssize_t got = ::read(master_, chunk, std::min(sizeof chunk, count - received.size()));
        if (got <= 0) break;
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
}

void PtyPeer::HangUp() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

// Reads the settings through the master, which shares them with the slave. A rate outside this
// list, such as 230400, gives 0, and so does a master that has already been closed.
int PtyPeer::LineSpeed() const {
    termios settings{};
    if (master_ < 0 || ::tcgetattr(master_, &settings) != 0) return 0;
    switch (::cfgetospeed(&settings)) {
        case B1200: return 1200;
        case B2400: return 2400;
        case B4800: return 4800;
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        default: return 0;
    }
}

// An empty entries gives just "default=off"; otherwise entries X gives "default=off X". The third
// argument of setenv replaces any existing value.
void MapPorts(const std::string& entries) {
    const std::string value = entries.empty() ? "default=off" : "default=off " + entries;
    ::setenv("BREVANTSETUP_PORTMAP", value.c_str(), 1);
}

}  // namespace brevant::test
