/*
 * Returns a table's rows as pointers into table.rows, ordered either by saveOrder or by the
 * layout's index list, or in the rows' own order when that list is empty.
 */
#include "model/settingstables.h"

#include <algorithm>

namespace brevant {

std::vector<const SettingRow*> InSaveOrder(const SettingsTable& table) {
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : table.rows) rows.push_back(&row);
    // The sort is stable, so rows with equal saveOrder keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const SettingRow* a, const SettingRow* b) {
        return a->saveOrder < b->saveOrder;
    });
    return rows;
}

std::vector<const SettingRow*> InLayoutOrder(const SettingsTable& table) {
    std::vector<const SettingRow*> rows;
    if (table.layout.empty()) {
        for (const SettingRow& row : table.rows) rows.push_back(&row);
    } else {
        // at() throws std::out_of_range for an index past the last row.
        for (std::size_t index : table.layout) rows.push_back(&table.rows.at(index));
    }
    return rows;
}

}  // namespace brevant
