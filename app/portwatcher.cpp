#include "app/portwatcher.h"

#include <QStringList>

#include "document/talmarsetupdoc.h"
#include "forms/formview.h"

namespace brevant {

CPortWatcher::CPortWatcher(CTalmarSetupDoc& document, QObject* parent)
    : QObject(parent), document_(document), tracker_(document.Model().AvailablePorts) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(QuietMilliseconds);
    connect(&quiet_, &QTimer::timeout, this, &CPortWatcher::Refresh);
    // Every change starts the quiet moment again.
    connect(&folders_, &QFileSystemWatcher::directoryChanged, &quiet_, qOverload<>(&QTimer::start));
    WatchFolders();
}

void CPortWatcher::Refresh() {
    // The table belongs to the GUI thread, and the operations work on copies of the model: a
    // running operation or live view is neither touched nor waited for.
    if (tracker_.Update(document_.Model().AvailablePorts)) {
        for (DocumentView* view : document_.Views()) {
            if (auto* form = dynamic_cast<CFormView*>(view)) form->RefreshPortList();
        }
        emit PortsChanged();
    }
    // A folder may have appeared (the by-id folder comes with the first adapter) or gone.
    WatchFolders();
}

void CPortWatcher::WatchFolders() {
    QStringList wanted;
    for (const std::string& folder : tracker_.FoldersToWatch())
        wanted.append(QString::fromStdString(folder));
    const QStringList watched = folders_.directories();
    QStringList unwanted;
    for (const QString& folder : watched) {
        if (!wanted.contains(folder)) unwanted.append(folder);
    }
    if (!unwanted.isEmpty()) folders_.removePaths(unwanted);
    QStringList added;
    for (const QString& folder : wanted) {
        if (!watched.contains(folder)) added.append(folder);
    }
    if (!added.isEmpty()) folders_.addPaths(added);
}

}  // namespace brevant
