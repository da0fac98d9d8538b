// The far end of a pseudo-terminal for port tests: the test writes and reads the master side
// while the port under test opens the terminal device.
#pragma once

#include <chrono>
#include <string>

namespace brevant::test {

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& DevicePath() const { return devicePath_; }
    void Write(const std::string& bytes);
    // Reads until count bytes arrived or the deadline passed.
    std::string Read(std::size_t count, std::chrono::milliseconds timeout);
    // Closes the master side: the device hangs up.
    void HangUp();
    // The line's speed as the side that opened the device last set it, bps (0 when unknown).
    int LineSpeed() const;

private:
    int master_ = -1;
    std::string devicePath_;
};

// Sets BREVANTSETUP_PORTMAP to "default=off" followed by entries, so that no test ever
// reaches a real serial device of the machine.
void MapPorts(const std::string& entries);

}  // namespace brevant::test
