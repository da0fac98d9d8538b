// The modem form: when and how long the modem is on, the SIM's PIN, the data connection and
// its logins, e-mail or FTP delivery, the time server, the SMS centre and remote configuration.
#pragma once

#include "forms/formview.h"

class CModemView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 8;

    CModemView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);
    // The form's update hook is the frame's repaint: it is loaded only when shown or refreshed.
};
