// How a setting reaches its field of the model: through a chain of members or one channel's
// record, with the kind of value the field holds. The forms bind their controls with these, and
// the settings tables, the settings reference and the configuration lines read the same
// bindings, so a field is named once per setting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "model/configurationmodel.h"

namespace brevant {

enum class BindingKind {
    Text,      // edit box or drop-down list: the text as it stands
    Flag,      // check box: 1 checked, 0 not
    Signed,    // 32-bit signed integer
    Unsigned,  // 32-bit unsigned integer
    Byte,      // 8-bit unsigned integer
    Float,     // 32-bit float
};

// Reaches one field of the model with its real type.
template <typename T>
using FieldAccess = std::function<T&(ConfigurationModel&)>;

// A field reached through a chain of members, e.g.
// ModelField(&ConfigurationModel::System, &SystemSettings::Date, &DateText::Day).
template <typename... Members>
auto ModelField(Members... members) {
    return [=](ConfigurationModel & model) -> auto& {
        return (model.*....*members);
    };
}

// A field of the System or the Modem settings, e.g. SystemField(&SystemSettings::Name).
template <typename... Members>
auto SystemField(Members... members) {
    return ModelField(&ConfigurationModel::System, members...);
}
template <typename... Members>
auto ModemField(Members... members) {
    return ModelField(&ConfigurationModel::Modem, members...);
}

// A member of one channel's record, e.g. ChannelField(&ConfigurationModel::Analog, 0,
// &AnalogInput::Measure) for AIN1.
template <typename Record, std::size_t N, typename T>
auto ChannelField(std::array<Record, N> ConfigurationModel::*table, std::size_t index,
                  T Record::*member) {
    return [=](ConfigurationModel& model) -> T& { return (model.*table).at(index).*member; };
}

// A field and the kind of its value. Each kind takes the one field type it fits, so a binding
// of the wrong type does not compile.
struct FieldBinding {
    BindingKind kind;
    std::variant<FieldAccess<std::string>, FieldAccess<int32_t>, FieldAccess<uint32_t>,
                 FieldAccess<uint8_t>, FieldAccess<float>>
        field;
};

inline FieldBinding Text(FieldAccess<std::string> field) {
    return {BindingKind::Text, std::move(field)};
}
inline FieldBinding Flag(FieldAccess<int32_t> field) {
    return {BindingKind::Flag, std::move(field)};
}
inline FieldBinding Signed(FieldAccess<int32_t> field) {
    return {BindingKind::Signed, std::move(field)};
}
inline FieldBinding Unsigned(FieldAccess<uint32_t> field) {
    return {BindingKind::Unsigned, std::move(field)};
}
inline FieldBinding Byte(FieldAccess<uint8_t> field) {
    return {BindingKind::Byte, std::move(field)};
}
inline FieldBinding Float(FieldAccess<float> field) {
    return {BindingKind::Float, std::move(field)};
}

// The field's value as plain text: a flag as "1" or "0", whole numbers in decimal, a float
// with the seven significant digits it holds ("2500", "0.25"), a text as it stands.
std::string BoundValueText(const FieldBinding& binding, const ConfigurationModel& model);

// The values a kind takes in words ("0 to 255", "on or off"); "" for Text and Float, whose
// words depend on the setting.
const char* KindRange(BindingKind kind);

}  // namespace brevant
