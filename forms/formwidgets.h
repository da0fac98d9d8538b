// The widget a form's control definition makes: its kind, width, items and state, and the name a
// screen reader reads for it. The form registers it and binds it.
#pragma once

#include <QString>

#include "forms/formtable.h"

class QWidget;

namespace brevant::forms {

// A new control as definition describes it, a child of parent; charWidth is the width of a digit
// in the form's font, what the definition's widths count in. Throws std::logic_error for a
// binding the control cannot show (a flag on anything but a check box, a number on a box).
QWidget* MakeControl(const ControlDefinition& definition, QWidget* parent,
                     const QString& accessibleName, int charWidth);

}  // namespace brevant::forms
