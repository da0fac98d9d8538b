// The list a fleet command runs on: one logger a row of a CSV file (station, port, file and
// optionally the baud rate), read and checked whole before any logger is touched.
#pragma once

#include <string>
#include <vector>

namespace brevant::cli {

struct FleetRow {
    int line = 0;         // where the row starts in the list, for messages
    std::string station;  // as the list names it
    std::string port;     // as the list gives it: "COM3", "tcp://10.0.0.5:4001", "/dev/ttyUSB0"
    int portNumber = 0;   // the COM port the operations open: the port's own or one mapped to it
    std::string file;     // the setup file to send or compare, or where a retrieval goes
    std::string baud;     // "" when the row leaves it to --baud or the default
};

// A record of CSV text (RFC 4180: fields separated by commas, a field in double quotes may hold
// commas, line ends and doubled quotes), with the line it starts on. Blank lines and lines that
// start with '#' are skipped. Throws UsageError naming the line of a quote never closed or of
// text after a closing quote.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};
std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& name);

// Reads the list at path and checks it whole: every row with a station, a port (COMn, a network
// address "tcp://HOST:PORT" or "rfc2217://HOST:PORT", or a device path), a file and a rate the
// line can run at, no port twice (by number, by the device's real path, or by the addresses a
// host resolves to and the port's number), no line end in a station or port, and, when
// filesAreOutputs, no output file twice or naming the list. A first row that reads
// "station,port,file[,baud]" is a header, also after a UTF-8 byte order mark. Throws UsageError
// naming the list and the line; a list that cannot be read is one too.
std::vector<FleetRow> ReadFleetList(const std::string& path, bool filesAreOutputs);

}  // namespace brevant::cli
