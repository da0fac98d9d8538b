// The digital inputs form: DIN1 to DIN8, whether each is measured, what it measures (frequency,
// pulse count or time) and which sensor of the catalogue hangs on it.
#pragma once

#include <array>
#include <cstddef>

#include "forms/formview.h"

class QComboBox;

class CDigitalView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 2;

    CDigitalView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                 QWidget* parent = nullptr);
    // The document's control states; the form is loaded only when shown or refreshed.
    void OnUpdate() override;
    // The frame's initial update, then the SENSOR lists from the catalogue as it now stands.
    void OnInitialUpdate() override;
    void ApplyControlStateRules() override;

    // The user chose sensorName in the SENSOR list of channel index (0 for DIN1): MEASURE is
    // checked and TYPE follows the sensor. The model receives them at the next Save.
    void OnSensorSelected(std::size_t index, const QString& sensorName);

protected:
    // Tells Enter in a SENSOR field, which confirms a typed text, from a choice from the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillSensorLists();

    std::array<QComboBox*, brevant::DigitalChannels> sensorLists_{};
    bool confirmingTypedText_ = false;  // Enter is going down in a SENSOR field
};
