// JSON documents for scripts: a value built in memory and written as one document.
//
// Strings here are the program's bytes (setup-file values, file names, the logger's text), which
// need not be UTF-8. Each byte is written as one character: bytes 0x80 to 0xFF as \u0080 to
// \u00FF, so a reader that encodes a string as ISO 8859-1 gets the bytes back exactly, and the
// document itself is plain ASCII, valid whatever the bytes were.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace brevant::cli {

class JsonValue {
public:
    JsonValue() = default;  // null
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(std::int64_t value);
    JsonValue(std::string value);
    JsonValue(const char* value);

    // A number with one decimal, given in tenths: 25 is written 2.5 (durations in seconds).
    static JsonValue Tenths(std::int64_t tenths);
    static JsonValue Array();
    static JsonValue Object();

    // Appends to an array.
    JsonValue& Add(JsonValue item);
    // Adds a member to an object; members are written in the order they were set.
    JsonValue& Set(std::string key, JsonValue value);

    // Two-space indented, without a line end after the last bracket.
    void Write(std::ostream& out, int depth = 0) const;

private:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    explicit JsonValue(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    std::int64_t number_ = 0;
    bool tenths_ = false;  // number_ counts tenths
    std::string text_;
    std::vector<JsonValue> items_;   // an array's items, or an object's member values
    std::vector<std::string> keys_;  // an object's member names, one per item
};

// bytes as a quoted JSON string: '"' and '\' escaped with a backslash, every other byte below
// 0x20 or from 0x7F on as \u00XX.
std::string JsonQuoted(std::string_view bytes);

// The document and a line end: what a command with --json writes to standard output.
void WriteJsonDocument(std::ostream& out, const JsonValue& document);

}  // namespace brevant::cli
