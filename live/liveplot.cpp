#include "live/liveplot.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "live/livetable.h"

namespace brevant {

namespace {

constexpr int DateColumn = 0;
constexpr int TimeColumn = 1;
constexpr int FirstDataColumn = 2;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QIcon ColorIcon(const QColor& color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(1, size / 2 - 2, size - 2, 4), color);
    return QIcon(pixmap);
}

// An axis from low to high with ticks at round values (1, 2 or 5 times a power of ten), about
// five of them, as a reader expects of a scale.
struct NiceRange {
    qreal min;
    qreal max;
    int ticks;
};
NiceRange RoundRange(qreal low, qreal high) {
    constexpr int Ticks = 5;
    const qreal raw = (high - low) / (Ticks - 1);
    const qreal magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const qreal fraction = raw / magnitude;
    const qreal step = (fraction <= 1.0   ? 1.0
                        : fraction <= 2.0 ? 2.0
                        : fraction <= 5.0 ? 5.0
                                          : 10.0) *
                       magnitude;
    const qreal min = std::floor(low / step) * step;
    const qreal max = std::ceil(high / step) * step;
    return {min, max, static_cast<int>(std::lround((max - min) / step)) + 1};
}

}  // namespace

std::optional<int64_t> PlotTime(std::string_view date, std::string_view time) {
    const QDate day = QDate::fromString(FromUtf8(date), QStringLiteral("dd.MM.yyyy"));
    const QTime clock = QTime::fromString(FromUtf8(time), QStringLiteral("hh:mm:ss"));
    if (!day.isValid() || !clock.isValid()) return std::nullopt;
    return QDateTime(day, clock, Qt::LocalTime).toMSecsSinceEpoch();
}

std::optional<double> PlotValue(std::string_view cell) {
    QString text = FromUtf8(cell).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // A decimal comma: the only comma, with no point beside it.
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);  // "1,000.5" is no value of a logger
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

// The user's choices, kept from one reading and one start to the next.
const QString TickedKey = QStringLiteral("LiveView/PlotColumns");
const QString SpanKey = QStringLiteral("LiveView/PlotSpan");

}  // namespace

CLivePlot::CLivePlot(const LiveTableModel& table, QWidget* parent)
    : QWidget(parent), table_(table) {
    const int span = QSettings().value(SpanKey, DefaultSpan).toInt();
    if (span >= 0 && span < static_cast<int>(std::size(SpanMinutes))) span_ = span;
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->hide();  // the list of columns beside the plot carries the colours
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setBackgroundRoundness(0);
    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setTickCount(6);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);

    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName(QStringLiteral("Plot"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setAccessibleName(QStringLiteral("Plot of the ticked columns"));
    chartView_->setMinimumHeight(120);
    // The focus lands on the plot, which carries the name and the description a screen reader
    // reads; its drawing surface inside is nothing to land on. The surface hands its focus on
    // to the plot, and with it any policy set on it: the plot's own is set last.
    chartView_->viewport()->setFocusPolicy(Qt::NoFocus);
    chartView_->setFocusPolicy(Qt::StrongFocus);

    auto* columnsLabel = new QLabel(QStringLiteral("&Plot columns:"), this);
    columnList_ = new QListWidget(this);
    columnList_->setObjectName(QStringLiteral("PlotColumns"));
    columnList_->setAccessibleName(QStringLiteral("Plot columns"));
    columnList_->setAccessibleDescription(QStringLiteral("Tick the columns to plot"));
    columnsLabel->setBuddy(columnList_);
    connect(columnList_, &QListWidget::itemChanged, this, &CLivePlot::OnItemChanged);

    auto* spanLabel = new QLabel(QStringLiteral("&Span:"), this);
    spanList_ = new QComboBox(this);
    spanList_->setObjectName(QStringLiteral("PlotSpan"));
    // A drop-down list is read out by its current item: the description says what it is.
    spanList_->setAccessibleDescription(QStringLiteral("Time span of the plot"));
    spanList_->addItems({QStringLiteral("Last 10 minutes"), QStringLiteral("Last hour"),
                         QStringLiteral("Last 6 hours"), QStringLiteral("Last 24 hours")});
    spanList_->setCurrentIndex(span_);
    spanLabel->setBuddy(spanList_);
    connect(spanList_, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLivePlot::SetSpan);

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(columnsLabel);
    side->addWidget(columnList_, 1);
    side->addWidget(spanLabel);
    side->addWidget(spanList_);
    // Room for a name like "WaterLevel Stdev" beside its box and colour; longer ones elide.
    const int sideWidth = fontMetrics().horizontalAdvance(QStringLiteral("WaterLevel Stdev")) +
                          fontMetrics().height() * 4;
    columnList_->setFixedWidth(sideWidth);
    columnList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnList_->setTextElideMode(Qt::ElideMiddle);
    spanList_->setFixedWidth(sideWidth);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chartView_, 1);
    layout->addLayout(side);
    setTabOrder(chartView_, columnList_);
    setTabOrder(columnList_, spanList_);

    connect(&table_, &QAbstractItemModel::modelReset, this, &CLivePlot::Rebuild);
    connect(&table_, &QAbstractItemModel::rowsRemoved, this, &CLivePlot::Rebuild);
    connect(&table_, &QAbstractItemModel::rowsInserted, this, &CLivePlot::CatchUp);
    connect(&table_, &QAbstractItemModel::layoutChanged, this, &CLivePlot::CatchUp);
    UpdateAxes();
    UpdateHint();
}

void CLivePlot::SetColumnNames(const QStringList& names, const QStringList& scales) {
    const QStringList scaleNames = scales.size() == names.size() ? scales : QStringList();
    if (names == names_ && scaleNames == scaleNames_ && columnList_->count() == names.size()) {
        Rebuild();
        return;
    }
    names_ = names;
    scaleNames_ = scaleNames;
    filling_ = true;
    columnList_->clear();
    for (int k = 0; k < names.size(); ++k) {
        // An output without an alias has an empty heading: the list still names it.
        const QString shown =
            names[k].isEmpty() ? QStringLiteral("Column %1").arg(k + 3) : names[k];
        auto* item = new QListWidgetItem(shown, columnList_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setIcon(ColorIcon(Qt::transparent, columnList_->fontMetrics().height()));
    }
    filling_ = false;
    for (const Curve& curve : curves_) {
        chart_->removeSeries(curve.series);
        delete curve.series;
    }
    curves_.clear();
    DropUnusedAxes();
    // The columns the user ticked last, by name; the first column when none of them is here.
    const QStringList remembered = QSettings().value(TickedKey).toStringList();
    bool ticked = false;
    for (int k = 0; k < names.size(); ++k) {
        if (!names[k].isEmpty() && remembered.contains(names[k])) {
            SetTicked(k, true);
            ticked = true;
        }
    }
    if (!ticked && !names.isEmpty()) SetTicked(0, true);
    Rebuild();
}

void CLivePlot::SetTicked(int dataColumn, bool ticked) {
    if (dataColumn < 0 || dataColumn >= columnList_->count()) return;
    const auto found = std::find_if(curves_.begin(), curves_.end(),
                                    [&](const Curve& c) { return c.dataColumn == dataColumn; });
    QListWidgetItem* item = columnList_->item(dataColumn);
    if (ticked == (found != curves_.end())) return;
    filling_ = true;
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    if (ticked) {
        auto* series = new QLineSeries(this);
        series->setName(item->text());
        chart_->addSeries(series);  // gives the series its colour
        QValueAxis* axis = AxisFor(dataColumn, series->color());
        series->attachAxis(timeAxis_);
        series->attachAxis(axis);
        series->setPointsVisible(false);
        const auto at = std::find_if(curves_.begin(), curves_.end(),
                                     [&](const Curve& c) { return c.dataColumn > dataColumn; });
        curves_.insert(at, {dataColumn, series, axis});
        item->setIcon(ColorIcon(series->color(), columnList_->fontMetrics().height()));
    } else {
        chart_->removeSeries(found->series);
        delete found->series;
        curves_.erase(found);
        DropUnusedAxes();
        item->setIcon(ColorIcon(Qt::transparent, columnList_->fontMetrics().height()));
    }
    filling_ = false;
    Rebuild();
}

QString CLivePlot::ScaleKey(int dataColumn) const {
    return scaleNames_.isEmpty() ? QStringLiteral("#%1").arg(dataColumn)
                                 : scaleNames_.value(dataColumn);
}

QValueAxis* CLivePlot::AxisFor(int dataColumn, const QColor& color) {
    const QString key = ScaleKey(dataColumn);
    for (const Scale& scale : scales_) {
        if (scale.key == key) return scale.axis;
    }
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%g"));
    // The axis names its quantity in its curve's colour, so each curve finds its scale.
    QString title = scaleNames_.isEmpty() ? names_.value(dataColumn) : key;
    if (title.isEmpty()) title = columnList_->item(dataColumn)->text();
    axis->setTitleText(title);
    QFont font = axis->titleFont();
    font.setPointSizeF(chart_->font().pointSizeF());
    font.setBold(false);
    axis->setTitleFont(font);
    axis->setTitleBrush(color);
    axis->setLabelsColor(color);
    axis->setLinePenColor(color);
    // The sides take turns, so two scales sit left and right of the curves.
    const auto lefts =
        std::count_if(scales_.begin(), scales_.end(), [](const Scale& s) { return s.left; });
    const bool left = lefts * 2 <= static_cast<long>(scales_.size());
    chart_->addAxis(axis, left ? Qt::AlignLeft : Qt::AlignRight);
    // One grid, the first scale's: the grids of several would not line up.
    axis->setGridLineVisible(scales_.empty());
    scales_.push_back({key, axis, left});
    return axis;
}

void CLivePlot::DropUnusedAxes() {
    for (auto scale = scales_.begin(); scale != scales_.end();) {
        const bool used = std::any_of(curves_.begin(), curves_.end(),
                                      [&](const Curve& c) { return c.axis == scale->axis; });
        if (used) {
            ++scale;
            continue;
        }
        chart_->removeAxis(scale->axis);
        delete scale->axis;
        scale = scales_.erase(scale);
    }
    for (std::size_t k = 0; k < scales_.size(); ++k) scales_[k].axis->setGridLineVisible(k == 0);
}

QValueAxis* CLivePlot::ValueAxis(int dataColumn) const {
    for (const Curve& curve : curves_) {
        if (curve.dataColumn == dataColumn) return curve.axis;
    }
    return nullptr;
}

std::vector<int> CLivePlot::TickedColumns() const {
    std::vector<int> ticked;
    for (const Curve& curve : curves_) ticked.push_back(curve.dataColumn);
    return ticked;
}

void CLivePlot::SetSpan(int spanIndex) {
    if (spanIndex < 0 || spanIndex >= static_cast<int>(std::size(SpanMinutes))) return;
    span_ = spanIndex;
    if (spanList_->currentIndex() != spanIndex) spanList_->setCurrentIndex(spanIndex);
    QSettings().setValue(SpanKey, spanIndex);
    Rebuild();
}

QLineSeries* CLivePlot::Series(int dataColumn) const {
    for (const Curve& curve : curves_) {
        if (curve.dataColumn == dataColumn) return curve.series;
    }
    return nullptr;
}

int64_t CLivePlot::SpanMs() const {
    return int64_t{SpanMinutes[span_]} * 60 * 1000;
}

void CLivePlot::OnItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    SetTicked(columnList_->row(item), item->checkState() == Qt::Checked);
    QStringList ticked;
    for (const int column : TickedColumns()) ticked << names_.value(column);
    QSettings().setValue(TickedKey, ticked);
}

void CLivePlot::Rebuild() {
    const std::size_t shown = table_.ShownRows();
    std::vector<QList<QPointF>> points(curves_.size());
    newest_.reset();
    // From the newest row back to the first one older than the span: a day of rows at one a
    // second is not read whole for a short span.
    for (std::size_t row = shown; row-- > 0;) {
        const std::optional<int64_t> time =
            PlotTime(table_.Cell(row, DateColumn), table_.Cell(row, TimeColumn));
        if (!time) continue;
        if (!newest_) newest_ = *time;
        if (*time < *newest_ - SpanMs()) break;
        for (std::size_t c = 0; c < curves_.size(); ++c) {
            const std::optional<double> value =
                PlotValue(table_.Cell(row, FirstDataColumn + curves_[c].dataColumn));
            if (value) points[c].append(QPointF(static_cast<qreal>(*time), *value));
        }
    }
    for (std::size_t c = 0; c < curves_.size(); ++c) {
        std::reverse(points[c].begin(), points[c].end());
        curves_[c].series->replace(points[c]);
    }
    plottedRows_ = shown;
    UpdateAxes();
    UpdateHint();
}

void CLivePlot::CatchUp() {
    const std::size_t shown = table_.ShownRows();
    if (shown < plottedRows_) {
        Rebuild();
        return;
    }
    if (shown == plottedRows_) return;
    std::vector<QList<QPointF>> added(curves_.size());
    for (std::size_t row = plottedRows_; row < shown; ++row) {
        const std::optional<int64_t> time =
            PlotTime(table_.Cell(row, DateColumn), table_.Cell(row, TimeColumn));
        if (!time) continue;
        newest_ = std::max(newest_.value_or(*time), *time);
        for (std::size_t c = 0; c < curves_.size(); ++c) {
            const std::optional<double> value =
                PlotValue(table_.Cell(row, FirstDataColumn + curves_[c].dataColumn));
            if (value) added[c].append(QPointF(static_cast<qreal>(*time), *value));
        }
    }
    plottedRows_ = shown;
    // Each curve replaced once with its new points and without those that left the span: a
    // chart redraws its curve for every point appended one by one.
    const qreal oldest =
        newest_ ? static_cast<qreal>(*newest_ - SpanMs()) : std::numeric_limits<qreal>::lowest();
    for (std::size_t c = 0; c < curves_.size(); ++c) {
        QLineSeries* series = curves_[c].series;
        int old = 0;
        while (old < series->count() && series->at(old).x() < oldest) ++old;
        if (added[c].isEmpty() && old == 0) continue;
        QList<QPointF> points = series->points();
        points.remove(0, old);
        points.append(added[c]);
        series->replace(points);
    }
    UpdateAxes();
    UpdateHint();
}

void CLivePlot::UpdateAxes() {
    qreal first = std::numeric_limits<qreal>::max(), last = std::numeric_limits<qreal>::lowest();
    struct Extent {
        qreal low = std::numeric_limits<qreal>::max();
        qreal high = std::numeric_limits<qreal>::lowest();
    };
    std::vector<Extent> extents(scales_.size());
    for (const Curve& curve : curves_) {
        const auto scale = std::find_if(scales_.begin(), scales_.end(),
                                        [&](const Scale& s) { return s.axis == curve.axis; });
        Extent& extent = extents[static_cast<std::size_t>(scale - scales_.begin())];
        for (const QPointF& point : curve.series->points()) {
            first = std::min(first, point.x());
            last = std::max(last, point.x());
            extent.low = std::min(extent.low, point.y());
            extent.high = std::max(extent.high, point.y());
        }
    }
    // An axis is set only when its range changes: every change redraws each curve on it.
    const QString format =
        SpanMinutes[span_] > 60 ? QStringLiteral("dd.MM hh:mm") : QStringLiteral("hh:mm:ss");
    if (timeAxis_->format() != format) timeAxis_->setFormat(format);
    QDateTime from, to;
    if (first > last) {
        // Nothing to plot: the axes show the span up to now.
        to = QDateTime::currentDateTime();
        from = to.addMSecs(-SpanMs());
    } else {
        // A single point still gets an axis to stand on.
        if (last - first < 60000.0) first = last - 60000.0;
        from = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first));
        to = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last));
    }
    if (timeAxis_->min() != from || timeAxis_->max() != to) timeAxis_->setRange(from, to);
    for (std::size_t k = 0; k < scales_.size(); ++k) {
        const Extent& extent = extents[k];
        QValueAxis* axis = scales_[k].axis;
        NiceRange range{0.0, 1.0, 5};
        if (extent.low <= extent.high) {
            // One value throughout still gets a scale around it.
            const qreal margin = extent.high > extent.low
                                     ? (extent.high - extent.low) * 0.05
                                     : std::max(std::abs(extent.high) * 0.05, 1.0);
            range = RoundRange(extent.low - margin, extent.high + margin);
        }
        if (axis->tickCount() != range.ticks) axis->setTickCount(range.ticks);
        if (axis->min() != range.min || axis->max() != range.max)
            axis->setRange(range.min, range.max);
    }
    // What a screen reader says of the plot: each scale's extent, as the eye reads the axes.
    QStringList ranges;
    for (std::size_t k = 0; k < scales_.size(); ++k) {
        if (extents[k].low > extents[k].high) continue;
        ranges << QStringLiteral("%1 from %2 to %3")
                      .arg(scales_[k].axis->titleText(), QString::number(extents[k].low, 'g', 6),
                           QString::number(extents[k].high, 'g', 6));
    }
    const QString description =
        ranges.isEmpty() ? QStringLiteral("The ticked columns against time; nothing to plot yet")
                         : QStringLiteral("The ticked columns against time: ") +
                               ranges.join(QStringLiteral("; "));
    if (chartView_->accessibleDescription() != description)
        chartView_->setAccessibleDescription(description);
}

void CLivePlot::UpdateHint() {
    QString hint;
    if (names_.isEmpty()) {
        hint = QStringLiteral("No data columns: the outputs have no input and no statistics");
    } else if (curves_.empty()) {
        hint = QStringLiteral("Tick a column to plot it");
    } else if (std::all_of(curves_.begin(), curves_.end(),
                           [](const Curve& c) { return c.series->count() == 0; })) {
        hint = QStringLiteral("No row to plot yet");
    }
    if (chart_->title() != hint) chart_->setTitle(hint);
}

}  // namespace brevant
