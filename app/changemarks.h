// What changed since the configuration was last made new, opened, saved or read from the
// logger: a mark on every changed field of the forms and a count in the status bar.
#pragma once

#include <QString>

#include <array>

class QLabel;
class QWidget;

namespace brevant {

class CTalmarSetupDoc;
struct ConfigurationModel;

// "Retrieve at 14:02": what the changes are counted from.
QString ChangesSince(const CTalmarSetupDoc& document);

// The marks of every configuration form among forms (indexed by form number; a form not built
// shows nothing to mark) and the count in pane, from the document's baseline and its model, or
// shown (what the forms show) when given.
void ShowChangeMarks(const CTalmarSetupDoc& document, const std::array<QWidget*, 10>& forms,
                     QLabel& pane, const ConfigurationModel* shown = nullptr);

}  // namespace brevant
