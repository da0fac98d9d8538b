#include "forms/formlayout.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace brevant::forms {

namespace {

// The object name of the headings a grid draws at the top of the area.
const QString PinnedHeadingsName = QStringLiteral("pinnedHeadings");

}  // namespace

CFormScrollArea::CFormScrollArea(QWidget* parent) : QScrollArea(parent) {
    // Narrower than its content where the window is (it scrolls then), never wider.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Tab alone scrolls only where the field is outside the area, not where it is under the
    // headings, and the program's setFocus (a rejected field) does not scroll at all. A click
    // lands on what is in view already, and a window coming back to the front keeps the place
    // the user scrolled to.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        if (before != nullptr && now != nullptr && widget() != nullptr &&
            widget()->isAncestorOf(now) && QApplication::mouseButtons() == Qt::NoButton)
            Reveal(now);
    });
}

void CFormScrollArea::Reveal(QWidget* field) {
    ensureWidgetVisible(field);
    QWidget* area = viewport();
    const QRect shown(field->mapTo(area, QPoint(0, 0)), field->size());
    for (QWidget* strip :
         area->findChildren<QWidget*>(PinnedHeadingsName, Qt::FindDirectChildrenOnly)) {
        const QRect covered = strip->geometry();
        if (strip->isVisible() && covered.intersects(shown)) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() - (covered.bottom() + 1 - shown.top()));
            return;
        }
    }
}

void CFormScrollArea::SetContent(QWidget* content) {
    setWidget(content);
    content->installEventFilter(this);
}

QSize CFormScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    // The bar counts always: most forms are taller than the window, and one that is not
    // loses only the bar's width.
    return content->sizeHint() +
           QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
}

bool CFormScrollArea::event(QEvent* event) {
    // The form was built while hidden, when a new size is not passed on: the window's layout
    // asks again once the area shows.
    if (event->type() == QEvent::Show) updateGeometry();
    return QScrollArea::event(event);
}

bool CFormScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // What the form asks for changed (a column grew, controls were shown or hidden): the
    // window's layout asks again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

CWrapLayout::CWrapLayout(int horizontalGap, int verticalGap)
    : horizontalGap_(horizontalGap), verticalGap_(verticalGap) {
    setContentsMargins(0, 0, 0, 0);
}

CWrapLayout::~CWrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void CWrapLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int CWrapLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* CWrapLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* CWrapLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations CWrapLayout::expandingDirections() const {
    // The width there is decides what fits beside what.
    return Qt::Horizontal;
}

bool CWrapLayout::hasHeightForWidth() const {
    return true;
}

int CWrapLayout::heightForWidth(int width) const {
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize CWrapLayout::sizeHint() const {
    QSize size(0, 0);
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        size.rwidth() += hint.width();
        size.rheight() = std::max(size.height(), hint.height());
        ++shown;
    }
    if (shown > 1) size.rwidth() += (shown - 1) * horizontalGap_;
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize CWrapLayout::minimumSize() const {
    // The height comes from heightForWidth; here only the widest part counts.
    QSize size(0, 0);
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    return size.grownBy(contentsMargins());
}

void CWrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int CWrapLayout::Arrange(const QRect& rect, bool apply) const {
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int width =
            std::max(std::min(hint.width(), area.width()), item->minimumSize().width());
        if (lineHeight > 0 && x + width > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + verticalGap_;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(x, y, width, hint.height()));
        x += width + horizontalGap_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + margins.bottom();
}

// Draws the panel's headings as the panel shows them at its top, over the rows scrolled under
// it. Drawn rather than made of labels, so that a screen reader meets each heading once.
namespace {

class PinnedHeadingStrip : public QWidget {
public:
    PinnedHeadingStrip(const std::vector<QLabel*>& headings, QWidget* parent)
        : QWidget(parent), headings_(headings) {
        setObjectName(PinnedHeadingsName);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (const QLabel* heading : headings_) {
            if (heading->isHidden()) continue;
            painter.setFont(heading->font());
            painter.setClipRect(heading->geometry());  // as the label clips its text
            style()->drawItemText(&painter, heading->geometry(),
                                  QStyle::visualAlignment(layoutDirection(), heading->alignment()),
                                  heading->palette(), heading->isEnabled(), heading->text(),
                                  heading->foregroundRole());
        }
        // The rows pass under this line.
        painter.setClipping(false);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }

private:
    const std::vector<QLabel*>& headings_;
};

}  // namespace

CGridPanel::CGridPanel(QScrollArea* area, const QString& title, const QStringList& columns,
                       const std::vector<int>& hiddenColumns, QWidget* parent)
    : QWidget(parent), area_(area) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, this);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        layout->addWidget(label);
        headings_.push_back(label);
    }
    grid_ = new QGridLayout;
    grid_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid_);
    for (int c = 0; c < columns.size(); ++c) {
        auto* label = new QLabel(columns[c], this);
        // Hidden, a screen reader does not read it; the column takes the width of its cells.
        if (std::find(hiddenColumns.begin(), hiddenColumns.end(), c) != hiddenColumns.end())
            label->setVisible(false);
        grid_->addWidget(label, 0, c + 1);
        headings_.push_back(label);
    }

    pinned_ = new PinnedHeadingStrip(headings_, area->viewport());
    pinned_->hide();
    // Scrolling moves the area's content: the copy follows at once.
    content_ = area->widget();
    if (content_ != nullptr) content_->installEventFilter(this);
}

CGridPanel::~CGridPanel() {
    delete pinned_.data();
}

bool CGridPanel::event(QEvent* event) {
    // The panel's own layout has placed the headings and rows by the time the panel hears of a
    // move, a resize or a new layout.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::Hide: PlacePinnedHeadings(); break;
        default: break;
    }
    return handled;
}

bool CGridPanel::eventFilter(QObject* watched, QEvent* event) {
    // The content is compared with the pointer kept when the filter was installed: while the
    // area is being destroyed, its content still hears of its children leaving, and the area
    // is no longer one to ask.
    if (event->type() == QEvent::Move && watched == content_) PlacePinnedHeadings();
    return QWidget::eventFilter(watched, event);
}

void CGridPanel::PlacePinnedHeadings() {
    if (pinned_ == nullptr) return;
    // Asked through its meta-object: an area being destroyed is no scroll area any more.
    auto* area = qobject_cast<QScrollArea*>(area_);
    if (area == nullptr) return;
    QWidget* viewport = area->viewport();
    if (!isVisible() || !viewport->isAncestorOf(this) || headings_.empty()) {
        pinned_->hide();
        return;
    }
    int band = 0;
    for (const QLabel* heading : headings_) {
        if (!heading->isHidden()) band = std::max(band, heading->geometry().bottom() + 1);
    }
    // Half the gap to the first row, so that the copy ends where the headings' line does.
    band += std::max(1, grid_->verticalSpacing() / 2);
    const QPoint top = mapTo(viewport, QPoint(0, 0));
    // Held at the top of the area, and pushed up and away by the end of the grid.
    const int y = std::min(0, top.y() + height() - band);
    if (top.y() >= 0 || y + band <= 0) {
        pinned_->hide();
        return;
    }
    pinned_->setGeometry(top.x(), y, width(), band);
    pinned_->raise();
    pinned_->show();
    pinned_->update();
}

}  // namespace brevant::forms
