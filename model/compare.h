// Two configurations compared setting by setting. Both are written as configuration text and
// matched line by line by what each line sets: a key line by its key, a channel line by its kind
// and channel and then field by field. Each difference is named as the form names the setting
// ("Name", "AIN3 MEASURE", "OUT12 Alias", "P4 a1", "Rule 5 TYPE", "SMS 7"). Secrets (the PIN and
// the passwords) are compared but shown as "****".
#pragma once

#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant {

// Where a setting is edited: the form (1 to 8) and the control number there; 0 and 0 when no
// form shows it.
struct SettingPlace {
    int form = 0;
    int control = 0;
};

struct SettingDifference {
    std::string setting;  // as the form names it: "Name", "AIN3 MEASURE", "SMS 7"
    std::string left;     // the value on the left; "" when the left has no such line
    std::string right;
    SettingPlace place;
};

// Every setting whose value differs, in the order of the configuration text. Empty when the
// two configurations would write the same text.
std::vector<SettingDifference> CompareConfigurations(const ConfigurationModel& left,
                                                     const ConfigurationModel& right);

// One line per difference: "SETTING: LEFT -> RIGHT" (an empty value shown as "(empty)").
std::string DifferencesText(const std::vector<SettingDifference>& differences);

}  // namespace brevant
