// The PC's end of the simulator's line for tests: a raw terminal descriptor at a chosen speed.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace brevant::sim::test {

class Terminal {
public:
    Terminal(const std::string& path, int baud);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void SetSpeed(int baud);
    void Send(const std::string& bytes);

    // Reads until what arrived holds `until`, and returns it up to and including `until`; what
    // came after stays for the next call. At the deadline it returns "" and keeps the bytes.
    std::string ReadUntil(const std::string& until,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Reads until done(everything pending) holds, and returns all of it; "" at the deadline.
    std::string ReadUntilMatch(const std::function<bool(const std::string&)>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Reads until the line ends (read returns 0 or fails) or the deadline; true when it ended.
    // Everything that arrived before is left in Pending().
    bool ReadUntilHangUp(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    const std::string& Pending() const { return pending_; }
    int Descriptor() const { return fd_; }

private:
    // One poll and read; false when the line hung up.
    bool ReadSome(std::chrono::milliseconds wait);

    int fd_ = -1;
    std::string pending_;
};

}  // namespace brevant::sim::test
