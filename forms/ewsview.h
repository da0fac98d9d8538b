// The early-warning form: the warning rules and the SMS numbers alarms go to.
// The frame and the PC COM group are in place; the form's rows are added to its table.
#pragma once

#include "forms/formview.h"

class CEwsView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 6;

    CEwsView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
             QWidget* parent = nullptr);
    // The form's update hook is the frame's repaint: it is loaded only when shown or refreshed.
};
