// The control numbers of the grid forms, row by row: where each channel's, output's and rule's
// settings are edited. The forms lay their controls out from these tables, and the settings
// reference names and describes the same controls, so a number is written down once.
#pragma once

#include <array>

#include "model/configurationmodel.h"

namespace brevant::controls {

// The controls of one channel row; 0 where the row has none of that column.
struct AnalogRowNumbers {
    int measure;
    int vect;      // AIN1 to AIN8
    int polarity;  // AIN9 to AIN20
    int range;     // the fixed "2500mV" label on AIN1 to AIN8, the range list on the others
    int ratio;     // AIN9 to AIN20
    int output;
    int sensor;
    int poly;
};

// Columns left to right.
constexpr std::array<AnalogRowNumbers, AnalogChannels> AnalogRows = {{
    {1070, 1071, 0, 1572, 0, 1072, 1073, 1058},     // AIN1
    {1074, 1075, 0, 1573, 0, 1076, 1077, 1059},     // AIN2
    {1078, 1079, 0, 1574, 0, 1080, 1081, 1060},     // AIN3
    {1082, 1083, 0, 1575, 0, 1084, 1085, 1061},     // AIN4
    {1086, 1087, 0, 1576, 0, 1088, 1089, 1063},     // AIN5
    {1090, 1091, 0, 1577, 0, 1092, 1093, 1064},     // AIN6
    {1094, 1095, 0, 1578, 0, 1096, 1097, 1065},     // AIN7
    {1098, 1099, 0, 1579, 0, 1100, 1101, 1066},     // AIN8
    {1102, 0, 1104, 1106, 1113, 1120, 1062, 1067},  // AIN9
    {1127, 0, 1134, 1141, 1148, 1155, 1069, 1068},  // AIN10
    {1162, 0, 1169, 1175, 1176, 1177, 1111, 1109},  // AIN11
    {1178, 0, 1179, 1180, 1181, 1182, 1118, 1110},  // AIN12
    {1183, 0, 1184, 1185, 1186, 1187, 1125, 1112},  // AIN13
    {1188, 0, 1189, 1190, 1191, 1192, 1132, 1114},  // AIN14
    {1193, 0, 1194, 1137, 1195, 1196, 1139, 1115},  // AIN15
    {1197, 0, 1198, 1144, 1199, 1200, 1146, 1116},  // AIN16
    {1201, 0, 1202, 1151, 1203, 1204, 1153, 1117},  // AIN17
    {1205, 0, 1206, 1158, 1207, 1208, 1160, 1119},  // AIN18
    {1209, 0, 1210, 1211, 1212, 1213, 1214, 1121},  // AIN19
    {1215, 0, 1216, 1217, 1218, 1219, 1174, 1122},  // AIN20
}};

struct DigitalRowNumbers {
    int measure;
    int type;
    int output;
    int sensor;
    int poly;
};

// Columns left to right.
constexpr std::array<DigitalRowNumbers, DigitalChannels> DigitalRows = {{
    {1220, 1256, 1224, 1225, 1058},  // DIN1
    {1226, 1258, 1230, 1231, 1059},  // DIN2
    {1012, 1259, 1014, 1235, 1060},  // DIN3
    {1236, 1022, 1238, 1021, 1061},  // DIN4
    {1239, 1260, 1243, 1244, 1062},  // DIN5
    {1245, 1261, 1247, 1248, 1063},  // DIN6
    {1249, 1262, 1251, 1252, 1064},  // DIN7
    {1253, 1263, 1066, 1257, 1065},  // DIN8
}};

struct SerialRowNumbers {
    int measure;
    int com;
    int baudRate;
    int bits;
    int parity;
    int stopBits;
    int driver;
    int address;
};

// SIN1 to SIN8, columns left to right.
constexpr std::array<SerialRowNumbers, SerialChannels> SerialRows = {{
    {1393, 1008, 1394, 1395, 1396, 1006, 1009, 1397},
    {1398, 1015, 1399, 1400, 1401, 1013, 1016, 1066},
    {1402, 1022, 1403, 1404, 1405, 1020, 1023, 1406},
    {1407, 1029, 1408, 1409, 1410, 1027, 1030, 1411},
    {1412, 1036, 1413, 1414, 1415, 1034, 1037, 1069},
    {1416, 1043, 1417, 1418, 1419, 1041, 1044, 1420},
    {1421, 1050, 1422, 1423, 1424, 1048, 1051, 1071},
    {1425, 1056, 1426, 1427, 1428, 1055, 1057, 1429},
}};

// What a row's INPUT1 and INPUT2 lists are for.
enum class Operands {
    None,       // a measured quantity: both lists hidden, carrying nothing
    RainSum,    // INPUT1 shown empty and disabled, INPUT2 hidden; neither carries anything
    One,        // INPUT1 bound; INPUT2 has no items and no field
    Two,        // both bound (the rules may still hide INPUT2; its value passes through)
};

struct InternalRow {
    int input1;
    int input2;
    int output;
    Operands operands;
};

// IIN1 to IIN19; the SENSOR column shows InternalInputNames.
constexpr std::array<InternalRow, InternalChannels> InternalRows = {{
    {1003, 1004, 1379, Operands::None},     {1010, 1011, 1380, Operands::None},
    {1017, 1018, 1381, Operands::None},     {1024, 1025, 1382, Operands::None},
    {1031, 1032, 1383, Operands::None},     {1038, 1039, 1384, Operands::None},
    {1045, 1046, 1385, Operands::None},     {1052, 1053, 1386, Operands::RainSum},
    {1059, 1060, 1387, Operands::RainSum},  {1066, 1067, 1388, Operands::RainSum},
    {1108, 1109, 1389, Operands::RainSum},  {1115, 1116, 1390, Operands::Two},
    {1122, 1123, 1391, Operands::One},      {1129, 1130, 1392, Operands::One},
    {1124, 1125, 1393, Operands::Two},      {1131, 1132, 1394, Operands::Two},
    {1133, 1134, 1395, Operands::Two},      {1135, 1136, 1396, Operands::Two},
    {1137, 1138, 1397, Operands::Two},
}};

// The controls of one output row, left to right.
struct OutputNumbers {
    int input;
    int min;
    int max;
    int sdev;
    int vect;
    int poly;
    int alias;
};

constexpr std::array<OutputNumbers, OutputChannels> OutputRowNumbers = {{
    {1005, 1001, 1000, 1430, 1431, 1432, 1316},  // OUT1
    {1012, 1008, 1433, 1434, 1435, 1436, 1317},
    {1019, 1015, 1437, 1438, 1439, 1440, 1318},
    {1026, 1022, 1441, 1442, 1443, 1444, 1319},
    {1033, 1029, 1445, 1446, 1447, 1448, 1320},
    {1040, 1036, 1449, 1450, 1451, 1452, 1321},
    {1047, 1043, 1453, 1454, 1455, 1456, 1322},
    {1054, 1050, 1457, 1458, 1459, 1460, 1323},
    {1061, 1057, 1461, 1462, 1463, 1464, 1500},
    {1073, 1064, 1465, 1466, 1467, 1468, 1325},  // OUT10
    {1210, 1106, 1118, 1469, 1470, 1471, 1326},
    {1211, 1113, 1112, 1472, 1473, 1474, 1327},
    {1212, 1120, 1119, 1475, 1476, 1477, 1328},
    {1213, 1127, 1126, 1478, 1479, 1480, 1329},
    {1214, 1134, 1133, 1481, 1482, 1136, 1330},
    {1215, 1141, 1140, 1483, 1484, 1143, 1331},
    {1216, 1148, 1147, 1153, 1485, 1150, 1332},
    {1217, 1155, 1154, 1160, 1486, 1157, 1333},
    {1218, 1162, 1161, 1167, 1487, 1164, 1334},
    {1219, 1169, 1168, 1177, 1488, 1171, 1335},  // OUT20
    {1074, 1067, 1065, 1070, 1072, 1068, 1336},
    {1220, 1109, 1107, 1178, 1489, 1110, 1337},
    {1221, 1116, 1114, 1179, 1490, 1117, 1338},
    {1222, 1123, 1121, 1180, 1491, 1124, 1339},
    {1223, 1130, 1128, 1181, 1492, 1131, 1340},
    {1224, 1137, 1135, 1182, 1493, 1138, 1341},
    {1225, 1144, 1142, 1183, 1494, 1145, 1342},
    {1226, 1151, 1149, 1184, 1495, 1152, 1343},
    {1227, 1158, 1156, 1185, 1496, 1159, 1344},
    {1228, 1165, 1163, 1186, 1497, 1166, 1345},  // OUT30
    {1229, 1172, 1170, 1187, 1498, 1173, 1346},
    {1230, 1175, 1174, 1188, 1499, 1176, 1347},
}};

// The edit box of coefficient a (0 for A0) of polynomial index (0 for P1).
constexpr int CoefficientNumber(int index, int a) {
    return 1252 + 4 * index + a;
}

// A rule's controls but its check boxes.
struct RuleControls {
    int input;
    int type;
    int logInt;
    int modemInt;
    int alarm;
    int units;
};

constexpr std::array<RuleControls, WarningRules> RuleNumbers = {{
    {1354, 1355, 1068, 1070, 1067, 1073},  // EWS1
    {1356, 1165, 1074, 1075, 1072, 1164},  // EWS2
    {1357, 1358, 1077, 1078, 1076, 1166},  // EWS3
    {1359, 1167, 1080, 1081, 1079, 1211},  // EWS4
    {1360, 1168, 1083, 1084, 1082, 1212},  // EWS5
    {1361, 1169, 1086, 1087, 1085, 1213},  // EWS6
    {1362, 1170, 1089, 1090, 1088, 1214},  // EWS7
    {1363, 1364, 1092, 1093, 1091, 1215},  // EWS8
    {1365, 1172, 1095, 1096, 1094, 1219},  // EWS9
    {1366, 1173, 1098, 1099, 1097, 1220},  // EWS10
    {1367, 1368, 1101, 1102, 1100, 1221},  // EWS11
    {1369, 1370, 1104, 1543, 1544, 1545},  // EWS12
    {1371, 1372, 1107, 1108, 1106, 1222},  // EWS13
    {1373, 1374, 1110, 1112, 1109, 1223},  // EWS14
    {1375, 1376, 1114, 1115, 1113, 1224},  // EWS15
    {1377, 1378, 1117, 1119, 1116, 1379},  // EWS16
}};

// A rule's check boxes T1 to T8, then T9 to T16.
constexpr std::array<std::array<int, SmsNumberCount>, WarningRules> FlagNumbers = {{
    {1002, 1004, 1003, 1006, 1007, 1008, 1065, 1154,  // EWS1
     1226, 1242, 1258, 1274, 1290, 1306, 1322, 1338},
    {1009, 1011, 1010, 1013, 1014, 1015, 1066, 1155,  // EWS2
     1227, 1243, 1259, 1275, 1291, 1307, 1323, 1339},
    {1016, 1018, 1017, 1020, 1021, 1022, 1131, 1156,  // EWS3
     1228, 1244, 1260, 1276, 1292, 1308, 1324, 1340},
    {1023, 1025, 1024, 1027, 1028, 1029, 1135, 1157,  // EWS4
     1229, 1245, 1261, 1277, 1293, 1309, 1325, 1341},
    {1030, 1032, 1031, 1034, 1035, 1036, 1136, 1158,  // EWS5
     1230, 1246, 1262, 1278, 1294, 1310, 1326, 1342},
    {1037, 1039, 1038, 1041, 1042, 1043, 1137, 1159,  // EWS6
     1231, 1247, 1263, 1279, 1295, 1311, 1327, 1343},
    {1044, 1046, 1045, 1048, 1049, 1050, 1138, 1160,  // EWS7
     1232, 1248, 1264, 1280, 1296, 1312, 1328, 1344},
    {1051, 1053, 1052, 1055, 1056, 1057, 1142, 1161,  // EWS8
     1233, 1249, 1265, 1281, 1297, 1313, 1329, 1345},
    {1058, 1060, 1059, 1062, 1063, 1064, 1143, 1162,  // EWS9
     1234, 1250, 1266, 1282, 1298, 1314, 1330, 1346},
    {1069, 1071, 1120, 1123, 1124, 1130, 1144, 1163,  // EWS10
     1235, 1251, 1267, 1283, 1299, 1315, 1331, 1347},
    {1111, 1189, 1121, 1195, 1127, 1201, 1145, 1207,  // EWS11
     1236, 1252, 1268, 1284, 1300, 1316, 1332, 1348},
    {1118, 1190, 1122, 1196, 1128, 1202, 1149, 1208,  // EWS12
     1237, 1253, 1269, 1285, 1301, 1317, 1333, 1349},
    {1125, 1191, 1126, 1197, 1129, 1203, 1150, 1209,  // EWS13
     1238, 1254, 1270, 1286, 1302, 1318, 1334, 1350},
    {1132, 1192, 1133, 1198, 1134, 1204, 1151, 1216,  // EWS14
     1239, 1255, 1271, 1287, 1303, 1319, 1335, 1351},
    {1139, 1193, 1140, 1199, 1141, 1205, 1152, 1217,  // EWS15
     1240, 1256, 1272, 1288, 1304, 1320, 1336, 1352},
    {1146, 1194, 1147, 1200, 1148, 1206, 1153, 1218,  // EWS16
     1241, 1257, 1273, 1289, 1305, 1321, 1337, 1353},
}};

// SMS Number1 to SMS Number16: 9 to 15 follow 1 to 8, 16 stands apart.
constexpr std::array<int, SmsNumberCount> SmsNumbers = {
    1174, 1175, 1176, 1177, 1178, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1225};

}  // namespace brevant::controls
