// The digital inputs form: DIN1 to DIN8, whether each is measured, what it measures (frequency,
// pulse count or time) and which sensor of the catalogue hangs on it.
#pragma once

#include <cstddef>

#include "forms/sensorinputview.h"

class CDigitalView : public CSensorInputView {
    Q_OBJECT

public:
    static constexpr int Number = 2;

    CDigitalView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);
    void ApplyControlStateRules() override;

protected:
    // TYPE follows the sensor.
    void ApplySensor(std::size_t index, const brevant::SensorDefinition& sensor) override;
};
