#include "forms/analogview.h"

#include <array>
#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QComboBox>

#include "model/formcontrols.h"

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
        grid.rows.push_back(IsFixedRangeRow(k) ? fixedRangeRow(k) : selectableRangeRow(k));
    AddGrid(grid);

    // Channel by channel, each in its own order.
    std::vector<int> bindings;
    for (std::size_t k = 0; k < AnalogRows.size(); ++k) {
        const AnalogRowNumbers& n = AnalogRows[k];
        if (IsFixedRangeRow(k)) {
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
