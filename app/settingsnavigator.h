// The ways to a setting: the toolbar's search box (Edit > Find Setting), Help > Settings
// Reference, and the step they end with, the setting's form shown and the focus in its field.
#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QToolBar;
class QWidget;

namespace brevant {

class CSettingSearchBox;
class CSettingsReferenceDialog;

inline constexpr int EditFindSettingCommand = 32812;
inline constexpr int HelpSettingsReferenceCommand = 32813;

// What the navigator needs of the window.
class SettingsNavigatorHost {
public:
    // The window that shows the forms and owns the Settings Reference.
    virtual QWidget* Window() = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The number of the form shown.
    virtual int ShownFormNumber() = 0;
    // The form with this number, built when it is not yet; nullptr for no form.
    virtual QWidget* BuildForm(int formNumber) = 0;
    // Shows the form as the toolbar does.
    virtual void SwitchToForm(int formNumber) = 0;

protected:
    ~SettingsNavigatorHost() = default;
};

class CSettingsNavigator : public QObject {
public:
    // The search box is added to toolBar; the host's window must outlive this object.
    CSettingsNavigator(SettingsNavigatorHost& host, QToolBar* toolBar);

    void AddFindCommand(QMenu* edit);
    void AddReferenceCommand(QMenu* help);

    // Shows the setting's form as the toolbar does and puts the focus into its control; the
    // status bar says why when the control cannot take it.
    void GoToSetting(int formNumber, int control);
    // The same for a setting named as the settings reference names it; a setting of the PC COM
    // group is shown on the form shown now.
    void GoToSetting(const QString& name);

    CSettingSearchBox* SearchBox() const { return searchBox_; }
    // Help > Settings Reference's window, once opened.
    CSettingsReferenceDialog* SettingsReference() const { return settingsReference_; }

private:
    void ShowSettingsReference();

    SettingsNavigatorHost& host_;
    QWidget* window_;
    QToolBar* toolBar_;
    CSettingSearchBox* searchBox_ = nullptr;
    CSettingsReferenceDialog* settingsReference_ = nullptr;
};

}  // namespace brevant
