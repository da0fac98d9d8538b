// The digital inputs form: DIN1 to DIN8 with their sensors and measuring modes.
// The frame and the PC COM group are in place; the form's rows are added to its table.
#pragma once

#include "forms/formview.h"

class CDigitalView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 2;

    CDigitalView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                 QWidget* parent = nullptr);
    // The document's control states; the form is loaded only when shown or refreshed.
    void OnUpdate() override;
};
