#include "forms/systemview.h"

#include <QPushButton>

#include <algorithm>
#include <vector>

#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

constexpr int SetDefaultConfigButton = 1582;
constexpr int EchoBox = 1076;
constexpr int PollBox = 1077;

// Widths the layout gives some fields: the long texts, and the parts of the clock.
ControlDefinition SystemLook(const SettingRow& row, ControlDefinition control) {
    if (row.name == "Firmware" || row.name == "Name") return control.Chars(20);
    if (row.label == "Date" || row.label == "Time") {
        if (row.cell == "year") return control.Chars(5);
        if (!row.cell.empty()) return control.Chars(3);
    }
    // Enabled by the control-state rule once the form has been shown.
    if (row.name == "EWS") return control.Disabled();
    return control;
}

}  // namespace

CSystemView::CSystemView(CTalmarSetupDoc& document, QWidget* parent)
    : CFormView(document, Number, parent) {
    const SettingsTable& table = SystemSettingsTable();
    std::vector<FormRow> rows = RowsOf(table, SystemLook);
    InsertBefore(rows, "DataFormat", {NextColumn()});
    // Two boxes the logger's settings have no field for: they always show unchecked.
    InsertBefore(rows, "EWS",
                 {Row("Echo", Check(EchoBox).Disabled()), Row("Poll", Check(PollBox).Disabled())});
    AddRows(rows);
    QPushButton* setDefaultConfig = AddGroupButton(SetDefaultConfigButton, "Set Default Config");
    connect(setDefaultConfig, &QPushButton::clicked, this, &CSystemView::SetDefaultConfigRequested);

    // The PC COM group's baud rate, port and Set System Time are saved after the clock, its
    // device before the firmware, the last of the form's own.
    std::vector<int> order = SaveOrderOf(table);
    const auto afterClock =
        std::find(order.begin(), order.end(), ControlOf(table, "Date year")) + 1;
    order.insert(afterClock, {PcCom().baudRate, PcCom().port, PcCom().setSystemTime});
    order.insert(order.end() - 1, PcCom().device);
    FinishForm(order);
}

void CSystemView::OnUpdate() {
    Load();
    Document().ApplyControlStates();
}

void CSystemView::ApplyControlStateRules() {
    // RS485 only shows what the logger reported; Echo and Poll show nothing.
    ApplyRules({{ControlOf(SystemSettingsTable(), "EWS"), ControlAction::EnableAndShow}});
}
