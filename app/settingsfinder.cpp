/*
 * Two ways to find a setting by part of its name or meaning, both ranked by SearchSettings and
 * both ending in a SettingChosen signal carrying the setting's name. CSettingSearchBox is a line
 * edit that does its own matching into a QStandardItemModel, which a QCompleter only shows as a
 * popup; choosing a row or pressing Enter emits the name. CSettingsReferenceDialog lists every
 * setting description in a six-column table and filters it by hiding rows and moving sections of
 * the vertical header into the search's order, so each row keeps its logical index.
 */
#include "app/settingsfinder.h"

#include <algorithm>
#include <map>
#include <string>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/formview.h"
#include "model/settingsreference.h"

namespace brevant {

namespace {

// Holds the bare setting name on each match item, since the shown text also carries the form and
// meaning.
constexpr int NameRole = Qt::UserRole + 1;
constexpr int MaxMatches = 60;  // a longer list is no help; more words narrow it

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CSettingSearchBox::CSettingSearchBox(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("Find a setting (Ctrl+F)"));
    setAccessibleName(QStringLiteral("Find a setting"));
    setClearButtonEnabled(true);
    setToolTip(QStringLiteral("Type part of a setting's name or of what it does (\"apn\", "
                              "\"interval\", \"sms\"), then choose a match to go to its field"));
    matches_ = new QStandardItemModel(this);
    // The box does its own matching; the completer only shows the list and takes the keys.
    completer_ = new QCompleter(matches_, this);
    completer_->setWidget(this);
    // Unfiltered: the popup shows every row of matches_ as it stands instead of filtering them
    // against the typed text again.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(12);
    completer_->popup()->setAccessibleName(QStringLiteral("Matching settings"));
    // The popup's index; its NameRole data is the setting's name.
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { Choose(index.data(NameRole).toString()); });
    connect(this, &QLineEdit::textEdited, this, &CSettingSearchBox::ListMatches);
    // Enter goes to the top-ranked match; with no matches it does nothing.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        const QStringList results = Results();
        if (!results.isEmpty()) Choose(results.front());
    });
}

QStringList CSettingSearchBox::Results() const {
    QStringList names;
    for (int row = 0; row < matches_->rowCount(); ++row)
        names << matches_->item(row)->data(NameRole).toString();
    return names;
}

// Escape hides the popup and empties both the box and its matches, then still goes on to the line
// edit's own handling.
void CSettingSearchBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        completer_->popup()->hide();
        clear();
        matches_->clear();
    }
    QLineEdit::keyPressEvent(event);
}

// Rebuilt on each edit by the user; the loop stops at MaxMatches, so of 75 settings found the
// first 60 in rank order are listed.
void CSettingSearchBox::ListMatches(const QString& text) {
    matches_->clear();
    const auto found = SearchSettings(text.trimmed().toStdString());
    for (const SettingDescription* setting : found) {
        if (matches_->rowCount() == MaxMatches) break;
        auto* item = new QStandardItem(QStringLiteral("%1 \u2014 %2: %3")
                                           .arg(Text(setting->name), FormTitle(setting->form),
                                                Text(setting->meaning)));
        item->setData(Text(setting->name), NameRole);
        item->setToolTip(CFormView::SettingToolTip(*setting));
        matches_->appendRow(item);
    }
    // With no match the popup is hidden, not left showing the rows of the text before.
    if (matches_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    // At least 560 pixels wide so the meaning fits, and the top match is made the current row.
    completer_->complete(QRect(0, 0, std::max(width(), 560), height()));
    completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
}

void CSettingSearchBox::Choose(const QString& name) {
    // A row with no name is ignored.
    if (name.isEmpty()) return;
    completer_->popup()->hide();
    emit SettingChosen(name);
}

CSettingsReferenceDialog::CSettingsReferenceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Settings Reference"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Find:"), this);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(QStringLiteral("Part of a name or of what a setting does"));
    filter_->setClearButtonEnabled(true);
    label->setBuddy(filter_);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(filter_, 1);
    layout->addLayout(top);

    const auto& settings = SettingDescriptions();
    // One row for each description, filled in the reference's order; that order is each row's
    // logical index.
    table_ = new QTableWidget(static_cast<int>(settings.size()), 6, this);
    table_->setAccessibleName(QStringLiteral("Settings"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Form"),
                                       QStringLiteral("Meaning"), QStringLiteral("Unit"),
                                       QStringLiteral("Range"), QStringLiteral("Default")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(true);
    table_->verticalHeader()->hide();
    int row = 0;
    for (const SettingDescription& s : settings) {
        // Read-only settings get " (Shown only.)" after their meaning, and a flag shows its kind's
        // text in place of a range.
        const QString cells[] = {Text(s.name),
                                 QString::fromLatin1(FormTitle(s.form)),
                                 Text(s.meaning) + (s.readOnly ? QStringLiteral(" (Shown only.)")
                                                               : QString()),
                                 Text(s.unit),
                                 s.kind == SettingKind::Flag ? QString::fromLatin1(KindText(s.kind))
                                                             : Text(s.range),
                                 Text(DisplayValue(s, s.defaultValue))};
        for (int column = 0; column < 6; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The Meaning column's tooltip is the form's full tooltip for the setting; the other
            // columns repeat their own text, which may be cut off in the cell.
            item->setToolTip(column == 2 ? CFormView::SettingToolTip(s) : cells[column]);
            table_->setItem(row, column, item);
        }
        ++row;
    }
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(1);
    table_->resizeColumnToContents(3);
    table_->setColumnWidth(4, 220);
    layout->addWidget(table_, 1);

    auto* hint = new QLabel(
        QStringLiteral("Double-click a setting, or press Enter on it, to go to its field."), this);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(filter_, &QLineEdit::textChanged, this, &CSettingsReferenceDialog::ApplyFilter);
    // Activating any cell of a row reports the name in that row's first column.
    connect(table_, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) {
        emit SettingChosen(table_->item(item->row(), 0)->text());
    });
    resize(980, 560);
    filter_->setFocus();
}

// Walks the rows in the order they are shown, mapping each visual position to its logical row, so
// while filtering the ranked matches come first.
QStringList CSettingsReferenceDialog::ShownSettings() const {
    QStringList names;
    const QHeaderView* rows = table_->verticalHeader();
    for (int visual = 0; visual < table_->rowCount(); ++visual) {
        const int row = rows->logicalIndex(visual);
        if (!table_->isRowHidden(row)) names << table_->item(row, 0)->text();
    }
    return names;
}

void CSettingsReferenceDialog::ApplyFilter(const QString& text) {
    const QString words = text.trimmed();
    QHeaderView* rows = table_->verticalHeader();
    // The reference's own order, then the matches on top in the order the search ranks them.
    for (int row = 0; row < table_->rowCount(); ++row) {
        rows->moveSection(rows->visualIndex(row), row);
        table_->setRowHidden(row, !words.isEmpty());
    }
    if (words.isEmpty()) return;
    // Maps each name to its logical row; for a repeated name emplace keeps the first row.
    std::map<std::string, int> rowOf;
    for (int row = 0; row < table_->rowCount(); ++row)
        rowOf.emplace(table_->item(row, 0)->text().toStdString(), row);
    int visual = 0;
    // Matches are moved to the top in rank order and shown: if the search ranks rows 7 then 3, row
    // 7 goes to position 0 and row 3 to position 1, the rest staying hidden below.
    for (const SettingDescription* setting : SearchSettings(words.toStdString())) {
        const int row = rowOf.at(setting->name);
        rows->moveSection(rows->visualIndex(row), visual++);
        table_->setRowHidden(row, false);
    }
    // Brings the best match into view.
    table_->scrollToTop();
}

}  // namespace brevant
