// The settings in which this configuration differs from another (the logger's, or a setup
// file's), one a row with the form each is edited on; a double-click on a row asks to go there.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "model/compare.h"

class QTableWidget;

namespace brevant {

class CCompareDialog : public QDialog {
    Q_OBJECT

public:
    enum Column { SettingColumn, FormColumn, ThisColumn, OtherColumn, ColumnCount };

    // differences as CompareConfigurations gives them, this configuration on the left.
    // otherTitle heads the other side's column and the caption ("Logger", "site.txt");
    // otherPhrase names it in a sentence ("the logger", "site.txt").
    CCompareDialog(std::vector<SettingDifference> differences, const QString& otherTitle,
                   const QString& otherPhrase, QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    const std::vector<SettingDifference>& Differences() const { return differences_; }

    // The name of a form as its toolbar button shows it; "" for no form.
    static QString FormName(int formNumber);

signals:
    // The user asked to see the setting of this row where it is edited.
    void GoToSetting(int formNumber, int control);

private:
    void OnActivated(int row);

    std::vector<SettingDifference> differences_;
    QTableWidget* table_ = nullptr;
};

}  // namespace brevant
