/*
 * Builds the Help > Keyboard Shortcuts box from the live actions. Each toolbar form button and
 * each action of each menu on the menu bar that has at least one shortcut becomes one table row,
 * followed by two fixed rows for Tab and Alt. The finished HTML table is shown in an information
 * box over the window.
 */
#include "app/keyboardshortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "ui/messagebox.h"

namespace brevant {

void ShowKeyboardShortcuts(QMainWindow& window, const QToolBar& formButtons) {
    // A table, so that the keys and the commands line up.
    QString rows;
    const auto row = [&rows](const QString& keys, const QString& command) {
        // Both cells are HTML-escaped because they go into markup: a key such as "Ctrl+<" or a
        // command text with "&" would otherwise break the table.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(keys.toHtmlEscaped(), command.toHtmlEscaped());
    };
    // An action without shortcuts, a separator for instance, adds no row. Several shortcuts share
    // one cell, joined by ", ". Accelerator ampersands and "..." are taken out of the text, so
    // "&Open..." reads "Open".
    const auto add = [&row](const QString& where, const QAction* action) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        if (keys.isEmpty()) return;
        QString name = action->text();
        name.remove(QLatin1Char('&'));
        name.remove(QStringLiteral("..."));
        row(keys.join(QStringLiteral(", ")), where + name);
    };
    for (const QAction* action : formButtons.actions()) add(QStringLiteral("Show form "), action);
    for (const QAction* menuAction : window.menuBar()->actions()) {
        const QMenu* menu = menuAction->menu();
        // A menu-bar entry that is not a menu adds nothing.
        if (menu == nullptr) continue;
        QString title = menu->title();
        title.remove(QLatin1Char('&'));
        for (const QAction* action : menu->actions())
            add(title + QStringLiteral(" \u203A "), action);
    }
    row(QStringLiteral("Tab, Shift+Tab"), QStringLiteral("Next and previous field"));
    row(QStringLiteral("Alt+letter"),
        QStringLiteral("The menu or field with that letter underlined"));
    ShowMessageBox(
        &window, QMessageBox::Information, QStringLiteral("Keyboard Shortcuts"),
        QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">%1</table>").arg(rows));
}

}  // namespace brevant
