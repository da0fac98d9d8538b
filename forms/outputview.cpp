#include "forms/outputview.h"

using namespace brevant;

COutputView::COutputView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    FinishForm(WithPcCom({}));
}
