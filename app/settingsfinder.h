// Finding a setting by what it is called or what it does: the toolbar's search box, which lists
// matches as one types, and Help > Settings Reference, every setting with its description.
// Both name the chosen setting; the main window shows its form and puts the focus in its field.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStandardItemModel;
class QTableWidget;

namespace brevant {

class CSettingSearchBox : public QLineEdit {
    Q_OBJECT

public:
    explicit CSettingSearchBox(QWidget* parent = nullptr);

    // The names of the settings listed for the text typed, best first.
    QStringList Results() const;
    QCompleter* Completer() const { return completer_; }

signals:
    void SettingChosen(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ListMatches(const QString& text);
    void Choose(const QString& name);

    QCompleter* completer_ = nullptr;
    QStandardItemModel* matches_ = nullptr;
};

class CSettingsReferenceDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSettingsReferenceDialog(QWidget* parent = nullptr);

    QLineEdit* Filter() const { return filter_; }
    QTableWidget* Table() const { return table_; }
    // The names of the rows shown, top to bottom.
    QStringList ShownSettings() const;

signals:
    void SettingChosen(const QString& name);

private:
    void ApplyFilter(const QString& text);

    QLineEdit* filter_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace brevant
