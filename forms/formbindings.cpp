#include "forms/formbindings.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "forms/conversions.h"
#include "model/configtext.h"
#include "ui/messagebox.h"

namespace brevant::forms {

namespace {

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
        SelectListText(list, text);
    }
}

QString ControlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    return {};
}

}  // namespace

void SelectListText(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Also when the index did not change: the field may hold a text typed since.
    list->setEditText(text);
}

// What a save changed so far, so that a rejected field leaves the model as it was.
class CFormBindings::FieldChanges {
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

CFormBindings::CFormBindings(QWidget* form, ShownReference shownReference)
    : form_(form), shownReference_(std::move(shownReference)) {}

void CFormBindings::Load(ConfigurationModel& model) const {
    for (const Binding& binding : bindings_) LoadField(binding, model);
}

void CFormBindings::LoadField(const Binding& binding, ConfigurationModel& model) const {
    if (binding.field.kind == BindingKind::Flag) {
        static_cast<QCheckBox*>(binding.control)
            ->setChecked(Field<int32_t>(binding.field, model) == 1);
        return;
    }
    SetControlText(binding.control, ShownText(binding, model));
}

QString CFormBindings::ShownText(const Binding& binding, ConfigurationModel& model) const {
    const FieldBinding& field = binding.field;
    switch (field.kind) {
        case BindingKind::Text:
            return shownReference_(binding.control,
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

bool CFormBindings::Save(ConfigurationModel& model, bool ownModel, bool quiet,
                         QString* limitedNote) const {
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
            if (!SaveText(binding, text.toStdString(), model, changes, tooLongBefore, quiet)) {
                changes.Undo();
                return false;
            }
            continue;
        }
        if (!SaveNumber(binding, text.toStdString(), model, changes)) {
            changes.Undo();
            if (!quiet) RejectField(binding, QString::fromLatin1(RejectionMessage(field.kind)));
            return false;
        }
        if (IsClampedField(field.kind, text.toStdString())) limited.push_back(&binding);
    }
    // A number beyond its field is kept at the field's limit; the user sees what was stored.
    if (!ownModel) return true;
    for (const Binding* binding : limited) LoadField(*binding, model);
    if (!limited.empty() && limitedNote != nullptr) {
        const Binding& first = *limited.front();
        *limitedNote = QStringLiteral("%1 was limited to %2, the largest value it can hold.")
                           .arg(first.name, ShownText(first, model));
    }
    return true;
}

bool CFormBindings::SaveText(const Binding& binding, std::string text, ConfigurationModel& model,
                             FieldChanges& changes,
                             std::optional<std::vector<std::string>>& tooLongBefore,
                             bool quiet) const {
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
        if (!quiet) {
            RejectField(binding,
                        QStringLiteral("%1 is too long for the logger: its line would be %2 "
                                       "bytes, and the logger takes at most %3.\nShorten the text.")
                            .arg(binding.name)
                            .arg(bytes)
                            .arg(LoggerLineBytes));
        }
        return false;
    }
    return true;
}

bool CFormBindings::SaveNumber(const Binding& binding, const std::string& text,
                               ConfigurationModel& model, FieldChanges& changes) const {
    const FieldBinding& field = binding.field;
    const auto store = [&](auto value, auto& target) {
        if (!value) return false;
        changes.Store(target, *value);
        return true;
    };
    switch (field.kind) {
        case BindingKind::Signed:
            return store(ParseSignedField(text), Field<int32_t>(field, model));
        case BindingKind::Unsigned:
            return store(ParseUnsignedField(text), Field<uint32_t>(field, model));
        case BindingKind::Byte: return store(ParseByteField(text), Field<uint8_t>(field, model));
        case BindingKind::Float: return store(ParseFloatField(text), Field<float>(field, model));
        case BindingKind::Text:
        case BindingKind::Flag: break;
    }
    return true;
}

void CFormBindings::RejectField(const Binding& binding, const QString& message) const {
    // The caption names the field: the message alone ("Enter a number.") does not say which.
    const QString caption =
        binding.name.isEmpty()
            ? QString::fromLatin1(ApplicationTitle)
            : QStringLiteral("%1 - %2").arg(binding.name, QString::fromLatin1(ApplicationTitle));
    ShowMessageBox(form_, QMessageBox::Warning, caption, message);
    binding.control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(binding.control)) edit->selectAll();
    if (auto* list = qobject_cast<QComboBox*>(binding.control)) list->lineEdit()->selectAll();
}

}  // namespace brevant::forms
