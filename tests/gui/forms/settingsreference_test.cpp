// The settings reference against the forms as they are built: every control that shows a setting
// is described, under the name a screen reader reads for it, and every description belongs to a
// control that shows its setting.
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>
#include <type_traits>
#include <variant>
#include <string>
#include <utility>

#include "forms/formfactory.h"
#include "forms/formview.h"
#include "formtestsupport.h"
#include "model/settingsreference.h"
#include "tests/qtest/qtestsuites.h"

using namespace brevant;
using namespace formtest;

class SettingsReferenceTest : public QObject {
    Q_OBJECT

private slots:
    void everyBoundControlIsDescribedAndEveryDescriptionIsBound() {
        CTalmarSetupDoc document;
        TestFrame frame;
        document.SetFrame(&frame);
        std::set<const SettingDescription*> bound;
        for (int form = AnalogForm; form <= ModemForm; ++form) {
            std::unique_ptr<CFormView> view(CreateConfigurationForm(form, document, nullptr));
            const CFormView::PcComNumbers& pcCom = view->PcCom();
            const std::set<int> pcComControls = {pcCom.port, pcCom.baudRate, pcCom.setSystemTime,
                                                 pcCom.device};
            for (const auto& [number, name] : view->BoundControls()) {
                const std::string spoken = name.toStdString();
                const SettingDescription* setting =
                    pcComControls.count(number) != 0 ? FindSetting(spoken) : FindSetting(form, number);
                const QByteArray where = QStringLiteral("form %1 control %2 (%3)")
                                             .arg(form)
                                             .arg(number)
                                             .arg(name)
                                             .toUtf8();
                QVERIFY2(setting != nullptr, where.constData());
                // A check box with a caption is read by its caption ("Set Time").
                const auto* box = qobject_cast<const QCheckBox*>(view->FindControl(number));
                const bool named = setting->name == spoken ||
                                   (box != nullptr && setting->name == box->text().toStdString());
                QVERIFY2(named, (where + " is described as " + setting->name.c_str()).constData());
                QCOMPARE(setting->form,
                         pcComControls.count(number) != 0 ? int(PcComGroup) : form);
                bound.insert(setting);
            }
        }
        for (const SettingDescription& setting : SettingDescriptions()) {
            QVERIFY2(bound.count(&setting) == 1,
                     (setting.name + " is described but no form shows it").c_str());
        }
    }

    // What the forms show read-only is what the reference calls shown only, and the other way
    // round, so a tooltip never invites an edit the form refuses.
    void readOnlySettingsAreTheDisabledControls() {
        CTalmarSetupDoc document;
        TestFrame frame;
        document.SetFrame(&frame);
        for (int form = AnalogForm; form <= ModemForm; ++form) {
            std::unique_ptr<CFormView> view(CreateConfigurationForm(form, document, nullptr));
            for (const auto& [number, name] : view->BoundControls()) {
                const SettingDescription* setting = FindSetting(form, number);
                if (setting == nullptr) continue;  // the PC COM group
                // The EWS switch and the internal operands are enabled by the form's rules.
                if (setting->name == "EWS" || setting->row.rfind("IIN", 0) == 0) continue;
                const bool disabledInLayout = !view->FindControl(number)->isEnabled();
                QVERIFY2(setting->readOnly == disabledInLayout, setting->name.c_str());
            }
        }
    }

    // Every description carries its control's binding and agrees with it: a value stored
    // through it, one per control, is what that control shows after a Load, and its kind, unit
    // and range follow from the field's kind.
    void descriptionsBindTheirControlsFieldWithAUnitAndRangeOfItsKind() {
        CTalmarSetupDoc document;
        TestFrame frame;
        document.SetFrame(&frame);
        int checked = 0;
        for (int form = AnalogForm; form <= ModemForm; ++form) {
            std::unique_ptr<CFormView> view(CreateConfigurationForm(form, document, nullptr));
            std::vector<std::pair<const SettingDescription*, QString>> expected;
            for (const auto& [number, name] : view->BoundControls()) {
                const SettingDescription* setting = FindSetting(form, number);
                if (setting == nullptr) continue;  // the PC COM group
                QVERIFY2(setting->binding.has_value(), setting->name.c_str());
                const BindingKind kind = setting->binding->kind;
                QString shown;
                std::visit(
                    [&, control = number](const auto& field) {
                        auto& value = field(document.Model());
                        using T = std::decay_t<decltype(value)>;
                        if constexpr (std::is_same_v<T, std::string>) {
                            value = "Zq" + std::to_string(control);
                            shown = QString::fromStdString(value);
                        } else if constexpr (std::is_same_v<T, float>) {
                            value = static_cast<float>(control) + 0.5f;
                            shown = QString::number(control) + ".5";
                        } else if constexpr (std::is_same_v<T, uint8_t>) {
                            value = static_cast<uint8_t>(control % 256);
                            shown = QString::number(control % 256);
                        } else {
                            value = kind == BindingKind::Flag ? 1 : control;
                            shown = QString::number(value);
                        }
                    },
                    setting->binding->field);
                expected.emplace_back(setting, shown);

                const QByteArray what = QByteArray::fromStdString(setting->name);
                switch (kind) {
                    case BindingKind::Flag:
                        QVERIFY2(setting->kind == SettingKind::Flag, what);
                        QVERIFY2(setting->unit.empty(), what);
                        QCOMPARE(setting->range, std::string("on or off"));
                        break;
                    case BindingKind::Signed:
                    case BindingKind::Unsigned:
                    case BindingKind::Byte:
                        QVERIFY2(setting->kind == SettingKind::WholeNumber, what);
                        QCOMPARE(setting->range, std::string(KindRange(kind)));
                        break;
                    case BindingKind::Float:
                        QVERIFY2(setting->kind == SettingKind::Decimal, what);
                        break;
                    case BindingKind::Text:
                        QVERIFY2(setting->kind != SettingKind::Flag &&
                                     setting->kind != SettingKind::WholeNumber &&
                                     setting->kind != SettingKind::Decimal,
                                 what);
                        // Only a list of speeds or ranges names a unit; free text has none.
                        QVERIFY2(setting->unit.empty() || setting->kind == SettingKind::Choice,
                                 what);
                        break;
                }
            }
            // Flags cannot each hold a value of their own: over a few loads each shows the bits
            // of its own index, so one bound to another's field shows the wrong pattern.
            std::vector<const SettingDescription*> flags;
            for (const auto& [setting, shown] : expected)
                if (setting->binding->kind == BindingKind::Flag) flags.push_back(setting);
            for (int bit = 0; bit == 0 || (flags.size() + 1) >> bit != 0; ++bit) {
                for (std::size_t i = 0; i < flags.size(); ++i) {
                    std::get<FieldAccess<int32_t>>(flags[i]->binding->field)(document.Model()) =
                        static_cast<int32_t>(((i + 1) >> bit) & 1);
                }
                view->Load();
                for (const auto& [setting, shown] : expected) {
                    QWidget* control = view->FindControl(setting->control);
                    QString text;
                    QString want = shown;
                    if (auto* box = qobject_cast<QCheckBox*>(control)) {
                        const std::size_t i = static_cast<std::size_t>(
                            std::find(flags.begin(), flags.end(), setting) - flags.begin());
                        want = QString::number(((i + 1) >> bit) & 1);
                        text = box->isChecked() ? "1" : "0";
                    } else if (bit > 0) {
                        continue;
                    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
                        text = list->currentText();
                    } else {
                        text = qobject_cast<QLineEdit*>(control)->text();
                    }
                    QVERIFY2(text == want, (setting->name + " shows " + text.toStdString() +
                                            ", not " + want.toStdString())
                                               .c_str());
                    if (bit == 0) ++checked;
                }
            }
        }
        int described = 0;
        for (const SettingDescription& setting : SettingDescriptions())
            if (setting.form != PcComGroup) ++described;
        QCOMPARE(checked, described);
    }
};

BREVANT_QTEST(SettingsReferenceTest);
#include "settingsreference_test.moc"
