/*
 * Turns the model's values into the codes of the configuration text and back. Each function is one
 * lookup over a fixed table from vocabulary.h. Lookups from text to code use FindValue on the text
 * column. Lookups back use FindCode, or a plain loop over another column, in table order, so the
 * first match wins. When nothing matches, a function falls back to a fixed entry, returns nullptr,
 * or hands back its own input, as each declaration's comment says.
 */
#include "model/vocabulary.h"

#include "base/numbers.h"

namespace brevant {

namespace {

// The mirror of FindValue, searching the code column instead of the text column; the comparison is
// exact, so " 1" or "01" matches no code "1".
template <std::size_t N>
const CodedValue* FindCode(const std::array<CodedValue, N>& set, std::string_view code) {
    for (const CodedValue& entry : set) {
        if (code == entry.code) return &entry;
    }
    return nullptr;
}

// What a code or a value outside its set stands for; a text its set lacks would not compile.
constexpr const char* Unipolar = Member(Polarities, "UNIP");
constexpr const char* Bipolar = Member(Polarities, "BIP");
// The code of the mode every text outside the set is sent as.
const char* FtpCode() {
    // Looks up FTP's own entry to reach its code, which is "1" in the current ModemModes.
    return FindValue(ModemModes, Member(ModemModes, "FTP"))->code;
}

}  // namespace

const char* GainCodeOf(std::string_view range) {
    const AnalogRange* entry = FindValue(AnalogRanges, range);
    // Example: "100" is not a listed range, so the front entry, "2500", gives code "1".
    return entry != nullptr ? entry->gainCode : AnalogRanges.front().gainCode;
}

const char* RangeOfGainCode(std::string_view gainCode) {
    for (const AnalogRange& entry : AnalogRanges) {
        if (gainCode == entry.gainCode) return entry.text;
    }
    return nullptr;
}

// Matches the sensor file's spelling, so "635mV" gives "625", while "625mV" matches no entry and
// gives nullptr.
const char* RangeOfSensorRange(std::string_view sensorRange) {
    for (const AnalogRange& entry : AnalogRanges) {
        if (sensorRange == entry.sensorText) return entry.text;
    }
    return nullptr;
}

const char* PolarityCodeOf(std::string_view polarity) {
    const CodedValue* entry = FindValue(Polarities, polarity);
    return entry != nullptr ? entry->code : Polarities.front().code;
}

const char* PolarityOfCode(std::string_view code) {
    const CodedValue* entry = FindCode(Polarities, code);
    return entry != nullptr ? entry->text : Unipolar;
}

const char* PolarityOfSensorPolarity(std::string_view sensorPolarity) {
    // The comparison is exact: "Unipolar" or "UNIPOLAR" gives BIP.
    return sensorPolarity == "unipolar" ? Unipolar : Bipolar;
}

char DigitalTypeKeyOf(std::string_view type) {
    const DigitalType* entry = FindValue(DigitalTypes, type);
    return entry != nullptr ? entry->key : '\0';
}

const char* DigitalTypeOfKey(char key) {
    for (const DigitalType& entry : DigitalTypes) {
        if (key == entry.key) return entry.text;
    }
    return nullptr;
}

const char* DigitalTypeOfSensorWord(std::string_view word) {
    for (const DigitalType& entry : DigitalTypes) {
        if (word == entry.sensorWord) return entry.text;
    }
    return nullptr;
}

std::string_view DataFormatCodeOf(std::string_view format) {
    const CodedValue* entry = FindValue(DataFormats, format);
    // The fallback is the caller's own view, so the result is only valid as long as the storage
    // behind format.
    return entry != nullptr ? std::string_view(entry->code) : format;
}

std::string_view DataFormatOfCode(std::string_view code) {
    const CodedValue* entry = FindCode(DataFormats, code);
    // As above, an unknown code comes back as the same view, valid only as long as code's storage.
    return entry != nullptr ? std::string_view(entry->text) : code;
}

const char* FtpCodeOf(std::string_view modemMode) {
    const CodedValue* entry = FindValue(ModemModes, modemMode);
    // An empty or misspelt mode falls to FtpCode, so it is sent as "1".
    return entry != nullptr ? entry->code : FtpCode();
}

const char* ModemModeOfFtpCode(std::string_view code) {
    const CodedValue* entry = FindCode(ModemModes, code);
    return entry != nullptr ? entry->text : nullptr;
}

const char* DeviceNameForCode(std::string_view code) {
    const CodedValue* entry = FindCode(DeviceTypes, code);
    return entry != nullptr ? entry->text : nullptr;
}

std::optional<int> LoggerBaudRate(std::string_view text) {
    // Only the eight texts of LoggerBaudRates pass, so "4800", "9600 " or "" give nullopt before
    // any parsing; the parse only ever sees a listed text.
    if (!Holds(LoggerBaudRates, text)) return std::nullopt;
    return ParseDecimal<int>(text);
}

}  // namespace brevant
