// How the forms fit a laptop's small screen and a large monitor: a grid's column headings stay in
// view while its rows scroll, the PC COM group is a column of one width at the window's right
// edge, and the outputs form's polynomials are a table of their own, beside the outputs or below
// them.
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <memory>

#include "forms/formfactory.h"
#include "forms/formlayout.h"
#include "formtestsupport.h"
#include "tests/qtest/qtestsuites.h"

using namespace brevant;
using namespace brevant::forms;
using namespace formtest;

namespace {

// Where control is, in the coordinates of widget.
QRect RectIn(const QWidget* control, const QWidget* widget) {
    return QRect(control->mapTo(widget, QPoint(0, 0)), control->size());
}

QLabel* LabelWithText(const QWidget& form, const QString& text) {
    for (QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text() == text) return label;
    }
    return nullptr;
}

QGroupBox* GroupWithTitle(const QWidget& form, const QString& title) {
    for (QGroupBox* group : form.findChildren<QGroupBox*>()) {
        if (group->title() == title) return group;
    }
    return nullptr;
}

}  // namespace

class FormLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headingsStayInViewWhileTheRowsScroll_data();
    void headingsStayInViewWhileTheRowsScroll();
    void aFieldGivenTheFocusShowsBelowTheHeadings();
    void thePcComGroupIsAColumnAtTheRightEdge_data();
    void thePcComGroupIsAColumnAtTheRightEdge();
    void polynomialsAreATableApartFromTheOutputs_data();
    void polynomialsAreATableApartFromTheOutputs();

private:
    // The form, shown in a window of this size.
    CFormView& ShowForm(int number, QSize size);

    std::unique_ptr<CTalmarSetupDoc> document_;
    TestFrame frame_;
    std::unique_ptr<CFormView> form_;
};

void FormLayoutTest::init() {
    document_ = DocumentWithDefaults(frame_);
}

void FormLayoutTest::cleanup() {
    form_.reset();
    document_.reset();
}

CFormView& FormLayoutTest::ShowForm(int number, QSize size) {
    form_.reset(CreateConfigurationForm(number, *document_, nullptr));
    form_->resize(size);
    form_->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(form_.get())); }();
    return *form_;
}

void FormLayoutTest::headingsStayInViewWhileTheRowsScroll_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("lastRow");
    QTest::addColumn<int>("height");
    // A laptop's screen less the menu, the toolbar and the status bar. The digital and serial
    // forms, eight rows each, fit in any window that holds the PC COM group.
    QTest::newRow("analog") << 1 << "SENSOR"
                            << "AIN20" << 520;
    QTest::newRow("internal") << 4 << "SENSOR"
                              << "IIN19" << 520;
    QTest::newRow("outputs") << 5 << "ALIAS"
                             << "OUT32" << 520;
    QTest::newRow("polynomials below the outputs") << 5 << "A3"
                                                   << "Pn = A0 + A1*x + A2*x^2 + A3*x^3" << 400;
    QTest::newRow("early warning, whose SMS numbers follow the rules") << 6 << "ALARM"
                                                                       << "EWS16" << 400;
}

void FormLayoutTest::headingsStayInViewWhileTheRowsScroll() {
    QFETCH(int, number);
    QFETCH(QString, heading);
    QFETCH(QString, lastRow);
    QFETCH(int, height);
    CFormView& form = ShowForm(number, QSize(1024, height));
    QScrollArea* area = form.findChild<QScrollArea*>();
    QLabel* headingLabel = LabelWithText(form, heading);
    QLabel* rowLabel = LabelWithText(form, lastRow);
    QVERIFY(area && headingLabel && rowLabel);
    QWidget* viewport = area->viewport();
    auto* grid = dynamic_cast<CGridPanel*>(headingLabel->parentWidget());
    QVERIFY(grid != nullptr);
    QCOMPARE(rowLabel->parentWidget(), grid);
    QWidget* pinned = grid->PinnedHeadings();
    QCOMPARE(pinned->parentWidget(), viewport);

    // Scrolled down until the grid's last row shows at the bottom of the area.
    area->ensureWidgetVisible(rowLabel, 0, 0);
    QCoreApplication::processEvents();
    const QRect row = RectIn(rowLabel, viewport);
    QVERIFY(viewport->rect().contains(row));
    QVERIFY2(RectIn(headingLabel, viewport).bottom() < 0, "the grid's headings scrolled away");

    QVERIFY(pinned->isVisible());
    const QRect strip = RectIn(pinned, viewport);
    QCOMPARE(strip.top(), 0);
    QVERIFY(strip.height() >= headingLabel->height());
    QVERIFY2(strip.bottom() < row.top(), "the last row is not under the headings");
    // Over the grid's columns, where they are.
    const QRect gridRect = RectIn(grid, viewport);
    QCOMPARE(strip.left(), gridRect.left());
    QCOMPARE(strip.width(), gridRect.width());
    // It shows the headings as they stand at the grid's top (the line under it aside).
    const QRect band(0, 0, strip.width(), strip.height() - 1);
    QCOMPARE(pinned->grab(band).toImage().convertToFormat(QImage::Format_RGB32),
             grid->grab(band).toImage().convertToFormat(QImage::Format_RGB32));

    // Where the grid's own headings show, no copy is drawn.
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + RectIn(grid, viewport).top());
    QCoreApplication::processEvents();
    QVERIFY(viewport->rect().contains(RectIn(headingLabel, viewport)));
    QVERIFY(!pinned->isVisible());
}

void FormLayoutTest::aFieldGivenTheFocusShowsBelowTheHeadings() {
    // The outputs form, whose polynomials have the highest headings: a title above them.
    CFormView& form = ShowForm(5, QSize(1024, 400));
    QVERIFY(ShowActive(&form));
    QScrollArea* area = form.findChild<QScrollArea*>();
    QWidget* viewport = area->viewport();
    const QList<QWidget*> strips = form.findChildren<QWidget*>(QStringLiteral("pinnedHeadings"));
    QCOMPARE(strips.size(), 2);

    const auto expectInView = [&](QWidget* field) {
        const QRect shown = RectIn(field, viewport);
        QVERIFY2(viewport->rect().contains(shown), qPrintable(field->accessibleName()));
        for (QWidget* strip : strips) {
            if (strip->isVisible())
                QVERIFY2(!RectIn(strip, viewport).intersects(shown),
                         qPrintable(field->accessibleName() + " is under the headings"));
        }
    };
    // Up from P16 A3 through the polynomials and the outputs, as Shift+Tab goes.
    form.FindControl(1315)->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 100; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        expectInView(QApplication::focusWidget());
    }
    // The program puts the focus into a field out of view, as a rejected number does.
    area->verticalScrollBar()->setValue(0);
    form.FindControl(1268)->setFocus(Qt::OtherFocusReason);  // P5 A0
    expectInView(form.FindControl(1268));
}

void FormLayoutTest::thePcComGroupIsAColumnAtTheRightEdge_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("window");
    const QSize wide(1920, 1000);
    QTest::newRow("analog, wide") << 1 << "ANALOG" << wide;
    QTest::newRow("digital, wide") << 2 << "DIGITAL" << wide;
    QTest::newRow("serial, wide") << 3 << "SERIAL" << wide;
    QTest::newRow("internal, wide") << 4 << "INTERNAL" << wide;
    QTest::newRow("outputs, wide") << 5 << "OUTPUT" << wide;
    QTest::newRow("early warning, wide") << 6 << "EARLY WARNING SYSTEM" << wide;
    QTest::newRow("system, wide") << 7 << "SYSTEM" << wide;
    QTest::newRow("modem, wide") << 8 << "MODEM" << wide;
    QTest::newRow("analog, laptop") << 1 << "ANALOG" << QSize(1024, 520);
    QTest::newRow("outputs, laptop") << 5 << "OUTPUT" << QSize(1024, 520);
    QTest::newRow("modem, laptop") << 8 << "MODEM" << QSize(1024, 520);
    QTest::newRow("analog, small") << 1 << "ANALOG" << QSize(640, 400);
}

void FormLayoutTest::thePcComGroupIsAColumnAtTheRightEdge() {
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(QSize, window);
    CFormView& form = ShowForm(number, window);
    QGroupBox* group = GroupWithTitle(form, caption);
    QGroupBox* pcCom = GroupWithTitle(form, "PC COM");
    QScrollArea* area = form.findChild<QScrollArea*>();
    QVERIFY(group && pcCom && area);

    const QRect formGroup = RectIn(group, &form);
    const QRect pcComGroup = RectIn(pcCom, &form);
    const int margin = form.style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    // At the right edge, level with the form's group, of one width whatever the window.
    QCOMPARE(form.width() - 1 - pcComGroup.right(), margin);
    QCOMPARE(pcComGroup.top(), formGroup.top());
    QCOMPARE(pcCom->minimumWidth(), pcCom->maximumWidth());
    QCOMPARE(pcComGroup.width(), pcCom->minimumWidth());
    QVERIFY(form.rect().contains(pcComGroup));
    // The form's area takes the room to its left; where the form fits, its group fills the
    // area, with only the area's scroll bar and the margins between it and PC COM.
    const int areaGap = pcComGroup.left() - RectIn(area, &form).right() - 1;
    QVERIFY2(areaGap >= 0 && areaGap <= margin, qPrintable(QString::number(areaGap)));
    const int gap = pcComGroup.left() - formGroup.right() - 1;
    const int allowed = area->verticalScrollBar()->sizeHint().width() + 3 * margin;
    if (!area->horizontalScrollBar()->isVisible())
        QVERIFY2(gap >= 0 && gap <= allowed,
                 qPrintable(QStringLiteral("%1 pixels between the form and PC COM").arg(gap)));
    // Where the room is too narrow for the form, the form scrolls sideways.
    if (window.width() >= 1920) QVERIFY(!area->horizontalScrollBar()->isVisible());
    if (window.width() <= 640) QVERIFY(area->horizontalScrollBar()->isVisible());
}

void FormLayoutTest::polynomialsAreATableApartFromTheOutputs_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("beside");
    QTest::newRow("laptop: below the outputs") << QSize(1024, 520) << false;
    QTest::newRow("large monitor: beside the outputs") << QSize(1920, 1000) << true;
    // The form's scroll bar shows: the width it leaves holds both tables all the same.
    QTest::newRow("large monitor, a low window: beside") << QSize(1920, 700) << true;
}

void FormLayoutTest::polynomialsAreATableApartFromTheOutputs() {
    QFETCH(QSize, window);
    QFETCH(bool, beside);
    CFormView& form = ShowForm(5, window);
    QLabel* title = LabelWithText(form, "POLYNOMIALS");
    QLabel* formula = LabelWithText(form, "Pn = A0 + A1*x + A2*x^2 + A3*x^3");
    QWidget* out1 = form.FindControl(1005);   // OUT1 INPUT
    QWidget* out5 = form.FindControl(1033);   // OUT5 INPUT
    QWidget* out32 = form.FindControl(1347);  // OUT32 ALIAS
    QWidget* p1 = form.FindControl(1252);     // P1 A0
    QWidget* p5 = form.FindControl(1268);     // P5 A0
    QWidget* p16 = form.FindControl(1315);    // P16 A3
    QVERIFY(title && formula && out1 && out5 && out32 && p1 && p5 && p16);
    QVERIFY(title->isVisible());

    // P5 is not on OUT5's row: the polynomials are a grid of their own.
    QVERIFY(p5->parentWidget() != out5->parentWidget());
    QCOMPARE(title->parentWidget(), p5->parentWidget());

    const QRect outputs = RectIn(out1, &form).united(RectIn(out32, &form));
    const QRect polynomials =
        RectIn(title, &form).united(RectIn(p1, &form)).united(RectIn(p16, &form));
    QVERIFY(!outputs.intersects(polynomials));
    if (beside)
        QVERIFY(polynomials.left() > outputs.right());
    else
        QVERIFY(polynomials.top() > outputs.bottom());
    // The heading above the table; the formula under it.
    QVERIFY(RectIn(title, &form).bottom() < RectIn(LabelWithText(form, "A0"), &form).top());
    QVERIFY(RectIn(LabelWithText(form, "A0"), &form).bottom() < RectIn(p1, &form).top());
    QVERIFY(RectIn(formula, &form).top() > RectIn(p16, &form).bottom());
}

BREVANT_QTEST(FormLayoutTest);
#include "formlayout_test.moc"
