#include "forms/ewsview.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>

#include "model/formcontrols.h"
#include "ui/messagebox.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

namespace {

// What a rule watches: no output ("0") or one of O1 to O32.
QStringList RuleInputs() {
    QStringList items{QStringLiteral("0")};
    for (int n = 1; n <= OutputChannels; ++n) items << QStringLiteral("O%1").arg(n);
    return items;
}

FieldAccess<int32_t> RuleFlag(std::size_t rule, std::size_t flag) {
    return [rule, flag](ConfigurationModel& model) -> int32_t& {
        return model.Warnings.at(rule).T.at(flag);
    };
}

FieldAccess<std::string> SmsNumber(std::size_t index) {
    return [index](ConfigurationModel& model) -> std::string& {
        return model.Modem.SmsNumbers.at(index);
    };
}

}  // namespace

CEwsView::CEwsView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    const QStringList inputs = RuleInputs();
    const QStringList types = Items(WarningTypes);

    std::vector<int> bindingOrder;
    const auto ruleRow = [&](std::size_t k) {
        const RuleControls& n = RuleNumbers[k];
        const auto text = [k](std::string WarningRule::*member) {
            return Text(ChannelField(&ConfigurationModel::Warnings, k, member));
        };
        std::vector<std::optional<ControlDefinition>> cells = {
            DropDown(n.input, text(&WarningRule::Input), inputs).Chars(3),
            DropDown(n.type, text(&WarningRule::Type), types).Chars(7),
            // The table is wider than the window: every column is only as wide as its values
            // need, such as an interval "86400", an alarm level "-1013.25" or units "m3/s".
            Edit(n.logInt, text(&WarningRule::LogInt)).Chars(5),
            Edit(n.modemInt, text(&WarningRule::ModemInt)).Chars(6),
            Edit(n.alarm, text(&WarningRule::Alarm)).Chars(8),
            Edit(n.units, text(&WarningRule::Units)).Chars(4),
        };
        bindingOrder.insert(bindingOrder.end(),
                            {n.input, n.type, n.logInt, n.modemInt, n.alarm, n.units});
        for (std::size_t t = 0; t < SmsNumberCount; ++t) {
            cells.push_back(Check(FlagNumbers[k][t], Flag(RuleFlag(k, t))));
            bindingOrder.push_back(FlagNumbers[k][t]);
        }
        return GridRow{QStringLiteral("EWS%1").arg(k + 1), std::move(cells),
                       QStringLiteral("Rule %1").arg(k + 1)};
    };

    QStringList columns{"INPUT", "TYPE", "LOGINT", "MODEMINT", "ALARM", "UNITS"};
    for (int t = 1; t <= SmsNumberCount; ++t) columns << QStringLiteral("T%1").arg(t);
    std::vector<GridRow> rules;
    for (std::size_t k = 0; k < WarningRules; ++k) rules.push_back(ruleRow(k));
    AddGrid({columns, std::move(rules)});

    NewSection();
    const auto smsRow = [&](std::size_t index) {
        const int number = static_cast<int>(index) + 1;
        bindingOrder.push_back(SmsNumbers[index]);
        // A number in international form: "+" and up to 15 digits.
        return Row(QStringLiteral("SMS Number%1").arg(number),
                   Edit(SmsNumbers[index], Text(SmsNumber(index)))
                       .Chars(16)
                       .Named(QStringLiteral("SMS %1").arg(number)));
    };
    std::vector<FormRow> smsRows;
    for (std::size_t i = 0; i < SmsNumberCount; ++i) {
        if (i == SmsNumberCount / 2) smsRows.push_back(NextColumn());
        smsRows.push_back(smsRow(i));
    }
    AddRows(smsRows);

    FinishForm(WithPcCom(bindingOrder));

    for (const RuleControls& rule : RuleNumbers) {
        auto* list = static_cast<QComboBox*>(FindControl(rule.type));
        OnUserChoice(list, [this, list](int item) { OnTypeSelected(list->itemText(item)); });
    }
}

void CEwsView::OnTypeSelected(const QString& type) {
    if (type != QLatin1String("MORE") && type != QLatin1String("LESS")) return;
    ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Warning Message"),
                   QStringLiteral("This type of warning can produce many SMS messages.\n"
                                  "Evaluate other warning types."));
}
