// The configuration text: writing a whole model as a setup file, and the one reader of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/configurationmodel.h"
#include "model/vocabulary.h"

namespace brevant {

// Where the writer puts its bytes; a failing sink throws.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

class StringSink : public ByteSink {
public:
    void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

// The whole model as a setup file: 171 lines, each ended by CR LF, 8-bit characters.
void WriteConfigurationText(const ConfigurationModel& model, ByteSink& sink);

// The logger reads a line of at most this many bytes, its terminator included; a longer one
// it would cut.
inline constexpr std::size_t LoggerLineBytes = 127;

// The lines of the model that the logger could not take whole, as the upload would send them
// (the clock lines included), each with its terminator. Empty when every line fits.
std::vector<std::string> LinesTooLongForLogger(const ConfigurationModel& model);

// Told about every line that the parser skips or uses only in part, and about a number, switch,
// date or time key with no value (read as before, a number as 0, but never written so by this
// program). line is the 1-based number of the CR-ended line within the text handed to the parser.
class ParseObserver {
public:
    virtual ~ParseObserver() = default;
    virtual void LineNotUsed(int line, const std::string& what) = 0;
    // A setting was read from the line into the model (a channel line's number field alone, an
    // output's L field and "SystemOnTime" read none). Lets a reader tell a text that sets
    // nothing at all.
    virtual void SettingRead(int /*line*/) {}
};

// Reads configuration text into the model; what it cannot use it skips. The text ends at
// length or at its first zero byte. Only CR-ended lines are read.
void ParseConfigurationText(ConfigurationModel& model, const char* text, std::size_t length,
                            ParseObserver* observer = nullptr);

}  // namespace brevant
