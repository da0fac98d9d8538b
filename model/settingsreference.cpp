#include "model/settingsreference.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace brevant {

namespace {

using Model = ConfigurationModel;
using Value = std::function<std::string(const Model&)>;
using InUse = std::function<bool(const Model&)>;

std::string FlagText(int32_t flag) {
    return flag == 1 ? "1" : "0";
}

// Seven significant digits: what a 32-bit float holds.
std::string DecimalText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

template <typename Entry, std::size_t N>
std::string OneOf(const std::array<Entry, N>& set) {
    std::string text = "one of ";
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += i + 1 == N ? " or " : ", ";
        text += TextOf(set[i]);
    }
    return text;
}

// A closed list of values: its text and its members.
struct ValueList {
    std::string text;
    std::vector<std::string> members;
};

template <typename Entry, std::size_t N>
ValueList Values(const std::array<Entry, N>& set) {
    ValueList list{OneOf(set), {}};
    for (const Entry& entry : set) list.members.emplace_back(TextOf(entry));
    return list;
}

ValueList Numbered(const char* none, const char* letter, int count, std::string text) {
    ValueList list{std::move(text), {}};
    if (none != nullptr) list.members.emplace_back(none);
    for (int n = 1; n <= count; ++n) list.members.push_back(letter + std::to_string(n));
    return list;
}

ValueList OutputReferences() {
    return Numbered("0", "O", OutputChannels, "0 (none) or O1 to O32");
}
ValueList PolyReferences() {
    return Numbered(nullptr, "P", Polynomials, "P1 to P16");
}

const std::string OnOff = "on or off";
const std::string Int32Range = "-2147483648 to 2147483647";
const std::string UInt32Range = "0 to 4294967295";
const std::string FreeText = "free text";

// Builds the table form by form.
class Builder {
public:
    explicit Builder(std::vector<SettingDescription>& out) : out_(out) {}

    SettingDescription& Add(std::string name, int form, int control, SettingKind kind,
                            std::string meaning, Value value) {
        SettingDescription d;
        d.name = std::move(name);
        d.form = form;
        d.control = control;
        d.kind = kind;
        d.meaning = std::move(meaning);
        d.value = std::move(value);
        d.row = row_;
        d.rowInUse = rowInUse_;
        if (kind == SettingKind::Flag) d.range = OnOff;
        out_.push_back(std::move(d));
        return out_.back();
    }

    // The settings added next belong to this row; "" ends the row.
    void Row(std::string row, InUse inUse = {}) {
        row_ = std::move(row);
        rowInUse_ = inUse ? std::move(inUse) : InUse([](const Model&) { return true; });
    }

private:
    std::vector<SettingDescription>& out_;
    std::string row_;
    InUse rowInUse_ = [](const Model&) { return true; };
};

SettingDescription& With(SettingDescription& d, std::string unit, std::string range) {
    d.unit = std::move(unit);
    d.range = std::move(range);
    return d;
}

SettingDescription& With(SettingDescription& d, std::string unit, ValueList values) {
    d.unit = std::move(unit);
    d.range = std::move(values.text);
    d.values = std::move(values.members);
    return d;
}

std::string Channel(const char* prefix, std::size_t k) {
    return prefix + std::to_string(k + 1);
}

// ---- The input forms -----------------------------------------------------------------------

// Control numbers of one analog row: 0 where the row has no such control.
struct AnalogNumbers {
    int measure, vect, polarity, range, ratio, output, sensor, poly;
};
constexpr std::array<AnalogNumbers, AnalogChannels> AnalogControls = {{
    {1070, 1071, 0, 0, 0, 1072, 1073, 1058},        {1074, 1075, 0, 0, 0, 1076, 1077, 1059},
    {1078, 1079, 0, 0, 0, 1080, 1081, 1060},        {1082, 1083, 0, 0, 0, 1084, 1085, 1061},
    {1086, 1087, 0, 0, 0, 1088, 1089, 1063},        {1090, 1091, 0, 0, 0, 1092, 1093, 1064},
    {1094, 1095, 0, 0, 0, 1096, 1097, 1065},        {1098, 1099, 0, 0, 0, 1100, 1101, 1066},
    {1102, 0, 1104, 1106, 1113, 1120, 1062, 1067},  {1127, 0, 1134, 1141, 1148, 1155, 1069, 1068},
    {1162, 0, 1169, 1175, 1176, 1177, 1111, 1109},  {1178, 0, 1179, 1180, 1181, 1182, 1118, 1110},
    {1183, 0, 1184, 1185, 1186, 1187, 1125, 1112},  {1188, 0, 1189, 1190, 1191, 1192, 1132, 1114},
    {1193, 0, 1194, 1137, 1195, 1196, 1139, 1115},  {1197, 0, 1198, 1144, 1199, 1200, 1146, 1116},
    {1201, 0, 1202, 1151, 1203, 1204, 1153, 1117},  {1205, 0, 1206, 1158, 1207, 1208, 1160, 1119},
    {1209, 0, 1210, 1211, 1212, 1213, 1214, 1121},  {1215, 0, 1216, 1217, 1218, 1219, 1174, 1122},
}};

// The OUTPUT and POLY boxes every input row shows: what the logger assigned to the channel.
template <typename Record, std::size_t N>
void AddAssignment(Builder& b, const std::string& row, int form, int outputControl,
                   int polyControl, std::array<Record, N> Model::*table, std::size_t k) {
    if (outputControl != 0) {
        With(b.Add(row + " OUTPUT", form, outputControl, SettingKind::Text,
                   "The output the logger feeds from this input, as the logger reported it; O0 "
                   "means none. The logger assigns it: the form only shows it.",
                   [table, k](const Model& m) { return (m.*table)[k].Output; }),
             "", "O0 (none) or O1 to O32")
            .readOnly = true;
    }
    if (polyControl != 0) {
        With(b.Add(row + " POLY", form, polyControl, SettingKind::Text,
                   "The polynomial the logger applies to this input, as the logger reported it. "
                   "The logger assigns it: the form only shows it.",
                   [table, k](const Model& m) { return (m.*table)[k].Poly; }),
             "", PolyReferences())
            .readOnly = true;
    }
}

void AddAnalog(Builder& b) {
    for (std::size_t k = 0; k < AnalogChannels; ++k) {
        const AnalogNumbers& n = AnalogControls[k];
        const std::string row = Channel("AIN", k);
        b.Row(row, [k](const Model& m) { return m.Analog[k].Measure == 1; });
        b.Add(row + " MEASURE", AnalogForm, n.measure, SettingKind::Flag,
              "The logger measures this analog input.",
              [k](const Model& m) { return FlagText(m.Analog[k].Measure); });
        if (n.vect != 0) {
            b.Add(row + " VECT", AnalogForm, n.vect, SettingKind::Flag,
                  "The input's VECT flag. It is set from the sensor chosen in SENSOR; the form "
                  "does not let it be ticked by hand.",
                  [k](const Model& m) { return FlagText(m.Analog[k].Vect); })
                .readOnly = true;
        }
        if (n.polarity != 0) {
            With(b.Add(row + " POLARITY", AnalogForm, n.polarity, SettingKind::Choice,
                       "Whether the input is measured bipolar (BIP) or unipolar (UNIP).",
                       [k](const Model& m) { return m.Analog[k].Polarity; }),
                 "", Values(Polarities));
            With(b.Add(row + " RANGE", AnalogForm, n.range, SettingKind::Choice,
                       "The input range: the largest voltage the input measures. AIN1 to AIN8 "
                       "always measure 2500 mV.",
                       [k](const Model& m) { return m.Analog[k].Range; }),
                 "mV", Values(AnalogRanges));
            b.Add(row + " RATIO", AnalogForm, n.ratio, SettingKind::Flag,
                  "The input's RATIO flag, set from the chosen sensor or by hand.",
                  [k](const Model& m) { return FlagText(m.Analog[k].Ratio); });
        }
        AddAssignment(b, row, AnalogForm, n.output, 0, &Model::Analog, k);
        With(b.Add(row + " SENSOR", AnalogForm, n.sensor, SettingKind::Choice,
                   "The sensor on this input, from the sensor catalogue. Choosing one ticks "
                   "MEASURE and sets the input's other settings from the sensor's definition; "
                   "the name itself stays on the PC.",
                   [k](const Model& m) { return m.Analog[k].Sensor; }),
             "", "a sensor of the catalogue offered on this input, or empty");
        AddAssignment(b, row, AnalogForm, 0, n.poly, &Model::Analog, k);
    }
}

struct DigitalNumbers {
    int measure, type, output, sensor, poly;
};
constexpr std::array<DigitalNumbers, DigitalChannels> DigitalControls = {{
    {1220, 1256, 1224, 1225, 1058},
    {1226, 1258, 1230, 1231, 1059},
    {1012, 1259, 1014, 1235, 1060},
    {1236, 1022, 1238, 1021, 1061},
    {1239, 1260, 1243, 1244, 1062},
    {1245, 1261, 1247, 1248, 1063},
    {1249, 1262, 1251, 1252, 1064},
    {1253, 1263, 1066, 1257, 1065},
}};

void AddDigital(Builder& b) {
    for (std::size_t k = 0; k < DigitalChannels; ++k) {
        const DigitalNumbers& n = DigitalControls[k];
        const std::string row = Channel("DIN", k);
        b.Row(row, [k](const Model& m) { return m.Digital[k].Measure == 1; });
        b.Add(row + " MEASURE", DigitalForm, n.measure, SettingKind::Flag,
              "The logger measures this digital input.",
              [k](const Model& m) { return FlagText(m.Digital[k].Measure); });
        With(b.Add(row + " TYPE", DigitalForm, n.type, SettingKind::Choice,
                   "What the input measures: a frequency (FREQ), a count of pulses (COUNT) or a "
                   "time (TIME).",
                   [k](const Model& m) { return m.Digital[k].Type; }),
             "", Values(DigitalTypes));
        AddAssignment(b, row, DigitalForm, n.output, 0, &Model::Digital, k);
        With(b.Add(row + " SENSOR", DigitalForm, n.sensor, SettingKind::Choice,
                   "The sensor on this input, from the sensor catalogue. Choosing one ticks "
                   "MEASURE and sets TYPE from the sensor's definition; the name itself stays "
                   "on the PC.",
                   [k](const Model& m) { return m.Digital[k].Sensor; }),
             "", "a sensor of the catalogue offered on this input, or empty");
        AddAssignment(b, row, DigitalForm, 0, n.poly, &Model::Digital, k);
    }
}

// MEASURE, COM, BRATE, BITS, PARITY, STOPB, DRIVER, ADDRESS.
constexpr std::array<std::array<int, 8>, SerialChannels> SerialControls = {{
    {1393, 1008, 1394, 1395, 1396, 1006, 1009, 1397},
    {1398, 1015, 1399, 1400, 1401, 1013, 1016, 1066},
    {1402, 1022, 1403, 1404, 1405, 1020, 1023, 1406},
    {1407, 1029, 1408, 1409, 1410, 1027, 1030, 1411},
    {1412, 1036, 1413, 1414, 1415, 1034, 1037, 1069},
    {1416, 1043, 1417, 1418, 1419, 1041, 1044, 1420},
    {1421, 1050, 1422, 1423, 1424, 1048, 1051, 1071},
    {1425, 1056, 1426, 1427, 1428, 1055, 1057, 1429},
}};

void AddSerial(Builder& b) {
    using S = SerialInput;
    for (std::size_t k = 0; k < SerialChannels; ++k) {
        const std::array<int, 8>& n = SerialControls[k];
        const std::string row = Channel("SIN", k);
        const auto text = [k](std::string S::*member) {
            return [k, member](const Model& m) { return m.Serial[k].*member; };
        };
        b.Row(row, [k](const Model& m) { return m.Serial[k].Measure == 1; });
        b.Add(row + " MEASURE", SerialForm, n[0], SettingKind::Flag,
              "The logger reads the instrument on this serial input.",
              [k](const Model& m) { return FlagText(m.Serial[k].Measure); });
        With(b.Add(row + " COM", SerialForm, n[1], SettingKind::Choice,
                   "The logger's own serial port the instrument is connected to.",
                   text(&S::Com)),
             "", Values(SerialInputPorts));
        With(b.Add(row + " BRATE", SerialForm, n[2], SettingKind::Choice,
                   "The line speed of the instrument.", text(&S::BaudRate)),
             "bps", Values(SerialInputBaudRates));
        With(b.Add(row + " BITS", SerialForm, n[3], SettingKind::Choice,
                   "The instrument's data bits.", text(&S::Bits)),
             "", Values(SerialDataBits));
        With(b.Add(row + " PARITY", SerialForm, n[4], SettingKind::Choice,
                   "The instrument's parity.", text(&S::Parity)),
             "", Values(SerialParities));
        With(b.Add(row + " STOPB", SerialForm, n[5], SettingKind::Choice,
                   "The instrument's stop bits.", text(&S::StopBits)),
             "", Values(SerialStopBits));
        With(b.Add(row + " DRIVER", SerialForm, n[6], SettingKind::Choice,
                   "The logger's driver that talks to the instrument: one of the drivers the "
                   "logger reported at the last Retrieve, or NONE.",
                   text(&S::Driver)),
             "", "a driver the logger reported, or NONE");
        With(b.Add(row + " ADDRESS", SerialForm, n[7], SettingKind::Text,
                   "The instrument's device address.", text(&S::Address)),
             "", FreeText);
    }
}

// INPUT1, INPUT2, OUTPUT; 0 where the row has no editable operand.
constexpr std::array<std::array<int, 3>, InternalChannels> InternalControls = {{
    {0, 0, 1379},       {0, 0, 1380},       {0, 0, 1381},       {0, 0, 1382},
    {0, 0, 1383},       {0, 0, 1384},       {0, 0, 1385},       {0, 0, 1386},
    {0, 0, 1387},       {0, 0, 1388},       {0, 0, 1389},       {1115, 1116, 1390},
    {1122, 0, 1391},    {1129, 0, 1392},    {1124, 1125, 1393}, {1131, 1132, 1394},
    {1133, 1134, 1395}, {1135, 1136, 1396}, {1137, 1138, 1397},
}};

void AddInternal(Builder& b) {
    for (std::size_t k = 0; k < InternalChannels; ++k) {
        const std::array<int, 3>& n = InternalControls[k];
        const std::string row = Channel("IIN", k);
        const std::string quantity = InternalInputNames[k];
        b.Row(row, [k](const Model& m) {
            const std::string& output = m.Internal[k].Output;
            return !output.empty() && output != "O0";
        });
        AddAssignment(b, row, InternalForm, n[2], 0, &Model::Internal, k);
        const auto operand = [&](const char* which, int control, std::string InternalInput::*f) {
            With(b.Add(row + " " + which, InternalForm, control, SettingKind::Choice,
                       std::string("The ") + (f == &InternalInput::Input1 ? "first" : "second") +
                           " output the logger computes " + quantity +
                           " from; 0 means none.",
                       [k, f](const Model& m) { return m.Internal[k].*f; }),
                 "", OutputReferences());
        };
        if (n[0] != 0) operand("INPUT1", n[0], &InternalInput::Input1);
        if (n[1] != 0) operand("INPUT2", n[1], &InternalInput::Input2);
    }
}

// ---- The outputs form ----------------------------------------------------------------------

// INPUT, MIN, MAX, SDEV, VECT, POLY, ALIAS.
constexpr std::array<std::array<int, 7>, OutputChannels> OutputControls = {{
    {1005, 1001, 1000, 1430, 1431, 1432, 1316}, {1012, 1008, 1433, 1434, 1435, 1436, 1317},
    {1019, 1015, 1437, 1438, 1439, 1440, 1318}, {1026, 1022, 1441, 1442, 1443, 1444, 1319},
    {1033, 1029, 1445, 1446, 1447, 1448, 1320}, {1040, 1036, 1449, 1450, 1451, 1452, 1321},
    {1047, 1043, 1453, 1454, 1455, 1456, 1322}, {1054, 1050, 1457, 1458, 1459, 1460, 1323},
    {1061, 1057, 1461, 1462, 1463, 1464, 1500}, {1073, 1064, 1465, 1466, 1467, 1468, 1325},
    {1210, 1106, 1118, 1469, 1470, 1471, 1326}, {1211, 1113, 1112, 1472, 1473, 1474, 1327},
    {1212, 1120, 1119, 1475, 1476, 1477, 1328}, {1213, 1127, 1126, 1478, 1479, 1480, 1329},
    {1214, 1134, 1133, 1481, 1482, 1136, 1330}, {1215, 1141, 1140, 1483, 1484, 1143, 1331},
    {1216, 1148, 1147, 1153, 1485, 1150, 1332}, {1217, 1155, 1154, 1160, 1486, 1157, 1333},
    {1218, 1162, 1161, 1167, 1487, 1164, 1334}, {1219, 1169, 1168, 1177, 1488, 1171, 1335},
    {1074, 1067, 1065, 1070, 1072, 1068, 1336}, {1220, 1109, 1107, 1178, 1489, 1110, 1337},
    {1221, 1116, 1114, 1179, 1490, 1117, 1338}, {1222, 1123, 1121, 1180, 1491, 1124, 1339},
    {1223, 1130, 1128, 1181, 1492, 1131, 1340}, {1224, 1137, 1135, 1182, 1493, 1138, 1341},
    {1225, 1144, 1142, 1183, 1494, 1145, 1342}, {1226, 1151, 1149, 1184, 1495, 1152, 1343},
    {1227, 1158, 1156, 1185, 1496, 1159, 1344}, {1228, 1165, 1163, 1186, 1497, 1166, 1345},
    {1229, 1172, 1170, 1187, 1498, 1173, 1346}, {1230, 1175, 1174, 1188, 1499, 1176, 1347},
}};

void AddOutputs(Builder& b) {
    using O = OutputChannel;
    for (std::size_t k = 0; k < OutputChannels; ++k) {
        const std::array<int, 7>& n = OutputControls[k];
        const std::string row = Channel("OUT", k);
        const auto flag = [k](int32_t O::*member) {
            return [k, member](const Model& m) { return FlagText(m.Outputs[k].*member); };
        };
        b.Row(row, [k](const Model& m) {
            const O& o = m.Outputs[k];
            return o.Input != "0" || o.Min == 1 || o.Max == 1 || o.Sdev == 1;
        });
        With(b.Add(row + " INPUT", OutputForm, n[0], SettingKind::Choice,
                   "The input the logger computes this output from; 0 means none. The list "
                   "offers the inputs configured now: A, D or I and the channel number (with _ "
                   "and the sensor's name), or S, the channel number, _ and a value of the "
                   "serial driver. Choosing an input with a sensor copies the sensor's "
                   "coefficients into the first free polynomial.",
                   [k](const Model& m) { return m.Outputs[k].Input; }),
             "", "0 (none) or an input the list offers");
        b.Add(row + " MIN", OutputForm, n[1], SettingKind::Flag,
              "The logger also keeps the output's minimum (a Min column in the live view).",
              flag(&O::Min));
        b.Add(row + " MAX", OutputForm, n[2], SettingKind::Flag,
              "The logger also keeps the output's maximum (a Max column in the live view).",
              flag(&O::Max));
        b.Add(row + " SDEV", OutputForm, n[3], SettingKind::Flag,
              "The logger also keeps the output's standard deviation (a Stdev column in the "
              "live view).",
              flag(&O::Sdev));
        b.Add(row + " VECT", OutputForm, n[4], SettingKind::Flag,
              "The output is a vector value.", flag(&O::Vect));
        With(b.Add(row + " POLY", OutputForm, n[5], SettingKind::Choice,
                   "The polynomial the logger applies to the output's value. P1 passes the "
                   "value through unchanged unless its coefficients were changed.",
                   [k](const Model& m) { return m.Outputs[k].Poly; }),
             "", PolyReferences());
        With(b.Add(row + " Alias", OutputForm, n[6], SettingKind::Text,
                   "The output's name; it heads the output's column in the live view.",
                   [k](const Model& m) { return m.Outputs[k].Alias; }),
             "", FreeText);
    }
    for (std::size_t p = 0; p < Polynomials; ++p) {
        const std::string row = Channel("P", p);
        b.Row(row, [p](const Model& m) {
            const Polynomial& poly = m.Polys[p];
            return poly.A0 != 0.0f || poly.A1 != 0.0f || poly.A2 != 0.0f || poly.A3 != 0.0f;
        });
        static constexpr std::array<float Polynomial::*, 4> Coefficients = {
            &Polynomial::A0, &Polynomial::A1, &Polynomial::A2, &Polynomial::A3};
        static constexpr std::array<const char*, 4> Terms = {"constant term", "factor of x",
                                                             "factor of x²", "factor of x³"};
        for (std::size_t a = 0; a < 4; ++a) {
            const float Polynomial::*c = Coefficients[a];
            With(b.Add(row + " a" + std::to_string(a), OutputForm,
                       1252 + 4 * static_cast<int>(p) + static_cast<int>(a), SettingKind::Decimal,
                       "Coefficient A" + std::to_string(a) + " of polynomial " + row + ", its " +
                           Terms[a] + ": " + row + " = A0 + A1·x + A2·x² + A3·x³, where x is the "
                           "value of an input or output that uses " + row + ".",
                       [p, c](const Model& m) { return DecimalText(m.Polys[p].*c); }),
                 "", "a number with a decimal point");
        }
    }
    b.Row("");
}

// ---- The early-warning form ----------------------------------------------------------------

// INPUT, TYPE, LOGINT, MODEMINT, ALARM, UNITS.
constexpr std::array<std::array<int, 6>, WarningRules> RuleControls = {{
    {1354, 1355, 1068, 1070, 1067, 1073}, {1356, 1165, 1074, 1075, 1072, 1164},
    {1357, 1358, 1077, 1078, 1076, 1166}, {1359, 1167, 1080, 1081, 1079, 1211},
    {1360, 1168, 1083, 1084, 1082, 1212}, {1361, 1169, 1086, 1087, 1085, 1213},
    {1362, 1170, 1089, 1090, 1088, 1214}, {1363, 1364, 1092, 1093, 1091, 1215},
    {1365, 1172, 1095, 1096, 1094, 1219}, {1366, 1173, 1098, 1099, 1097, 1220},
    {1367, 1368, 1101, 1102, 1100, 1221}, {1369, 1370, 1104, 1543, 1544, 1545},
    {1371, 1372, 1107, 1108, 1106, 1222}, {1373, 1374, 1110, 1112, 1109, 1223},
    {1375, 1376, 1114, 1115, 1113, 1224}, {1377, 1378, 1117, 1119, 1116, 1379},
}};

// A rule's check boxes T1 to T16.
constexpr std::array<std::array<int, 16>, WarningRules> RuleFlagControls = {{
    {1002, 1004, 1003, 1006, 1007, 1008, 1065, 1154, 1226, 1242, 1258, 1274, 1290, 1306, 1322,
     1338},
    {1009, 1011, 1010, 1013, 1014, 1015, 1066, 1155, 1227, 1243, 1259, 1275, 1291, 1307, 1323,
     1339},
    {1016, 1018, 1017, 1020, 1021, 1022, 1131, 1156, 1228, 1244, 1260, 1276, 1292, 1308, 1324,
     1340},
    {1023, 1025, 1024, 1027, 1028, 1029, 1135, 1157, 1229, 1245, 1261, 1277, 1293, 1309, 1325,
     1341},
    {1030, 1032, 1031, 1034, 1035, 1036, 1136, 1158, 1230, 1246, 1262, 1278, 1294, 1310, 1326,
     1342},
    {1037, 1039, 1038, 1041, 1042, 1043, 1137, 1159, 1231, 1247, 1263, 1279, 1295, 1311, 1327,
     1343},
    {1044, 1046, 1045, 1048, 1049, 1050, 1138, 1160, 1232, 1248, 1264, 1280, 1296, 1312, 1328,
     1344},
    {1051, 1053, 1052, 1055, 1056, 1057, 1142, 1161, 1233, 1249, 1265, 1281, 1297, 1313, 1329,
     1345},
    {1058, 1060, 1059, 1062, 1063, 1064, 1143, 1162, 1234, 1250, 1266, 1282, 1298, 1314, 1330,
     1346},
    {1069, 1071, 1120, 1123, 1124, 1130, 1144, 1163, 1235, 1251, 1267, 1283, 1299, 1315, 1331,
     1347},
    {1111, 1189, 1121, 1195, 1127, 1201, 1145, 1207, 1236, 1252, 1268, 1284, 1300, 1316, 1332,
     1348},
    {1118, 1190, 1122, 1196, 1128, 1202, 1149, 1208, 1237, 1253, 1269, 1285, 1301, 1317, 1333,
     1349},
    {1125, 1191, 1126, 1197, 1129, 1203, 1150, 1209, 1238, 1254, 1270, 1286, 1302, 1318, 1334,
     1350},
    {1132, 1192, 1133, 1198, 1134, 1204, 1151, 1216, 1239, 1255, 1271, 1287, 1303, 1319, 1335,
     1351},
    {1139, 1193, 1140, 1199, 1141, 1205, 1152, 1217, 1240, 1256, 1272, 1288, 1304, 1320, 1336,
     1352},
    {1146, 1194, 1147, 1200, 1148, 1206, 1153, 1218, 1241, 1257, 1273, 1289, 1305, 1321, 1337,
     1353},
}};

// SMS Number1 to SMS Number16.
constexpr std::array<int, SmsNumberCount> SmsNumberControls = {
    1174, 1175, 1176, 1177, 1178, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1225};

void AddWarnings(Builder& b) {
    using W = WarningRule;
    for (std::size_t k = 0; k < WarningRules; ++k) {
        const std::array<int, 6>& n = RuleControls[k];
        const std::string row = "Rule " + std::to_string(k + 1);
        const auto text = [k](std::string W::*member) {
            return [k, member](const Model& m) { return m.Warnings[k].*member; };
        };
        b.Row(row, [k](const Model& m) {
            const std::string& type = m.Warnings[k].Type;
            return !type.empty() && type != "NONE";
        });
        With(b.Add(row + " INPUT", EwsForm, n[0], SettingKind::Choice,
                   "The output this early-warning rule watches; 0 means none.", text(&W::Input)),
             "", OutputReferences());
        With(b.Add(row + " TYPE", EwsForm, n[1], SettingKind::Choice,
                   "The kind of warning; NONE switches the rule off. MORE and LESS can produce "
                   "many SMS messages.",
                   text(&W::Type)),
             "", Values(WarningTypes));
        With(b.Add(row + " LOGINT", EwsForm, n[2], SettingKind::Text,
                   "One of the rule's two intervals (LOGINT), sent as typed.", text(&W::LogInt)),
             "", FreeText);
        With(b.Add(row + " MODEMINT", EwsForm, n[3], SettingKind::Text,
                   "One of the rule's two intervals (MODEMINT), sent as typed.",
                   text(&W::ModemInt)),
             "", FreeText);
        With(b.Add(row + " ALARM", EwsForm, n[4], SettingKind::Text, "The rule's alarm text.",
                   text(&W::Alarm)),
             "", FreeText);
        With(b.Add(row + " UNITS", EwsForm, n[5], SettingKind::Text,
                   "The units of the rule's alarm.", text(&W::Units)),
             "", FreeText);
        for (std::size_t t = 0; t < SmsNumberCount; ++t) {
            const std::string number = std::to_string(t + 1);
            b.Add(row + " T" + number, EwsForm, RuleFlagControls[k][t], SettingKind::Flag,
                  "The rule's flag T" + number + ", one of sixteen: one for each SMS number, "
                  "T" + number + " for SMS Number" + number + ".",
                  [k, t](const Model& m) { return FlagText(m.Warnings[k].T[t]); });
        }
    }
    b.Row("");
    for (std::size_t s = 0; s < SmsNumberCount; ++s) {
        const std::string number = std::to_string(s + 1);
        b.Row("", [s](const Model& m) { return !m.Modem.SmsNumbers[s].empty(); });
        With(b.Add("SMS " + number, EwsForm, SmsNumberControls[s], SettingKind::Text,
                   "SMS Number" + number + ": the phone number that flag T" + number +
                       " of the early-warning rules stands for.",
                   [s](const Model& m) { return m.Modem.SmsNumbers[s]; }),
             "", FreeText);
    }
    b.Row("");
}

// ---- The system and modem forms ------------------------------------------------------------

void AddSystem(Builder& b) {
    using K = SettingKind;
    const auto text = [](std::string SystemSettings::*member) {
        return [member](const Model& m) { return m.System.*member; };
    };
    const auto number = [](int32_t SystemSettings::*member) {
        return [member](const Model& m) { return std::to_string(m.System.*member); };
    };
    b.Add("SN", SystemForm, 1525, K::Text,
          "The logger's serial number, as the logger reported it; its fifth and sixth digits "
          "name the logger's model.",
          text(&SystemSettings::SN))
        .readOnly = true;
    b.Add("Firmware", SystemForm, 1542, K::Text,
          "The logger's firmware version, as the logger reported it.",
          text(&SystemSettings::Firmware))
        .readOnly = true;
    With(b.Add("Name", SystemForm, 1526, K::Text, "The station's name.",
               text(&SystemSettings::Name)),
         "", FreeText);
    With(b.Add("MeasInterval", SystemForm, 1527, K::WholeNumber,
               "The measuring interval: how often the logger measures its inputs.",
               number(&SystemSettings::MeasInterval)),
         "sec", Int32Range);
    With(b.Add("MeasDelay", SystemForm, 1528, K::WholeNumber, "The measuring delay.",
               [](const Model& m) { return std::to_string(m.System.MeasDelay); }),
         "sec", "0 to 255");
    With(b.Add("LogInterval", SystemForm, 1529, K::WholeNumber,
               "The logging interval: how often the logger stores its outputs.",
               number(&SystemSettings::LogInterval)),
         "sec", Int32Range);
    With(b.Add("RepInterval", SystemForm, 1530, K::WholeNumber, "The logger's RepInterval.",
               number(&SystemSettings::RepInterval)),
         "sec", Int32Range);
    With(b.Add("Vref", SystemForm, 1531, K::Decimal,
               "The logger's reference voltage, as the logger reported it.",
               [](const Model& m) { return DecimalText(m.System.Vref); }),
         "mV", "")
        .readOnly = true;
    With(b.Add("Serial1", SystemForm, 1532, K::Choice,
               "The speed of the logger's serial port 1.", text(&SystemSettings::Serial1)),
         "bps", Values(LoggerBaudRates));
    With(b.Add("Serial2", SystemForm, 1533, K::Choice,
               "The speed of the logger's serial port 2, the line to the PC: after a Send the "
               "logger answers at this speed.",
               text(&SystemSettings::Serial2)),
         "bps", Values(LoggerBaudRates));
    With(b.Add("DataFormat", SystemForm, 1534, K::Choice,
               "The format of the logger's data lines: Default separates the values with "
               "blanks, CSV with commas.",
               text(&SystemSettings::DataFormat)),
         "", OneOf(DataFormats));
    b.Add("RS485", SystemForm, 1074, K::Flag,
          "Whether the logger's RS485 is switched on, as the logger reported it.",
          [](const Model& m) { return FlagText(m.System.RS485); })
        .readOnly = true;
    With(b.Add("RS485Address", SystemForm, 1535, K::Text, "The logger's RS485 address.",
               text(&SystemSettings::RS485Address)),
         "", FreeText);
    b.Add("EWS", SystemForm, 1075, K::Flag,
          "Switches the logger's early-warning system on: the rules of the EWS form and their "
          "SMS messages.",
          [](const Model& m) { return FlagText(m.System.EWS); });
    const auto dateTime = [&b](const std::string& name, int control, const char* what,
                               std::string (*get)(const Model&)) {
        With(b.Add(name, SystemForm, control, K::Text,
                   std::string("The ") + what +
                       " of the logger's clock, as the logger reported it or as typed. Send "
                       "sets the logger's clock to the typed date and time when Set Time is "
                       "ticked.",
                   get),
             "", "a number, sent as typed");
    };
    dateTime("Date day", 1536, "day", [](const Model& m) { return m.System.Date.Day; });
    dateTime("Date month", 1537, "month", [](const Model& m) { return m.System.Date.Month; });
    dateTime("Date year", 1538, "year", [](const Model& m) { return m.System.Date.Year; });
    dateTime("Time hour", 1539, "hour", [](const Model& m) { return m.System.Time.Hour; });
    dateTime("Time minute", 1540, "minute", [](const Model& m) { return m.System.Time.Minute; });
    dateTime("Time second", 1541, "second", [](const Model& m) { return m.System.Time.Second; });
    b.Add("Set Time", SystemForm, 1109, K::Flag,
          "Send also sets the logger's clock to the date and time typed here; ticked, it takes "
          "the place of Set System Time.",
          [](const Model& m) { return FlagText(m.System.SetTime); });
}

void AddModem(Builder& b) {
    using K = SettingKind;
    using M = ModemSettings;
    const auto text = [](std::string M::*member) {
        return [member](const Model& m) { return m.Modem.*member; };
    };
    With(b.Add("ModemInterval", ModemForm, 1058, K::Decimal, "The modem interval.",
               [](const Model& m) { return DecimalText(m.Modem.ModemInterval); }),
         "hr", "a number with a decimal point");
    With(b.Add("ModemOnTime hour", ModemForm, 1060, K::WholeNumber,
               "The hour of the day at which the logger switches its modem on.",
               [](const Model& m) { return std::to_string(m.Modem.ModemOnTime.Hour); }),
         "", UInt32Range);
    With(b.Add("ModemOnTime minute", ModemForm, 1069, K::WholeNumber,
               "The minute at which the logger switches its modem on, as the logger reported "
               "it.",
               [](const Model& m) { return std::to_string(m.Modem.ModemOnTime.Minute); }),
         "", UInt32Range)
        .readOnly = true;
    With(b.Add("ModemOnDuration", ModemForm, 1061, K::WholeNumber,
               "How long the modem stays switched on.",
               [](const Model& m) { return std::to_string(m.Modem.ModemOnDuration); }),
         "min", UInt32Range);
    With(b.Add("TimeZone", ModemForm, 1075, K::WholeNumber, "The logger's time zone.",
               [](const Model& m) { return std::to_string(m.Modem.TimeZone); }),
         "hr", Int32Range);
    With(b.Add("ModemPIN", ModemForm, 1062, K::Secret, "The PIN of the modem's SIM card.",
               text(&M::ModemPIN)),
         "", FreeText);
    With(b.Add("APN", ModemForm, 1063, K::Text, "The APN of the modem's mobile data connection.",
               text(&M::APN)),
         "", FreeText);
    With(b.Add("IP", ModemForm, 1064, K::Text, "The modem's IP setting.", text(&M::IP)), "",
         FreeText);
    With(b.Add("UserName", ModemForm, 1072, K::Text,
               "The user name with which the logger sends its data by e-mail or FTP.",
               text(&M::UserName)),
         "", FreeText);
    With(b.Add("Password", ModemForm, 1073, K::Secret,
               "The password with which the logger sends its data by e-mail or FTP.",
               text(&M::Password)),
         "", FreeText);
    With(b.Add("EmailFrom", ModemForm, 1065, K::Text,
               "The sender's address of the logger's e-mail.", text(&M::EmailFrom)),
         "", FreeText);
    With(b.Add("EmailTo", ModemForm, 1070, K::Text, "The address the logger's e-mail goes to.",
               text(&M::EmailTo)),
         "", FreeText);
    With(b.Add("TimeServer", ModemForm, 1074, K::Text, "The time server the logger uses.",
               text(&M::TimeServer)),
         "", FreeText);
    With(b.Add("ModemMode", ModemForm, 1109, K::Choice,
               "How the logger's data leave it: by e-mail (EMAIL) or by FTP.",
               text(&M::ModemMode)),
         "", Values(ModemModes));
    With(b.Add("SMS Center", ModemForm, 1067, K::Text,
               "The number of the SMS service centre the modem sends its messages through.",
               text(&M::SmsCenter)),
         "", FreeText);
    With(b.Add("IPConnect", ModemForm, 1076, K::Text,
               "Part of the connection used to configure the logger remotely (IPConnect).",
               text(&M::IPConnect)),
         "", FreeText);
    With(b.Add("IPConfig", ModemForm, 1077, K::Text,
               "Part of the connection used to configure the logger remotely (IPConfig).",
               text(&M::IPConfig)),
         "", FreeText);
    With(b.Add("UserNameConfig", ModemForm, 1068, K::Text,
               "The user name of the connection used to configure the logger remotely.",
               text(&M::UserNameConfig)),
         "", FreeText);
    With(b.Add("PasswordConfig", ModemForm, 1071, K::Secret,
               "The password of the connection used to configure the logger remotely.",
               text(&M::PasswordConfig)),
         "", FreeText);
    With(b.Add("UserNameApn", ModemForm, 1078, K::Text,
               "The user name of the modem's mobile data connection (its APN).",
               text(&M::UserNameApn)),
         "", FreeText);
    With(b.Add("PasswordApn", ModemForm, 1079, K::Secret,
               "The password of the modem's mobile data connection (its APN).",
               text(&M::PasswordApn)),
         "", FreeText);
}

void AddPcCom(Builder& b) {
    using K = SettingKind;
    With(b.Add("Port", PcComGroup, 0, K::Choice,
               "The PC's port the logger is connected to. It stays on the PC and is not sent.",
               [](const Model& m) { return m.PcCom.Port; }),
         "", "a port of this PC");
    With(b.Add("Baud rate", PcComGroup, 0, K::Choice,
               "The speed at which the PC talks to the logger; it must match the logger's "
               "Serial2. It stays on the PC and is not sent.",
               [](const Model& m) { return m.PcCom.BaudRate; }),
         "bps", OneOf(PcBaudRates));
    b.Add("Set System Time", PcComGroup, 0, K::Flag,
          "Send also sets the logger's clock to the PC's date and time, unless Set Time on the "
          "System form is ticked.",
          [](const Model& m) { return FlagText(m.PcCom.SetSystemTime); });
    With(b.Add("Select Device", PcComGroup, 0, K::Choice,
               "The logger's model, set from the serial number the logger reports.",
               [](const Model& m) { return m.PcCom.Device; }),
         "", OneOf(DeviceTypes));
}

std::vector<SettingDescription> BuildTable() {
    std::vector<SettingDescription> table;
    Builder b(table);
    AddAnalog(b);
    AddDigital(b);
    AddSerial(b);
    AddInternal(b);
    AddOutputs(b);
    AddWarnings(b);
    b.Row("");
    AddSystem(b);
    AddModem(b);
    AddPcCom(b);
    ConfigurationModel defaults;
    ApplyDefaults(defaults);
    for (SettingDescription& d : table) d.defaultValue = d.value(defaults);
    return table;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

const std::vector<SettingDescription>& SettingDescriptions() {
    static const std::vector<SettingDescription> table = BuildTable();
    return table;
}

const SettingDescription* FindSetting(int form, int control) {
    static const std::map<std::pair<int, int>, const SettingDescription*> byPlace = [] {
        std::map<std::pair<int, int>, const SettingDescription*> places;
        for (const SettingDescription& d : SettingDescriptions())
            if (d.form != PcComGroup) places.emplace(std::make_pair(d.form, d.control), &d);
        return places;
    }();
    const auto it = byPlace.find({form, control});
    return it == byPlace.end() ? nullptr : it->second;
}

const SettingDescription* FindSetting(std::string_view name) {
    static const std::map<std::string, const SettingDescription*, std::less<>> byName = [] {
        std::map<std::string, const SettingDescription*, std::less<>> names;
        for (const SettingDescription& d : SettingDescriptions()) names.emplace(d.name, &d);
        return names;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::vector<const SettingDescription*> SearchSettings(std::string_view words) {
    std::vector<std::string> wanted;
    const std::string lower = Lower(words);
    for (std::size_t at = 0; at < lower.size();) {
        const std::size_t end = std::min(lower.find(' ', at), lower.size());
        if (end > at) wanted.push_back(lower.substr(at, end - at));
        at = end + 1;
    }
    if (wanted.empty()) return {};
    // 0: the name begins with the first word; 1: the name holds every word; 2: the text does.
    std::array<std::vector<const SettingDescription*>, 3> found;
    for (const SettingDescription& d : SettingDescriptions()) {
        const std::string name = Lower(d.name);
        const std::string text =
            name + ' ' + Lower(d.meaning) + ' ' + Lower(d.range) + ' ' + Lower(FormTitle(d.form));
        const auto holdsAll = [&wanted](const std::string& in) {
            return std::all_of(wanted.begin(), wanted.end(), [&in](const std::string& w) {
                return in.find(w) != std::string::npos;
            });
        };
        if (holdsAll(name))
            found[name.compare(0, wanted[0].size(), wanted[0]) == 0 ? 0 : 1].push_back(&d);
        else if (holdsAll(text))
            found[2].push_back(&d);
    }
    std::vector<const SettingDescription*> result = std::move(found[0]);
    for (std::size_t i = 1; i < found.size(); ++i)
        result.insert(result.end(), found[i].begin(), found[i].end());
    return result;
}

std::vector<std::string> ValuesOutsideTheirList(const ConfigurationModel& model) {
    std::vector<std::string> outside;
    for (const SettingDescription& d : SettingDescriptions()) {
        if (d.values.empty()) continue;
        const std::string value = d.value(model);
        // An empty value is a setting never given one; the writer sends its default.
        if (value.empty() ||
            std::find(d.values.begin(), d.values.end(), value) != d.values.end())
            continue;
        outside.push_back(d.name + " (" + FormTitle(d.form) + " form) is \"" + value +
                          "\", not " + d.range);
    }
    return outside;
}

const char* FormTitle(int form) {
    switch (form) {
        case AnalogForm: return "Analog inputs";
        case DigitalForm: return "Digital inputs";
        case SerialForm: return "Serial inputs";
        case InternalForm: return "Internal inputs";
        case OutputForm: return "Outputs";
        case EwsForm: return "Early warning";
        case SystemForm: return "System";
        case ModemForm: return "Modem";
        default: return "PC COM";
    }
}

const char* KindText(SettingKind kind) {
    switch (kind) {
        case SettingKind::Flag: return "on or off";
        case SettingKind::WholeNumber: return "whole number";
        case SettingKind::Decimal: return "number";
        case SettingKind::Text: return "text";
        case SettingKind::Choice: return "choice";
        case SettingKind::Secret: return "secret text, shown masked";
    }
    return "";
}

std::string DisplayValue(const SettingDescription& setting, const std::string& value) {
    if (setting.kind == SettingKind::Flag) return value == "1" ? "on" : "off";
    if (value.empty()) return "(empty)";
    if (setting.kind == SettingKind::Secret) return "****";
    return value;
}

std::string SettingHelpText(const SettingDescription& s) {
    std::string text = s.name + " (" + FormTitle(s.form) + (s.form == PcComGroup ? "" : " form") +
                       ")\n" + s.meaning + "\n";
    text += std::string("Kind: ") + KindText(s.kind);
    if (s.readOnly) text += ", shown only";
    if (!s.unit.empty()) text += ". Unit: " + s.unit;
    if (!s.range.empty() && s.kind != SettingKind::Flag) text += ". Range: " + s.range;
    text += ". Default: " + DisplayValue(s, s.defaultValue) + ".";
    return text;
}

}  // namespace brevant
