#include "model/compare.h"

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/narrowtext.h"
#include "model/configtext.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

// The forms, by their toolbar numbers.
constexpr int AnalogForm = 1;
constexpr int DigitalForm = 2;
constexpr int SerialForm = 3;
constexpr int InternalForm = 4;
constexpr int OutputForm = 5;
constexpr int EwsForm = 6;
constexpr int SystemForm = 7;
constexpr int ModemForm = 8;

constexpr const char* Masked = "****";

// ---- Where each setting is edited: the forms' control numbers -------------------------------

struct KeyPlace {
    const char* key;
    SettingPlace place;
};

// Key lines by their key. "ModemNumber" has no control: the writer never sends a value.
constexpr std::array<KeyPlace, 33> KeyPlaces = {{
    {"EWS", {SystemForm, 1075}},
    {"Name", {SystemForm, 1526}},
    {"MeasInterval", {SystemForm, 1527}},
    {"MeasDelay", {SystemForm, 1528}},
    {"LogInterval", {SystemForm, 1529}},
    {"RepInterval", {SystemForm, 1530}},
    {"Vref", {SystemForm, 1531}},
    {"Serial1", {SystemForm, 1532}},
    {"Serial2", {SystemForm, 1533}},
    {"DataFormat", {SystemForm, 1534}},
    {"RS485Address", {SystemForm, 1535}},
    {"RS485", {SystemForm, 1074}},
    {"ModemInterval", {ModemForm, 1058}},
    {"ModemOnTime", {ModemForm, 1060}},
    {"ModemOnDuration", {ModemForm, 1061}},
    {"ModemPIN", {ModemForm, 1062}},
    {"APN", {ModemForm, 1063}},
    {"IP", {ModemForm, 1064}},
    {"EmailFrom", {ModemForm, 1065}},
    {"EmailTo", {ModemForm, 1070}},
    {"UserName", {ModemForm, 1072}},
    {"Password", {ModemForm, 1073}},
    {"TimeServer", {ModemForm, 1074}},
    {"TimeZone", {ModemForm, 1075}},
    {"Ftp", {ModemForm, 1109}},
    {"SmsCenter", {ModemForm, 1067}},
    {"IPConnect", {ModemForm, 1076}},
    {"IPConfig", {ModemForm, 1077}},
    {"UserNameConfig", {ModemForm, 1068}},
    {"PasswordConfig", {ModemForm, 1071}},
    {"UserNameApn", {ModemForm, 1078}},
    {"PasswordApn", {ModemForm, 1079}},
    {"ModemNumber", {0, 0}},
}};

// SMS Number1 to SMS Number16 on the early-warning form.
constexpr std::array<int, SmsNumberCount> SmsNumberControls = {
    1174, 1175, 1176, 1177, 1178, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1225};

// Analog rows: MEASURE, VECT (AIN1 to AIN8), POLARITY, RANGE, RATIO (AIN9 to AIN20), OUTPUT,
// POLY. 0 where the row has no such control.
constexpr std::array<std::array<int, 7>, AnalogChannels> AnalogControls = {{
    {1070, 1071, 0, 0, 0, 1072, 1058},       {1074, 1075, 0, 0, 0, 1076, 1059},
    {1078, 1079, 0, 0, 0, 1080, 1060},       {1082, 1083, 0, 0, 0, 1084, 1061},
    {1086, 1087, 0, 0, 0, 1088, 1063},       {1090, 1091, 0, 0, 0, 1092, 1064},
    {1094, 1095, 0, 0, 0, 1096, 1065},       {1098, 1099, 0, 0, 0, 1100, 1066},
    {1102, 0, 1104, 1106, 1113, 1120, 1067}, {1127, 0, 1134, 1141, 1148, 1155, 1068},
    {1162, 0, 1169, 1175, 1176, 1177, 1109}, {1178, 0, 1179, 1180, 1181, 1182, 1110},
    {1183, 0, 1184, 1185, 1186, 1187, 1112}, {1188, 0, 1189, 1190, 1191, 1192, 1114},
    {1193, 0, 1194, 1137, 1195, 1196, 1115}, {1197, 0, 1198, 1144, 1199, 1200, 1116},
    {1201, 0, 1202, 1151, 1203, 1204, 1117}, {1205, 0, 1206, 1158, 1207, 1208, 1119},
    {1209, 0, 1210, 1211, 1212, 1213, 1121}, {1215, 0, 1216, 1217, 1218, 1219, 1122},
}};
enum AnalogColumn {
    AnalogMeasure,
    AnalogVect,
    AnalogPolarity,
    AnalogRange,
    AnalogRatio,
    AnalogOutput,
    AnalogPoly
};

// Digital rows: MEASURE, TYPE, OUTPUT, POLY.
constexpr std::array<std::array<int, 4>, DigitalChannels> DigitalControls = {{
    {1220, 1256, 1224, 1058},
    {1226, 1258, 1230, 1059},
    {1012, 1259, 1014, 1060},
    {1236, 1022, 1238, 1061},
    {1239, 1260, 1243, 1062},
    {1245, 1261, 1247, 1063},
    {1249, 1262, 1251, 1064},
    {1253, 1263, 1066, 1065},
}};

// Internal rows: INPUT1, INPUT2, OUTPUT. The operand lists of IIN1 to IIN11 and the INPUT2
// lists of IIN13 and IIN14 carry no value, and no form shows an internal input's polynomial.
constexpr std::array<std::array<int, 3>, InternalChannels> InternalControls = {{
    {0, 0, 1379},       {0, 0, 1380},       {0, 0, 1381},       {0, 0, 1382},
    {0, 0, 1383},       {0, 0, 1384},       {0, 0, 1385},       {0, 0, 1386},
    {0, 0, 1387},       {0, 0, 1388},       {0, 0, 1389},       {1115, 1116, 1390},
    {1122, 0, 1391},    {1129, 0, 1392},    {1124, 1125, 1393}, {1131, 1132, 1394},
    {1133, 1134, 1395}, {1135, 1136, 1396}, {1137, 1138, 1397},
}};

// Serial rows in the order of their line's fields: MEASURE, COM, BRATE, BITS, PARITY, STOPB,
// DRIVER, ADDRESS.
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

// Output rows in the order of their line's fields: INPUT, MIN, MAX, SDEV, VECT, POLY, ALIAS.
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

// Warning rows in the order of their line's fields but the flags: INPUT, TYPE, LOGINT,
// MODEMINT, ALARM, UNITS.
constexpr std::array<std::array<int, 6>, WarningRules> WarningControls = {{
    {1354, 1355, 1068, 1070, 1067, 1073},
    {1356, 1165, 1074, 1075, 1072, 1164},
    {1357, 1358, 1077, 1078, 1076, 1166},
    {1359, 1167, 1080, 1081, 1079, 1211},
    {1360, 1168, 1083, 1084, 1082, 1212},
    {1361, 1169, 1086, 1087, 1085, 1213},
    {1362, 1170, 1089, 1090, 1088, 1214},
    {1363, 1364, 1092, 1093, 1091, 1215},
    {1365, 1172, 1095, 1096, 1094, 1219},
    {1366, 1173, 1098, 1099, 1097, 1220},
    {1367, 1368, 1101, 1102, 1100, 1221},
    {1369, 1370, 1104, 1543, 1544, 1545},
    {1371, 1372, 1107, 1108, 1106, 1222},
    {1373, 1374, 1110, 1112, 1109, 1223},
    {1375, 1376, 1114, 1115, 1113, 1224},
    {1377, 1378, 1117, 1119, 1116, 1379},
}};

// A rule's check boxes T1 to T16.
constexpr std::array<std::array<int, 16>, WarningRules> WarningFlagControls = {{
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

// The coefficient edit box a (0 for A0) of polynomial channel (1 for P1).
constexpr int CoefficientControl(int channel, int a) {
    return 1252 + 4 * (channel - 1) + a;
}

// ---- The fields of each channel-line kind ---------------------------------------------------

// One field of a channel line as the writer writes it: the keys it may carry (a digital
// line's type is one of three), the column the forms show it under, and the control's index
// in that kind's table above.
struct FieldSlot {
    const char* keys;
    const char* column;
    int controlIndex;
};

struct ChannelKind {
    char letter;
    const char* prefix;  // "AIN": the rows' labels
    int form;
};

constexpr std::array<ChannelKind, 7> ChannelKinds = {{
    {'a', "AIN", AnalogForm},
    {'d', "DIN", DigitalForm},
    {'i', "IIN", InternalForm},
    {'s', "SIN", SerialForm},
    {'o', "OUT", OutputForm},
    {'e', "EWS", EwsForm},
    {'p', "P", OutputForm},
}};

// AIN1 to AIN8 always measure 2500 mV: their line carries VECT in place of the range fields.
const std::vector<FieldSlot> FixedRangeAnalogFields = {{"M", "MEASURE", AnalogMeasure},
                                                       {"V", "VECT", AnalogVect},
                                                       {"P", "POLY", AnalogPoly},
                                                       {"O", "OUTPUT", AnalogOutput}};
const std::vector<FieldSlot> AnalogFields = {
    {"M", "MEASURE", AnalogMeasure}, {"U", "POLARITY", AnalogPolarity},
    {"G", "RANGE", AnalogRange},     {"R", "RATIO", AnalogRatio},
    {"P", "POLY", AnalogPoly},       {"O", "OUTPUT", AnalogOutput}};
const std::vector<FieldSlot> DigitalFields = {
    {"M", "MEASURE", 0}, {"FCT", "TYPE", 1}, {"P", "POLY", 3}, {"O", "OUTPUT", 2}};
const std::vector<FieldSlot> InternalFields = {
    {"B", "INPUT1", 0}, {"C", "INPUT2", 1}, {"P", "POLY", -1}, {"O", "OUTPUT", 2}};
const std::vector<FieldSlot> SerialFields = {
    {"M", "MEASURE", 0}, {"C", "COM", 1},   {"S", "BRATE", 2},  {"B", "BITS", 3},
    {"P", "PARITY", 4},  {"T", "STOPB", 5}, {"D", "DRIVER", 6}, {"A", "ADDRESS", 7}};
const std::vector<FieldSlot> OutputFields = {{"I", "INPUT", 0}, {"N", "MIN", 1},  {"X", "MAX", 2},
                                             {"S", "SDEV", 3},  {"V", "VECT", 4}, {"P", "POLY", 5},
                                             {"A", "ALIAS", 6}};
// "B" holds the sixteen flags, compared one by one.
const std::vector<FieldSlot> WarningFields = {
    {"I", "INPUT", 0}, {"T", "TYPE", 1},  {"L", "LOGINT", 2}, {"M", "MODEMINT", 3},
    {"A", "ALARM", 4}, {"U", "UNITS", 5}, {"B", "", -1}};
const std::vector<FieldSlot> PolynomialFields = {
    {"0", "A0", 0}, {"1", "A1", 1}, {"2", "A2", 2}, {"3", "A3", 3}};

const std::vector<FieldSlot>& FieldsOf(char letter, int channel) {
    switch (letter) {
        case 'a': return channel <= 8 ? FixedRangeAnalogFields : AnalogFields;
        case 'd': return DigitalFields;
        case 'i': return InternalFields;
        case 's': return SerialFields;
        case 'o': return OutputFields;
        case 'e': return WarningFields;
        default: return PolynomialFields;
    }
}

SettingPlace FieldPlace(const ChannelKind& kind, int channel, int controlIndex) {
    if (controlIndex < 0) return {};
    const std::size_t row = static_cast<std::size_t>(channel - 1);
    const std::size_t column = static_cast<std::size_t>(controlIndex);
    int control = 0;
    switch (kind.letter) {
        case 'a': control = AnalogControls.at(row).at(column); break;
        case 'd': control = DigitalControls.at(row).at(column); break;
        case 'i': control = InternalControls.at(row).at(column); break;
        case 's': control = SerialControls.at(row).at(column); break;
        case 'o': control = OutputControls.at(row).at(column); break;
        case 'e': control = WarningControls.at(row).at(column); break;
        case 'p': control = CoefficientControl(channel, controlIndex); break;
        default: break;
    }
    if (control == 0) return {};
    return {kind.form, control};
}

// ---- Reading the lines back -----------------------------------------------------------------

struct Field {
    char key = '\0';
    std::string value;
};

// A channel line cut into its fields by the keys the writer put there, in their order. The
// fields put together give the line back exactly, so every difference in the text falls into
// some field. A value that itself holds ", X=" may shift the cut, never lose a difference.
bool SplitFields(std::string_view rest, const std::vector<FieldSlot>& slots,
                 std::vector<Field>& fields) {
    const auto startsField = [&rest](std::size_t at, const char* keys) {
        return at + 4 <= rest.size() && rest.compare(at, 2, ", ") == 0 &&
               std::string_view(keys).find(rest[at + 2]) != std::string_view::npos &&
               rest[at + 3] == '=';
    };
    std::size_t at = 0;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (!startsField(at, slots[s].keys)) return false;
        Field field;
        field.key = rest[at + 2];
        const std::size_t begin = at + 4;
        std::size_t end = rest.size();
        if (s + 1 < slots.size()) {
            end = begin;
            while (end < rest.size() && !startsField(end, slots[s + 1].keys)) ++end;
        }
        field.value = std::string(rest.substr(begin, end - begin));
        fields.push_back(std::move(field));
        at = end;
    }
    return at == rest.size();
}

// A field's value as the form shows it: the logger's codes turned back into the forms' texts.
std::string ShownValue(char letter, const FieldSlot& slot, const Field& field) {
    const std::string& v = field.value;
    const std::string_view column = slot.column;
    if (column == "POLY") return "P" + v;
    if (column == "OUTPUT") return "O" + v;
    if (letter == 'a' && column == "POLARITY") return PolarityOfCode(v);
    if (letter == 'a' && column == "RANGE") {
        const char* range = RangeOfGainCode(v);
        return range != nullptr ? range : v;
    }
    if (letter == 'd' && column == "TYPE") {
        // Any type the logger does not know is written "F=0": no type at all.
        const char* type = v == "1" ? DigitalTypeOfKey(field.key) : nullptr;
        return type != nullptr ? type : "";
    }
    if (letter == 's' && column == "COM") return v.empty() ? v : "COM" + v;
    return v;
}

std::string Shown(const std::string& lineBytes) {
    return FromNarrowText(lineBytes);
}

bool IsSecretKey(std::string_view key) {
    return key == "ModemPIN" || key == "Password" || key == "PasswordConfig" ||
           key == "PasswordApn";
}

// One setting line of the text: what it sets, and the line itself.
struct SettingLine {
    std::string key;  // "Name", "SmsNumber 7", "a 3"
    std::string text;
};

bool IsChannelLine(const std::string& line) {
    return line.size() >= 3 && std::string_view("adisoep").find(line[0]) != std::string::npos &&
           line[1] == ' ' && line[2] >= '0' && line[2] <= '9';
}

// "a 3" for a channel line, "SmsNumber 7" for an SMS number, the key for any other line.
std::string KeyOf(const std::string& line) {
    if (IsChannelLine(line)) return line.substr(0, line.find(','));
    if (line.compare(0, 10, "SmsNumber ") == 0) return line.substr(0, line.find(' ', 10));
    return line.substr(0, line.find(' '));
}

// The setting lines in text order. A key written twice ("EWS": off first, so that the logger
// takes the new values quietly, then its real value) counts once, with its last value and at
// its last place; "SaveConfig" sets nothing.
std::vector<SettingLine> SettingLines(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    std::vector<SettingLine> lines;
    std::size_t start = 0;
    for (std::size_t end = sink.bytes.find("\r\n"); end != std::string::npos;
         start = end + 2, end = sink.bytes.find("\r\n", start)) {
        std::string text = sink.bytes.substr(start, end - start);
        if (text == "SaveConfig") continue;
        std::string key = KeyOf(text);
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (it->key == key) {
                lines.erase(it);
                break;
            }
        }
        lines.push_back({std::move(key), std::move(text)});
    }
    return lines;
}

// ---- Differences of one line ----------------------------------------------------------------

void CompareKeyLine(const std::string& key, const std::string* left, const std::string* right,
                    std::vector<SettingDifference>& out) {
    const auto valueOf = [&key](const std::string* line) -> std::string {
        if (line == nullptr || line->size() <= key.size()) return "";
        return line->substr(key.size() + 1);
    };
    const std::string l = valueOf(left);
    const std::string r = valueOf(right);
    SettingDifference d;
    d.setting = key;
    const auto shown = [&key](const std::string& value) -> std::string {
        if (IsSecretKey(key)) return value.empty() ? "" : Masked;
        if (key == "DataFormat") return Shown(std::string(DataFormatOfCode(value)));
        if (key == "Ftp") {
            const char* mode = ModemModeOfFtpCode(value);
            return mode != nullptr ? mode : Shown(value);
        }
        return Shown(value);
    };
    d.left = left != nullptr ? shown(l) : "";
    d.right = right != nullptr ? shown(r) : "";
    // The forms and the model know the "Ftp" line as the modem's mode, EMAIL or FTP.
    if (key == "Ftp") d.setting = "ModemMode";
    if (key.compare(0, 10, "SmsNumber ") == 0) {
        const int number = std::stoi(key.substr(10));
        if (number >= 1 && number <= SmsNumberCount) {
            d.place = {EwsForm, SmsNumberControls[static_cast<std::size_t>(number - 1)]};
        }
    } else {
        for (const KeyPlace& k : KeyPlaces) {
            if (key == k.key) d.place = k.place;
        }
    }
    out.push_back(std::move(d));
}

const ChannelKind* KindOf(char letter) {
    for (const ChannelKind& kind : ChannelKinds) {
        if (kind.letter == letter) return &kind;
    }
    return nullptr;
}

void CompareChannelLine(const std::string& key, const std::string* left, const std::string* right,
                        std::vector<SettingDifference>& out) {
    const ChannelKind& kind = *KindOf(key[0]);
    const int channel = std::stoi(key.substr(2));
    const std::string row = kind.prefix + std::to_string(channel);
    const std::vector<FieldSlot>& slots = FieldsOf(kind.letter, channel);

    std::vector<Field> l;
    std::vector<Field> r;
    const bool split = left != nullptr && right != nullptr &&
                       SplitFields(std::string_view(*left).substr(key.size()), slots, l) &&
                       SplitFields(std::string_view(*right).substr(key.size()), slots, r);
    if (!split) {
        // A line on one side only, or one the writer did not write in its usual shape: the
        // whole line is the difference.
        out.push_back({row,
                       left != nullptr ? Shown(*left) : "",
                       right != nullptr ? Shown(*right) : "",
                       {kind.form, 0}});
        return;
    }
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const FieldSlot& slot = slots[s];
        if (l[s].key == r[s].key && l[s].value == r[s].value) continue;
        if (kind.letter == 'e' && slot.keys == std::string_view("B") && l[s].value.size() == 16 &&
            r[s].value.size() == 16) {
            // T16 stands first, T1 last.
            for (int t = 1; t <= 16; ++t) {
                const std::size_t at = static_cast<std::size_t>(16 - t);
                if (l[s].value[at] == r[s].value[at]) continue;
                const int control = WarningFlagControls.at(static_cast<std::size_t>(channel - 1))
                                        .at(static_cast<std::size_t>(t - 1));
                out.push_back({row + " T" + std::to_string(t),
                               std::string(1, l[s].value[at]),
                               std::string(1, r[s].value[at]),
                               {EwsForm, control}});
            }
            continue;
        }
        const std::string column = *slot.column != '\0' ? slot.column : slot.keys;
        out.push_back({row + " " + column, Shown(ShownValue(kind.letter, slot, l[s])),
                       Shown(ShownValue(kind.letter, slot, r[s])),
                       FieldPlace(kind, channel, slot.controlIndex)});
    }
}

}  // namespace

std::vector<SettingDifference> CompareConfigurations(const ConfigurationModel& left,
                                                     const ConfigurationModel& right) {
    const std::vector<SettingLine> leftLines = SettingLines(left);
    const std::vector<SettingLine> rightLines = SettingLines(right);
    std::map<std::string, const std::string*> rightByKey;
    for (const SettingLine& line : rightLines) rightByKey[line.key] = &line.text;

    // A line's two sides; null where a side has no such line.
    struct Sides {
        const std::string* key;
        const std::string* left;
        const std::string* right;
    };
    // In the left's order, then whatever only the right holds, in its order.
    std::vector<Sides> matched;
    std::set<std::string> onLeft;
    for (const SettingLine& line : leftLines) {
        const auto it = rightByKey.find(line.key);
        matched.push_back({&line.key, &line.text, it != rightByKey.end() ? it->second : nullptr});
        onLeft.insert(line.key);
    }
    for (const SettingLine& line : rightLines) {
        if (onLeft.count(line.key) == 0) matched.push_back({&line.key, nullptr, &line.text});
    }

    std::vector<SettingDifference> differences;
    for (const Sides& s : matched) {
        if (s.left != nullptr && s.right != nullptr && *s.left == *s.right) continue;
        if (IsChannelLine(s.left != nullptr ? *s.left : *s.right)) {
            CompareChannelLine(*s.key, s.left, s.right, differences);
        } else {
            CompareKeyLine(*s.key, s.left, s.right, differences);
        }
    }
    return differences;
}

std::string DifferencesText(const std::vector<SettingDifference>& differences) {
    const auto shown = [](const std::string& value) {
        return value.empty() ? std::string("(empty)") : value;
    };
    std::string text;
    for (const SettingDifference& d : differences) {
        text += d.setting + ": " + shown(d.left) + " -> " + shown(d.right) + "\n";
    }
    return text;
}

}  // namespace brevant
