#include "forms/digitalview.h"

using namespace brevant;

CDigitalView::CDigitalView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    FinishForm(WithPcCom({}));
}

void CDigitalView::OnUpdate() {
    Document().ApplyControlStates();
}
