// The outputs form: the computed outputs, their inputs, limits and polynomials.
// The frame and the PC COM group are in place; the form's rows are added to its table.
#pragma once

#include "forms/formview.h"

class COutputView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 5;

    COutputView(brevant::CTalmarSetupDoc& document, brevant::OperationFrontEnd& frontEnd,
                QWidget* parent = nullptr);
};
