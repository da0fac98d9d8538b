// How the settings tables write a row: its kind and range follow from its binding unless the
// row says otherwise. Shared by the tables' sources alone.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/settingstables.h"
#include "model/vocabulary.h"

namespace brevant {

class TableRow {
public:
    TableRow(std::string label, int control, FieldBinding binding, std::string meaning) {
        row_.label = std::move(label);
        row_.name = row_.label;
        row_.control = control;
        row_.binding = std::move(binding);
        row_.meaning = std::move(meaning);
        switch (row_.binding.kind) {
            case BindingKind::Flag: row_.kind = SettingKind::Flag; break;
            case BindingKind::Signed:
            case BindingKind::Unsigned:
            case BindingKind::Byte: row_.kind = SettingKind::WholeNumber; break;
            case BindingKind::Float: row_.kind = SettingKind::Decimal; break;
            case BindingKind::Text: row_.kind = SettingKind::Text; break;
        }
        const char* range = KindRange(row_.binding.kind);
        if (row_.binding.kind == BindingKind::Text) range = "free text";
        if (row_.binding.kind == BindingKind::Float) range = "a number with a decimal point";
        row_.range = range;
    }

    TableRow&& Cell(std::string cell) && {
        row_.name = row_.label + " " + cell;
        row_.cell = std::move(cell);
        return std::move(*this);
    }
    // A check box in another setting's row, named by its caption.
    TableRow&& Beside(std::string label) && {
        row_.label = std::move(label);
        return std::move(*this);
    }
    TableRow&& Unit(std::string unit) && {
        row_.unit = std::move(unit);
        return std::move(*this);
    }
    TableRow&& Range(std::string range) && {
        row_.range = std::move(range);
        return std::move(*this);
    }
    TableRow&& ReadOnly() && {
        row_.readOnly = true;
        return std::move(*this);
    }
    TableRow&& Secret() && {
        row_.kind = SettingKind::Secret;
        return std::move(*this);
    }
    // A drop-down list; closed: the logger takes no other value.
    template <typename Entry, std::size_t N>
    TableRow&& Choice(const std::array<Entry, N>& set, bool closed) && {
        row_.kind = SettingKind::Choice;
        row_.range = OneOf(set);
        for (const Entry& entry : set) row_.choices.emplace_back(TextOf(entry));
        row_.closedList = closed;
        return std::move(*this);
    }
    // A setting of one channel of a grid form, under its column.
    TableRow&& InChannel(std::string column,
                         std::function<bool(const ConfigurationModel&)> inUse) && {
        row_.cell = std::move(column);
        row_.name = row_.label + " " + row_.cell;
        row_.channel = true;
        row_.inUse = std::move(inUse);
        return std::move(*this);
    }
    // A list whose items the form fills itself, such as the sensors offered on a channel.
    TableRow&& OpenChoice(std::string range) && {
        row_.kind = SettingKind::Choice;
        row_.range = std::move(range);
        return std::move(*this);
    }
    TableRow&& Save(int place) && {
        row_.saveOrder = place;
        return std::move(*this);
    }

    operator SettingRow() && { return std::move(row_); }

private:
    SettingRow row_;
};

}  // namespace brevant
