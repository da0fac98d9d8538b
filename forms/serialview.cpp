#include "forms/serialview.h"

using namespace brevant;

CSerialView::CSerialView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    FinishForm(WithPcCom({}));
}

void CSerialView::OnUpdate() {
    Load();
    Document().ApplyControlStates();
}
