/*
 * Sends the user to a setting from two places: the toolbar's search box and the Settings Reference
 * dialog. Each emits a setting's name. GoToSetting(name) looks the name up and turns it into a
 * form and a control number, and GoToSetting(form, control) builds and shows that form, scrolls
 * the field into view, focuses it and selects its text. The dialog is made on first use and reused
 * after. An unknown name, form or control ends the step silently, while a hidden or disabled field
 * is explained on the status bar.
 */
#include "app/settingsnavigator.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>

#include "app/comparedialog.h"
#include "app/menucommand.h"
#include "app/settingsfinder.h"
#include "forms/formview.h"
#include "model/settingsreference.h"

namespace brevant {

CSettingsNavigator::CSettingsNavigator(SettingsNavigatorHost& host, QToolBar* toolBar)
    : QObject(host.Window()), host_(host), window_(host.Window()), toolBar_(toolBar) {
    searchBox_ = new CSettingSearchBox(toolBar);
    // The box carries the Find Setting command's number as its object name, the same number its
    // menu action is added with.
    searchBox_->setObjectName(QString::number(EditFindSettingCommand));
    // The box is capped at 28 digit widths: with an 8-pixel '0', at most 224 pixels.
    searchBox_->setMaximumWidth(28 * searchBox_->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Reached with Ctrl+F or a click; Tab stays within the form.
    searchBox_->setFocusPolicy(Qt::ClickFocus);
    toolBar->addWidget(searchBox_);
    // qOverload picks the name overload, since GoToSetting is overloaded.
    connect(searchBox_, &CSettingSearchBox::SettingChosen, this,
            qOverload<const QString&>(&CSettingsNavigator::GoToSetting));
}

void CSettingsNavigator::AddFindCommand(QMenu* edit) {
    connect(AddMenuCommand(window_, edit, EditFindSettingCommand, "&Find Setting...",
                           "Find a setting by its name or by what it does", {"Ctrl+F"}),
            &QAction::triggered, this, [this] {
                toolBar_->show();
                searchBox_->setFocus(Qt::ShortcutFocusReason);
                searchBox_->selectAll();
            });
}

void CSettingsNavigator::AddReferenceCommand(QMenu* help) {
    connect(AddMenuCommand(window_, help, HelpSettingsReferenceCommand, "&Settings Reference...",
                           "List every setting with what it does, its unit, range and default"),
            &QAction::triggered, this, &CSettingsNavigator::ShowSettingsReference);
}

void CSettingsNavigator::ShowSettingsReference() {
    // The dialog is made once, with the window as its parent, so its connection is made only once
    // however often it is opened.
    if (settingsReference_ == nullptr) {
        settingsReference_ = new CSettingsReferenceDialog(window_);
        connect(settingsReference_, &CSettingsReferenceDialog::SettingChosen, this,
                qOverload<const QString&>(&CSettingsNavigator::GoToSetting));
    }
    // Raising and activating bring an already open dialog back to the front.
    settingsReference_->show();
    settingsReference_->raise();
    settingsReference_->activateWindow();
}

void CSettingsNavigator::GoToSetting(const QString& name) {
    const SettingDescription* setting = FindSetting(name.toStdString());
    // A name the reference does not know does nothing.
    if (setting == nullptr) return;
    int form = setting->form;
    int control = setting->control;
    if (form == PcComGroup) {
        // Every configuration form has the group; the shown one keeps the user where they are.
        const int shown = host_.ShownFormNumber();
        // A shown form outside AnalogForm to ModemForm falls back to AnalogForm.
        form = shown >= AnalogForm && shown <= ModemForm ? shown : AnalogForm;
        const auto* configuration = qobject_cast<CFormView*>(host_.BuildForm(form));
        if (configuration == nullptr) return;
        // The form knows which of its controls shows the setting.
        for (const auto& [number, label] : configuration->BoundControls()) {
            if (configuration->DescriptionOf(number) == setting) control = number;
        }
    }
    GoToSetting(form, control);
}

void CSettingsNavigator::GoToSetting(int formNumber, int control) {
    // A form not built yet has shown nothing and holds no edit: it is built for the purpose.
    auto* form = qobject_cast<CFormView*>(host_.BuildForm(formNumber));
    if (form == nullptr) return;
    host_.SwitchToForm(formNumber);
    QWidget* field = form->FindControl(control);
    if (field == nullptr) return;
    // This brings the main window ahead of the Settings Reference dialog that may have chosen the
    // setting.
    window_->activateWindow();
    window_->raise();
    // Visibility is judged relative to the form, so it holds even before the form itself is
    // painted.
    if (!field->isVisibleTo(form)) {
        host_.ShowStatus(QStringLiteral("That setting's field is not shown on the %1 form at "
                                        "present.")
                             .arg(CCompareDialog::FormName(formNumber)));
        return;
    }
    // Only the nearest scroll area above the field is scrolled.
    for (QWidget* parent = field->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            scroll->ensureWidgetVisible(field);
            break;
        }
    }
    if (!field->isEnabled()) {
        // It cannot take the focus: the status bar says what it is instead.
        host_.ShowStatus(
            field->statusTip().isEmpty()
                ? QStringLiteral("That setting's field cannot be edited at present.")
                : QStringLiteral("Shown only, not edited here: %1").arg(field->statusTip()));
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    // Only a line edit or a combo box's line edit gets its text selected. A combo box that is not
    // editable has no line edit, so nothing is selected.
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (auto* list = qobject_cast<QComboBox*>(field)) edit = list->lineEdit();
    if (edit != nullptr) edit->selectAll();
}

}  // namespace brevant
