/*
 * A JSON value tree is built with Array, Object, Add and Set and written recursively by Write,
 * which escapes every string and key through JsonQuoted. WriteJsonDocument writes a whole document
 * followed by its line end.
 */
#include "cli/json.h"

#include <utility>

namespace brevant::cli {

JsonValue::JsonValue(bool value) : kind_(Kind::Bool), boolean_(value) {}
JsonValue::JsonValue(int value) : kind_(Kind::Number), number_(value) {}
JsonValue::JsonValue(std::int64_t value) : kind_(Kind::Number), number_(value) {}
JsonValue::JsonValue(std::string value) : kind_(Kind::String), text_(std::move(value)) {}
JsonValue::JsonValue(const char* value) : kind_(Kind::String), text_(value) {}

JsonValue JsonValue::Tenths(std::int64_t tenths) {
    JsonValue value(tenths);
    // The value stays an integer count of tenths, so no floating-point rounding enters the output.
    value.tenths_ = true;
    return value;
}

JsonValue JsonValue::Array() {
    return JsonValue(Kind::Array);
}
JsonValue JsonValue::Object() {
    return JsonValue(Kind::Object);
}

JsonValue& JsonValue::Add(JsonValue item) {
    items_.push_back(std::move(item));
    return *this;
}

// Keys and values go into parallel vectors, keeping keys_[i] paired with items_[i] in insertion
// order; a key set twice is written twice.
JsonValue& JsonValue::Set(std::string key, JsonValue value) {
    keys_.push_back(std::move(key));
    items_.push_back(std::move(value));
    return *this;
}

void JsonValue::Write(std::ostream& out, int depth) const {
    switch (kind_) {
        case Kind::Null: out << "null"; return;
        case Kind::Bool: out << (boolean_ ? "true" : "false"); return;
        case Kind::Number:
            if (!tenths_) {
                out << number_;
            } else {
                // Sign and magnitude are written apart because integer division truncates toward
                // zero: -5 would otherwise give 0 and -5, while this gives -0.5. Likewise 25 gives
                // 2.5 and 7 gives 0.7.
                out << (number_ < 0 ? "-" : "") << (number_ < 0 ? -number_ : number_) / 10 << '.'
                    << (number_ < 0 ? -number_ : number_) % 10;
            }
            return;
        case Kind::String: out << JsonQuoted(text_); return;
        case Kind::Array:
        case Kind::Object: break;
    }
    const bool object = kind_ == Kind::Object;
    // An empty array or object is written on one line, as "[]" or "{}".
    if (items_.empty()) {
        out << (object ? "{}" : "[]");
        return;
    }
    // Each item sits two spaces deeper than its bracket: at depth 0 the items are indented two
    // spaces and the closing bracket none.
    const std::string indent(2 * (depth + 1), ' ');
    out << (object ? "{" : "[");
    for (std::size_t i = 0; i < items_.size(); ++i) {
        out << (i == 0 ? "\n" : ",\n") << indent;
        if (object) out << JsonQuoted(keys_[i]) << ": ";
        items_[i].Write(out, depth + 1);
    }
    out << "\n" << std::string(2 * depth, ' ') << (object ? "}" : "]");
}

std::string JsonQuoted(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (code < 0x20 || code >= 0x7F) {
            quoted += "\\u00";
            quoted += Hex[code >> 4];
            quoted += Hex[code & 0xF];
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

void WriteJsonDocument(std::ostream& out, const JsonValue& document) {
    document.Write(out);
    out << "\n";
}

}  // namespace brevant::cli
