/*
 * Shows the given differences in a read-only four-column table, in their given order, one row
 * each. Empty values read "(empty)", and form captions come from the form registry. Row index
 * equals index into differences_, since rows are never reordered. Activating a row emits
 * GoToSetting with that row's form and control; a place whose form is 0 emits nothing.
 */
#include "app/comparedialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

#include "forms/formregistry.h"

namespace brevant {

namespace {

// An empty value is a line the side does not have, or an empty text: either way not blank,
// which would read as a missing cell.
QString ShownValue(const std::string& value) {
    return value.empty() ? QStringLiteral("(empty)") : QString::fromStdString(value);
}

}  // namespace

// An unknown form number makes FindForm return null, giving "", which the table shows as "(no
// form)".
QString CCompareDialog::FormName(int formNumber) {
    const FormRegistration* form = FindForm(formNumber);
    return form != nullptr ? QString::fromLatin1(form->caption) : QString();
}

CCompareDialog::CCompareDialog(std::vector<SettingDifference> differences,
                               const QString& otherTitle, const QString& otherPhrase,
                               QWidget* parent)
    : QDialog(parent), differences_(std::move(differences)) {
    setWindowTitle(QStringLiteral("Compare: This configuration against %1").arg(otherTitle));

    const int count = static_cast<int>(differences_.size());
    // One difference gives "1 setting differs", three give "3 settings differ".
    const QString counted = count == 1 ? QStringLiteral("1 setting differs")
                                       : QStringLiteral("%1 settings differ").arg(count);
    auto* summary = new QLabel(QStringLiteral("%1 between this configuration and %2. "
                                              "Double-click a row to go to the setting on its "
                                              "form.")
                                   .arg(counted, otherPhrase),
                               this);
    summary->setWordWrap(true);

    table_ = new QTableWidget(count, ColumnCount, this);
    table_->setObjectName(QStringLiteral("Differences"));
    table_->setAccessibleName(QStringLiteral("Differences"));
    // The last header is otherTitle, so the column reads e.g. "Logger" beside "This
    // configuration".
    table_->setHorizontalHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Form"),
                                       QStringLiteral("This configuration"), otherTitle});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    // Rows stay one line tall whatever the value length.
    table_->setWordWrap(false);
    for (int row = 0; row < count; ++row) {
        const SettingDifference& difference = differences_[static_cast<std::size_t>(row)];
        const QString form = FormName(difference.place.form);
        // Left is this configuration, right the other side, matching ThisColumn and OtherColumn.
        const QString cells[ColumnCount] = {QString::fromStdString(difference.setting),
                                            form.isEmpty() ? QStringLiteral("(no form)") : form,
                                            ShownValue(difference.left),
                                            ShownValue(difference.right)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Long values (addresses, aliases, SMS numbers) are read whole from the tooltip.
            item->setToolTip(cells[column]);
            table_->setItem(row, column, item);
        }
    }
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(SettingColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FormColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ThisColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(OtherColumn, QHeaderView::Stretch);
    if (count > 0) table_->selectRow(0);
    // The row from the activation (double-click or Enter) is the index into differences_.
    connect(table_, &QTableWidget::cellActivated, this, [this](int row, int) { OnActivated(row); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(720, 380);
}

void CCompareDialog::OnActivated(int row) {
    // Guards the index so a stale or invalid row does nothing.
    if (row < 0 || row >= static_cast<int>(differences_.size())) return;
    const SettingPlace& place = differences_[static_cast<std::size_t>(row)].place;
    if (place.form != 0) emit GoToSetting(place.form, place.control);
}

}  // namespace brevant
