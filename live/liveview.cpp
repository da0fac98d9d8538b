#include "live/liveview.h"

namespace brevant {

CLiveView::CLiveView(CTalmarSetupDoc& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName(QString::number(Number));
    setAccessibleName(QStringLiteral("LiveView"));
}

}  // namespace brevant
