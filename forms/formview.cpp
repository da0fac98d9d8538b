#include "forms/formview.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "forms/formlayout.h"
#include "forms/formregistry.h"
#include "forms/heldcontrols.h"
#include "model/backups.h"
#include "model/configtext.h"
#include "model/settingsreference.h"
#include "pccom/pccomgroup.h"
#include "ui/findingstext.h"
#include "ui/messagebox.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

// A configuration form's row of the registry; only forms 1 to 8 have the frame.
const FormRegistration& FrameInfo(int formNumber) {
    const FormRegistration* form = FindForm(formNumber);
    if (form == nullptr || form->groupCaption == nullptr)
        throw std::out_of_range("no configuration form " + std::to_string(formNumber));
    return *form;
}

// Usual widths, in characters, where a control does not give its own.
constexpr int EditChars = 12;
constexpr int DropDownChars = 10;
constexpr int WideChars = 26;
constexpr int ColumnGapChars = 4;  // between two columns of rows
constexpr int GridGapChars = 6;    // between two grids side by side

template <typename T>
T& Field(const FieldBinding& binding, ConfigurationModel& model) {
    return std::get<FieldAccess<T>>(binding.field)(model);
}

// Shows text in the control: an edit box's text, or the editable field of a drop-down list,
// whether or not the list holds it as an item.
void SetControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0);  // a long text shows its beginning
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        CFormView::SelectText(list, text);
    }
}

QString ControlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    return {};
}

bool IsFocusable(ControlKind kind) {
    return kind != ControlKind::Label;
}

// Qt reports two things as the activation of an item of an editable list: the user's choice of
// an item (from the open list, with the arrow keys or the wheel), and a typed text that matches
// an item, taken over when Enter is pressed or the field is left. Only the first is a choice; the
// input that came last tells them apart. The open list reports its choice right after it closes.
class UserChoiceWatch : public QObject {
public:
    UserChoiceWatch(QComboBox* list, std::function<void(int)> onChosen)
        : QObject(list), openList_(list->view()->window()), onChosen_(std::move(onChosen)) {
        // The list holds the focus and hands key and focus events on to its field; a key sent
        // to the field itself, as an input method may, passes the field first.
        list->installEventFilter(this);
        if (list->lineEdit() != nullptr) list->lineEdit()->installEventFilter(this);
        openList_->installEventFilter(this);
        connect(list, &QComboBox::activated, this, [this](int index) {
            if (choosing_) onChosen_(index);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == openList_) {
            if (event->type() == QEvent::Hide) choosing_ = true;
            return false;
        }
        switch (event->type()) {
            case QEvent::KeyPress: {
                // The arrow keys step through the items; Enter takes the typed text over.
                const int key = static_cast<QKeyEvent*>(event)->key();
                choosing_ = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                            key == Qt::Key_PageDown;
                break;
            }
            case QEvent::Wheel: choosing_ = true; break;
            // Also when the list opens: the field's typed text is taken over first.
            case QEvent::FocusOut: choosing_ = false; break;
            default: break;
        }
        return false;
    }

private:
    QWidget* openList_;
    std::function<void(int)> onChosen_;
    bool choosing_ = false;
};

}  // namespace

const CFormView::PcComNumbers& CFormView::PcComNumbersOf(int formNumber) {
    // The registry's numbers in the frame's own type, made once.
    static const std::map<int, PcComNumbers> numbers = [] {
        std::map<int, PcComNumbers> made;
        for (const FormRegistration& form : FormRegistry) {
            const PcComControls& n = form.pcCom;
            made[form.number] = {n.port,     n.baudRate, n.setSystemTime, n.device,
                                 n.progress, n.send,     n.retrieve};
        }
        return made;
    }();
    FrameInfo(formNumber);  // no configuration form: out of range
    return numbers.at(formNumber);
}

CFormView::CFormView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, int formNumber,
                     QWidget* parent)
    : QWidget(parent),
      document_(document),
      frontEnd_(frontEnd),
      formNumber_(formNumber),
      pcCom_(PcComNumbersOf(formNumber)) {
    // The PC COM group is a column of one width at the right edge of the window, so that Send
    // and Retrieve are at the same place on every form: a click meant for one form's Retrieve
    // never lands on another's Send. The form's group takes the room to its left and scrolls
    // where it is larger.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new CFormScrollArea(this);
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
    NewSection();
    groupLayout->addStretch(1);
    footer_ = new QHBoxLayout;
    footer_->addStretch(1);
    groupLayout->addLayout(footer_);
    contentLayout->addWidget(group_, 1);
    scroll_->SetContent(content);
    BuildPcComGroup(outer);
}

CFormView::~CFormView() {
    // A field that loses the focus while the window goes (an editable list then commits its
    // text) must not reach this form's handlers: by then only a QWidget is left of the form.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    document_.RemoveView(this);
}

void CFormView::BuildPcComGroup(QHBoxLayout* contentLayout) {
    pcComGroup_ = new CPcComGroup(document_.Model());
    const auto pcComField = [](auto member) {
        return ModelField(&ConfigurationModel::PcCom, member);
    };
    const auto create = [this](const ControlDefinition& definition, const char* name) {
        return CreateControl(definition, pcComGroup_,
                             name != nullptr ? QString::fromLatin1(name) : QString());
    };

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
    connect(send, &QPushButton::clicked, this, &CFormView::OnSend);
    connect(retrieve, &QPushButton::clicked, this, &CFormView::OnRetrieve);

    pcComGroup_->Arrange({portList, baudList, setSystemTime, device, progressBar_, send, retrieve});
    // As Ctrl+C on the command line: the operation ends at its next step, as "stopped".
    connect(pcComGroup_->StopButton(), &QPushButton::clicked, this,
            [this] { document_.Runner().RequestStop(); });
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
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

QWidget* CFormView::CreateControl(const ControlDefinition& definition, QWidget* parent,
                                  const QString& givenName) {
    const QString accessibleName = definition.name.isEmpty() ? givenName : definition.name;
    const int charWidth = CharWidth();
    QWidget* control = nullptr;
    int chars = definition.chars;
    switch (definition.kind) {
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            if (definition.masked) edit->setEchoMode(QLineEdit::Password);
            edit->setAccessibleName(accessibleName);
            if (chars == 0) chars = EditChars;
            control = edit;
            break;
        }
        case ControlKind::DropDown: {
            auto* list = new CFormComboBox(parent);
            list->setEditable(true);
            // Enter keeps the typed text as the field's text; it never becomes an item. A typed
            // "ftp" stays as typed: matching an item ignores case unless the completer does not.
            list->setInsertPolicy(QComboBox::NoInsert);
            list->completer()->setCaseSensitivity(Qt::CaseSensitive);
            QStringList items = definition.items;
            if (definition.sorted) items.sort();
            list->addItems(items);
            // Screen readers name a drop-down list by its current item; what it is for goes in its
            // description, and names its editable field.
            list->setAccessibleDescription(accessibleName);
            list->lineEdit()->setAccessibleName(accessibleName);
            if (chars == 0) chars = DropDownChars;
            chars += 3;  // the arrow
            control = list;
            break;
        }
        case ControlKind::Check: {
            auto* box = new CFormCheckBox(definition.caption, parent);
            if (definition.caption.isEmpty()) box->setAccessibleName(accessibleName);
            control = box;
            break;
        }
        case ControlKind::Button: control = new QPushButton(definition.caption, parent); break;
        case ControlKind::Label: control = new QLabel(definition.caption, parent); break;
    }
    if (definition.wide) {
        control->setMinimumWidth(charWidth * WideChars);
        control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
    } else if (chars > 0) {
        control->setFixedWidth(charWidth * (chars + 2));
    }
    if (definition.binding) {
        // A flag needs a check box, every other kind a control with a text.
        const bool isFlag = definition.binding->kind == BindingKind::Flag;
        const bool hasText =
            definition.kind == ControlKind::Edit || definition.kind == ControlKind::DropDown;
        if (isFlag ? definition.kind != ControlKind::Check : !hasText)
            throw std::logic_error("control " + std::to_string(definition.number) +
                                   " cannot show its binding's kind");
    }
    if (definition.disabled) control->setEnabled(false);
    if (definition.hidden) control->setVisible(false);
    if (definition.kind == ControlKind::Button) {
        // Send and Retrieve are the PC COM group's to enable.
        if (definition.number != pcCom_.send && definition.number != pcCom_.retrieve)
            formButtons_.push_back({static_cast<QPushButton*>(control), true});
    } else if (definition.kind != ControlKind::Label) {
        valueControls_.push_back({control, false});
    }
    Register(definition.number, control, definition.binding);
    if (definition.number != 0)
        names_[definition.number] = accessibleName.isEmpty() ? definition.caption : accessibleName;
    return control;
}

void CFormView::Register(int number, QWidget* control, const std::optional<FieldBinding>& binding) {
    if (finished_) throw std::logic_error("controls are added before FinishForm");
    if (number == 0) {
        if (binding) throw std::logic_error("a bound control needs a number");
        return;
    }
    if (!controls_.emplace(number, control).second)
        throw std::logic_error("control number " + std::to_string(number) + " used twice");
    control->setObjectName(QString::number(number));
    if (binding) fields_.emplace(number, *binding);
}

int CFormView::RowHeight() const {
    return QLineEdit().sizeHint().height();
}

void CFormView::AddRows(const std::vector<FormRow>& rows) {
    // Rows of check boxes are as high as rows of edit boxes, so the columns keep one rhythm.
    const int rowHeight = RowHeight();
    QGridLayout* column = nullptr;
    int line = 0;
    for (const FormRow& row : rows) {
        if (row.columnBreak || column == nullptr) {
            if (column != nullptr) columns_->addSpacing(ColumnGapChars * CharWidth());
            column = new QGridLayout;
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
            const QString name = definition.cellName.isEmpty()
                                     ? row.label
                                     : row.label + QLatin1Char(' ') + definition.cellName;
            QWidget* control = CreateControl(definition, group_, name);
            if (i == 0) label->setBuddy(control);
            cells->addWidget(control);
            wide = wide || definition.wide;
            if (IsFocusable(definition.kind)) formTabChain_.push_back(control);
        }
        if (!row.unit.isEmpty()) cells->addWidget(new QLabel(row.unit, group_));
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
            if (column < grid.spokenColumns.size() && !grid.spokenColumns[column].isEmpty())
                columnName = grid.spokenColumns[column];
            else if (column < grid.columns.size())
                columnName = grid.columns[column];
            QWidget* control =
                CreateControl(*row.cells[c], panel, rowName + QLatin1Char(' ') + columnName);
            layout->addWidget(control, line, column + 1, 1, row.cells[c]->span);
            if (IsFocusable(row.cells[c]->kind)) formTabChain_.push_back(control);
        }
        layout->setRowMinimumHeight(line, rowHeight);
        ++line;
    }
    grids_->addWidget(panel);
}

void CFormView::NewSection() {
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
    ownBindings.insert(ownBindings.end(),
                       {pcCom_.baudRate, pcCom_.port, pcCom_.setSystemTime, pcCom_.device});
    return ownBindings;
}

void CFormView::FinishForm(const std::vector<int>& bindingOrder) {
    std::set<int> seen;
    for (int number : bindingOrder) {
        const auto field = fields_.find(number);
        if (field == fields_.end() || !seen.insert(number).second)
            throw std::logic_error("binding order: control " + std::to_string(number) +
                                   " is not bound, or comes twice");
        bindings_.push_back({controls_.at(number), field->second, names_[number]});
    }
    if (bindings_.size() != fields_.size())
        throw std::logic_error("binding order leaves out a bound control");
    for (const Binding& binding : bindings_) {
        QWidget* control = binding.control;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            connect(edit, &QLineEdit::textEdited, this, &CFormView::Edited);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            connect(list, &QComboBox::activated, this, &CFormView::Edited);
            if (list->lineEdit() != nullptr)
                connect(list->lineEdit(), &QLineEdit::textEdited, this, &CFormView::Edited);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            // A held box changes nothing, even where a screen reader clicks it.
            connect(box, &QCheckBox::clicked, this, [this] {
                if (!operationRunning_) emit Edited();
            });
        }
    }

    DescribeControls();

    std::vector<QWidget*> chain = formTabChain_;
    chain.insert(chain.end(), pcComTabChain_.begin(), pcComTabChain_.end());
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    finished_ = true;
}

QString CFormView::SettingPrompt(const SettingDescription& setting) {
    return QString::fromStdString(SettingHelpText(setting))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString CFormView::SettingToolTip(const SettingDescription& setting) {
    const QString text = QString::fromStdString(SettingHelpText(setting)).toHtmlEscaped();
    QStringList lines = text.split(QLatin1Char('\n'));
    lines[0] = QStringLiteral("<b>%1</b>").arg(lines[0]);
    // Rich text, so that a long meaning wraps instead of stretching across the screen.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
        .arg(lines.join(QStringLiteral("<br>")));
}

const SettingDescription* CFormView::DescriptionOf(int number) const {
    const bool inPcCom = number == pcCom_.port || number == pcCom_.baudRate ||
                         number == pcCom_.setSystemTime || number == pcCom_.device;
    if (!inPcCom) return FindSetting(formNumber_, number);
    const auto name = names_.find(number);
    return name == names_.end() ? nullptr : FindSetting(name->second.toStdString());
}

void CFormView::DescribeControls() {
    for (const Binding& binding : bindings_) {
        const SettingDescription* setting = DescriptionOf(binding.control->objectName().toInt());
        QWidget* control = binding.control;
        // Only the setting the control is named for: a check box is read by its caption.
        const auto* box = qobject_cast<const QCheckBox*>(control);
        if (setting == nullptr ||
            (QString::fromStdString(setting->name) != binding.name &&
             (box == nullptr || QString::fromStdString(setting->name) != box->text())))
            continue;
        const QString prompt = SettingPrompt(*setting);
        const QString meaning = QString::fromStdString(setting->meaning);
        control->setProperty("settingHelp", SettingToolTip(*setting));
        control->setToolTip(SettingToolTip(*setting));
        control->setStatusTip(prompt);
        control->setWhatsThis(SettingToolTip(*setting));
        // A screen reader reads the label as the name and the meaning as the description; a
        // drop-down list is named by its current item, so its description starts with the label.
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->setAccessibleDescription(binding.name + QStringLiteral(": ") + meaning);
            if (list->lineEdit() != nullptr) {
                list->lineEdit()->setAccessibleDescription(meaning);
                list->lineEdit()->setStatusTip(prompt);
                list->lineEdit()->setWhatsThis(SettingToolTip(*setting));
            }
        } else {
            control->setAccessibleDescription(meaning);
        }
    }
}

QWidget* CFormView::FindControl(int number) const {
    const auto control = controls_.find(number);
    return control == controls_.end() ? nullptr : control->second;
}

std::vector<std::pair<int, QString>> CFormView::BoundControls() const {
    std::vector<std::pair<int, QString>> bound;
    for (const Binding& binding : bindings_)
        bound.emplace_back(binding.control->objectName().toInt(), binding.name);
    return bound;
}

void CFormView::SelectText(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Also when the index did not change: the field may hold a text typed since.
    list->setEditText(text);
}

void CFormView::OnUserChoice(QComboBox* list, std::function<void(int index)> handler) {
    new UserChoiceWatch(list, std::move(handler));
}

void CFormView::Load() {
    ConfigurationModel& model = document_.Model();
    for (const Binding& binding : bindings_) LoadField(binding, model);
}

// What a save changed so far, so that a rejected field leaves the model as it was.
class CFormView::FieldChanges {
public:
    template <typename T>
    void Store(T& field, T value) {
        if (field == value) return;
        undo_.push_back([&field, previous = field] { field = previous; });
        field = std::move(value);
    }
    void Undo() {
        for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
        undo_.clear();
    }

private:
    std::vector<std::function<void()>> undo_;
};

bool CFormView::Save() {
    return SaveTo(document_.Model(), true);
}

bool CFormView::SaveCopy(ConfigurationModel& copy) {
    quiet_ = true;
    const bool saved = SaveTo(copy, false);
    quiet_ = false;
    return saved;
}

bool CFormView::SaveTo(ConfigurationModel& model, bool ownModel) {
    FieldChanges changes;
    // Only worked out once a text has changed: most saves change nothing.
    std::optional<std::vector<std::string>> tooLongBefore;
    std::vector<const Binding*> limited;
    for (const Binding& binding : bindings_) {
        const FieldBinding& field = binding.field;
        if (field.kind == BindingKind::Flag) {
            const bool checked = static_cast<QCheckBox*>(binding.control)->isChecked();
            const int32_t stored = Field<int32_t>(field, model);
            // A flag stored as neither 0 nor 1 shows unchecked and is kept until it is ticked.
            if (checked != (stored == 1))
                changes.Store(Field<int32_t>(field, model), checked ? 1 : 0);
            continue;
        }
        const QString text = ControlText(binding.control);
        // A field shows its value as the form writes it ("%g" for a float, a list item for a
        // stored reference): what the user left as shown keeps the stored value exactly.
        if (text == ShownText(binding, model)) continue;
        if (field.kind == BindingKind::Text) {
            if (!SaveText(binding, text.toStdString(), model, changes, tooLongBefore)) {
                changes.Undo();
                return false;
            }
            continue;
        }
        if (!SaveNumber(binding, text.toStdString(), model, changes)) {
            changes.Undo();
            RejectField(binding, QString::fromLatin1(RejectionMessage(field.kind)));
            return false;
        }
        if (IsClampedField(field.kind, text.toStdString())) limited.push_back(&binding);
    }
    // A number beyond its field is kept at the field's limit; the user sees what was stored.
    if (!ownModel) return true;
    for (const Binding* binding : limited) LoadField(*binding, model);
    if (!limited.empty()) {
        const Binding& first = *limited.front();
        emit StatusText(QStringLiteral("%1 was limited to %2, the largest value it can hold.")
                            .arg(first.name, ShownText(first, model)));
    }
    return true;
}

bool CFormView::SaveQuietly() {
    quiet_ = true;
    const bool saved = Save();
    quiet_ = false;
    return saved;
}

QString CFormView::ShownText(const Binding& binding, ConfigurationModel& model) const {
    const FieldBinding& field = binding.field;
    switch (field.kind) {
        case BindingKind::Text:
            return ShownReference(binding.control,
                                  QString::fromStdString(Field<std::string>(field, model)));
        case BindingKind::Flag: return {};
        case BindingKind::Signed: return QString::number(Field<int32_t>(field, model));
        case BindingKind::Unsigned: return QString::number(Field<uint32_t>(field, model));
        case BindingKind::Byte: return QString::number(Field<uint8_t>(field, model));
        case BindingKind::Float:
            return QString::fromStdString(FormatFloatField(Field<float>(field, model)));
    }
    return {};
}

QString CFormView::ShownReference(const QWidget*, const QString& stored) const {
    return stored;
}

bool CFormView::SaveText(const Binding& binding, std::string text, ConfigurationModel& model,
                         FieldChanges& changes,
                         std::optional<std::vector<std::string>>& tooLongBefore) {
    std::string& value = Field<std::string>(binding.field, model);
    if (text == value) return true;
    if (!tooLongBefore) tooLongBefore = LinesTooLongForLogger(model);
    changes.Store(value, std::move(text));
    // A line that was too long already (a setup file keeps what it reads) is no reason to
    // refuse this text; a line that this text makes too long is.
    for (const std::string& line : LinesTooLongForLogger(model)) {
        if (std::find(tooLongBefore->begin(), tooLongBefore->end(), line) != tooLongBefore->end())
            continue;
        const size_t bytes = line.size();
        changes.Undo();
        RejectField(binding,
                    QStringLiteral("%1 is too long for the logger: its line would be %2 bytes, "
                                   "and the logger takes at most %3.\nShorten the text.")
                        .arg(binding.name)
                        .arg(bytes)
                        .arg(LoggerLineBytes));
        return false;
    }
    return true;
}

void CFormView::LoadField(const Binding& binding, ConfigurationModel& model) {
    if (binding.field.kind == BindingKind::Flag) {
        static_cast<QCheckBox*>(binding.control)
            ->setChecked(Field<int32_t>(binding.field, model) == 1);
        return;
    }
    SetControlText(binding.control, ShownText(binding, model));
}

bool CFormView::SaveNumber(const Binding& binding, const std::string& text,
                           ConfigurationModel& model, FieldChanges& changes) {
    const FieldBinding& field = binding.field;
    switch (field.kind) {
        case BindingKind::Signed:
            if (const auto value = ParseSignedField(text)) {
                changes.Store(Field<int32_t>(field, model), *value);
                return true;
            }
            return false;
        case BindingKind::Unsigned:
            if (const auto value = ParseUnsignedField(text)) {
                changes.Store(Field<uint32_t>(field, model), *value);
                return true;
            }
            return false;
        case BindingKind::Byte:
            if (const auto value = ParseByteField(text)) {
                changes.Store(Field<uint8_t>(field, model), *value);
                return true;
            }
            return false;
        case BindingKind::Float:
            if (const auto value = ParseFloatField(text)) {
                changes.Store(Field<float>(field, model), *value);
                return true;
            }
            return false;
        case BindingKind::Text:
        case BindingKind::Flag: break;
    }
    return true;
}

void CFormView::RejectField(const Binding& binding, const QString& message) {
    if (quiet_) return;
    // The caption names the field: the message alone ("Enter a number.") does not say which.
    const QString caption =
        binding.name.isEmpty()
            ? QString::fromLatin1(ApplicationTitle)
            : QStringLiteral("%1 - %2").arg(binding.name, QString::fromLatin1(ApplicationTitle));
    ShowMessageBox(this, QMessageBox::Warning, caption, message);
    binding.control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(binding.control)) edit->selectAll();
    if (auto* list = qobject_cast<QComboBox*>(binding.control)) list->lineEdit()->selectAll();
}

void CFormView::OnUpdate() {
    update();
}

void CFormView::OnInitialUpdate() {
    Load();
    OnUpdate();
    pcComGroup_->FillPortList(QString::fromStdString(document_.Model().PcCom.Port));
}

void CFormView::MarkChanges(const std::map<int, QString>& was, const QString& since) {
    for (const auto& [number, binding] : fields_) {
        QWidget* control = controls_.at(number);
        const auto before = was.find(number);
        const bool changed = before != was.end();
        if (!changed && !control->property("changedSinceBaseline").toBool()) continue;
        control->setProperty("changedSinceBaseline", changed);
        QFont font = control->font();
        font.setBold(changed);
        control->setFont(font);
        ShowFieldState(control);
        // The setting's own help stays; the change is told below it.
        const QString help = control->property("settingHelp").toString();
        const QString change =
            changed ? QStringLiteral("Changed since %1; was: %2")
                          .arg(since, before->second.isEmpty() ? QStringLiteral("(empty)")
                                                               : before->second)
                    : QString();
        control->setToolTip(
            help.isEmpty() || change.isEmpty()
                ? help + change
                : help + QStringLiteral("<p><b>%1</b></p>").arg(change.toHtmlEscaped()));
    }
}

void CFormView::RefreshPortList() {
    pcComGroup_->RefreshPortList();
}

void CFormView::ApplyRules(const std::vector<ControlStateRule>& rules) {
    for (const ControlStateRule& rule : rules) {
        QWidget* control = FindControl(rule.control);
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

void CFormView::OnSend() {
    StartSend(false);
}

void CFormView::OnQuickSend() {
    StartSend(true);
}

void CFormView::OnRetrieve() {
    if (!Save() || !ConfirmStart(QStringLiteral("Retrieve"))) return;
    ReportStart(document_.StartRetrieval(frontEnd_));
}

void CFormView::StartSend(bool changedOnly) {
    // A rejected field stops the send: the logger would get a configuration without the edit.
    if (!Save()) return;
    if (!ConfirmSendOfOpenedFile() || !ConfirmStart(QStringLiteral("Send"))) return;
    SendChecks checks = sendSettings_ != nullptr ? *sendSettings_ : SendChecks();
    checks.changedOnly = changedOnly;
    if (checks.backup && checks.backupFolder.empty()) checks.backupFolder = DefaultBackupFolder();
    ReportStart(document_.StartCheckedUpload(checks, frontEnd_));
}

bool CFormView::ConfirmSendOfOpenedFile() {
    const SetupFileReport* report = document_.OpenedFileReport();
    if (report == nullptr || BusyFlags.load() != 0) return true;
    // Every setting a file leaves out is sent as its default: a file the program would not have
    // written could wipe the logger's configuration.
    const QString name = QString::fromStdString(document_.Title());
    if (report->SetsNothing()) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("%1 sets no setting of the logger: it is not a setup file. "
                                      "Nothing was sent.")
                           .arg(name));
        return false;
    }
    if (report->findings.empty()) return true;
    const int answer = ShowMessageBox(
        this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        FindingsText(name, *report) +
            QStringLiteral("\n\nSend it anyway? Every setting it does not name is sent with its "
                           "default value."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

bool CFormView::ConfirmStart(const QString& what) {
    return !startGuard_ || startGuard_(what);
}

std::string CFormView::BackupFolder() const {
    if (sendSettings_ != nullptr && !sendSettings_->backupFolder.empty())
        return sendSettings_->backupFolder;
    return DefaultBackupFolder();
}

void CFormView::StartOperation(StartResult (CTalmarSetupDoc::*start)(OperationFrontEnd&)) {
    if (!Save()) return;
    ReportStart((document_.*start)(frontEnd_));
}

void CFormView::SetOperationRunning(bool running) {
    pcComGroup_->SetOperationRunning(running);
    if (running == operationRunning_) return;
    operationRunning_ = running;
    // Only the read-only state and the form's own buttons change: the control-state rules may
    // hide, show, enable and disable the fields meanwhile, and what they did stays.
    for (ValueControl& value : valueControls_) {
        QWidget* control = value.control;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (running) value.wasReadOnly = edit->isReadOnly();
            edit->setReadOnly(running || value.wasReadOnly);
        } else if (auto* list = dynamic_cast<CFormComboBox*>(control)) {
            list->SetHeld(running);
        } else if (auto* box = dynamic_cast<CFormCheckBox*>(control)) {
            box->SetHeld(running);
        }
        ShowFieldState(control);
    }
    for (FormButton& button : formButtons_) {
        if (running) button.wasEnabled = button.button->isEnabled();
        button.button->setEnabled(!running && button.wasEnabled);
    }
}

void CFormView::ShowFieldState(QWidget* control) const {
    // Only the field's background is the form's; every other colour comes from the window.
    QPalette palette;
    if (control->property("changedSinceBaseline").toBool())
        palette.setColor(QPalette::Base, QColor(255, 240, 200));
    if (operationRunning_) {
        // The look of a field that shows a value and takes no edit.
        const QPalette window = QApplication::palette(control);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Base, window.color(group, QPalette::Window));
    }
    control->setPalette(palette);
}

void CFormView::ShowPhase(const QString& text) {
    pcComGroup_->ShowPhase(text);
}

void CFormView::ReportStart(const StartResult& result) {
    if (result.status == StartStatus::Started) emit OperationStarted();
    // Busy: another operation or the live view runs, and the user is told nothing.
    if (result.status == StartStatus::NotStarted) {
        ShowMessageBox(this, QMessageBox::Critical, QString::fromLatin1(ErrorCaption),
                       QString::fromStdString(result.reason));
    }
}
