// The traffic panel: a dockable serial monitor that shows every byte sent to and received from
// the logger while it is open, with Clear and Save.
#pragma once

#include <QDockWidget>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

#include "link/trafficlog.h"

class QPlainTextEdit;
class QPushButton;

namespace brevant {

class CSerialPort;

class CTrafficPanel : public QDockWidget, private TrafficSink {
    Q_OBJECT

public:
    // The newest entries the panel keeps: a day of live reading stays a few megabytes.
    static constexpr int MaximumEntries = 10000;

    // Starts hidden. The port's traffic is logged only while the panel is shown (closed, it
    // costs the port nothing); minimising the window does not stop it.
    explicit CTrafficPanel(CSerialPort& port, QWidget* parent = nullptr);
    ~CTrafficPanel() override;  // detaches from the port before anything goes

    bool Logging() const { return log_ != nullptr; }
    QPlainTextEdit* View() const { return view_; }
    QPushButton* ClearButton() const { return clear_; }
    QPushButton* SaveButton() const { return save_; }

    // Writes the entries the panel holds, one a line, to path (whole or not at all). The
    // system's reason when that failed, else "".
    QString SaveTo(const QString& path) const;

signals:
    // The panel was shown or closed by the user or the program (not by minimising).
    void ShownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TrafficRecorded(const TrafficEntry& entry) override;  // on the port's thread
    void ShowPending();
    void SetLogging(bool on);
    void OnClear();
    void OnSave();

    CSerialPort& port_;
    std::unique_ptr<TrafficLog> log_;
    QPlainTextEdit* view_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* save_ = nullptr;
    QString saveFolder_;

    // Entries recorded and not yet shown: one posted call shows all that came meanwhile, so
    // a burst of reads costs the GUI thread one update.
    std::mutex pendingLock_;
    QStringList pending_;
};

}  // namespace brevant
