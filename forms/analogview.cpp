#include "forms/analogview.h"

using namespace brevant;

CAnalogView::CAnalogView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    FinishForm(WithPcCom({}));
}

void CAnalogView::OnUpdate() {
    Document().ApplyControlStates();
}
