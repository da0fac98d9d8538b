#include "forms/digitalview.h"

#include <array>
#include <initializer_list>
#include <vector>

#include <QComboBox>

#include "model/formcontrols.h"
#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

constexpr const char* DigitalKind = "digital";  // the catalogue's kind the SENSOR lists offer

}  // namespace

CDigitalView::CDigitalView(CTalmarSetupDoc& document, QWidget* parent)
    : CSensorInputView(document, Number, DigitalKind, parent) {
    const SettingsTable& table = DigitalSettingsTable();
    AddGrid(GridOf(table, [](const SettingRow& setting, ControlDefinition control) {
        if (setting.cell == "TYPE") return control.Chars(6);
        if (setting.cell == "SENSOR") return control.Chars(14);
        return setting.readOnly ? control.Chars(4) : control;  // OUTPUT and POLY
    }));
    // Channel by channel, each in its column order.
    FinishForm(WithPcCom(SaveOrderOf(table)));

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
