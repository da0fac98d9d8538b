// The analog inputs form: AIN1 to AIN20, whether each is measured and which sensor of the
// catalogue hangs on it. Choosing a sensor fills the channel's settings from its definition.
#pragma once

#include <cstddef>

#include "forms/sensorinputview.h"

class CAnalogView : public CSensorInputView {
    Q_OBJECT

public:
    static constexpr int Number = 1;

    CAnalogView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);
    void ApplyControlStateRules() override;

protected:
    // VECT on AIN1 to AIN8; RATIO, POLARITY and RANGE on the others.
    void ApplySensor(std::size_t index, const brevant::SensorDefinition& sensor) override;
};
