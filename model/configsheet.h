// The printable configuration sheet that technicians file with a site visit: every setting in
// use, form by form, with the logger's identity and when and from what the sheet was made.
// Built here once, without Qt, so that File > Print and the command line's report print the
// very same sheet.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant {

// One line of a form's table: a setting that belongs to no channel, or a channel with every
// setting of its row.
struct SheetLine {
    struct Item {
        std::string name;   // within a channel the setting's own part ("RANGE"), else its name
        std::string value;  // as the form shows it, secrets masked and flags as on/off
        std::string unit;   // "" where there is none
    };
    std::string channel;  // "AIN3", "Rule 2", "P4"; "" for a setting of its own
    std::vector<Item> items;
};

struct SheetSection {
    int form = 0;       // the form's toolbar number, or PcComGroup
    std::string title;  // FormTitle(form)
    std::vector<SheetLine> lines;
};

struct ConfigurationSheet {
    std::string station;  // the station's Name
    std::string serialNumber;
    std::string firmware;
    std::string device;                  // the logger's model
    std::string made;                    // when the sheet was made, as printed
    std::string source;                  // the file or logger the configuration came from
    std::vector<std::string> notes;      // said under the heading, e.g. lines a file could not give
    std::vector<SheetSection> sections;  // the forms in toolbar order, PC COM last; none empty
};

// The sheet of model: settings in use are those of a row in use (a measured channel, an output
// with an input, a rule with a type, a polynomial not all zero) and, outside rows, those with a
// value or a flag that is on. made and source are printed as given.
ConfigurationSheet MakeConfigurationSheet(const ConfigurationModel& model, std::string source,
                                          std::string made);

// The sheet's note on a setup file with count lines not read as written ("check" findings).
std::string UnreadLinesNote(std::size_t count);

// "2026-12-17 14:02" in the PC's local time: how the sheet prints when it was made.
std::string SheetTimeText(std::chrono::system_clock::time_point when);

// The sheet as one HTML page, its own styles included, every text escaped; what is printed,
// previewed and written by the report command.
std::string ConfigurationSheetHtml(const ConfigurationSheet& sheet);

// "&lt;", "&amp;", ...: text made safe inside HTML elements and attribute values.
std::string HtmlEscaped(const std::string& text);

}  // namespace brevant
