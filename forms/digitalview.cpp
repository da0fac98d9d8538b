#include "forms/digitalview.h"

#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace brevant;
using namespace brevant::forms;

namespace {

struct DigitalRowNumbers {
    int measure;
    int type;
    int output;
    int sensor;
    int poly;
};

// Columns left to right.
constexpr std::array<DigitalRowNumbers, DigitalChannels> DigitalRows = {{
    {1220, 1256, 1224, 1225, 1058},  // DIN1
    {1226, 1258, 1230, 1231, 1059},  // DIN2
    {1012, 1259, 1014, 1235, 1060},  // DIN3
    {1236, 1022, 1238, 1021, 1061},  // DIN4
    {1239, 1260, 1243, 1244, 1062},  // DIN5
    {1245, 1261, 1247, 1248, 1063},  // DIN6
    {1249, 1262, 1251, 1252, 1064},  // DIN7
    {1253, 1263, 1066, 1257, 1065},  // DIN8
}};

constexpr const char* DigitalKind = "digital";

// The catalogue's digital sensors for the channel at index, in catalogue order. The first entry
// without a name ends the catalogue: what follows it is never offered.
QStringList OfferedSensors(const ConfigurationModel& model, std::size_t index) {
    QStringList names;
    for (const SensorDefinition& sensor : model.SensorLibrary) {
        if (sensor.Kind == DigitalKind && sensor.Channels[index] == 1)
            names << QString::fromStdString(sensor.Name);
        if (sensor.Name.empty()) break;
    }
    return names;
}

// The first catalogue entry of that name, whatever its kind; nullptr when there is none.
const SensorDefinition* FindSensor(const ConfigurationModel& model, const QString& name) {
    const std::string wanted = name.toStdString();
    for (const SensorDefinition& sensor : model.SensorLibrary) {
        if (sensor.Name == wanted) return &sensor;
    }
    return nullptr;
}

// Selects the item with this text; the field shows it even if the user had typed over it.
void Select(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    list->setEditText(text);
}

}  // namespace

CDigitalView::CDigitalView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    const auto row = [](std::size_t k) {
        const DigitalRowNumbers& n = DigitalRows[k];
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Digital, k, member);
        };
        using D = DigitalInput;
        return GridRow{QStringLiteral("DIN%1").arg(k + 1),
                       {Check(n.measure, Flag(field(&D::Measure))),
                        DropDown(n.type, Text(field(&D::Type)), Items(DigitalTypes)).Chars(6),
                        // OUTPUT and POLY only show what the logger assigned to the channel.
                        Edit(n.output, Text(field(&D::Output))).Chars(4).Disabled(),
                        DropDown(n.sensor, Text(field(&D::Sensor))).Chars(14),
                        Edit(n.poly, Text(field(&D::Poly))).Chars(4).Disabled()}};
    };
    FormGrid grid{{"MEASURE", "TYPE", "OUTPUT", "SENSOR", "POLY"}, {}};
    for (std::size_t k = 0; k < DigitalRows.size(); ++k) grid.rows.push_back(row(k));
    AddGrid(grid);

    // Channel by channel, each in its column order.
    std::vector<int> bindings;
    for (const DigitalRowNumbers& n : DigitalRows)
        bindings.insert(bindings.end(), {n.measure, n.type, n.output, n.sensor, n.poly});
    FinishForm(WithPcCom(bindings));

    for (std::size_t k = 0; k < DigitalRows.size(); ++k) {
        QComboBox* list = static_cast<QComboBox*>(FindControl(DigitalRows[k].sensor));
        sensorLists_[k] = list;
        // activated: the user's choice only, never the program's Load nor a typed text.
        connect(list, &QComboBox::activated, this, [this, k, list](int item) {
            if (!confirmingTypedText_) OnSensorSelected(k, list->itemText(item));
        });
        list->installEventFilter(this);
        list->lineEdit()->installEventFilter(this);
    }
}

void CDigitalView::OnUpdate() {
    Document().ApplyControlStates();
}

void CDigitalView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    FillSensorLists();
}

bool CDigitalView::eventFilter(QObject* watched, QEvent* event) {
    // The list takes Enter on a text that one of its items holds as a choice of that item and
    // reports it while the key goes down. The user typed that text, though, and typing changes
    // nothing else on the form.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        confirmingTypedText_ = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut) {
        confirmingTypedText_ = false;
    }
    return CFormView::eventFilter(watched, event);
}

void CDigitalView::FillSensorLists() {
    const ConfigurationModel& model = Document().Model();
    for (std::size_t k = 0; k < sensorLists_.size(); ++k) {
        QComboBox* list = sensorLists_[k];
        // Emptying the list empties its field; the field keeps the channel's sensor.
        const QString shown = list->currentText();
        list->clear();
        list->addItems(OfferedSensors(model, k));
        Select(list, shown);
    }
}

void CDigitalView::OnSensorSelected(std::size_t index, const QString& sensorName) {
    // The lists hold catalogue names only; a name the catalogue lost has nothing to apply.
    const SensorDefinition* sensor = FindSensor(Document().Model(), sensorName);
    if (sensor == nullptr) return;
    const DigitalRowNumbers& n = DigitalRows.at(index);
    static_cast<QCheckBox*>(FindControl(n.measure))->setChecked(true);
    // A type outside the list (the catalogue's line named none) leaves TYPE as it is.
    if (Holds(DigitalTypes, sensor->Type))
        Select(static_cast<QComboBox*>(FindControl(n.type)), QString::fromStdString(sensor->Type));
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
