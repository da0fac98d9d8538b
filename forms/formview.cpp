/*
 * CFormView is the frame of a configuration form. Its constructor builds a scrolled group with
 * stacked sections and a footer, and places the fixed-width PC COM group at the right edge. A form
 * then adds rows, grids, sections and group buttons; every control goes through CreateControl and
 * Register, which record it by number together with its spoken name and binding. FinishForm must
 * come last: it fixes the binding order, connects user edits to Edited, describes the controls and
 * sets the tab order, and after it any further control or section throws. Load, Save and
 * MarkChanges then work through the recorded bindings and controls, and SetOperationRunning holds
 * the controls while a PC COM operation runs.
 */
#include "forms/formview.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "forms/formlayout.h"
#include "forms/formregistry.h"
#include "forms/formwidgets.h"
#include "forms/heldcontrols.h"
#include "model/settingsreference.h"
#include "pccom/pccomgroup.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

// A configuration form's row of the registry; only forms 1 to 8 have the frame.
const FormRegistration& FrameInfo(int formNumber) {
    // The form must be in the registry and have a group caption; form 9 has none, so FrameInfo(9)
    // throws out_of_range just as an unknown number does.
    const FormRegistration* form = FindForm(formNumber);
    if (form == nullptr || form->groupCaption == nullptr)
        throw std::out_of_range("no configuration form " + std::to_string(formNumber));
    return *form;
}

// Both gaps are counted in characters and multiplied by CharWidth, so they scale with the font.
constexpr int ColumnGapChars = 4;  // between two columns of rows
constexpr int GridGapChars = 6;    // between two grids side by side

// Labels are the only kind left out of the tab chain.
bool IsFocusable(ControlKind kind) {
    return kind != ControlKind::Label;
}

}  // namespace

// Throws for the same numbers FrameInfo rejects, so a view for a form without the frame fails
// while pcCom_ is initialised, before any widget is built.
const CFormView::PcComNumbers& CFormView::PcComNumbersOf(int formNumber) {
    return FrameInfo(formNumber).pcCom;
}

// The bindings ask the view through ShownReference how a stored reference is shown; here it comes
// back unchanged.
CFormView::CFormView(CTalmarSetupDoc& document, int formNumber, QWidget* parent)
    : QWidget(parent),
      document_(document),
      formNumber_(formNumber),
      pcCom_(PcComNumbersOf(formNumber)),
      bindings_(this, [this](const QWidget* control, const QString& stored) {
          return ShownReference(control, stored);
      }) {
    // The PC COM group is a column of one width at the right edge of the window, so that Send
    // and Retrieve are at the same place on every form: a click meant for one form's Retrieve
    // never lands on another's Send. The form's group takes the room to its left and scrolls
    // where it is larger.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new CFormScrollArea(this);
    // A resizable widget makes the content follow the area's width, so it scrolls only where the
    // group is larger.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Tab moves between the controls only; the area follows the focus on its own.
    scroll_->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll_, 1);

    auto* content = new QWidget;
    auto* contentLayout = new QHBoxLayout(content);
    group_ = new QGroupBox(QString::fromLatin1(FrameInfo(formNumber).groupCaption), content);
    auto* groupLayout = new QVBoxLayout(group_);
    sections_ = new QVBoxLayout;
    groupLayout->addLayout(sections_);
    // The first section must exist before any AddRows or AddGrid call, and it is added before the
    // stretch so that sections stay above the footer.
    NewSection();
    groupLayout->addStretch(1);
    footer_ = new QHBoxLayout;
    // The stretch comes first, so group buttons gather at the right of the footer.
    footer_->addStretch(1);
    groupLayout->addLayout(footer_);
    contentLayout->addWidget(group_, 1);
    scroll_->SetContent(content);
    // Added after the scroll area, which has stretch 1, so the PC COM group sits at the right
    // edge.
    BuildPcComGroup(outer);
}

CFormView::~CFormView() {
    // A field that loses the focus while the window goes (an editable list then commits its
    // text) must not reach this form's handlers: by then only a QWidget is left of the form.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    // Tells the document to stop sending updates to this view.
    document_.RemoveView(this);
}

void CFormView::BuildPcComGroup(QHBoxLayout* contentLayout) {
    // Created without a parent; it becomes a child of this view once its layout is installed in
    // the view's layout.
    pcComGroup_ = new CPcComGroup(document_.Model());
    const auto pcComField = [](auto member) {
        return ModelField(&ConfigurationModel::PcCom, member);
    };
    // A null name gives an empty spoken name, so CreateControl records the control's caption
    // instead.
    const auto create = [this](const ControlDefinition& definition, const char* name) {
        return CreateControl(definition, pcComGroup_,
                             name != nullptr ? QString::fromLatin1(name) : QString());
    };

    // These casts depend on MakeControl returning a QComboBox for a drop-down list, a QCheckBox
    // for a check box and a QPushButton for a button.
    auto* portList = static_cast<QComboBox*>(
        create(DropDown(pcCom_.port, Text(pcComField(&PcComSettings::Port))).Sorted(),
               CPcComGroup::PortCaption));
    auto* baudList = static_cast<QComboBox*>(create(
        DropDown(pcCom_.baudRate, Text(pcComField(&PcComSettings::BaudRate)), Items(PcBaudRates)),
        CPcComGroup::BaudRateCaption));
    auto* setSystemTime = static_cast<QCheckBox*>(
        create(Check(pcCom_.setSystemTime, Flag(pcComField(&PcComSettings::SetSystemTime)),
                     QStringLiteral("Set System Time")),
               nullptr));
    auto* device = static_cast<QComboBox*>(
        create(DropDown(pcCom_.device, Text(pcComField(&PcComSettings::Device))).Sorted(),
               CPcComGroup::DeviceCaption));

    // Built here rather than through CreateControl, so it is neither held nor bound; Register
    // still gives it its number for FindControl and the control-state rules.
    progressBar_ = new QProgressBar(pcComGroup_);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    Register(pcCom_.progress, progressBar_, std::nullopt);

    auto* send =
        static_cast<QPushButton*>(create(PushButton(pcCom_.send, QStringLiteral("Send")), nullptr));
    auto* retrieve = static_cast<QPushButton*>(
        create(PushButton(pcCom_.retrieve, QStringLiteral("Retrieve")), nullptr));

    pcComGroup_->Arrange({portList, baudList, setSystemTime, device, progressBar_, send, retrieve});
    // The progress bar takes no focus, so it is left out of the tab chain.
    pcComTabChain_ = {portList, baudList, setSystemTime, device, send, retrieve};

    auto* rightEdge = new QVBoxLayout;
    // Level with the form's group, which has the scrolled content's margins.
    rightEdge->setContentsMargins(0, style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                                  style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    // One width on every form, whatever its contents show: the group's controls are the same
    // everywhere, so the width they ask for at the start is the same too.
    pcComGroup_->setFixedWidth(pcComGroup_->sizeHint().width());
    rightEdge->addWidget(pcComGroup_);
    rightEdge->addStretch(1);
    contentLayout->addLayout(rightEdge);
}

int CFormView::CharWidth() const {
    // The width of a digit in this widget's font; every chars value and gap is scaled by it.
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

QWidget* CFormView::CreateControl(const ControlDefinition& definition, QWidget* parent,
                                  const QString& givenName) {
    // A control's own name wins over the one the row or grid built.
    const QString accessibleName = definition.name.isEmpty() ? givenName : definition.name;
    QWidget* control = MakeControl(definition, parent, accessibleName, CharWidth());
    if (definition.kind == ControlKind::Button) {
        // Send and Retrieve are the PC COM group's to enable.
        if (definition.number != pcCom_.send && definition.number != pcCom_.retrieve)
            held_.AddButton(static_cast<QPushButton*>(control));
    } else if (definition.kind != ControlKind::Label) {
        held_.AddValueControl(control);
    }
    Register(definition.number, control, definition.binding);
    // With no spoken name the caption is recorded: the PC COM check box, created with a null name,
    // is named "Set System Time".
    if (definition.number != 0)
        names_[definition.number] = accessibleName.isEmpty() ? definition.caption : accessibleName;
    return control;
}

void CFormView::Register(int number, QWidget* control, const std::optional<FieldBinding>& binding) {
    if (finished_) throw std::logic_error("controls are added before FinishForm");
    // Number 0 marks an unnumbered control, which is allowed only without a binding.
    if (number == 0) {
        if (binding) throw std::logic_error("a bound control needs a number");
        return;
    }
    if (!controls_.emplace(number, control).second)
        throw std::logic_error("control number " + std::to_string(number) + " used twice");
    // The number as the object name is how DescribeControls and BoundControls get the number back
    // from a widget.
    control->setObjectName(QString::number(number));
    if (binding) fields_.emplace(number, *binding);
}

int CFormView::RowHeight() const {
    // One default line edit's height sets each row's minimum, in rows and grids alike.
    return QLineEdit().sizeHint().height();
}

void CFormView::AddRows(const std::vector<FormRow>& rows) {
    // Rows of check boxes are as high as rows of edit boxes, so the columns keep one rhythm.
    const int rowHeight = RowHeight();
    QGridLayout* column = nullptr;
    int line = 0;
    for (const FormRow& row : rows) {
        // The first row, or a row marking a column break, opens a new grid layout; a break row
        // itself shows nothing.
        if (row.columnBreak || column == nullptr) {
            if (column != nullptr) columns_->addSpacing(ColumnGapChars * CharWidth());
            column = new QGridLayout;
            // Only the controls' column stretches, so labels keep their width.
            column->setColumnStretch(1, 1);
            columns_->addLayout(column);
            columns_->setAlignment(column, Qt::AlignTop);  // rows keep their height
            line = 0;
            if (row.columnBreak) continue;
        }
        auto* label = new QLabel(row.label, group_);
        column->addWidget(label, line, 0);
        auto* cells = new QHBoxLayout;
        bool wide = false;
        for (size_t i = 0; i < row.controls.size(); ++i) {
            const ControlDefinition& definition = row.controls[i];
            // A further control is named by the label and its cell name, e.g. label "Date" with
            // cell "month" gives "Date month".
            const QString name = definition.cellName.isEmpty()
                                     ? row.label
                                     : row.label + QLatin1Char(' ') + definition.cellName;
            QWidget* control = CreateControl(definition, group_, name);
            // The first control is the label's buddy, so the label's mnemonic focuses it.
            if (i == 0) label->setBuddy(control);
            cells->addWidget(control);
            wide = wide || definition.wide;
            // The tab order follows the order in which the rows are built.
            if (IsFocusable(definition.kind)) formTabChain_.push_back(control);
        }
        if (!row.unit.isEmpty()) cells->addWidget(new QLabel(row.unit, group_));
        // Without a wide control the stretch keeps the controls at their own width, packed to the
        // left.
        if (!wide) cells->addStretch(1);
        column->addLayout(cells, line, 1);
        column->setRowMinimumHeight(line, rowHeight);
        ++line;
    }
    // The columns keep their width side by side; a group wider than they need (it takes the
    // room beside the PC COM group) leaves the rest after them.
    columns_->addStretch(1);
}

void CFormView::AddGrid(const FormGrid& grid) {
    const int rowHeight = RowHeight();
    // The grids of a section go side by side where the width holds them, else one below the other.
    if (grids_ == nullptr) {
        // One wrap layout per section; NewSection resets grids_, so the next grid starts a new
        // one.
        grids_ = new CWrapLayout(GridGapChars * CharWidth(), rowHeight);
        columns_->addLayout(grids_, 1);
    }
    auto* panel = new CGridPanel(scroll_, grid.title, grid.columns, grid.hiddenColumns, group_);
    QGridLayout* layout = panel->Grid();
    int line = 1;
    for (const GridRow& row : grid.rows) {
        layout->addWidget(new QLabel(row.label, panel), line, 0);
        const QString rowName = row.spokenLabel.isEmpty() ? row.label : row.spokenLabel;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            if (!row.cells[c]) continue;
            const int column = static_cast<int>(c);
            QString columnName;
            // spokenColumns may be shorter than columns: with one spoken entry, column 2 is named
            // by its label.
            if (column < grid.spokenColumns.size() && !grid.spokenColumns[column].isEmpty())
                columnName = grid.spokenColumns[column];
            else if (column < grid.columns.size())
                columnName = grid.columns[column];
            QWidget* control =
                CreateControl(*row.cells[c], panel, rowName + QLatin1Char(' ') + columnName);
            // A control spanning more than one column takes columns to its right; the cells it
            // covers are expected to be empty.
            layout->addWidget(control, line, column + 1, 1, row.cells[c]->span);
            if (IsFocusable(row.cells[c]->kind)) formTabChain_.push_back(control);
        }
        layout->setRowMinimumHeight(line, rowHeight);
        ++line;
    }
    grids_->addWidget(panel);
}

void CFormView::NewSection() {
    // columns_ and grids_ point into the newest section, so later rows and grids go there.
    if (finished_) throw std::logic_error("sections are added before FinishForm");
    columns_ = new QHBoxLayout;
    sections_->addLayout(columns_);
    grids_ = nullptr;
}

QPushButton* CFormView::AddGroupButton(int number, const QString& caption) {
    auto* button =
        static_cast<QPushButton*>(CreateControl(PushButton(number, caption), group_, {}));
    footer_->addWidget(button);
    formTabChain_.push_back(button);
    return button;
}

std::vector<int> CFormView::WithPcCom(std::vector<int> ownBindings) const {
    // These are exactly the PC COM group's bound controls, appended after the form's own, with the
    // baud rate before the port; FinishForm accepts the order only when every bound control is
    // listed.
    ownBindings.insert(ownBindings.end(),
                       {pcCom_.baudRate, pcCom_.port, pcCom_.setSystemTime, pcCom_.device});
    return ownBindings;
}

void CFormView::FinishForm(const std::vector<int>& bindingOrder) {
    std::set<int> seen;
    for (int number : bindingOrder) {
        const auto field = fields_.find(number);
        // Each number in the order must be a bound control and may appear only once.
        if (field == fields_.end() || !seen.insert(number).second)
            throw std::logic_error("binding order: control " + std::to_string(number) +
                                   " is not bound, or comes twice");
        bindings_.Add({controls_.at(number), field->second, names_[number]});
    }
    // Since every entry was distinct and bound, equal sizes prove that no bound control was left
    // out.
    if (bindings_.All().size() != fields_.size())
        throw std::logic_error("binding order leaves out a bound control");
    for (const CFormBindings::Binding& binding : bindings_.All()) {
        QWidget* control = binding.control;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // textEdited and activated are emitted only for the user's changes, so loading values
            // does not report an edit.
            connect(edit, &QLineEdit::textEdited, this, &CFormView::Edited);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            connect(list, &QComboBox::activated, this, &CFormView::Edited);
            if (list->lineEdit() != nullptr)
                connect(list->lineEdit(), &QLineEdit::textEdited, this, &CFormView::Edited);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            // A held box changes nothing, even where a screen reader clicks it.
            connect(box, &QCheckBox::clicked, this, [this] {
                if (!held_.Held()) emit Edited();
            });
        }
    }

    DescribeControls();

    // The form's controls come first, then the PC COM group's, so Tab leaves the form for the PC
    // COM group.
    std::vector<QWidget*> chain = formTabChain_;
    chain.insert(chain.end(), pcComTabChain_.begin(), pcComTabChain_.end());
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // From here on Register and NewSection throw.
    finished_ = true;
}

const SettingDescription* CFormView::DescriptionOf(int number) const {
    // The PC COM settings are looked up by their spoken names, since they are the same on every
    // form; the others by form and control number.
    const bool inPcCom = number == pcCom_.port || number == pcCom_.baudRate ||
                         number == pcCom_.setSystemTime || number == pcCom_.device;
    if (!inPcCom) return FindSetting(formNumber_, number);
    const auto name = names_.find(number);
    return name == names_.end() ? nullptr : FindSetting(name->second.toStdString());
}

void CFormView::DescribeControls() {
    for (const CFormBindings::Binding& binding : bindings_.All()) {
        const SettingDescription* setting = DescriptionOf(binding.control->objectName().toInt());
        // Only the setting the control is named for: a check box is read by its caption.
        const auto* box = qobject_cast<const QCheckBox*>(binding.control);
        // Skipped unless the setting's name matches the control's spoken name or, for a check box,
        // its caption.
        if (setting == nullptr ||
            (QString::fromStdString(setting->name) != binding.name &&
             (box == nullptr || QString::fromStdString(setting->name) != box->text())))
            continue;
        DescribeControl(binding.control, binding.name, *setting);
    }
}

QWidget* CFormView::FindControl(int number) const {
    const auto control = controls_.find(number);
    // Returns nullptr for a number this form never registered.
    return control == controls_.end() ? nullptr : control->second;
}

std::vector<std::pair<int, QString>> CFormView::BoundControls() const {
    std::vector<std::pair<int, QString>> bound;
    for (const CFormBindings::Binding& binding : bindings_.All())
        bound.emplace_back(binding.control->objectName().toInt(), binding.name);
    return bound;
}

void CFormView::SelectText(QComboBox* list, const QString& text) {
    SelectListText(list, text);
}

void CFormView::OnUserChoice(QComboBox* list, std::function<void(int index)> handler) {
    WatchUserChoice(list, std::move(handler));
}

void CFormView::Load() {
    // Fills every bound control from the document's model.
    bindings_.Load(document_.Model());
}

bool CFormView::Save() {
    QString limited;
    // A false result from the bindings leaves the save unfinished; a non-empty limited text is
    // passed on as status text.
    if (!bindings_.Save(document_.Model(), true, quiet_, &limited)) return false;
    if (!limited.isEmpty()) emit StatusText(limited);
    return true;
}

bool CFormView::SaveCopy(ConfigurationModel& copy) {
    // Writes into the given copy, with the second and third arguments the reverse of Save's
    // defaults and no limited text.
    return bindings_.Save(copy, false, true, nullptr);
}

bool CFormView::SaveQuietly() {
    // The flag lasts only for this one Save call and reaches the bindings as its third argument.
    quiet_ = true;
    const bool saved = Save();
    quiet_ = false;
    return saved;
}

QString CFormView::ShownReference(const QWidget*, const QString& stored) const {
    return stored;
}

void CFormView::OnUpdate() {
    update();
}

void CFormView::OnInitialUpdate() {
    Load();
    OnUpdate();
    // Runs after Load, with the port the model now holds.
    pcComGroup_->FillPortList(QString::fromStdString(document_.Model().PcCom.Port));
}

void CFormView::MarkChanges(const std::map<int, QString>& was, const QString& since) {
    for (const auto& [number, binding] : fields_) {
        const auto before = was.find(number);
        // A control missing from was is passed a null earlier value.
        MarkChange(controls_.at(number), before == was.end() ? nullptr : &before->second, since,
                   held_.Held());
    }
}

void CFormView::RefreshPortList() {
    pcComGroup_->RefreshPortList();
}

void CFormView::ApplyRules(const std::vector<ControlStateRule>& rules) {
    for (const ControlStateRule& rule : rules) {
        QWidget* control = FindControl(rule.control);
        // A rule for a control this form lacks is skipped; Show and Hide leave the enabled state
        // as it was.
        if (control == nullptr) continue;
        switch (rule.action) {
            case ControlAction::Show: control->setVisible(true); break;
            case ControlAction::Hide: control->setVisible(false); break;
            case ControlAction::EnableAndShow:
                control->setEnabled(true);
                control->setVisible(true);
                break;
            case ControlAction::DisableAndHide:
                control->setEnabled(false);
                control->setVisible(false);
                break;
        }
    }
}

void CFormView::SetOperationRunning(bool running) {
    pcComGroup_->SetOperationRunning(running);
    // The PC COM group and the form's held controls switch together.
    held_.SetHeld(running);
}

void CFormView::ShowPhase(const QString& text) {
    pcComGroup_->ShowPhase(text);
}
