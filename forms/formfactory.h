// Creates the configuration form of a form number.
#pragma once

#include "document/talmarsetupdoc.h"

class CFormView;
class QWidget;

// Forms 1 to 8 (analog, digital, serial, internal, outputs, early warning, system, modem);
// nullptr for any other number. The form is not registered with the document.
CFormView* CreateConfigurationForm(int formNumber, brevant::CTalmarSetupDoc& document,
                                   QWidget* parent);
