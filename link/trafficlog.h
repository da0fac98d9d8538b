// A serial monitor for the logger's port: every byte sent and received, as timestamped entries
// whose text shows control bytes and hides PIN and password values, for the desktop's traffic
// panel and the command line's --traffic file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "link/serialport.h"

namespace brevant {

enum class TrafficDirection : char { Sent = '>', Received = '<' };

struct TrafficEntry {
    std::string time;  // local time "HH:MM:SS.mmm"
    TrafficDirection direction = TrafficDirection::Sent;
    // Printable ASCII as it is, CR as <CR>, LF as <LF>, every other byte as <xx> in hex; the
    // value of a PIN or password line as "****".
    std::string text;
};

// "HH:MM:SS.mmm > text": an entry as a line of the log, without a line end.
std::string TrafficLine(const TrafficEntry& entry);

// Where a traffic log's entries go.
class TrafficSink {
public:
    virtual ~TrafficSink() = default;
    // One entry, in the order of the transfers, on the thread that used the port and while
    // that transfer waits: quick, and never waiting for the thread that may detach the log
    // (the desktop posts the entry to its own thread; a file is written at once).
    virtual void TrafficRecorded(const TrafficEntry& entry) = 0;
};

// Logs a port's traffic to a sink while it lives: one entry per write, and one per read that
// received anything. Secrets are masked by line in each direction; the start of a line is
// carried from one transfer to the next, so a value split across reads is masked in both.
class TrafficLog final : private SerialTrafficTap {
public:
    TrafficLog(CSerialPort& port, TrafficSink& sink);  // attaches
    // Detaches; once it returns the sink gets no more calls, also while an operation runs.
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

private:
    // What is known of the line a direction is in: the masking's carry-over.
    struct LineState {
        std::string start;      // the line's first characters, while they may still be a key
        bool keyKnown = false;  // the start has been decided: a secret's key or not
        bool secret = false;    // in the value of a PIN or password line
    };

    void Transferred(bool sent, const unsigned char* bytes, std::size_t count) override;
    static std::string VisibleText(LineState& line, const unsigned char* bytes, std::size_t count);

    CSerialPort& port_;
    TrafficSink& sink_;
    LineState sentLine_;
    LineState receivedLine_;
};

// The command line's sink: each entry a line of a file, written and flushed as it comes, so
// that the file holds everything up to a crash or an interrupt.
class TrafficFile final : public TrafficSink {
public:
    // Creates the file, or empties it. Null, with the system's reason in error, when it
    // cannot be opened for writing.
    static std::unique_ptr<TrafficFile> Create(const std::string& path, std::string& error);
    ~TrafficFile() override;
    TrafficFile(const TrafficFile&) = delete;
    TrafficFile& operator=(const TrafficFile&) = delete;

    void TrafficRecorded(const TrafficEntry& entry) override;
    // Closes the file: the system's reason when an entry or the close failed, else "".
    std::string Close();

private:
    explicit TrafficFile(std::FILE* file) : file_(file) {}

    std::FILE* file_;
    int writeError_ = 0;  // the first failure's errno
};

}  // namespace brevant
