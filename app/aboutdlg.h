// The About box: the program's icon, name, version and copyright.
#pragma once

#include <QDialog>

namespace brevant {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* VersionText = "BrevantSetup, Version 1.10";

    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace brevant
