// The configuration text's line kinds: a table of the key lines, one function per channel-line
// kind. The setup-file writer, the upload to the logger, the reader and the logger simulator all
// take their lines from here, so a line is spelled the same on disk, on the wire and in a reply.
// Each returns the line's text without its terminator (CR LF in a setup file, CR to the logger).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/configurationmodel.h"
#include "model/settingbinding.h"

namespace brevant::configlines {

// Number formats shared with the parser's callers and tests.
std::string FormatFixed3(double value);       // "%1.3f" and "%4.3f" (both give three decimals)
std::string FormatCoefficient(double value);  // "%1.7g" with a three-digit exponent: 1e-008

// How a key line's value is written and read.
enum class KeyFormat {
    Field,         // the field's value: a text as it stands, a flag as 0 or 1, a whole number, a
                   // float with three decimals
    DataFormat,    // the data format's code: "Default" is 0, "CSV" 1
    Ftp,           // the modem mode's code: "EMAIL" is 0, "FTP" 1
    OnTime,        // "hour:minute:00"
    Blank,         // written as the key and blanks; a value the logger reports is read as text
    SerialNumber,  // read as text, and names the logger's model
    Version,       // read from the word on to the end of the line
    Ignored,       // read and ignored, so that it is taken for no other line
    Time,          // "h:m:s" as typed
    Date,          // "d.m.y" as typed
    Ews,           // 0 or 1; any other value is left alone
    SmsNumber,     // the number 1 to 16, then the text
};

// The logger's answer that holds the line: the system query's, the modem query's, or neither.
enum class LineGroup { System, Modem, Other };

// Where the upload sends a line: among the lines before the channel lines, after them, or
// on its own (the clock, the early warning, the serial speed, the SMS numbers) or not at all.
enum class UploadPart { Alone, BeforeChannels, AfterChannels };

// One line kind that starts with its key and a blank: "MeasInterval 60".
struct KeyLine {
    std::string_view key;
    KeyFormat format;
    std::optional<FieldBinding> field;  // none for OnTime and the logger's own lines
    LineGroup group;
    std::string_view unit;  // what the logger writes after the value (" sec"); the reader drops
                            // trailing characters of it
    int search;             // the reader tries the keys in this order, 1 first
    bool written;           // the writer's key lines, in the table's order
    UploadPart upload;
    int uploadOrder;  // within its part
    int progress;     // the upload's progress once the line is acknowledged; -1 for none
    bool secret;      // a PIN or password: shown as "****"
};

// Every key line, in the order a setup file holds them; the lines the writer leaves out last.
const std::vector<KeyLine>& KeyLines();
// The key line of this key; throws std::out_of_range for a key that is none.
const KeyLine& KeyLineOf(std::string_view key);
// The line as the writer writes it, e.g. "LogInterval 600"; a Blank line has three blanks.
std::string LineText(const KeyLine& line, const ConfigurationModel& model);
// LineText of the line of this key.
std::string Line(std::string_view key, const ConfigurationModel& model);
// The key followed by blanks and never a value: "ModemNumber   ".
std::string BlankLine(const KeyLine& line, int blanks);

std::string Ews(int32_t flag);                              // "EWS 0" or "EWS 1"
std::string SmsNumber(const ModemSettings& m, int number);  // number 1..16
std::string SaveConfig();                                   // "SaveConfig"
std::string Date(const DateText& d);                        // "Date d.m.y" as typed
std::string Time(const TimeText& t);                        // "Time h:m:s" as typed

// Channel lines; channel is the 1-based number.
std::string Analog(const ConfigurationModel& model, int channel);  // both formats, by channel
std::string Digital(const ConfigurationModel& model, int channel);
std::string Internal(const ConfigurationModel& model, int channel);
std::string Serial(const ConfigurationModel& model, int channel);
std::string Output(const ConfigurationModel& model, int channel);
std::string Warning(const ConfigurationModel& model, int channel);
std::string Poly(const ConfigurationModel& model, int channel);

// The line as it may be shown to a user or a log: the value of a PIN or password line is
// replaced by "****" (its terminator kept); every other line comes back unchanged.
std::string MaskSecrets(const std::string& line);

}  // namespace brevant::configlines
