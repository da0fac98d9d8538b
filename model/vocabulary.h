// The value sets of the configuration, each kept once: the writer, the parser, the defaults,
// the logger simulator and the forms' drop-down lists all take them from here. Every table is in
// the order a form lists it, so a list is filled by walking its table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevant {

// A value as the model keeps it and the forms show it, and the code that stands for it in the
// configuration text.
struct CodedValue {
    const char* text;
    const char* code;
};

// Input ranges of AIN9 to AIN20 in mV (the analog form's RANGE list). gainCode is the "G=" field
// of the analog line; sensorText is how the sensor file writes the range (635mV for 625).
struct AnalogRange {
    const char* text;
    const char* gainCode;
    const char* sensorText;
};

inline constexpr std::array<AnalogRange, 8> AnalogRanges = {{
    {"2500", "1", "2500mV"},
    {"1250", "2", "1250mV"},
    {"625", "3", "635mV"},
    {"312", "4", "312mV"},
    {"156", "5", "156mV"},
    {"78", "6", "78mV"},
    {"39", "7", "39mV"},
    {"19", "8", "19mV"},
}};

// Polarity of AIN9 to AIN20 (POLARITY list); the code is the "U=" field.
inline constexpr std::array<CodedValue, 2> Polarities = {{{"BIP", "0"}, {"UNIP", "1"}}};

// Measuring modes of a digital input (TYPE list). key is the field that the digital line sets
// to 1 for the mode; sensorWord is how the sensor file writes it.
struct DigitalType {
    const char* text;
    char key;
    const char* sensorWord;
};

inline constexpr std::array<DigitalType, 3> DigitalTypes = {{
    {"FREQ", 'F', "freq"},
    {"COUNT", 'C', "count"},
    {"TIME", 'T', "time"},
}};

// The serial inputs form: the logger's own ports (COM), line speeds (BRATE), data bits (BITS),
// parity (PARITY) and stop bits (STOPB) of an instrument on them. The line carries them as text.
inline constexpr std::array<const char*, 2> SerialInputPorts = {"COM1", "COM2"};
inline constexpr std::array<const char*, 10> SerialInputBaudRates = {
    "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
inline constexpr std::array<const char*, 2> SerialDataBits = {"7", "8"};
inline constexpr std::array<const char*, 3> SerialParities = {"None", "Even", "Odd"};
inline constexpr std::array<const char*, 2> SerialStopBits = {"1", "2"};

// Speeds of the logger's serial ports 1 and 2 (the system form's Serial1 and Serial2 lists).
// Port 2 is the line to the PC, so it is also the speed the logger answers at.
inline constexpr std::array<const char*, 8> LoggerBaudRates = {"300",   "1200",  "2400",  "9600",
                                                               "19200", "38400", "57600", "115200"};

// Speeds of the PC's port (the baud list of every form's PC COM group).
inline constexpr std::array<const char*, 7> PcBaudRates = {"1200",  "2400",  "9600",  "19200",
                                                           "38400", "57600", "115200"};

// Formats of the logger's data (DataFormat list); the code is the "DataFormat" line's value.
inline constexpr std::array<CodedValue, 4> DataFormats = {{
    {"Default", "0"},
    {"CSV", "1"},
    {"2", "2"},
    {"3", "3"},
}};

// Kinds of early-warning rule (the warning form's TYPE list), sent as they stand.
inline constexpr std::array<const char*, 15> WarningTypes = {
    "NONE", "MORE", "MORE10M", "MORE24H", "LESS", "LESS10M", "LESS24H", "WL1",
    "WL2",  "WL3",  "RG10M",   "RG1H",    "RG6H", "RG24H",   "DOOR"};

// How data leave the logger (ModemMode list); the code is the "Ftp" line's value.
inline constexpr std::array<CodedValue, 2> ModemModes = {{{"EMAIL", "0"}, {"FTP", "1"}}};

// The logger models; the code is the fifth and sixth characters of the serial number.
inline constexpr std::array<CodedValue, 9> DeviceTypes = {{
    {"Talmar", "01"},
    {"BrevantGSM", "02"},
    {"BrevantWXT", "03"},
    {"Ventoria", "04"},
    {"Aquarel16", "05"},
    {"AquarelEWS", "06"},
    {"CubetaSE", "07"},
    {"Aquarel17", "08"},
    {"Palmeta", "09"},
}};

// The fixed names of the internal quantities IIN1 to IIN19.
inline constexpr std::array<const char*, 19> InternalInputNames = {
    "V3V",   "VRTC", "VPOWER", "VOUT",  "VMAIN", "PA",  "GSM",  "RG10M",    "RG1H",     "RG6H",
    "RG24H", "A-B",  "IIN13",  "IIN14", "TD",    "QNH", "ACCU", "SUM1_24H", "SUM2_24H",
};

// ---- Looking values up ----------------------------------------------------------------------

constexpr const char* TextOf(const char* value) {
    return value;
}
template <typename Entry>
constexpr const char* TextOf(const Entry& value) {
    return value.text;
}

// The entry whose text is text, compared exactly; nullptr when the set does not hold it.
template <typename Entry, std::size_t N>
constexpr const Entry* FindValue(const std::array<Entry, N>& set, std::string_view text) {
    for (const Entry& entry : set) {
        if (std::string_view(TextOf(entry)) == text) return &entry;
    }
    return nullptr;
}

template <typename Entry, std::size_t N>
constexpr bool Holds(const std::array<Entry, N>& set, std::string_view text) {
    return FindValue(set, text) != nullptr;
}

// The set's values in words, for a setting's range: "one of 9600, 19200 or 115200".
template <typename Entry, std::size_t N>
std::string OneOf(const std::array<Entry, N>& set) {
    std::string text = "one of ";
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += i + 1 == N ? " or " : ", ";
        text += TextOf(set[i]);
    }
    return text;
}

// The set's own text for a value. Meant for constants: evaluated at compile time, a text that is
// not in the set does not compile, so a default can never drift from its list.
// (By index, not by pointer: the sanitizers' pointer checks are not constant expressions.)
template <typename Entry, std::size_t N>
constexpr const char* Member(const std::array<Entry, N>& set, std::string_view text) {
    std::size_t index = 0;
    while (index < N && std::string_view(TextOf(set[index])) != text) ++index;
    if (index == N) throw std::logic_error("not a value of this set");
    return TextOf(set[index]);
}

// ---- Codes of the configuration text --------------------------------------------------------
// Each pair is the writer's and the parser's side of one field. Where the text may hold a value
// outside the set, the comment says what it becomes.

// "G=": a range outside the set is sent as full scale, code 1.
const char* GainCodeOf(std::string_view range);
// nullptr for a code outside 1 to 8.
const char* RangeOfGainCode(std::string_view gainCode);
// The range that a sensor's range text selects; nullptr when it selects none.
const char* RangeOfSensorRange(std::string_view sensorRange);

// "U=": "1" for UNIP and "0" for anything else; read back, "0" is BIP and any other code UNIP.
const char* PolarityCodeOf(std::string_view polarity);
const char* PolarityOfCode(std::string_view code);
// The polarity a sensor selects: "unipolar" exactly gives UNIP, anything else BIP.
const char* PolarityOfSensorPolarity(std::string_view sensorPolarity);

// The field a digital line sets to 1 for a type; 0 for a type outside the set.
char DigitalTypeKeyOf(std::string_view type);
// nullptr for a key that names no type.
const char* DigitalTypeOfKey(char key);
// The type for a sensor file's word ("count" gives COUNT); nullptr for any other word.
const char* DigitalTypeOfSensorWord(std::string_view word);

// "DataFormat": a value outside the set is sent and read as it stands.
std::string_view DataFormatCodeOf(std::string_view format);
std::string_view DataFormatOfCode(std::string_view code);

// "Ftp": "0" for EMAIL and "1" for any other mode; read back, nullptr for a code other than
// "0" and "1".
const char* FtpCodeOf(std::string_view modemMode);
const char* ModemModeOfFtpCode(std::string_view code);

// The logger model of a two-digit code; nullptr for an unknown code.
const char* DeviceNameForCode(std::string_view code);

// The speed in bits per second when text is one of the logger's port speeds.
std::optional<int> LoggerBaudRate(std::string_view text);

}  // namespace brevant
