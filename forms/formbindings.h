// The binding engine of a form: its bound controls in their order, loaded from the model and
// saved into it all or nothing. A rejected field is shown once, the model is left as it was, and
// every field keeps what was typed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "forms/formtable.h"
#include "model/configurationmodel.h"

class QComboBox;
class QWidget;

namespace brevant::forms {

// Shows text in the list's field and selects the item that holds exactly that text, or none;
// also where the user had typed over the field.
void SelectListText(QComboBox* list, const QString& text);

class CFormBindings {
public:
    struct Binding {
        QWidget* control;
        FieldBinding field;
        QString name;  // as a screen reader reads it, to name the field in a message
    };
    // The text a drop-down list shows for a stored text (the outputs form shows a stored "A1" as
    // its item "A1_PT100").
    using ShownReference = std::function<QString(const QWidget* control, const QString& stored)>;

    // form owns the message a rejected field shows.
    CFormBindings(QWidget* form, ShownReference shownReference);

    void Add(Binding binding) { bindings_.push_back(std::move(binding)); }
    const std::vector<Binding>& All() const { return bindings_; }

    void Load(ConfigurationModel& model) const;
    void LoadField(const Binding& binding, ConfigurationModel& model) const;
    // The text the field shows for the model's value.
    QString ShownText(const Binding& binding, ConfigurationModel& model) const;

    // Controls to model, all or nothing; false at the first rejected field, whose message was
    // shown unless quiet. ownModel: model is the document's, so a number kept at its field's
    // limit is shown as stored, and limitedNote says so; otherwise no field changes.
    bool Save(ConfigurationModel& model, bool ownModel, bool quiet, QString* limitedNote) const;

private:
    class FieldChanges;
    bool SaveText(const Binding& binding, std::string text, ConfigurationModel& model,
                  FieldChanges& changes, std::optional<std::vector<std::string>>& tooLongBefore,
                  bool quiet) const;
    bool SaveNumber(const Binding& binding, const std::string& text, ConfigurationModel& model,
                    FieldChanges& changes) const;
    void RejectField(const Binding& binding, const QString& message) const;

    QWidget* form_;
    ShownReference shownReference_;
    std::vector<Binding> bindings_;
};

}  // namespace brevant::forms
