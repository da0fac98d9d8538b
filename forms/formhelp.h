// What a form's fields tell about themselves: each bound control's setting help (tooltip,
// status-bar prompt, What's This and what a screen reader reads), and the mark of a field whose
// setting changed since the baseline.
#pragma once

#include <QString>

class QWidget;

namespace brevant {
struct SettingDescription;
}

namespace brevant::forms {

// A setting's help as one line for the status bar, and as the rich text of a tooltip and of
// What's This.
QString SettingPrompt(const SettingDescription& setting);
QString SettingToolTip(const SettingDescription& setting);

// Gives control the help of its setting; name is what a screen reader calls the control.
void DescribeControl(QWidget* control, const QString& name, const SettingDescription& setting);

// Marks control as changed since the baseline (before: its value there, since: which baseline,
// "Retrieve at 14:02"), or clears the mark when before is null: a bold value on a tinted field,
// and a tooltip with the value before below the setting's help.
void MarkChange(QWidget* control, const QString* before, const QString& since, bool held);

// The field's background: tinted where it changed since the baseline, the look of a field that
// takes no edit while it is held.
void ShowFieldState(QWidget* control, bool held);

}  // namespace brevant::forms
