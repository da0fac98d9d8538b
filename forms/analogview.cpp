#include "forms/analogview.h"

#include <array>
#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QComboBox>

using namespace brevant;
using namespace brevant::forms;

namespace {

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

// AIN1 to AIN8 measure at full scale only and have no polarity or ratio of their own.
constexpr std::size_t FixedRangeChannels = 8;
constexpr const char* FixedRangeText = "2500mV";
constexpr const char* AnalogKind = "analog";  // the catalogue's kind the SENSOR lists offer

bool HasFixedRange(std::size_t index) {
    return index < FixedRangeChannels;
}

}  // namespace

CAnalogView::CAnalogView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CSensorInputView(document, frontEnd, Number, AnalogKind, parent) {
    using A = AnalogInput;
    const auto field = [](std::size_t k, auto member) {
        return ChannelField(&ConfigurationModel::Analog, k, member);
    };
    const auto label = [](std::size_t k) { return QStringLiteral("AIN%1").arg(k + 1); };
    // The OUTPUT and POLY boxes only show what the logger assigned to the channel.
    const auto output = [&field](std::size_t k) {
        return Edit(AnalogRows[k].output, Text(field(k, &A::Output))).Chars(4).Disabled();
    };
    const auto sensor = [&field](std::size_t k) {
        return DropDown(AnalogRows[k].sensor, Text(field(k, &A::Sensor))).Chars(14);
    };
    const auto poly = [&field](std::size_t k) {
        return Edit(AnalogRows[k].poly, Text(field(k, &A::Poly))).Chars(4).Disabled();
    };
    const auto fixedRangeRow = [&](std::size_t k) {
        const AnalogRowNumbers& n = AnalogRows[k];
        return GridRow{label(k),
                       {Check(n.measure, Flag(field(k, &A::Measure))),
                        Check(n.vect, Flag(field(k, &A::Vect))).Hidden().Disabled(),
                        std::nullopt,                         // no POLARITY
                        StaticText(n.range, FixedRangeText),  // full scale only
                        std::nullopt,                         // no RATIO
                        output(k), sensor(k), poly(k)}};
    };
    const auto selectableRangeRow = [&](std::size_t k) {
        const AnalogRowNumbers& n = AnalogRows[k];
        return GridRow{
            label(k),
            {Check(n.measure, Flag(field(k, &A::Measure))),
             std::nullopt,  // no VECT
             DropDown(n.polarity, Text(field(k, &A::Polarity)), Items(Polarities)).Chars(5),
             DropDown(n.range, Text(field(k, &A::Range)), Items(AnalogRanges)).Chars(5),
             Check(n.ratio, Flag(field(k, &A::Ratio))), output(k), sensor(k), poly(k)}};
    };
    FormGrid grid{{"MEASURE", "VECT", "POLARITY", "RANGE", "RATIO", "OUTPUT", "SENSOR", "POLY"},
                  {},
                  {},
                  {1}};  // the VECT label stays hidden, as do the boxes of AIN1 to AIN4
    for (std::size_t k = 0; k < AnalogRows.size(); ++k)
        grid.rows.push_back(HasFixedRange(k) ? fixedRangeRow(k) : selectableRangeRow(k));
    AddGrid(grid);

    // Channel by channel, each in its own order.
    std::vector<int> bindings;
    for (std::size_t k = 0; k < AnalogRows.size(); ++k) {
        const AnalogRowNumbers& n = AnalogRows[k];
        if (HasFixedRange(k)) {
            bindings.insert(bindings.end(), {n.measure, n.vect, n.output, n.sensor, n.poly});
        } else {
            bindings.insert(bindings.end(),
                            {n.measure, n.ratio, n.polarity, n.range, n.output, n.sensor, n.poly});
        }
    }
    FinishForm(WithPcCom(bindings));

    std::vector<SensorChannel> sensorChannels;
    for (const AnalogRowNumbers& n : AnalogRows) sensorChannels.push_back({n.measure, n.sensor});
    SetSensorChannels(sensorChannels);
}

void CAnalogView::ApplySensor(std::size_t index, const SensorDefinition& sensor) {
    const AnalogRowNumbers& n = AnalogRows.at(index);
    const auto box = [this](int number) { return static_cast<QCheckBox*>(FindControl(number)); };
    const auto list = [this](int number) { return static_cast<QComboBox*>(FindControl(number)); };

    if (HasFixedRange(index)) {
        // Hidden on AIN1 to AIN4, the box still carries the value to the next Save.
        box(n.vect)->setChecked(sensor.Vect == 1);
        return;
    }
    box(n.ratio)->setChecked(sensor.Ratio == 1);
    SelectText(list(n.polarity), PolarityOfSensorPolarity(sensor.Polarity));
    // A range the list does not know leaves RANGE as it is.
    if (const char* range = RangeOfSensorRange(sensor.Range)) SelectText(list(n.range), range);
}

void CAnalogView::ApplyControlStateRules() {
    std::vector<ControlStateRule> rules;
    const auto apply = [&rules](ControlAction action, std::initializer_list<int> controls) {
        for (int control : controls) rules.push_back({control, action});
    };
    // Visibility only: VECT stays disabled where it shows, OUTPUT and POLY stay read-only.
    for (int ain = 1; ain <= AnalogChannels; ++ain) {
        const AnalogRowNumbers& n = AnalogRows[static_cast<std::size_t>(ain - 1)];
        if (ain <= 4) {
            apply(ControlAction::Show, {n.measure, n.sensor});
        } else if (ain <= 8) {
            apply(ControlAction::Hide, {n.measure, n.sensor});
            apply(ControlAction::Show, {n.vect, n.output, n.poly});
        } else if (ain <= 12) {
            apply(ControlAction::Show, {n.measure, n.sensor, n.polarity, n.range, n.ratio});
        } else {
            apply(ControlAction::Hide, {n.measure, n.sensor, n.polarity, n.range, n.ratio});
            apply(ControlAction::Show, {n.output, n.poly});
        }
    }
    ApplyRules(rules);
}
