#include "forms/digitalview.h"

#include <array>
#include <initializer_list>
#include <vector>

#include <QComboBox>

#include "model/formcontrols.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

constexpr const char* DigitalKind = "digital";  // the catalogue's kind the SENSOR lists offer

}  // namespace

CDigitalView::CDigitalView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CSensorInputView(document, frontEnd, Number, DigitalKind, parent) {
    const auto row = [](std::size_t k) {
        const DigitalRowNumbers& n = DigitalRows[k];
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Digital, k, member);
        };
        using D = DigitalInput;
        return GridRow{QStringLiteral("DIN%1").arg(k + 1),
                       {Check(n.measure, Flag(field(&D::Measure))),
                        DropDown(n.type, Text(field(&D::Type)), Items(DigitalTypes)).Chars(6),
                        // OUTPUT and POLY only show what the logger assigned to the channel.
                        Edit(n.output, Text(field(&D::Output))).Chars(4).Disabled(),
                        DropDown(n.sensor, Text(field(&D::Sensor))).Chars(14),
                        Edit(n.poly, Text(field(&D::Poly))).Chars(4).Disabled()}};
    };
    FormGrid grid{{"MEASURE", "TYPE", "OUTPUT", "SENSOR", "POLY"}, {}};
    for (std::size_t k = 0; k < DigitalRows.size(); ++k) grid.rows.push_back(row(k));
    AddGrid(grid);

    // Channel by channel, each in its column order.
    std::vector<int> bindings;
    for (const DigitalRowNumbers& n : DigitalRows)
        bindings.insert(bindings.end(), {n.measure, n.type, n.output, n.sensor, n.poly});
    FinishForm(WithPcCom(bindings));

    std::vector<SensorChannel> sensorChannels;
    for (const DigitalRowNumbers& n : DigitalRows) sensorChannels.push_back({n.measure, n.sensor});
    SetSensorChannels(sensorChannels);
}

void CDigitalView::ApplySensor(std::size_t index, const SensorDefinition& sensor) {
    // A type outside the list (the catalogue's line named none) leaves TYPE as it is.
    if (Holds(DigitalTypes, sensor.Type)) {
        SelectText(static_cast<QComboBox*>(FindControl(DigitalRows.at(index).type)),
                   QString::fromStdString(sensor.Type));
    }
}

void CDigitalView::ApplyControlStateRules() {
    std::vector<ControlStateRule> rules;
    const auto apply = [&rules](ControlAction action, std::initializer_list<int> controls) {
        for (int control : controls) rules.push_back({control, action});
    };
    // Visibility only: OUTPUT and POLY of DIN1 to DIN4 keep showing, read-only.
    for (int din = 1; din <= DigitalChannels; ++din) {
        const DigitalRowNumbers& n = DigitalRows[static_cast<std::size_t>(din - 1)];
        if (din <= 4) {
            apply(ControlAction::Show, {n.measure, n.type, n.sensor});
        } else {
            apply(ControlAction::Hide, {n.measure, n.type, n.sensor, n.output, n.poly});
        }
    }
    ApplyRules(rules);
}
