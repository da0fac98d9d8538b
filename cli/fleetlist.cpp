/*
 * Reads a fleet list file, parses it as CSV and turns each record into a FleetRow, refusing the
 * whole list at the first bad row with a UsageError that names the file and line. ReadFleetList
 * drives the path: ReadList loads the bytes, ParseCsv splits them into records, IsHeader drops a
 * heading, and then each row's fields are checked. Each row's port and output file are entered
 * into maps that remember the line that first claimed them. DeviceKeys and FileKey turn different
 * spellings of one device or file into one key, so a duplicate is caught by what it reaches rather
 * than by how it is written.
 */
#include "cli/fleetlist.h"

#include <netdb.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "base/comport.h"
#include "base/numbers.h"
#include "cli/command.h"
#include "cli/portarguments.h"
#include "link/portmap.h"
#include "link/serialport.h"

namespace brevant::cli {

namespace {

// A list of every logger of a network is a few kilobytes; anything far larger is no list.
constexpr std::uintmax_t ListByteLimit = 1024 * 1024;

// The cast to unsigned char keeps bytes from 0x80 on from reaching tolower as negative values.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsHeader(const std::vector<std::string>& fields) {
    static const std::vector<std::string> names = {"station", "port", "file", "baud"};
    // A heading has three or four fields matching the names in order, case aside:
    // "Station,Port,File" is one, while "station,port" or "port,station,file" are not.
    if (fields.size() < 3 || fields.size() > names.size()) return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (Lower(fields[i]) != names[i]) return false;
    }
    return true;
}

// Each check comes before the read. A path whose status cannot be read, anything not a regular
// file (a directory, say), and a file over ListByteLimit (1048576 bytes) are all refused.
std::string ReadList(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) throw UsageError("cannot read the list '" + path + "': " + error.message());
    if (!fs::is_regular_file(status))
        throw UsageError("cannot read the list '" + path + "': it is not a regular file");
    if (fs::file_size(path, error) > ListByteLimit)
        throw UsageError("cannot read the list '" + path + "': it is larger than 1 MiB");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError("cannot read the list '" + path + "'");
    // Binary mode keeps CR bytes, which ParseCsv handles itself as part of CRLF line ends.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Where a file is, to tell two names of one file apart from two files.
std::string FileKey(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path absolute = fs::absolute(file, ignored);
    const fs::path canonical = fs::weakly_canonical(absolute, ignored).lexically_normal();
    // weakly_canonical resolves links in the parts of the path that exist; when it fails it yields
    // an empty path, and the absolute path, normalized, is used instead.
    return canonical.empty() ? absolute.lexically_normal().string() : canonical.string();
}

// What a row reaches, whatever its spelling: for a network address each address its host
// resolves to with the port as a number (tcp:// and rfc2217:// of one port reach one line), for
// a device its real path (port-map aliases and /dev/serial/by-id links of one adapter).
std::vector<std::string> DeviceKeys(int portNumber) {
    // An empty device path gives no keys, which leaves only the port-number check for that row.
    const std::string device = PortDevicePath(portNumber);
    if (device.empty()) return {};
    if (const std::optional<NetworkAddress> address = ParseNetworkAddress(device)) {
        // The port goes through a number so that spellings compare alike: "04001" and "4001" both
        // give "4001", and a port that does not parse gives "0".
        const std::string port = std::to_string(ParseDecimal<uint32_t>(address->port).value_or(0));
        std::vector<std::string> keys;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // Each address the host resolves to becomes a numeric key, so a host with both an IPv4 and
        // an IPv6 address yields two keys, and another row naming either address matches it.
        if (::getaddrinfo(address->host.c_str(), nullptr, &hints, &found) == 0) {
            for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
                char host[NI_MAXHOST];
                if (::getnameinfo(a->ai_addr, a->ai_addrlen, host, sizeof host, nullptr, 0,
                                  NI_NUMERICHOST) == 0) {
                    keys.push_back(std::string("net ") + host + " " + port);
                }
            }
            ::freeaddrinfo(found);
        }
        // A name that does not resolve here is compared as written, case aside.
        if (keys.empty()) keys.push_back("net " + Lower(address->host) + " " + port);
        return keys;
    }
    char real[PATH_MAX];
    // realpath follows links, so a by-id link and the device it points to give one key; a path
    // that cannot be resolved is compared as written.
    if (::realpath(device.c_str(), real) != nullptr) return {std::string("dev ") + real};
    return {"dev " + device};
}

// A station or port with a line end or another control byte would split its row of the
// summary table and of the lines on standard error.
bool HasControlByte(const std::string& text) {
    for (const unsigned char c : text) {
        // A tab counts as a control byte here too, as does DEL (127).
        if (c < 32 || c == 127) return true;
    }
    return false;
}

}  // namespace

// Walks the text once, with at as the read position and line as the physical line. line also
// advances on line ends inside quoted fields, so each record keeps the line it starts on.
std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& name) {
    std::vector<CsvRecord> records;
    std::size_t at = 0;
    int line = 1;
    const auto where = [&name](int n) { return name + ":" + std::to_string(n) + ": "; };
    // A last line without a line end is still read as a record.
    while (at < text.size()) {
        // A blank line, or a comment up to its line end.
        const std::size_t end = text.find('\n', at);
        const std::string first = text.substr(at, end == std::string::npos ? end : end - at);
        // Only spaces, tabs and CRs make a line blank. A '#' marks a comment only as the first
        // byte of a record's first line; lines that continue a quoted field are never tested.
        if (first.find_first_not_of(" \t\r") == std::string::npos || first[0] == '#') {
            at = end == std::string::npos ? text.size() : end + 1;
            ++line;
            continue;
        }
        CsvRecord record;
        record.line = line;
        std::string field;
        bool ended = false;
        while (!ended) {
            // A quote opens a field only as its first byte; one further in is kept as text, as in
            // a,b"c.
            if (at < text.size() && text[at] == '"') {
                const int opened = line;
                ++at;
                for (;;) {
                    if (at >= text.size())
                        throw UsageError(where(opened) + "a quote is never closed");
                    if (text[at] == '"') {
                        // A doubled quote inside a quoted field is one literal quote: "a""b" gives
                        // a"b.
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            field += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (text[at] == '\n') ++line;
                    field += text[at++];
                }
                // After the closing quote only a comma, LF, CRLF, a final CR or the end of text
                // may follow; "a"b throws with the current line.
                if (at < text.size() && text[at] != ',' && text[at] != '\n' &&
                    !(text[at] == '\r' && (at + 1 == text.size() || text[at + 1] == '\n'))) {
                    throw UsageError(where(line) + "text after a closing quote");
                }
            } else {
                while (at < text.size() && text[at] != ',' && text[at] != '\n') field += text[at++];
                // Strips the CR that a CRLF line end leaves on an unquoted field.
                if (!field.empty() && field.back() == '\r') field.pop_back();
            }
            record.fields.push_back(std::move(field));
            // The moved-from string is cleared so the next field starts empty.
            field.clear();
            if (at < text.size() && text[at] == ',') {
                ++at;
                // A comma always starts another field, so "a,b," gives three fields, the last one
                // empty.
                continue;
            }
            // Consumes the CRLF or LF that ends the record, counting the line.
            if (at < text.size() && text[at] == '\r') ++at;
            if (at < text.size() && text[at] == '\n') {
                ++at;
                ++line;
            }
            ended = true;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The order matters. The byte order mark comes off before parsing so that the heading can match.
// The header is dropped before the empty check, so a list holding only a heading or comments names
// no logger.
std::vector<FleetRow> ReadFleetList(const std::string& path, bool filesAreOutputs) {
    std::string text = ReadList(path);
    // A spreadsheet's "CSV UTF-8" starts with a byte order mark; the heading after it is one.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<CsvRecord> records = ParseCsv(text, path);
    if (!records.empty() && IsHeader(records.front().fields)) records.erase(records.begin());
    if (records.empty()) throw UsageError("the list '" + path + "' names no logger");

    std::vector<FleetRow> rows;
    // emplace keeps the first line that claimed a port number, device key or output file, so a
    // clash always reports the earliest row.
    std::map<int, int> lineOfPort;
    std::map<std::string, int> lineOfDevice;
    std::map<std::string, int> lineOfFile;
    // The list's own key is computed once, to refuse a row whose output would overwrite the list.
    const std::string listKey = FileKey(path);
    for (const CsvRecord& record : records) {
        const std::string where = path + ":" + std::to_string(record.line) + ": ";
        const std::vector<std::string>& f = record.fields;
        if (f.size() < 3 || f.size() > 4) {
            throw UsageError(where + "a row is station,port,file[,baud], not " +
                             std::to_string(f.size()) + " field" + (f.size() == 1 ? "" : "s"));
        }
        FleetRow row;
        row.line = record.line;
        row.station = f[0];
        row.port = f[1];
        row.file = f[2];
        if (row.station.empty()) throw UsageError(where + "the station has no name");
        if (HasControlByte(row.station))
            throw UsageError(where + "the station's name holds a line end or a control byte");
        if (HasControlByte(row.port))
            throw UsageError(where + "the port holds a line end or a control byte");
        if (row.file.empty()) throw UsageError(where + "the row names no file");
        // Standard output would mix every logger's file with the summary.
        if (row.file == "-") throw UsageError(where + "'-' is no file for a fleet");
        row.portNumber = PortNumberOf(row.port, where);
        // A three-field row passes "", leaving the rate to --baud or the default.
        row.baud = CheckedBaud(f.size() == 4 ? f[3] : "", where);

        // Two rows on one device would talk to it at once, each garbling the other.
        const auto [port, newPort] = lineOfPort.emplace(row.portNumber, row.line);
        int first = newPort ? 0 : port->second;
        for (const std::string& key : DeviceKeys(row.portNumber)) {
            const auto [dev, newDevice] = lineOfDevice.emplace(key, row.line);
            if (first == 0 && !newDevice && dev->second != row.line) first = dev->second;
        }
        if (first != 0) {
            throw UsageError(where + "the port '" + row.port + "' is also on line " +
                             std::to_string(first) + (newPort ? " under another name" : "") +
                             "; a port takes one logger at a time");
        }
        // Output files are compared by FileKey, so "out.txt" and "./out.txt" on two rows collide.
        // When the files are only read, many rows may share one.
        if (filesAreOutputs && FileKey(row.file) == listKey)
            throw UsageError(where + "the file '" + row.file + "' is the list itself");
        if (filesAreOutputs) {
            const auto [file, newFile] = lineOfFile.emplace(FileKey(row.file), row.line);
            if (!newFile) {
                throw UsageError(where + "the file '" + row.file + "' is also written on line " +
                                 std::to_string(file->second));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace brevant::cli
