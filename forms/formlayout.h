// How a form's group fits the window: the scrolled area that is only as wide as its form, the
// grids of a section side by side where the width holds them and one below the other where it
// does not, and a grid whose column headings stay in view while its rows scroll.
#pragma once

#include <vector>

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace brevant::forms {

// The scrolled area of a form's group. It asks for the whole width of what it shows (with room
// for its vertical bar), and takes the room the window leaves beside the PC COM group. A field that
// gets the focus from the keyboard or from the program scrolls into view, clear of the headings
// held at the top.
class CFormScrollArea : public QScrollArea {
public:
    explicit CFormScrollArea(QWidget* parent = nullptr);

    // Shows content, which must have a layout.
    void SetContent(QWidget* content);
    QSize sizeHint() const override;
    // Scrolls field into view, below the headings held at the top of the area.
    void Reveal(QWidget* field);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Lays its parts out from the left, side by side while the width holds them, and goes on below
// the first part with those that do not fit. It asks for the width of all of them in one line.
class CWrapLayout : public QLayout {
public:
    // The gaps between parts in a line and between lines.
    CWrapLayout(int horizontalGap, int verticalGap);
    ~CWrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the parts in rect (or only measures, without apply); returns the height they take.
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int horizontalGap_;
    int verticalGap_;
};

// A grid of rows under column headings, with an optional title above them. The headings are
// the grid's first line; once the area has scrolled them out of view, a copy of them is drawn
// at the top of the area over the rows, until the grid's last row has gone by as well.
class CGridPanel : public QWidget {
public:
    // area shows the panel (inside its group). hiddenColumns keep their heading hidden.
    CGridPanel(QScrollArea* area, const QString& title, const QStringList& columns,
               const std::vector<int>& hiddenColumns, QWidget* parent);
    ~CGridPanel() override;  // the copy goes with the headings it draws

    // Row labels go into column 0 and the cells of heading c into column c + 1, from line 1 on.
    QGridLayout* Grid() const { return grid_; }
    // The copy of the headings at the top of the area; shown only while it is needed.
    QWidget* PinnedHeadings() const { return pinned_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the copy goes: the headings' band of the panel, held at the top of the area.
    void PlacePinnedHeadings();

    QWidget* area_;              // the scroll area; kept as a widget, see PlacePinnedHeadings
    QPointer<QWidget> content_;  // the area's content, whose moves the panel watches
    QGridLayout* grid_;
    std::vector<QLabel*> headings_;  // the title, if any, then the column headings
    QPointer<QWidget> pinned_;       // a child of the area, which may go first
};

}  // namespace brevant::forms
