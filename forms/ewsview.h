// The early-warning form: the sixteen rules EWS1 to EWS16, each watching one output with its kind
// of warning, intervals, alarm, units and the SMS numbers T1 to T16 it goes to, and below
// them the sixteen SMS numbers.
#pragma once

#include "forms/formview.h"

class CEwsView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 6;

    CEwsView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);
    // The form's update hook is the frame's repaint: it is loaded only when shown or refreshed.

    // The user chose type from a rule's TYPE list (typing into its field is no choice): "MORE"
    // and "LESS" can send many SMS messages, and the user is warned. The choice itself stays.
    void OnTypeSelected(const QString& type);
};
