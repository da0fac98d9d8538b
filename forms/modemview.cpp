#include "forms/modemview.h"

#include <vector>

#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

// The connection texts take the width the row leaves; the PIN and the numbers do not.
ControlDefinition ModemLook(const SettingRow& row, ControlDefinition control) {
    if (!row.cell.empty()) return control.Chars(3);
    const bool text = row.kind == SettingKind::Text || row.kind == SettingKind::Secret;
    if (text && row.name != "ModemPIN") return control.Wide();
    return control;
}

}  // namespace

CModemView::CModemView(CTalmarSetupDoc& document, QWidget* parent)
    : CFormView(document, Number, parent) {
    const SettingsTable& table = ModemSettingsTable();
    std::vector<FormRow> rows = RowsOf(table, ModemLook);
    InsertBefore(rows, "TimeServer", {NextColumn()});
    AddRows(rows);
    FinishForm(WithPcCom(SaveOrderOf(table)));
}
