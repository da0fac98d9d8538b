#include "forms/serialview.h"

#include <algorithm>
#include <array>

#include <QComboBox>

#include "model/formcontrols.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

// Entry 0 of the driver report is its column line, and the last entry is never read.
constexpr int FirstDriverEntry = 1;
constexpr int DriverEntryLimit = 255;
constexpr int DriverKind = 1;

// The drivers the logger reported, each once, with "NONE", in alphabetical order. A name that
// begins an item already listed (case aside) is the same driver reported again.
QStringList DriverItems(const ConfigurationModel& model) {
    QStringList items;
    for (int i = FirstDriverEntry; i < DriverEntryLimit; ++i) {
        const SerialDriverEntry& entry = model.SerialDriverList[i];
        if (entry.Number == 0) break;
        if (entry.Kind != DriverKind) continue;  // a value the driver before it delivers
        const QString name = QString::fromStdString(entry.Name);
        const bool listed = std::any_of(items.begin(), items.end(), [&](const QString& item) {
            return item.startsWith(name, Qt::CaseInsensitive);
        });
        if (!listed) items << name;
    }
    items << QStringLiteral("NONE");
    items.sort(Qt::CaseInsensitive);
    return items;
}

}  // namespace

CSerialView::CSerialView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    const auto row = [](std::size_t k) {
        const SerialRowNumbers& n = SerialRows[k];
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Serial, k, member);
        };
        using S = SerialInput;
        return GridRow{
            QStringLiteral("SIN%1").arg(k + 1),
            {Check(n.measure, Flag(field(&S::Measure))),
             DropDown(n.com, Text(field(&S::Com)), Items(SerialInputPorts)).Chars(5),
             DropDown(n.baudRate, Text(field(&S::BaudRate)), Items(SerialInputBaudRates)).Chars(6),
             DropDown(n.bits, Text(field(&S::Bits)), Items(SerialDataBits)).Chars(2),
             DropDown(n.parity, Text(field(&S::Parity)), Items(SerialParities)).Chars(4),
             DropDown(n.stopBits, Text(field(&S::StopBits)), Items(SerialStopBits)).Chars(2),
             // Filled, in alphabetical order, by the update hook.
             DropDown(n.driver, Text(field(&S::Driver))).Chars(16),
             Edit(n.address, Text(field(&S::Address))).Chars(6)}};
    };
    FormGrid grid{{"MEASURE", "COM", "BRATE", "BITS", "PARITY", "STOPB", "DRIVER", "ADDRESS"}, {}};
    for (std::size_t k = 0; k < SerialRows.size(); ++k) grid.rows.push_back(row(k));
    AddGrid(grid);

    // Channel by channel, each in its column order.
    std::vector<int> bindings;
    for (const SerialRowNumbers& n : SerialRows) {
        bindings.insert(bindings.end(), {n.measure, n.com, n.baudRate, n.bits, n.parity,
                                         n.stopBits, n.driver, n.address});
    }
    FinishForm(WithPcCom(bindings));
}

void CSerialView::OnUpdate() {
    RebuildDriverLists();
    Load();
    Document().ApplyControlStates();
}

void CSerialView::RebuildDriverLists() {
    const QStringList items = DriverItems(Document().Model());
    for (const SerialRowNumbers& n : SerialRows) {
        auto* list = static_cast<QComboBox*>(FindControl(n.driver));
        // Emptying the list empties its field too; the Load after this puts Driver back.
        list->clear();
        list->addItems(items);
    }
}
