// The serial inputs form: instruments on the logger's serial ports and their drivers.
// The frame and the PC COM group are in place; the form's rows are added to its table.
#pragma once

#include "forms/formview.h"

class CSerialView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 3;

    CSerialView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                QWidget* parent = nullptr);
    // Load, then the document's control states, so the form follows the model while hidden.
    void OnUpdate() override;
};
