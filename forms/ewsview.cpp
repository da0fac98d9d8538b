#include "forms/ewsview.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>

#include "ui/messagebox.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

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

// What a rule watches: no output ("0") or one of O1 to O32.
QStringList RuleInputs() {
    QStringList items{QStringLiteral("0")};
    for (int n = 1; n <= OutputChannels; ++n) items << QStringLiteral("O%1").arg(n);
    return items;
}

FieldAccess<int32_t> RuleFlag(std::size_t rule, std::size_t flag) {
    return [rule, flag](ConfigurationModel& model) -> int32_t& {
        return model.Warnings.at(rule).T.at(flag);
    };
}

FieldAccess<std::string> SmsNumber(std::size_t index) {
    return [index](ConfigurationModel& model) -> std::string& {
        return model.Modem.SmsNumbers.at(index);
    };
}

}  // namespace

CEwsView::CEwsView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    const QStringList inputs = RuleInputs();
    const QStringList types = Items(WarningTypes);

    std::vector<int> bindingOrder;
    const auto ruleRow = [&](std::size_t k) {
        const RuleControls& n = RuleNumbers[k];
        const auto text = [k](std::string WarningRule::*member) {
            return Text(ChannelField(&ConfigurationModel::Warnings, k, member));
        };
        std::vector<std::optional<ControlDefinition>> cells = {
            DropDown(n.input, text(&WarningRule::Input), inputs).Chars(3),
            DropDown(n.type, text(&WarningRule::Type), types).Chars(7),
            // The table is wider than the window: every column is only as wide as its values
            // need, such as an interval "86400", an alarm level "-1013.25" or units "m3/s".
            Edit(n.logInt, text(&WarningRule::LogInt)).Chars(5),
            Edit(n.modemInt, text(&WarningRule::ModemInt)).Chars(6),
            Edit(n.alarm, text(&WarningRule::Alarm)).Chars(8),
            Edit(n.units, text(&WarningRule::Units)).Chars(4),
        };
        bindingOrder.insert(bindingOrder.end(),
                            {n.input, n.type, n.logInt, n.modemInt, n.alarm, n.units});
        for (std::size_t t = 0; t < SmsNumberCount; ++t) {
            cells.push_back(Check(FlagNumbers[k][t], Flag(RuleFlag(k, t))));
            bindingOrder.push_back(FlagNumbers[k][t]);
        }
        return GridRow{QStringLiteral("EWS%1").arg(k + 1), std::move(cells),
                       QStringLiteral("Rule %1").arg(k + 1)};
    };

    QStringList columns{"INPUT", "TYPE", "LOGINT", "MODEMINT", "ALARM", "UNITS"};
    for (int t = 1; t <= SmsNumberCount; ++t) columns << QStringLiteral("T%1").arg(t);
    std::vector<GridRow> rules;
    for (std::size_t k = 0; k < WarningRules; ++k) rules.push_back(ruleRow(k));
    AddGrid({columns, std::move(rules)});

    NewSection();
    const auto smsRow = [&](std::size_t index) {
        const int number = static_cast<int>(index) + 1;
        bindingOrder.push_back(SmsNumbers[index]);
        // A number in international form: "+" and up to 15 digits.
        return Row(QStringLiteral("SMS Number%1").arg(number),
                   Edit(SmsNumbers[index], Text(SmsNumber(index)))
                       .Chars(16)
                       .Named(QStringLiteral("SMS %1").arg(number)));
    };
    std::vector<FormRow> smsRows;
    for (std::size_t i = 0; i < SmsNumberCount; ++i) {
        if (i == SmsNumberCount / 2) smsRows.push_back(NextColumn());
        smsRows.push_back(smsRow(i));
    }
    AddRows(smsRows);

    FinishForm(WithPcCom(bindingOrder));

    for (const RuleControls& rule : RuleNumbers) {
        auto* list = static_cast<QComboBox*>(FindControl(rule.type));
        OnUserChoice(list, [this, list](int item) { OnTypeSelected(list->itemText(item)); });
    }
}

void CEwsView::OnTypeSelected(const QString& type) {
    if (type != QLatin1String("MORE") && type != QLatin1String("LESS")) return;
    ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Warning Message"),
                   QStringLiteral("This type of warning can produce many SMS messages.\n"
                                  "Evaluate other warning types."));
}
