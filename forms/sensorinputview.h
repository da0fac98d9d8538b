// What the analog and digital input forms share: each channel row has a MEASURE box and a SENSOR
// list that offers the catalogue's sensors of the form's kind for that channel, and choosing a
// sensor sets the channel's controls from its definition.
#pragma once

#include <cstddef>
#include <vector>

#include "forms/formview.h"

class QComboBox;

class CSensorInputView : public CFormView {
    Q_OBJECT

public:
    // The document's control states; the form is loaded only when shown or refreshed.
    void OnUpdate() override;
    // The frame's initial update, then the SENSOR lists from the catalogue as it now stands.
    void OnInitialUpdate() override;

    // The user chose sensorName in the SENSOR list of channel index (0 for the first): MEASURE
    // is checked and the channel's other settings follow the sensor. Only the controls change;
    // the model receives them at the next Save.
    void OnSensorSelected(std::size_t index, const QString& sensorName);

protected:
    struct SensorChannel {
        int measure;
        int sensor;
    };

    // sensorKind: the catalogue's kind that the SENSOR lists offer ("analog", "digital").
    CSensorInputView(brevant::CTalmarSetupDoc& document, int formNumber, const char* sensorKind,
                     QWidget* parent);
    // After FinishForm: every channel's MEASURE box and SENSOR list, in channel order.
    void SetSensorChannels(const std::vector<SensorChannel>& channels);
    // What the sensor chosen on channel index sets beside MEASURE.
    virtual void ApplySensor(std::size_t index, const brevant::SensorDefinition& sensor) = 0;

private:
    void FillSensorLists();

    const char* const sensorKind_;
    std::vector<SensorChannel> channels_;
};
