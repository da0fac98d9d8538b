// The early-warning form's tables: the rules with their flags, and the SMS numbers.
#include "model/settingstables.h"

#include <string>
#include <utility>

#include "model/formcontrols.h"
#include "model/tablerow.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

// Builds one table for all 16 rules, with 22 rows per rule (six settings, then sixteen flags), 352
// rows in all. Rule k takes its control numbers from RuleNumbers[k] and FlagNumbers[k].
SettingsTable BuildRules() {
    using W = WarningRule;
    SettingsTable table{EwsForm, {}, {}};
    // The INPUT choices, 33 in all: "0", then O1 to O32. They and closedList are set on the row
    // after OpenChoice returns it.
    std::vector<std::string> outputs{"0"};
    for (int o = 1; o <= OutputChannels; ++o) outputs.push_back("O" + std::to_string(o));
    for (std::size_t k = 0; k < WarningRules; ++k) {
        const controls::RuleControls& n = controls::RuleNumbers[k];
        const std::string rule = "Rule " + std::to_string(k + 1);
        // Binds a Text row to one string member of rule k.
        const auto text = [k](std::string W::*member) {
            return Text(ChannelField(&ConfigurationModel::Warnings, k, member));
        };
        // Passed to every row of the rule, so all 22 rows share one test. The rule counts only
        // when its Type is neither empty nor "NONE".
        const auto active = [k](const ConfigurationModel& m) {
            const std::string& type = m.Warnings[k].Type;
            return !type.empty() && type != "NONE";
        };
        SettingRow input = TableRow(rule, n.input, text(&W::Input),
                                    "The output this early-warning rule watches; 0 means none.")
                               .OpenChoice("0 (none) or O1 to O32")
                               .InChannel("INPUT", active);
        input.choices = outputs;
        input.closedList = true;
        table.rows.push_back(std::move(input));
        table.rows.push_back(
            TableRow(rule, n.type, text(&W::Type),
                     "The kind of warning; NONE switches the rule off. MORE and LESS "
                     "can produce many SMS messages.")
                .Choice(WarningTypes, true)
                .InChannel("TYPE", active));
        table.rows.push_back(TableRow(rule, n.logInt, text(&W::LogInt),
                                      "One of the rule's two intervals (LOGINT), sent as typed.")
                                 .InChannel("LOGINT", active));
        table.rows.push_back(TableRow(rule, n.modemInt, text(&W::ModemInt),
                                      "One of the rule's two intervals (MODEMINT), sent as typed.")
                                 .InChannel("MODEMINT", active));
        table.rows.push_back(TableRow(rule, n.alarm, text(&W::Alarm), "The rule's alarm text.")
                                 .InChannel("ALARM", active));
        table.rows.push_back(
            TableRow(rule, n.units, text(&W::Units), "The units of the rule's alarm.")
                .InChannel("UNITS", active));
        // t is 0-based; the label, T1 to T16, is t + 1, and the control is FlagNumbers[k][t].
        for (std::size_t t = 0; t < SmsNumberCount; ++t) {
            const std::string number = std::to_string(t + 1);
            table.rows.push_back(TableRow(rule, controls::FlagNumbers[k][t],
                                          brevant::Flag([k, t](ConfigurationModel& m) -> int32_t& {
                                              // Returns a reference, so the row reads and writes
                                              // the flag in the model directly. at() throws
                                              // std::out_of_range on a bad index.
                                              return m.Warnings.at(k).T.at(t);
                                          }),
                                          "The rule's flag T" + number +
                                              ", one of sixteen: one for each SMS number, T" +
                                              number + " for SMS Number" + number + ".")
                                     .InChannel("T" + number, active));
        }
    }
    return table;
}

// One row per SMS number, with controls from controls::SmsNumbers. The row's name is replaced by
// the shorter "SMS n".
SettingsTable BuildSmsNumbers() {
    SettingsTable table{EwsForm, {}, {}};
    for (std::size_t s = 0; s < SmsNumberCount; ++s) {
        const std::string number = std::to_string(s + 1);
        SettingRow row = TableRow(
            "SMS Number" + number, controls::SmsNumbers[s],
            Text([s](ConfigurationModel& m) -> std::string& { return m.Modem.SmsNumbers.at(s); }),
            "SMS Number" + number + ": the phone number that flag T" + number +
                " of the early-warning rules stands for.");
        row.name = "SMS " + number;
        // Uses inUse rather than InChannel: a number counts only when it is not empty.
        row.inUse = [s](const ConfigurationModel& m) { return !m.Modem.SmsNumbers[s].empty(); };
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace

// A function-local static, built on the first call with thread-safe initialization. The reference
// stays valid for the rest of the program.
const SettingsTable& RuleSettingsTable() {
    static const SettingsTable table = BuildRules();
    return table;
}

const SettingsTable& SmsNumberSettingsTable() {
    static const SettingsTable table = BuildSmsNumbers();
    return table;
}

}  // namespace brevant
