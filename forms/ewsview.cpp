#include "forms/ewsview.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>

#include "model/formcontrols.h"
#include "ui/messagebox.h"
#include "model/settingstables.h"

using namespace brevant;
using namespace brevant::forms;
using namespace brevant::controls;

CEwsView::CEwsView(CTalmarSetupDoc& document, QWidget* parent)
    : CFormView(document, Number, parent) {
    const SettingsTable& rules = RuleSettingsTable();
    // The table is wider than the window: every column is only as wide as its values need,
    // such as an interval "86400", an alarm level "-1013.25" or units "m3/s".
    FormGrid grid = GridOf(rules, [](const SettingRow& setting, ControlDefinition control) {
        static const std::map<std::string, int> widths = {
            {"INPUT", 3}, {"TYPE", 7}, {"LOGINT", 5}, {"MODEMINT", 6}, {"ALARM", 8}, {"UNITS", 4}};
        const auto width = widths.find(setting.cell);
        return width == widths.end() ? control : control.Chars(width->second);
    });
    // The form shows the rules as EWS1 to EWS16; a screen reader names them as the table does.
    for (std::size_t k = 0; k < grid.rows.size(); ++k) {
        grid.rows[k].spokenLabel = grid.rows[k].label;
        grid.rows[k].label = QStringLiteral("EWS%1").arg(k + 1);
    }
    AddGrid(grid);

    NewSection();
    // A number in international form: "+" and up to 15 digits.
    std::vector<FormRow> smsRows =
        RowsOf(SmsNumberSettingsTable(),
               [](const SettingRow&, ControlDefinition control) { return control.Chars(16); });
    smsRows.insert(smsRows.begin() + SmsNumberCount / 2, NextColumn());
    AddRows(smsRows);

    std::vector<int> bindingOrder = SaveOrderOf(rules);
    const std::vector<int> smsOrder = SaveOrderOf(SmsNumberSettingsTable());
    bindingOrder.insert(bindingOrder.end(), smsOrder.begin(), smsOrder.end());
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
