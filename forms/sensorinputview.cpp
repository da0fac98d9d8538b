#include "forms/sensorinputview.h"

#include <QCheckBox>
#include <QComboBox>

#include "model/sensorlibrary.h"

using namespace brevant;

namespace {

// The catalogue's sensors of kind for the channel at index, in catalogue order. The first entry
// without a name ends the catalogue: what follows it is never offered.
QStringList OfferedSensors(const ConfigurationModel& model, const char* kind, std::size_t index) {
    QStringList names;
    for (const SensorDefinition& sensor : model.SensorLibrary) {
        if (sensor.Kind == kind && sensor.Channels[index] == 1)
            names << QString::fromStdString(sensor.Name);
        if (sensor.Name.empty()) break;
    }
    return names;
}

}  // namespace

CSensorInputView::CSensorInputView(CTalmarSetupDoc& document, int formNumber,
                                   const char* sensorKind, QWidget* parent)
    : CFormView(document, formNumber, parent), sensorKind_(sensorKind) {}

void CSensorInputView::SetSensorChannels(const std::vector<SensorChannel>& channels) {
    channels_ = channels;
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        auto* list = static_cast<QComboBox*>(FindControl(channels_[k].sensor));
        OnUserChoice(list,
                     [this, k, list](int item) { OnSensorSelected(k, list->itemText(item)); });
    }
}

void CSensorInputView::OnUpdate() {
    Document().ApplyControlStates();
}

void CSensorInputView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    FillSensorLists();
}

void CSensorInputView::FillSensorLists() {
    const ConfigurationModel& model = Document().Model();
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        auto* list = static_cast<QComboBox*>(FindControl(channels_[k].sensor));
        // Emptying the list empties its field; the field keeps the channel's sensor.
        const QString shown = list->currentText();
        list->clear();
        list->addItems(OfferedSensors(model, sensorKind_, k));
        SelectText(list, shown);
    }
}

void CSensorInputView::OnSensorSelected(std::size_t index, const QString& sensorName) {
    // The lists hold catalogue names only; a name the catalogue lost has nothing to apply.
    const SensorDefinition* sensor = FindSensor(Document().Model(), sensorName.toStdString());
    if (sensor == nullptr) return;
    static_cast<QCheckBox*>(FindControl(channels_.at(index).measure))->setChecked(true);
    ApplySensor(index, *sensor);
}
