/*
 * Compares the document's baseline against its model, or against a supplied configuration, and
 * groups the differences by form and control. Each configuration form gets its own group, holding
 * the baseline's value per control, plus a "since" phrase. The total count goes to a status-bar
 * pane, which is hidden when nothing differs.
 */
#include "app/changemarks.h"

#include <QDateTime>
#include <QLabel>

#include <chrono>
#include <map>
#include <vector>

#include "document/talmarsetupdoc.h"
#include "forms/formview.h"
#include "model/compare.h"

namespace brevant {

QString ChangesSince(const CTalmarSetupDoc& document) {
    // Whole seconds of the baseline time, shown as local HH:mm: an event "Retrieve" at 14:02 gives
    // "Retrieve at 14:02".
    const QDateTime at = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(document.BaselineTime().time_since_epoch())
            .count());
    return QStringLiteral("%1 at %2")
        .arg(QString::fromStdString(document.BaselineEvent()),
             at.toString(QStringLiteral("HH:mm")));
}

void ShowChangeMarks(const CTalmarSetupDoc& document, const std::array<QWidget*, 10>& forms,
                     QLabel& pane, const ConfigurationModel* shown) {
    const std::vector<SettingDifference> differences =
        CompareConfigurations(document.Baseline(), shown != nullptr ? *shown : document.Model());
    // Baseline is passed as the left side, so each stored text is the value before the change,
    // keyed form → control.
    std::map<int, std::map<int, QString>> byForm;
    for (const SettingDifference& difference : differences)
        byForm[difference.place.form][difference.place.control] =
            QString::fromStdString(difference.left);
    const QString since = ChangesSince(document);
    for (QWidget* form : forms) {
        // Null entries and widgets that are not CFormView are skipped. A form with no differences
        // still receives an empty map, created by operator[].
        if (auto* configuration = qobject_cast<CFormView*>(form))
            configuration->MarkChanges(byForm[configuration->FormNumber()], since);
    }
    const auto count = static_cast<qulonglong>(differences.size());
    // Short, so that the messages beside it keep their room; the tooltip says it whole.
    pane.setText(QStringLiteral("%1 changed since %2").arg(count).arg(since));
    // With one difference this reads "1 setting changed since Retrieve at 14:02: View > Changed
    // Settings lists them".
    pane.setToolTip(QStringLiteral("%1 %2 changed since %3: View > Changed Settings "
                                   "lists them")
                        .arg(count)
                        .arg(count == 1 ? QStringLiteral("setting") : QStringLiteral("settings"))
                        .arg(since));
    pane.setVisible(count != 0);
}

}  // namespace brevant
