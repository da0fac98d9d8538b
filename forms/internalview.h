// The internal inputs form: the logger's own quantities IIN1 to IIN19.
// The frame and the PC COM group are in place; the form's rows are added to its table.
#pragma once

#include "forms/formview.h"

class CInternalView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 4;

    CInternalView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                  QWidget* parent = nullptr);
    // Load, then the document's control states, so the form follows the model while hidden.
    void OnUpdate() override;
};
