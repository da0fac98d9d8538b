// The internal inputs form: the quantities the logger derives itself (IIN1 to IIN19), the
// output each one feeds, and the operand outputs of those computed from other outputs.
#pragma once

#include "forms/formview.h"

class CInternalView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 4;

    CInternalView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);
    // Load, then the document's control states, so the form follows the model while hidden.
    void OnUpdate() override;
    // Opens the operand lists each computed quantity takes and hides the others.
    void ApplyControlStateRules() override;
};
