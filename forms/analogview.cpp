#include "forms/analogview.h"

#include <array>
#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QComboBox>

#include "model/formcontrols.h"
#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

constexpr const char* FixedRangeText = "2500mV";  // shown where a range list would be
constexpr const char* AnalogKind = "analog";      // the catalogue's kind the SENSOR lists offer

bool IsFixedRangeRow(std::size_t index) {
    return brevant::HasFixedRange(static_cast<int>(index) + 1);
}

}  // namespace

CAnalogView::CAnalogView(CTalmarSetupDoc& document, QWidget* parent)
    : CSensorInputView(document, Number, AnalogKind, parent) {
    const SettingsTable& table = AnalogSettingsTable();
    FormGrid grid =
        GridOf(table, {"MEASURE", "VECT", "POLARITY", "RANGE", "RATIO", "OUTPUT", "SENSOR", "POLY"},
               [](const SettingRow& setting, ControlDefinition control) {
                   if (setting.cell == "VECT") return control.Hidden();  // as on AIN1 to AIN4
                   if (setting.cell == "POLARITY" || setting.cell == "RANGE")
                       return control.Chars(5);
                   if (setting.cell == "SENSOR") return control.Chars(14);
                   return setting.readOnly ? control.Chars(4) : control;  // OUTPUT and POLY
               });
    grid.hiddenColumns = {1};  // the VECT label stays hidden
    // A fixed-range input shows its full scale where the others have their range list.
    for (std::size_t k = 0; k < AnalogRows.size(); ++k) {
        if (IsFixedRangeRow(k))
            grid.rows[k].cells[3] = StaticText(AnalogRows[k].range, FixedRangeText);
    }
    AddGrid(grid);
    // Channel by channel, each in its own order.
    FinishForm(WithPcCom(SaveOrderOf(table)));

    std::vector<SensorChannel> sensorChannels;
    for (const AnalogRowNumbers& n : AnalogRows) sensorChannels.push_back({n.measure, n.sensor});
    SetSensorChannels(sensorChannels);
}

void CAnalogView::ApplySensor(std::size_t index, const SensorDefinition& sensor) {
    const AnalogRowNumbers& n = AnalogRows.at(index);
    const auto box = [this](int number) { return static_cast<QCheckBox*>(FindControl(number)); };
    const auto list = [this](int number) { return static_cast<QComboBox*>(FindControl(number)); };

    if (IsFixedRangeRow(index)) {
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
