#include "forms/internalview.h"

#include <array>
#include <optional>
#include <vector>

#include "model/formcontrols.h"
#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

// Applied in this order each time the form is active at a document-wide update.
constexpr std::array<ControlStateRule, 16> InternalRules = {{
    {1115, ControlAction::EnableAndShow},   // IIN12 INPUT1
    {1116, ControlAction::EnableAndShow},   // IIN12 INPUT2
    {1122, ControlAction::EnableAndShow},   // IIN13 INPUT1
    {1123, ControlAction::DisableAndHide},  // IIN13 INPUT2
    {1129, ControlAction::EnableAndShow},   // IIN14 INPUT1
    {1130, ControlAction::DisableAndHide},  // IIN14 INPUT2
    {1124, ControlAction::EnableAndShow},   // IIN15 INPUT1
    {1125, ControlAction::EnableAndShow},   // IIN15 INPUT2
    {1131, ControlAction::EnableAndShow},   // IIN16 INPUT1
    {1132, ControlAction::EnableAndShow},   // IIN16 INPUT2
    {1133, ControlAction::EnableAndShow},   // IIN17 INPUT1
    {1134, ControlAction::DisableAndHide},  // IIN17 INPUT2
    {1135, ControlAction::EnableAndShow},   // IIN18 INPUT1
    {1136, ControlAction::DisableAndHide},  // IIN18 INPUT2
    {1137, ControlAction::EnableAndShow},   // IIN19 INPUT1
    {1138, ControlAction::DisableAndHide},  // IIN19 INPUT2
}};

// A list the layout keeps although it carries no value.
ControlDefinition UnboundList(int number) {
    ControlDefinition list;
    list.kind = ControlKind::DropDown;
    list.number = number;
    return list;
}

constexpr int OperandChars = 4;

}  // namespace

CInternalView::CInternalView(CTalmarSetupDoc& document, QWidget* parent)
    : CFormView(document, Number, parent) {
    const SettingsTable& table = InternalSettingsTable();
    FormGrid grid = GridOf(table, {"INPUT1", "INPUT2", "OUTPUT", "SENSOR", "POLY"},
                           [](const SettingRow& setting, ControlDefinition control) {
                               // The operands are enabled by the control-state rules.
                               if (setting.cell == "OUTPUT") return control.Chars(5);
                               return control.Chars(OperandChars).Disabled();
                           });
    grid.hiddenColumns = {4};
    for (std::size_t k = 0; k < InternalRows.size(); ++k) {
        const InternalRow& n = InternalRows[k];
        std::vector<std::optional<ControlDefinition>>& cells = grid.rows[k].cells;
        // The lists of a row without operands stay in the layout, carrying nothing: hidden for
        // a measured quantity, INPUT1 shown empty for a rain sum, INPUT2 empty beside one operand.
        const auto unbound = [](int number, bool hidden) {
            ControlDefinition list = UnboundList(number).Chars(OperandChars).Disabled();
            return hidden ? list.Hidden() : list;
        };
        if (!cells[0]) cells[0] = unbound(n.input1, n.operands == Operands::None);
        if (!cells[1]) cells[1] = unbound(n.input2, n.operands != Operands::One);
        cells[3] = StaticText(0, QString::fromLatin1(InternalInputNames[k]));
    }
    AddGrid(grid);
    FinishForm(WithPcCom(SaveOrderOf(table)));
}

void CInternalView::OnUpdate() {
    Load();
    Document().ApplyControlStates();
}

void CInternalView::ApplyControlStateRules() {
    ApplyRules({InternalRules.begin(), InternalRules.end()});
}
