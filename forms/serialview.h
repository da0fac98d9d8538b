// The serial inputs form: instruments on the logger's own two serial ports, each with its line
// settings, the logger driver that talks to it and its device address.
#pragma once

#include "forms/formview.h"

class CSerialView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 3;

    CSerialView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);
    // The DRIVER lists rebuilt from the drivers the logger last reported, then Load and the
    // document's control states, so the form follows the model while hidden.
    void OnUpdate() override;

private:
    void RebuildDriverLists();
};
