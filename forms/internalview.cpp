#include "forms/internalview.h"

using namespace brevant;

CInternalView::CInternalView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd,
                             QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    FinishForm(WithPcCom({}));
}

void CInternalView::OnUpdate() {
    Load();
    Document().ApplyControlStates();
}
