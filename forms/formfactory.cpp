#include "forms/formfactory.h"

#include "forms/analogview.h"
#include "forms/digitalview.h"
#include "forms/ewsview.h"
#include "forms/internalview.h"
#include "forms/modemview.h"
#include "forms/outputview.h"
#include "forms/serialview.h"
#include "forms/systemview.h"

using namespace brevant;

CFormView* CreateConfigurationForm(int formNumber, CTalmarSetupDoc& document,
                                   OperationFrontEnd& frontEnd, QWidget* parent) {
    switch (formNumber) {
        case CAnalogView::Number: return new CAnalogView(document, frontEnd, parent);
        case CDigitalView::Number: return new CDigitalView(document, frontEnd, parent);
        case CSerialView::Number: return new CSerialView(document, frontEnd, parent);
        case CInternalView::Number: return new CInternalView(document, frontEnd, parent);
        case COutputView::Number: return new COutputView(document, frontEnd, parent);
        case CEwsView::Number: return new CEwsView(document, frontEnd, parent);
        case CSystemView::Number: return new CSystemView(document, frontEnd, parent);
        case CModemView::Number: return new CModemView(document, frontEnd, parent);
        default: return nullptr;
    }
}
