// The frame every configuration form shares: the form's group on the left, the PC COM group in
// a column of one width at the right edge (whose Send, Retrieve and Stop ask the logger
// commands), the ordered bindings between controls and model, and the initial update. A form
// never starts a logger operation itself.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "document/talmarsetupdoc.h"
#include "forms/formbindings.h"
#include "forms/formhelp.h"
#include "forms/formregistry.h"
#include "forms/formtable.h"
#include "forms/heldcontrols.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace brevant {
class CPcComGroup;
struct SettingDescription;
}  // namespace brevant
namespace brevant::forms {
class CFormScrollArea;
class CWrapLayout;
}  // namespace brevant::forms

class CFormView : public QWidget, public brevant::DocumentView {
    Q_OBJECT

public:
    // The control numbers of a form's PC COM group; they differ from form to form.
    using PcComNumbers = brevant::PcComControls;

    // formNumber 1 to 8 chooses the group caption and the PC COM numbers. The document must
    // outlive the form.
    CFormView(brevant::CTalmarSetupDoc& document, int formNumber, QWidget* parent = nullptr);
    ~CFormView() override;  // leaves the document's views

    int FormNumber() const override { return formNumber_; }
    // The bindings in their order, controls to model, all or nothing. At the first rejected
    // text: its message, the focus into that field with its text selected, the model as it was
    // and false; every field keeps what was typed. A text is rejected when it is not a number
    // where one is needed, or when it was changed and its line would no longer fit the logger's
    // line (a value read from a setup file is kept as it is). A field still showing what the
    // form made of the stored value keeps that value exactly, so a visit changes nothing.
    bool Save() override;
    bool SaveQuietly() override;
    // The fields as Save would store them, into copy instead of the model, with no message and
    // no field changed; false (copy unusable) when a field would be rejected.
    bool SaveCopy(brevant::ConfigurationModel& copy);
    void Load() override;
    // The reaction to a document-wide update; the frame's own is a repaint.
    void OnUpdate() override;
    // Load, the update hook, then the port list filled from the port probe.
    void OnInitialUpdate() override;
    // The port list rebuilt from the port table (adapters were plugged in or out), keeping what
    // the field shows, typed or chosen, saved or not.
    void RefreshPortList();
    // Marks the bound controls whose setting differs from the baseline (control number to the
    // value it had there), and clears the mark of the others: a bold value on a tinted field,
    // and a tooltip with the value before.
    void MarkChanges(const std::map<int, QString>& was, const QString& since);

    QProgressBar* ProgressBar() const { return progressBar_; }
    const PcComNumbers& PcCom() const { return pcCom_; }
    // The control with this number on this form, or nullptr.
    QWidget* FindControl(int number) const;
    // Every bound control in binding order, the PC COM group's included: its number and the
    // name a screen reader reads for it.
    std::vector<std::pair<int, QString>> BoundControls() const;
    // Shows text in the list's field and selects the item that holds exactly that text, or
    // none; also where the user had typed over the field.
    static void SelectText(QComboBox* list, const QString& text);
    brevant::CTalmarSetupDoc& Document() const { return document_; }

    static const PcComNumbers& PcComNumbersOf(int formNumber);
    // The description of the setting a bound control shows; nullptr for other controls.
    const brevant::SettingDescription* DescriptionOf(int number) const;
    // A setting's help as one line for the status bar, and as the rich text of a tooltip and
    // of What's This.
    static QString SettingPrompt(const brevant::SettingDescription& setting) {
        return brevant::forms::SettingPrompt(setting);
    }
    static QString SettingToolTip(const brevant::SettingDescription& setting) {
        return brevant::forms::SettingToolTip(setting);
    }
    // The PC COM group, whose buttons ask for Send, Retrieve and Stop.
    brevant::CPcComGroup* PcComGroup() const { return pcComGroup_; }

    // While a logger operation (not the live view) runs: the buttons that start one disabled,
    // Stop enabled, and the form held still: every field read-only (its text can still be
    // selected and copied, and the focus passes through it), no list opens or changes its item,
    // no box changes, and the form's own buttons are disabled. At its end every control is as
    // it was, with what the control-state rules did meanwhile.
    void SetOperationRunning(bool running);
    // What the running operation is doing, beside the progress bar.
    void ShowPhase(const QString& text);

signals:
    // A line for the status bar (a number that was limited to its field's range).
    void StatusText(const QString& text);
    // The user typed into a field, ticked a box or chose an item.
    void Edited();

protected:
    // The text a drop-down list shows for a stored text; the text itself unless a form says
    // otherwise (the outputs form shows a stored "A1" as its list item "A1_PT100").
    virtual QString ShownReference(const QWidget* control, const QString& stored) const;
    // Building the form, in the constructor of a form class: its rows or grid, its buttons, and
    // last FinishForm.
    void AddRows(const std::vector<brevant::forms::FormRow>& rows);
    void AddGrid(const brevant::forms::FormGrid& grid);
    // What is added after it goes below what was added before, across the form's group.
    void NewSection();
    // A button at the lower right of the form's group.
    QPushButton* AddGroupButton(int number, const QString& caption);
    // The order in which Save and Load run the bindings: every bound control once, those of the
    // PC COM group included. Then the tab order, which follows the layout.
    void FinishForm(const std::vector<int>& bindingOrder);
    // The form's own bindings, then the PC COM group's: baud rate, port, Set System Time and
    // Select Device.
    std::vector<int> WithPcCom(std::vector<int> ownBindings) const;

    void ApplyRules(const std::vector<brevant::forms::ControlStateRule>& rules);
    // Runs handler with the item's index when the user chooses an item of list: from the open
    // list, with the arrow keys or the wheel. Neither a selection the program makes nor a typed
    // text is a choice, even where the list takes the text over as the item it matches (at
    // Enter, on leaving the field or on opening the list).
    void OnUserChoice(QComboBox* list, std::function<void(int index)> handler);

private:
    void BuildPcComGroup(QHBoxLayout* contentLayout);
    // Every bound control explains its setting: tooltip, status-bar prompt, What's This and the
    // description a screen reader reads.
    void DescribeControls();
    // Creates the control, registers its number and binding, and names it for assistive
    // technology: accessibleName for what a label does not name, the label's text as the
    // description of a drop-down list (whose name is its current item).
    QWidget* CreateControl(const brevant::forms::ControlDefinition& control, QWidget* parent,
                           const QString& accessibleName);
    void Register(int number, QWidget* control,
                  const std::optional<brevant::forms::FieldBinding>& binding);
    int CharWidth() const;
    int RowHeight() const;

    brevant::CTalmarSetupDoc& document_;
    const int formNumber_;
    const PcComNumbers& pcCom_;

    QGroupBox* group_ = nullptr;
    QVBoxLayout* sections_ = nullptr;  // the group's sections, one below the other
    QHBoxLayout* columns_ = nullptr;   // the current section's columns of rows
    QHBoxLayout* footer_ = nullptr;    // the group's buttons
    brevant::forms::CFormScrollArea* scroll_ = nullptr;  // shows the form's group
    brevant::forms::CWrapLayout* grids_ = nullptr;       // the current section's grids
    brevant::CPcComGroup* pcComGroup_ = nullptr;
    QProgressBar* progressBar_ = nullptr;

    std::map<int, QWidget*> controls_;
    std::map<int, brevant::forms::FieldBinding> fields_;
    std::map<int, QString> names_;
    brevant::forms::CFormBindings bindings_;
    std::vector<QWidget*> formTabChain_;   // the form's own controls, in layout order
    std::vector<QWidget*> pcComTabChain_;  // then the PC COM group's
    brevant::forms::CHeldControls held_;  // what an operation holds still
    bool finished_ = false;
    bool quiet_ = false;  // a rejected field is not shown (SaveQuietly)
};
