/*
 * Turns a setup file's reading findings into one text for the desktop. The text is a heading
 * naming the file, then at most ListedFindings findings, each formatted by FindingText. When
 * findings were left out, a closing line says how many and how to list them all.
 */
#include "ui/findingstext.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t ListedFindings = 15;  // more would run off the screen in a box

}  // namespace

QString FindingsText(const QString& fileName, const brevant::SetupFileReport& report) {
    QString text = QStringLiteral("Some lines of %1 were not read as written:\n").arg(fileName);
    // 20 findings give 15 listed lines and a closing line saying 5 more.
    const std::size_t listed = std::min(report.findings.size(), ListedFindings);
    for (std::size_t i = 0; i < listed; ++i) {
        text += QStringLiteral("\n") +
                QString::fromStdString(FindingText(fileName.toStdString(), report.findings[i]));
    }
    // Only when findings were left out; exactly 15 or fewer adds no closing line.
    if (report.findings.size() > listed) {
        text += QStringLiteral("\n… and %1 more (brevantsetup-cli check %2 lists them all).")
                    .arg(report.findings.size() - listed)
                    .arg(fileName);
    }
    return text;
}
