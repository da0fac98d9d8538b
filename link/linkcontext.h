// What the transaction and the operations' steps reach the line through: the port, the reply
// buffer, the stop request and the protocol's timing, handed to them instead of found in
// globals, so that a test can compress the waits and a user can stop an operation.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace brevant {

class CSerialPort;

// The protocol's timing. The real one is the logger's; tests compress it.
struct LinkTiming {
    int waitPercent = 100;         // the fixed waits and settle delays, in percent
    uint32_t readIntervalMs = 10;  // a read ends this long after the last byte...
    uint32_t readTotalMs = 100;    // ...or this long after it began
    // The polls an attempt makes for its reply, in percent: a test of a silent logger need not
    // wait out every poll of the long queries. A limit is never cut below 70 polls, what the
    // shorter queries have, so that a reply still arriving is not taken for the next one's.
    int pollPercent = 100;

    static LinkTiming Real() { return {}; }
    // For tests: waits at a twentieth, reads that give up after 10 ms. Replies still arrive
    // whole, since a read ends only after a gap in the bytes; the read interval stays the
    // logger's, so that a reply paced as at 1200 baud still arrives in reads of several bytes.
    static LinkTiming Compressed() { return {5, 10, 10}; }

    std::chrono::milliseconds Scaled(int milliseconds) const {
        return std::chrono::milliseconds(milliseconds * waitPercent / 100);
    }
    int Polls(int limit) const {
        constexpr int ShortReplyPolls = 70;
        return limit <= ShortReplyPolls ? limit
                                        : std::max(ShortReplyPolls, limit * pollPercent / 100);
    }
};

// A request to stop that a waiting step notices at once: the flag for the steps between
// waits, and an eventfd that the serial port's reads and every wait poll beside their own
// descriptor. Request is async-signal-safe.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Request();
    void Reset();
    bool Requested() const { return requested_.load(); }
    int Descriptor() const { return fd_; }  // readable once requested
    // Sleeps for the duration; returns early, true, once a stop is requested.
    bool SleepFor(std::chrono::milliseconds duration) const;

private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};
};

// Thrown from a wait or a transaction once a stop was requested; the operation catches it
// at its top and ends as stopped.
class OperationStopped : public std::exception {
public:
    const char* what() const noexcept override { return "operation stopped"; }
};

struct LinkContext {
    CSerialPort& port;
    char* receiveBuffer;  // ReceiveBufferSize bytes
    LinkTiming timing;
    const StopSignal* stop = nullptr;
    // The busy word whose bit the operation clears at its end; null for the program's
    // BusyFlags. A runner on a line of its own has a word of its own.
    std::atomic<uint32_t>* busy = nullptr;

    std::atomic<uint32_t>& BusyWord() const;

    // One of the protocol's fixed waits, scaled; throws OperationStopped on a stop request.
    void Wait(int milliseconds) const;
    void ThrowIfStopped() const;
};

// The program's one port and reply buffer, at the real timing, with no stop request.
LinkContext ProgramLink();

}  // namespace brevant
