#include "forms/formhelp.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "model/settingsreference.h"

namespace brevant::forms {

QString SettingPrompt(const SettingDescription& setting) {
    return QString::fromStdString(SettingHelpText(setting))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString SettingToolTip(const SettingDescription& setting) {
    const QString text = QString::fromStdString(SettingHelpText(setting)).toHtmlEscaped();
    QStringList lines = text.split(QLatin1Char('\n'));
    lines[0] = QStringLiteral("<b>%1</b>").arg(lines[0]);
    // Rich text, so that a long meaning wraps instead of stretching across the screen.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
        .arg(lines.join(QStringLiteral("<br>")));
}

void DescribeControl(QWidget* control, const QString& name, const SettingDescription& setting) {
    const QString prompt = SettingPrompt(setting);
    const QString toolTip = SettingToolTip(setting);
    const QString meaning = QString::fromStdString(setting.meaning);
    control->setProperty("settingHelp", toolTip);
    control->setToolTip(toolTip);
    control->setStatusTip(prompt);
    control->setWhatsThis(toolTip);
    // A screen reader reads the label as the name and the meaning as the description; a
    // drop-down list is named by its current item, so its description starts with the label.
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setAccessibleDescription(name + QStringLiteral(": ") + meaning);
        if (list->lineEdit() != nullptr) {
            list->lineEdit()->setAccessibleDescription(meaning);
            list->lineEdit()->setStatusTip(prompt);
            list->lineEdit()->setWhatsThis(toolTip);
        }
    } else {
        control->setAccessibleDescription(meaning);
    }
}

void MarkChange(QWidget* control, const QString* before, const QString& since, bool held) {
    const bool changed = before != nullptr;
    if (!changed && !control->property("changedSinceBaseline").toBool()) return;
    control->setProperty("changedSinceBaseline", changed);
    QFont font = control->font();
    font.setBold(changed);
    control->setFont(font);
    ShowFieldState(control, held);
    // The setting's own help stays; the change is told below it.
    const QString help = control->property("settingHelp").toString();
    const QString change =
        changed ? QStringLiteral("Changed since %1; was: %2")
                      .arg(since, before->isEmpty() ? QStringLiteral("(empty)") : *before)
                : QString();
    control->setToolTip(help.isEmpty() || change.isEmpty()
                            ? help + change
                            : help + QStringLiteral("<p><b>%1</b></p>").arg(change.toHtmlEscaped()));
}

void ShowFieldState(QWidget* control, bool held) {
    // Only the field's background is the form's; every other colour comes from the window.
    QPalette palette;
    if (control->property("changedSinceBaseline").toBool())
        palette.setColor(QPalette::Base, QColor(255, 240, 200));
    if (held) {
        // The look of a field that shows a value and takes no edit.
        const QPalette window = QApplication::palette(control);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Base, window.color(group, QPalette::Window));
    }
    control->setPalette(palette);
}

}  // namespace brevant::forms
