/*
 * Shows three status-bar labels, each enabled when its lock key is on and disabled (dimmed)
 * otherwise. The object filters every event of the application. It reads the lock states again
 * through the X keyboard extension when Caps, Num or Scroll Lock is released and when the
 * application becomes active. Without X11 support built in, or without a display, the states are
 * unknown and all three panes stay disabled.
 */
#include "app/keyindicators.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QtGui/qguiapplication_platform.h>

#include <array>

namespace brevant {

namespace {

// Indexes into the array that LockKeyStates returns. The order matches the indicator names that
// function looks up.
enum LockKey { CapsLock, NumLock, ScrollLock };

// Which lock keys are on; known is false when the platform does not say. Defined at the end
// of the file, after the X11 headers, whose macros (KeyPress, None, ...) would clash with Qt.
std::array<bool, 3> LockKeyStates(bool& known);

QLabel* AddPane(QStatusBar* statusBar, const QString& text) {
    auto* pane = new QLabel(text, statusBar);
    pane->setObjectName(text);
    pane->setAlignment(Qt::AlignCenter);
    // Each pane is measured against the widest text, "SCRL", plus a 12-pixel margin, so all three
    // get the same minimum width.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
    statusBar->addPermanentWidget(pane);
    return pane;
}

}  // namespace

CKeyIndicators::CKeyIndicators(QStatusBar* statusBar)
    : QObject(statusBar),
      capsLock_(AddPane(statusBar, QStringLiteral("CAP"))),
      numLock_(AddPane(statusBar, QStringLiteral("NUM"))),
      scrollLock_(AddPane(statusBar, QStringLiteral("SCRL"))) {
    // Installed on the application rather than on one widget, so a lock-key release is seen
    // whichever widget has focus.
    qApp->installEventFilter(this);
    // Read once at start, so the panes are right before any key is touched.
    Refresh();
}

void CKeyIndicators::Refresh() {
    bool known = false;
    const std::array<bool, 3> on = LockKeyStates(known);
    // An unknown state counts as off: the pane is shown disabled, not lit.
    capsLock_->setEnabled(known && on[CapsLock]);
    numLock_->setEnabled(known && on[NumLock]);
    scrollLock_->setEnabled(known && on[ScrollLock]);
}

bool CKeyIndicators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) {
            Refresh();
        }
    } else if (event->type() == QEvent::ApplicationActivate) {
        Refresh();
    }
    // The filter only watches. Every event goes on to its target unchanged.
    return QObject::eventFilter(watched, event);
}

}  // namespace brevant

#ifdef BREVANT_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace brevant {

namespace {

std::array<bool, 3> LockKeyStates(bool& known) {
    std::array<bool, 3> on{};
    known = false;
#ifdef BREVANT_HAVE_X11
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return on;
    Display* display = x11->display();
    const std::array<const char*, 3> names = {"Caps Lock", "Num Lock", "Scroll Lock"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With True as only_if_exists, an indicator name the server does not know gives 0 instead
        // of creating an atom; that key then reads as off.
        const Atom indicator = XInternAtom(display, names[i], True);
        int state = 0;
        if (indicator != 0 &&
            XkbGetNamedIndicator(display, indicator, nullptr, &state, nullptr, nullptr)) {
            on[i] = state != 0;
        }
    }
    // known becomes true once a display is reached, even when a name was missing or a query
    // failed; those keys simply read as off.
    known = true;
#endif
    return on;
}

}  // namespace

}  // namespace brevant
