// The analog inputs form: AIN1 to AIN20, whether each is measured and which sensor of the
// catalogue hangs on it. Choosing a sensor fills the channel's settings from its definition.
#pragma once

#include <array>
#include <cstddef>

#include "forms/formview.h"

class QComboBox;

class CAnalogView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 1;

    CAnalogView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                QWidget* parent = nullptr);
    // The document's control states; the form is loaded only when shown or refreshed.
    void OnUpdate() override;
    // The frame's initial update, then the SENSOR lists from the catalogue as it now stands.
    void OnInitialUpdate() override;
    void ApplyControlStateRules() override;

    // The user chose sensorName in the SENSOR list of channel index (0 for AIN1): MEASURE is
    // checked and the channel's other settings follow the sensor. Only the controls change; the
    // model receives them at the next Save.
    void OnSensorSelected(std::size_t index, const QString& sensorName);

protected:
    // Tells Enter in a SENSOR field, which confirms a typed text, from a choice from the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillSensorLists();

    std::array<QComboBox*, brevant::AnalogChannels> sensorLists_{};
    bool confirmingTypedText_ = false;  // Enter is going down in a SENSOR field
};
