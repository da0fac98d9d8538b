#include "forms/serialview.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include <QComboBox>

#include "model/formcontrols.h"
#include "model/settingstables.h"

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

CSerialView::CSerialView(CTalmarSetupDoc& document, QWidget* parent)
    : CFormView(document, Number, parent) {
    const SettingsTable& table = SerialSettingsTable();
    AddGrid(GridOf(table, [](const SettingRow& setting, ControlDefinition control) {
        static const std::map<std::string, int> widths = {
            {"COM", 5},   {"BRATE", 6},   {"BITS", 2},   {"PARITY", 4},
            {"STOPB", 2}, {"DRIVER", 16}, {"ADDRESS", 6}};
        const auto width = widths.find(setting.cell);
        return width == widths.end() ? control : control.Chars(width->second);
    }));
    // Channel by channel, each in its column order.
    FinishForm(WithPcCom(SaveOrderOf(table)));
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
