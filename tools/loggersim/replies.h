// The texts the simulated logger sends: its query replies, written line by line as a logger
// writes its configuration (with units), and its measurement lines in normal mode.
#pragma once

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant::sim::replies {

enum class Query {
    General,
    SerialDriver,
    Config1,
    Config2,
    Config3,
    Config4,
    Config5,
    EarlyWarning,
    Modem,
    System
};

// The query a command asks, when it is one ("Config3?\r" is Config3).
bool QueryFor(const std::string& command, Query& query);

// True for the queries that report a share of the configuration (all but "?" and the drivers).
bool IsConfigurationQuery(Query query);

// The body lines of a configuration query's reply, without terminators.
std::vector<std::string> ConfigurationLines(Query query, const ConfigurationModel& model);

// "SN", "Version", "Date", "Time" and "SystemOnTime" for the "?" query.
std::vector<std::string> GeneralLines(const ConfigurationModel& model, const std::tm& clock,
                                      long long secondsOn);

// Every configuration line a logger reports, in the order of the queries.
std::vector<std::string> AllConfigurationLines(const ConfigurationModel& model);

// The serial-driver report's lines: its 16-character heading, the column line and one
// "Number,Kind,Name" line per entry. lineCount >= 0 asks for exactly that many entry lines
// (the catalogue cut short, or continued with further drivers).
std::vector<std::string> DriverReportLines(int lineCount);

// The reply a logger sends for body lines: each ended by CR LF, then "OK"; an empty body
// still gives "\r\nOK\r\n".
std::string Reply(const std::vector<std::string>& lines);

// Measurement lines for normal mode: "dd.mm.yyyy hh:mm:ss v1 v2 ...", one value per data
// column (an output's value when it has an input, then its Min, Max and Sdev when flagged),
// separated by commas for DataFormat "CSV" and by blanks otherwise. The values wander
// plausibly around levels guessed from each output's alias and input.
class MeasurementSource {
public:
    MeasurementSource();
    std::string Line(const ConfigurationModel& model, const std::tm& clock, double seconds);

private:
    std::mt19937 random_;
};

// The number of data columns a measurement line holds for this configuration.
int DataColumnCount(const ConfigurationModel& model);

// "dd.mm.yyyy" and "hh:mm:ss" of a clock reading.
std::string FormatDate(const std::tm& clock);
std::string FormatTime(const std::tm& clock);

}  // namespace brevant::sim::replies
