// The analog inputs form: AIN1 to AIN20 with their sensors, polarities and ranges.
// The frame and the PC COM group are in place; the form's rows are added to its table.
#pragma once

#include "forms/formview.h"

class CAnalogView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 1;

    CAnalogView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                QWidget* parent = nullptr);
    // The document's control states; the form is loaded only when shown or refreshed.
    void OnUpdate() override;
};
