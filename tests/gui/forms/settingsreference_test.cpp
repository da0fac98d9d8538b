// The settings reference against the forms as they are built: every control that shows a setting
// is described, under the name a screen reader reads for it, and every description belongs to a
// control that shows its setting.
#include <QTest>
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
        UnusedFrontEnd frontEnd;
        std::set<const SettingDescription*> bound;
        for (int form = AnalogForm; form <= ModemForm; ++form) {
            std::unique_ptr<CFormView> view(CreateConfigurationForm(form, document, frontEnd, nullptr));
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
        UnusedFrontEnd frontEnd;
        for (int form = AnalogForm; form <= ModemForm; ++form) {
            std::unique_ptr<CFormView> view(CreateConfigurationForm(form, document, frontEnd, nullptr));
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

    // A description that carries its control's binding agrees with it: its kind, unit and range
    // follow from the field's kind, and a value stored through it is what the control shows.
    void unitAndRangeFollowTheBindingsKind() {
        CTalmarSetupDoc document;
        TestFrame frame;
        document.SetFrame(&frame);
        UnusedFrontEnd frontEnd;
        int checked = 0;
        for (int form = AnalogForm; form <= ModemForm; ++form) {
            std::unique_ptr<CFormView> view(CreateConfigurationForm(form, document, frontEnd, nullptr));
            for (const auto& [number, name] : view->BoundControls()) {
                const SettingDescription* setting = FindSetting(form, number);
                if (setting == nullptr || !setting->binding) continue;
                const QByteArray what = QByteArray::fromStdString(setting->name);
                const BindingKind kind = setting->binding->kind;
                QString shown;
                ConfigurationModel& model = document.Model();
                std::visit(
                    [&](const auto& field) {
                        auto& value = field(model);
                        using T = std::decay_t<decltype(value)>;
                        if constexpr (std::is_same_v<T, std::string>) {
                            value = "Zq7";
                            shown = "Zq7";
                        } else if constexpr (std::is_same_v<T, float>) {
                            value = 0.5f;
                            shown = "0.5";
                        } else if constexpr (std::is_same_v<T, uint8_t>) {
                            value = 201;
                            shown = "201";
                        } else {
                            value = kind == BindingKind::Flag ? 1 : 4321;
                            shown = kind == BindingKind::Flag ? "1" : "4321";
                        }
                    },
                    setting->binding->field);
                view->Load();
                QWidget* control = view->FindControl(number);
                if (auto* box = qobject_cast<QCheckBox*>(control)) {
                    QCOMPARE(box->isChecked() ? QString("1") : QString("0"), shown);
                } else if (auto* list = qobject_cast<QComboBox*>(control)) {
                    QCOMPARE(list->currentText(), shown);
                } else {
                    QCOMPARE(qobject_cast<QLineEdit*>(control)->text(), shown);
                }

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
                        QVERIFY2(setting->unit.empty() || setting->kind == SettingKind::Choice, what);
                        break;
                }
                ++checked;
            }
        }
        QCOMPARE(checked, 42);  // the system and modem forms' settings
    }
};

BREVANT_QTEST(SettingsReferenceTest);
#include "settingsreference_test.moc"
