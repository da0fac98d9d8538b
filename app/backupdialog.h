// The backups a configuration can be restored from: when each was taken and of which logger,
// newest first. The chosen one is opened and sent to the logger.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "model/backups.h"

class QTableWidget;

namespace brevant {

class CBackupDialog : public QDialog {
    Q_OBJECT

public:
    enum Column { TakenColumn, LoggerColumn, FileColumn, ColumnCount };

    // backups newest first, as ListBackups gives them; note says which logger's they are.
    CBackupDialog(std::vector<BackupEntry> backups, const QString& note, QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    // The backup of the selected row; "" when none is selected.
    QString ChosenPath() const;

private:
    std::vector<BackupEntry> backups_;
    QTableWidget* table_ = nullptr;
};

}  // namespace brevant
