#include "forms/outputview.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "forms/conversions.h"
#include "model/sensorlibrary.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

// The controls of one output row, left to right.
struct OutputNumbers {
    int input;
    int min;
    int max;
    int sdev;
    int vect;
    int poly;
    int alias;
};

constexpr std::array<OutputNumbers, OutputChannels> OutputRowNumbers = {{
    {1005, 1001, 1000, 1430, 1431, 1432, 1316},  // OUT1
    {1012, 1008, 1433, 1434, 1435, 1436, 1317},
    {1019, 1015, 1437, 1438, 1439, 1440, 1318},
    {1026, 1022, 1441, 1442, 1443, 1444, 1319},
    {1033, 1029, 1445, 1446, 1447, 1448, 1320},
    {1040, 1036, 1449, 1450, 1451, 1452, 1321},
    {1047, 1043, 1453, 1454, 1455, 1456, 1322},
    {1054, 1050, 1457, 1458, 1459, 1460, 1323},
    {1061, 1057, 1461, 1462, 1463, 1464, 1500},
    {1073, 1064, 1465, 1466, 1467, 1468, 1325},  // OUT10
    {1210, 1106, 1118, 1469, 1470, 1471, 1326},
    {1211, 1113, 1112, 1472, 1473, 1474, 1327},
    {1212, 1120, 1119, 1475, 1476, 1477, 1328},
    {1213, 1127, 1126, 1478, 1479, 1480, 1329},
    {1214, 1134, 1133, 1481, 1482, 1136, 1330},
    {1215, 1141, 1140, 1483, 1484, 1143, 1331},
    {1216, 1148, 1147, 1153, 1485, 1150, 1332},
    {1217, 1155, 1154, 1160, 1486, 1157, 1333},
    {1218, 1162, 1161, 1167, 1487, 1164, 1334},
    {1219, 1169, 1168, 1177, 1488, 1171, 1335},  // OUT20
    {1074, 1067, 1065, 1070, 1072, 1068, 1336},
    {1220, 1109, 1107, 1178, 1489, 1110, 1337},
    {1221, 1116, 1114, 1179, 1490, 1117, 1338},
    {1222, 1123, 1121, 1180, 1491, 1124, 1339},
    {1223, 1130, 1128, 1181, 1492, 1131, 1340},
    {1224, 1137, 1135, 1182, 1493, 1138, 1341},
    {1225, 1144, 1142, 1183, 1494, 1145, 1342},
    {1226, 1151, 1149, 1184, 1495, 1152, 1343},
    {1227, 1158, 1156, 1185, 1496, 1159, 1344},
    {1228, 1165, 1163, 1186, 1497, 1166, 1345},  // OUT30
    {1229, 1172, 1170, 1187, 1498, 1173, 1346},
    {1230, 1175, 1174, 1188, 1499, 1176, 1347},
}};

// The edit box of coefficient a (0 for A0) of polynomial index (0 for P1).
constexpr int CoefficientNumber(int index, int a) {
    return 1252 + 4 * index + a;
}

constexpr std::array<float Polynomial::*, 4> Coefficients = {&Polynomial::A0, &Polynomial::A1,
                                                             &Polynomial::A2, &Polynomial::A3};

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

COutputView::COutputView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    const auto outputField = [](size_t k, auto member) {
        return ChannelField(&ConfigurationModel::Outputs, k, member);
    };
    QStringList polyItems;
    for (int n = 1; n <= Polynomials; ++n) polyItems << QStringLiteral("P%1").arg(n);

    const auto outputCells = [&](size_t k) -> std::vector<std::optional<ControlDefinition>> {
        using O = OutputChannel;
        const OutputNumbers& c = OutputRowNumbers[k];
        return {DropDown(c.input, Text(outputField(k, &O::Input))).Chars(13),
                Check(c.min, Flag(outputField(k, &O::Min))),
                Check(c.max, Flag(outputField(k, &O::Max))),
                Check(c.sdev, Flag(outputField(k, &O::Sdev))),
                Check(c.vect, Flag(outputField(k, &O::Vect))),
                DropDown(c.poly, Text(outputField(k, &O::Poly)), polyItems).Chars(3),
                Edit(c.alias, Text(outputField(k, &O::Alias))).Chars(15)};
    };
    const auto polynomialRow = [](int n) {
        const QString name = QStringLiteral("P%1").arg(n + 1);
        GridRow row{name, {}};
        for (int a = 0; a < 4; ++a) {
            row.cells.push_back(
                Edit(CoefficientNumber(n, a),
                     Float(ChannelField(&ConfigurationModel::Polys, size_t(n), Coefficients[a])))
                    .Chars(9)
                    .Named(QStringLiteral("%1 a%2").arg(name).arg(a)));
        }
        return row;
    };

    FormGrid outputs{OutputColumns, {}, {"", "", "", "", "", "", "Alias"}};
    for (size_t k = 0; k < OutputChannels; ++k)
        outputs.rows.push_back({QStringLiteral("OUT%1").arg(k + 1), outputCells(k)});
    AddGrid(outputs);
    // A table of its own, beside the outputs or below them: any output may use any polynomial,
    // so no polynomial belongs on an output's row.
    FormGrid polynomials{CoefficientColumns, {}, {}, {}, QStringLiteral("POLYNOMIALS")};
    for (int n = 0; n < Polynomials; ++n) polynomials.rows.push_back(polynomialRow(n));
    polynomials.rows.push_back(
        {QString(), {StaticText(0, Formula).Span(int(CoefficientColumns.size()))}});
    AddGrid(polynomials);

    // The coefficients first, so a rejected number stops the save before any output is stored.
    std::vector<int> order;
    for (int n = 0; n < Polynomials; ++n) {
        for (int a = 0; a < 4; ++a) order.push_back(CoefficientNumber(n, a));
    }
    for (const OutputNumbers& c : OutputRowNumbers)
        order.insert(order.end(), {c.input, c.min, c.max, c.sdev, c.vect, c.poly, c.alias});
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
