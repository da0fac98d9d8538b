#include "link/trafficlog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>

#include "model/configlines.h"

namespace brevant {

namespace {

// Longer than any key of a secret line: a line start this long is no key.
constexpr std::size_t KeyLengthLimit = 32;

std::string LocalTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(milliseconds));
    return text;
}

void AppendVisible(std::string& text, unsigned char byte) {
    if (byte == '\r') {
        text += "<CR>";
    } else if (byte == '\n') {
        text += "<LF>";
    } else if (byte >= 32 && byte <= 126) {
        text += static_cast<char>(byte);
    } else {
        static const char Hex[] = "0123456789ABCDEF";
        text += '<';
        text += Hex[byte >> 4];
        text += Hex[byte & 0x0F];
        text += '>';
    }
}

}  // namespace

std::string TrafficLine(const TrafficEntry& entry) {
    return entry.time + ' ' + static_cast<char>(entry.direction) + ' ' + entry.text;
}

TrafficLog::TrafficLog(CSerialPort& port, TrafficSink& sink) : port_(port), sink_(sink) {
    port_.AttachTrafficTap(this);
}

TrafficLog::~TrafficLog() {
    port_.DetachTrafficTap(this);
}

void TrafficLog::Transferred(bool sent, const unsigned char* bytes, std::size_t count) {
    // The port calls this one transfer at a time, under its lock, so the line states need no
    // lock of their own.
    try {
        TrafficEntry entry;
        entry.time = LocalTimeNow();
        entry.direction = sent ? TrafficDirection::Sent : TrafficDirection::Received;
        entry.text = VisibleText(sent ? sentLine_ : receivedLine_, bytes, count);
        sink_.TrafficRecorded(entry);
    } catch (const std::bad_alloc&) {
        // A log that cannot keep up loses the entry; the operation goes on.
    }
}

std::string TrafficLog::VisibleText(LineState& line, const unsigned char* bytes,
                                    std::size_t count) {
    std::string text;
    bool maskShown = false;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        // A line ends with its CR, for the logger as for the program's reader.
        if (byte == '\r') {
            line = LineState();
            maskShown = false;
            AppendVisible(text, byte);
            continue;
        }
        if (line.secret) {
            if (!maskShown) text += "****";
            maskShown = true;
            continue;
        }
        AppendVisible(text, byte);
        // The reply filter drops every other byte before the reader sees the line, so such a
        // byte inside a key still leaves a key.
        if (line.keyKnown || byte < 32 || byte > 126) continue;
        line.start += static_cast<char>(byte);
        // Every secret's key ends with its blank; whether this start is one is MaskSecrets' to
        // say, so that the log hides exactly what the rest of the program hides.
        if (byte == ' ') {
            const std::string probe = line.start + 'x';
            if (configlines::MaskSecrets(probe) != probe) {
                line.secret = true;
                line.keyKnown = true;
                continue;
            }
        }
        if (line.start.size() >= KeyLengthLimit) line.keyKnown = true;
    }
    return text;
}

std::unique_ptr<TrafficFile> TrafficFile::Create(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TrafficFile>(new TrafficFile(file));
}

TrafficFile::~TrafficFile() {
    Close();
}

void TrafficFile::TrafficRecorded(const TrafficEntry& entry) {
    if (file_ == nullptr || writeError_ != 0) return;
    const std::string line = TrafficLine(entry) + '\n';
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        writeError_ = errno != 0 ? errno : EIO;
}

std::string TrafficFile::Close() {
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno;
        file_ = nullptr;
    }
    return writeError_ != 0 ? std::strerror(writeError_) : "";
}

}  // namespace brevant
