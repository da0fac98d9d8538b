/*
 * Turns a ConfigurationModel into a printable sheet and then turns that sheet into HTML.
 * MakeConfigurationSheet walks SettingDescriptions in order and drops each setting whose row is
 * not in use or that holds nothing worth printing. It puts the rest into one section per run of
 * the same form and one line per run of the same channel. ConfigurationSheetHtml writes a heading
 * table, the notes and one table per section, escaping each text taken from the model. sheet.notes
 * is not filled here; UnreadLinesNote gives the text of one such note.
 */
#include "model/configsheet.h"

#include <ctime>
#include <utility>

#include "model/settingsreference.h"

namespace brevant {

namespace {

// A setting outside a row is worth a line on paper when it holds something: a flag that is
// on, or a text that is not empty. Numbers always hold something, "0" included.
bool HoldsSomething(const SettingDescription& setting, const std::string& value) {
    // A flag counts only as "1", so an off flag outside a row is left off the sheet.
    if (setting.kind == SettingKind::Flag) return value == "1";
    return !value.empty();
}

// Within a channel every flag is shown, on or off, as the form shows the row; an empty text
// (no sensor chosen, no alias) says nothing and is left out.
bool WorthShowingInRow(const SettingDescription& setting, const std::string& value) {
    return setting.kind == SettingKind::Flag || !value.empty();
}

// Setting "AIN3 MEASURE" in row "AIN3" gives "MEASURE"; a name that does not start with the row
// and a blank is kept whole.
std::string PartAfterRow(const SettingDescription& setting) {
    const std::string prefix = setting.row + " ";
    if (setting.name.compare(0, prefix.size(), prefix) == 0)
        return setting.name.substr(prefix.size());
    return setting.name;
}

SheetSection& SectionFor(ConfigurationSheet& sheet, int form) {
    // Only the last section is checked, so forms in the order 1, 2, 1 give three sections, not
    // two.
    if (sheet.sections.empty() || sheet.sections.back().form != form)
        sheet.sections.push_back(SheetSection{form, FormTitle(form), {}});
    return sheet.sections.back();
}

std::string OrNotReported(const std::string& text) {
    return text.empty() ? "not reported" : text;
}

}  // namespace

ConfigurationSheet MakeConfigurationSheet(const ConfigurationModel& model, std::string source,
                                          std::string made) {
    ConfigurationSheet sheet;
    sheet.station = model.System.Name;
    sheet.serialNumber = model.System.SN;
    sheet.firmware = model.System.Firmware;
    sheet.device = model.PcCom.Device;
    sheet.made = std::move(made);
    sheet.source = std::move(source);
    for (const SettingDescription& setting : SettingDescriptions()) {
        // The tests below look at this raw value; the sheet shows the DisplayValue text.
        const std::string value = setting.value(model);
        SheetLine::Item item{setting.row.empty() ? setting.name : PartAfterRow(setting),
                             DisplayValue(setting, value), setting.unit};
        if (setting.row.empty()) {
            // Each setting outside a row becomes its own line, with an empty channel and exactly
            // one item; the HTML relies on that single item.
            if (!setting.rowInUse(model) || !HoldsSomething(setting, value)) continue;
            SectionFor(sheet, setting.form).lines.push_back(SheetLine{"", {std::move(item)}});
            continue;
        }
        if (!setting.rowInUse(model) || !WorthShowingInRow(setting, value)) continue;
        SheetSection& section = SectionFor(sheet, setting.form);
        // The table lists a row's settings one after the other: a new channel starts a line.
        if (section.lines.empty() || section.lines.back().channel != setting.row)
            section.lines.push_back(SheetLine{setting.row, {}});
        section.lines.back().items.push_back(std::move(item));
    }
    return sheet;
}

std::string UnreadLinesNote(std::size_t count) {
    // A count of 1 gives "1 line" and 0 gives "0 lines".
    return "The file has " + std::to_string(count) + (count == 1 ? " line" : " lines") +
           " not read as written; the sheet shows what was read.";
}

std::string SheetTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r converts to the local time zone. The 16-character result fits the buffer, and a
    // zero from strftime gives "".
    localtime_r(&seconds, &local);
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return "";
    return text;
}

// Escaping these five characters covers element text and attribute values in either kind of quote;
// every other byte passes through as it is.
std::string HtmlEscaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

namespace {

std::string ValueHtml(const SheetLine::Item& item) {
    std::string html = "<b>" + HtmlEscaped(item.value) + "</b>";
    // The non-breaking space keeps a value and its unit on one line.
    if (!item.unit.empty()) html += "&nbsp;" + HtmlEscaped(item.unit);
    return html;
}

void AddHeadingRow(std::string& html, const char* label, const std::string& value) {
    // The label is inserted without escaping, so only literal labels may be passed.
    html += "<tr><th width=\"28%\">" + std::string(label) + "</th><td>" + HtmlEscaped(value) +
            "</td></tr>\n";
}

}  // namespace

std::string ConfigurationSheetHtml(const ConfigurationSheet& sheet) {
    // Kept to what both a browser and the desktop's printing render alike: plain tables with
    // cell borders, no scripts, no outside resources.
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Configuration sheet" +
        (sheet.station.empty() ? std::string() : " - " + HtmlEscaped(sheet.station)) +
        "</title>\n<style>\n"
        "body { font-family: sans-serif; font-size: 9pt; }\n"
        "h1 { font-size: 14pt; margin-bottom: 4pt; }\n"
        "h2 { font-size: 11pt; margin-top: 10pt; margin-bottom: 3pt; }\n"
        "table { border-collapse: collapse; width: 100%; }\n"
        "th, td { border: 1px solid #999999; padding: 2px 4px; text-align: left; "
        "vertical-align: top; }\n"
        "th { background-color: #eeeeee; font-weight: bold; }\n"
        "span.name { color: #555555; }\n"
        "p.note { font-weight: bold; }\n"
        "p.foot { color: #555555; font-size: 8pt; }\n"
        "</style>\n</head>\n<body>\n";
    // The page heading separates the name with ": " and the window title with " - ".
    html += "<h1>Configuration sheet" +
            (sheet.station.empty() ? std::string() : ": " + HtmlEscaped(sheet.station)) +
            "</h1>\n<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\" width=\"100%\">\n";
    AddHeadingRow(html, "Station", sheet.station.empty() ? "(no name)" : sheet.station);
    AddHeadingRow(html, "Serial number", OrNotReported(sheet.serialNumber));
    AddHeadingRow(html, "Firmware", OrNotReported(sheet.firmware));
    AddHeadingRow(html, "Logger model", OrNotReported(sheet.device));
    // The source and the time made are shown as given, even when empty.
    AddHeadingRow(html, "Configuration from", sheet.source);
    AddHeadingRow(html, "Sheet made", sheet.made);
    html += "</table>\n";
    for (const std::string& note : sheet.notes)
        html += "<p class=\"note\">" + HtmlEscaped(note) + "</p>\n";
    for (const SheetSection& section : sheet.sections) {
        html += "<h2>" + HtmlEscaped(section.title) +
                "</h2>\n<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\" width=\"100%\">\n";
        for (const SheetLine& line : section.lines) {
            if (line.channel.empty()) {
                // front() needs at least one item, which each channel-less line from
                // MakeConfigurationSheet has.
                html += "<tr><th width=\"28%\">" + HtmlEscaped(line.items.front().name) +
                        "</th><td>" + ValueHtml(line.items.front()) + "</td></tr>\n";
                continue;
            }
            html += "<tr><th width=\"28%\">" + HtmlEscaped(line.channel) + "</th><td>";
            // A line breaks only between settings, never between a name and its value.
            const char* separator = "";
            for (const SheetLine::Item& item : line.items) {
                html += separator;
                html += "<span class=\"name\">" + HtmlEscaped(item.name) + "</span>&nbsp;" +
                        ValueHtml(item);
                // The separator is set only after the first item, so no separator comes before it.
                separator = " &nbsp; ";
            }
            html += "</td></tr>\n";
        }
        html += "</table>\n";
    }
    html +=
        "<p class=\"foot\">Settings that are not in use are left out. Passwords and the PIN "
        "are shown as ****.</p>\n</body>\n</html>\n";
    return html;
}

}  // namespace brevant
