/*
 * Turns a form number into a new configuration form for the document by matching it against each
 * view's Number constant.
 */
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

CFormView* CreateConfigurationForm(int formNumber, CTalmarSetupDoc& document, QWidget* parent) {
    // The case labels are the views' own Number constants, so two views sharing a number would not
    // compile; for example, 6 builds a CEwsView.
    switch (formNumber) {
        case CAnalogView::Number: return new CAnalogView(document, parent);
        case CDigitalView::Number: return new CDigitalView(document, parent);
        case CSerialView::Number: return new CSerialView(document, parent);
        case CInternalView::Number: return new CInternalView(document, parent);
        case COutputView::Number: return new COutputView(document, parent);
        case CEwsView::Number: return new CEwsView(document, parent);
        case CSystemView::Number: return new CSystemView(document, parent);
        case CModemView::Number: return new CModemView(document, parent);
        // A number that no view declares, such as 0, gives nullptr, so the caller must check the
        // result before using it.
        default: return nullptr;
    }
}
