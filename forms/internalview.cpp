#include "forms/internalview.h"

#include <array>

#include "model/formcontrols.h"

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

// No output, then outputs 1 to 32.
QStringList OperandItems() {
    QStringList items{QStringLiteral("0")};
    for (int n = 1; n <= OutputChannels; ++n) items << QStringLiteral("O%1").arg(n);
    return items;
}

// A list the layout keeps although it carries no value.
ControlDefinition UnboundList(int number) {
    ControlDefinition list;
    list.kind = ControlKind::DropDown;
    list.number = number;
    return list;
}

constexpr int OperandChars = 4;

}  // namespace

CInternalView::CInternalView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd,
                             QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    const QStringList operandItems = OperandItems();
    const auto row = [&](std::size_t k) {
        const InternalRow& n = InternalRows[k];
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Internal, k, member);
        };
        const auto operand = [&](int number, std::string InternalInput::*member) {
            return DropDown(number, Text(field(member)), operandItems).Chars(OperandChars);
        };
        using I = InternalInput;
        std::optional<ControlDefinition> input1;
        std::optional<ControlDefinition> input2;
        switch (n.operands) {
            case Operands::None:
                input1 = UnboundList(n.input1).Chars(OperandChars).Hidden().Disabled();
                input2 = UnboundList(n.input2).Chars(OperandChars).Hidden().Disabled();
                break;
            case Operands::RainSum:
                input1 = UnboundList(n.input1).Chars(OperandChars).Disabled();
                input2 = UnboundList(n.input2).Chars(OperandChars).Hidden().Disabled();
                break;
            case Operands::One:
                input1 = operand(n.input1, &I::Input1).Disabled();
                input2 = UnboundList(n.input2).Chars(OperandChars).Disabled();
                break;
            case Operands::Two:
                input1 = operand(n.input1, &I::Input1).Disabled();
                input2 = operand(n.input2, &I::Input2).Disabled();
                break;
        }
        return GridRow{QStringLiteral("IIN%1").arg(k + 1),
                       {input1, input2,
                        Edit(n.output, Text(field(&I::Output))).Chars(5).Disabled(),
                        StaticText(0, QString::fromLatin1(InternalInputNames[k])),
                        std::nullopt}};
    };
    FormGrid grid{{"INPUT1", "INPUT2", "OUTPUT", "SENSOR", "POLY"}, {}};
    grid.hiddenColumns = {4};
    for (std::size_t k = 0; k < InternalRows.size(); ++k) grid.rows.push_back(row(k));
    AddGrid(grid);

    std::vector<int> bindings;
    for (const InternalRow& n : InternalRows) {
        bindings.push_back(n.output);
        if (n.operands == Operands::One || n.operands == Operands::Two)
            bindings.push_back(n.input1);
        if (n.operands == Operands::Two) bindings.push_back(n.input2);
    }
    FinishForm(WithPcCom(bindings));
}

void CInternalView::OnUpdate() {
    Load();
    Document().ApplyControlStates();
}

void CInternalView::ApplyControlStateRules() {
    ApplyRules({InternalRules.begin(), InternalRules.end()});
}
