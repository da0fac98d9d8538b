// Keeps the forms' port lists in step with the adapters plugged in and out while the program
// runs, without a restart or File New.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include "link/portinfo.h"

namespace brevant {

class CTalmarSetupDoc;

// Watches the folders where the ports' devices and by-id links come and go. A moment after the
// last change (a plug-in brings several: the device, then its links), it lays what changed over
// the document's port table and rebuilds every form's port list. It goes by the device nodes
// and the port map alone and never opens a port: opening one, even briefly, would disturb a
// port that another program or the live view holds, and would race the programs that look at a
// fresh adapter first. A port that another program holds is listed all the same; choosing it,
// the operation says that the port is in use.
class CPortWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int QuietMilliseconds = 300;

    // Starts from the document's port table as it is now (the port probe's).
    explicit CPortWatcher(CTalmarSetupDoc& document, QObject* parent = nullptr);

    // Looks now, as the quiet moment after a change does.
    void Refresh();

signals:
    // The port table or a listed port's description changed, and the forms show it.
    void PortsChanged();

private:
    void WatchFolders();

    CTalmarSetupDoc& document_;
    PortChangeTracker tracker_;
    QFileSystemWatcher folders_;
    QTimer quiet_;
};

}  // namespace brevant
