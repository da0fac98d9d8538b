/*
 * Turns a bound field's value into text by visiting the binding's accessor, and names in words the
 * values each binding kind takes.
 */
#include "model/settingbinding.h"

#include <cstdio>

namespace brevant {

std::string BoundValueText(const FieldBinding& binding, const ConfigurationModel& model) {
    // The accessors hand out a reference for reading and writing alike; this one only reads.
    auto& m = const_cast<ConfigurationModel&>(model);
    return std::visit(
        [&](const auto& access) -> std::string {
            const auto& value = access(m);
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else if constexpr (std::is_same_v<T, float>) {
                char buffer[64];
                // The float is widened to double because snprintf takes its variadic arguments
                // that way; "%.7g" drops trailing zeros, so 2500.0f prints as "2500".
                std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
                return buffer;
            } else {
                // Flag fields are int32_t like Signed ones, so any value but 1, such as 2 or -1,
                // shows as "0".
                if (binding.kind == BindingKind::Flag) return value == 1 ? "1" : "0";
                return std::to_string(value);
            }
        },
        binding.field);
}

const char* KindRange(BindingKind kind) {
    switch (kind) {
        case BindingKind::Flag: return "on or off";
        case BindingKind::Signed: return "-2147483648 to 2147483647";
        case BindingKind::Unsigned: return "0 to 4294967295";
        case BindingKind::Byte: return "0 to 255";
        case BindingKind::Text:
        case BindingKind::Float: return "";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "";
}

}  // namespace brevant
