/*
 * Lists backups in a read-only, single-row-selection table, one row per entry in the order given,
 * with the full path as the tooltip of every cell. Row index and index into backups_ stay the
 * same, because the shown code never sorts or reorders rows; ChosenPath relies on that to turn the
 * selection back into a path. Restore and Send is enabled only while a row is selected. That
 * button, or activating a row, accepts the dialog, after which the caller reads ChosenPath.
 */
#include "app/backupdialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace brevant {

CBackupDialog::CBackupDialog(std::vector<BackupEntry> backups, const QString& note, QWidget* parent)
    : QDialog(parent), backups_(std::move(backups)) {
    setWindowTitle(QStringLiteral("Restore from Backup"));

    auto* explanation = new QLabel(
        note + QStringLiteral("\nThe backup you choose is opened and sent to the logger, with "
                              "the checks of the Logger menu."),
        this);
    explanation->setWordWrap(true);

    const int count = static_cast<int>(backups_.size());
    table_ = new QTableWidget(count, ColumnCount, this);
    table_->setObjectName(QStringLiteral("Backups"));
    table_->setAccessibleName(QStringLiteral("Backups"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Taken"), QStringLiteral("Logger"), QStringLiteral("File")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    for (int row = 0; row < count; ++row) {
        const BackupEntry& backup = backups_[static_cast<std::size_t>(row)];
        // Sub-second precision is dropped; the seconds are shown in local time, e.g. "2024-05-01
        // 14:02:09" style.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(backup.takenAt.time_since_epoch())
                .count();
        // The stored path is a byte string; decodeName turns it into a QString with the file-name
        // encoding, and the same conversion is used in ChosenPath.
        const QString path = QFile::decodeName(QByteArray::fromStdString(backup.path));
        // Filled in Column order, so cells[TakenColumn] is the time, cells[LoggerColumn] the
        // serial number and cells[FileColumn] the bare file name.
        const QString cells[ColumnCount] = {
            QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QString::fromStdString(backup.serialNumber), QFileInfo(path).fileName()};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(path);
            table_->setItem(row, column, item);
        }
    }
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(TakenColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(LoggerColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FileColumn, QHeaderView::Stretch);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* restore =
        buttons->addButton(QStringLiteral("Restore and Send"), QDialogButtonBox::AcceptRole);
    restore->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing to restore until a backup is chosen; the newest is the likely one.
    connect(table_, &QTableWidget::itemSelectionChanged, restore,
            [this, restore] { restore->setEnabled(!ChosenPath().isEmpty()); });
    // Preselects the first row, the newest backup. With no backups nothing is selected and the
    // button stays off.
    if (count > 0) table_->selectRow(0);
    // Sets the initial state explicitly, since with zero rows no selection change ever fires the
    // lambda above.
    restore->setEnabled(!ChosenPath().isEmpty());
    // Double-click or Enter accepts at once, skipping the button.
    connect(table_, &QTableWidget::cellActivated, this, [this](int, int) { accept(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(600, 320);
}

// Returns the path of the row holding the first selected item; with whole-row single selection
// every selected item shares that row.
QString CBackupDialog::ChosenPath() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) return {};
    const int row = selected.constFirst()->row();
    // A row outside backups_ yields "" instead of indexing past the vector.
    if (row < 0 || row >= static_cast<int>(backups_.size())) return {};
    return QFile::decodeName(
        QByteArray::fromStdString(backups_[static_cast<std::size_t>(row)].path));
}

}  // namespace brevant
