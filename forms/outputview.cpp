#include "forms/outputview.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "forms/conversions.h"
#include "model/formcontrols.h"
#include "model/sensorlibrary.h"
#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

// The inputs an output can take, as the logger numbers them; the others are never offered.
constexpr std::array<int, 8> OfferedAnalogChannels = {1, 2, 3, 4, 9, 10, 11, 12};
constexpr int OfferedDigitalChannels = 4;

// The serial-driver list is read from entry 1 on; entry 0 is the reply's first line, and the
// walk stops below this entry.
constexpr int FirstDriverEntry = 1;
constexpr int DriverEntryLimit = 255;

const QString Formula = QStringLiteral("Pn = A0 + A1*x + A2*x^2 + A3*x^3");

const QStringList OutputColumns = {"INPUT", "MIN", "MAX", "SDEV", "VECT", "POLY", "ALIAS"};
const QStringList CoefficientColumns = {"A0", "A1", "A2", "A3"};

// A channel reference, with "_" and the name of what is connected to it when there is one.
QString Reference(char kind, int channel, const std::string& name) {
    QString reference = QLatin1Char(kind) + QString::number(channel);
    if (!name.empty()) reference += QLatin1Char('_') + QString::fromStdString(name);
    return reference;
}

// How a stored input shows in its list: as it stands when the list holds it or holds nothing
// for it, or as the entry that is the input followed by its sensor's name. A reference is
// never shown as another input's entry ("A1" is not "A10", "D1" is not "0"): what the field
// shows is what the next save keeps.
QString ShownInput(const QComboBox& list, const QString& stored) {
    if (list.findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return stored;
    const QString named = stored + QLatin1Char('_');
    for (int i = 1; i < list.count(); ++i) {
        if (list.itemText(i).startsWith(named, Qt::CaseInsensitive)) return list.itemText(i);
    }
    return stored;
}

}  // namespace

COutputView::COutputView(CTalmarSetupDoc& document, QWidget* parent)
    : CFormView(document, Number, parent) {
    FormGrid outputs = GridOf(OutputSettingsTable(), OutputColumns,
                              [](const SettingRow& setting, ControlDefinition control) {
                                  if (setting.cell == "INPUT") return control.Chars(13);
                                  if (setting.cell == "POLY") return control.Chars(3);
                                  if (setting.cell == "Alias") return control.Chars(15);
                                  return control;
                              });
    outputs.spokenColumns = {"", "", "", "", "", "", "Alias"};
    AddGrid(outputs);
    // A table of its own, beside the outputs or below them: any output may use any polynomial,
    // so no polynomial belongs on an output's row.
    FormGrid polynomials =
        GridOf(PolynomialSettingsTable(), CoefficientColumns,
               [](const SettingRow& setting, ControlDefinition control) {
                   return control.Chars(9).Named(QString::fromStdString(setting.name));
               });
    polynomials.title = QStringLiteral("POLYNOMIALS");
    polynomials.rows.push_back(
        {QString(), {StaticText(0, Formula).Span(int(CoefficientColumns.size()))}});
    AddGrid(polynomials);

    // The coefficients first, so a rejected number stops the save before any output is stored.
    std::vector<int> order = SaveOrderOf(PolynomialSettingsTable());
    const std::vector<int> outputOrder = SaveOrderOf(OutputSettingsTable());
    order.insert(order.end(), outputOrder.begin(), outputOrder.end());
    FinishForm(WithPcCom(order));

    for (size_t k = 0; k < OutputChannels; ++k) {
        const OutputNumbers& c = OutputRowNumbers[k];
        rows_[k] = {static_cast<QComboBox*>(FindControl(c.input)),
                    static_cast<QCheckBox*>(FindControl(c.vect)),
                    static_cast<QComboBox*>(FindControl(c.poly))};
        OnUserChoice(rows_[k].input, [this, row = int(k)](int) { OnInputSelected(row); });
    }
    for (int n = 0; n < Polynomials; ++n) {
        for (int a = 0; a < 4; ++a)
            coefficients_[n][a] = static_cast<QLineEdit*>(FindControl(CoefficientNumber(n, a)));
    }
}

QStringList COutputView::InputReferences() const {
    const ConfigurationModel& model = Document().Model();
    QStringList references{QStringLiteral("0")};
    for (int channel : OfferedAnalogChannels) {
        const AnalogInput& input = model.Analog[channel - 1];
        if (input.Measure != 0) references << Reference('A', channel, input.Sensor);
    }
    for (int channel = 1; channel <= OfferedDigitalChannels; ++channel) {
        const DigitalInput& input = model.Digital[channel - 1];
        if (input.Measure != 0) references << Reference('D', channel, input.Sensor);
    }
    for (int channel = 1; channel <= InternalChannels; ++channel)
        references << Reference('I', channel, model.Internal[channel - 1].Sensor);

    // A serial input offers the values of its driver: the entries that follow the driver's own
    // in the logger's list.
    const auto& drivers = model.SerialDriverList;
    for (int channel = 1; channel <= SerialChannels; ++channel) {
        const std::string& driver = model.Serial[channel - 1].Driver;
        if (driver.empty() || driver == "NONE") continue;
        int entry = FirstDriverEntry;
        while (entry < DriverEntryLimit && drivers[entry].Number != 0) {
            if (drivers[entry].Name != driver) {
                ++entry;
                continue;
            }
            ++entry;
            while (entry < DriverEntryLimit && drivers[entry].Number != 0 &&
                   drivers[entry].Kind == 0) {
                references << Reference('S', channel, drivers[entry].Name);
                ++entry;
            }
            // The entry that ended the values is passed over, unless it ends the list.
            if (entry < DriverEntryLimit && drivers[entry].Number != 0) ++entry;
        }
    }
    return references;
}

void COutputView::OnUpdate() {
    const QStringList references = InputReferences();
    const ConfigurationModel& model = Document().Model();
    for (size_t k = 0; k < OutputChannels; ++k) {
        QComboBox* list = rows_[k].input;
        list->clear();
        list->addItems(references);
        SelectText(list, ShownInput(*list, QString::fromStdString(model.Outputs[k].Input)));
    }
}

QString COutputView::ShownReference(const QWidget* control, const QString& stored) const {
    for (const OutputRow& row : rows_) {
        if (row.input == control) return ShownInput(*row.input, stored);
    }
    return stored;
}

void COutputView::OnInputSelected(int row) {
    const OutputRow& controls = rows_.at(size_t(row));
    const QString reference = controls.input->itemText(controls.input->currentIndex());
    // Only analog and digital inputs carry a sensor of the catalogue.
    const int separator = reference.indexOf(QLatin1Char('_'));
    if (!(reference.startsWith(QLatin1Char('A')) || reference.startsWith(QLatin1Char('D'))) ||
        separator < 0)
        return;
    const std::string sensorName = reference.mid(separator + 1).toStdString();

    const ConfigurationModel& model = Document().Model();
    const SensorDefinition* sensor = FindSensor(model, sensorName);
    // A sensor that the catalogue no longer holds has no coefficients to copy.
    if (sensor == nullptr) return;

    const int index = static_cast<int>(sensor - model.SensorLibrary.data());
    // Without a free polynomial the row keeps the polynomial it names.
    if (const std::optional<int> filled = FillFreePolynomial(index))
        controls.poly->setCurrentIndex(*filled);
    controls.vect->setChecked(sensor->Vect == 1);
}

std::optional<int> COutputView::FillFreePolynomial(int sensor) {
    const SensorDefinition& definition = Document().Model().SensorLibrary.at(size_t(sensor));
    for (int n = 0; n < Polynomials; ++n) {
        const auto& boxes = coefficients_[n];
        // Free by what the boxes show: "0.0" or an edited text makes a polynomial taken.
        const bool free = std::all_of(boxes.begin(), boxes.end(), [](const QLineEdit* box) {
            return box->text() == QLatin1String("0");
        });
        if (!free) continue;
        const std::array<float, 4> values = {definition.A0, definition.A1, definition.A2,
                                             definition.A3};
        for (int a = 0; a < 4; ++a) {
            // As "%g" writes it, which is how the box shows a stored coefficient.
            boxes[a]->setText(QString::fromStdString(FormatFloatField(values[a])));
            boxes[a]->setCursorPosition(0);
        }
        chosenPolynomial_ = n;
        return n;
    }
    return std::nullopt;
}
