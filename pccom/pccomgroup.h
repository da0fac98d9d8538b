// The PC COM group at the right edge of every configuration form: the port, with what its
// device is, the baud rate, Set System Time, the device, the progress bar with what the running
// operation is doing and its Stop button, and the Send and Retrieve buttons. The form makes and
// binds the controls; the group lays them out, adds the Stop button and the phase, and keeps
// the port list in step with the PC's ports. Its buttons only ask: whoever runs the logger's
// operations answers SendRequested, RetrieveRequested and StopRequested.
#pragma once

#include <QGroupBox>
#include <QString>

#include <map>

#include "model/configurationmodel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace brevant {

// What the user calls each network port ("Pump station 3"), by port number: the port list shows
// it beside the address, as it shows an adapter's name. The desktop sets it from its settings;
// GUI thread only.
void SetNetworkPortLabels(std::map<int, QString> labels);

class CPcComGroup : public QGroupBox {
    Q_OBJECT

public:
    // The labels' texts, which also name the controls for assistive technology.
    static constexpr char PortCaption[] = "Port";
    static constexpr char BaudRateCaption[] = "Baud rate";
    static constexpr char DeviceCaption[] = "Select Device";
    static constexpr char StopCaption[] = "Stop";

    // The controls, made with the group as their parent.
    struct Controls {
        QComboBox* port;
        QComboBox* baudRate;
        QCheckBox* setSystemTime;
        QComboBox* device;
        QProgressBar* progress;
        QPushButton* send;
        QPushButton* retrieve;
    };

    // model's port table is where the port list comes from; it must outlive the group.
    explicit CPcComGroup(const ConfigurationModel& model, QWidget* parent = nullptr);

    // Lays the controls out, once, with their labels.
    void Arrange(const Controls& controls);
    // Fills the port list from the port table, each port with what its device is, and shows
    // fieldText in the field (the first port when fieldText is empty).
    void FillPortList(const QString& fieldText);
    // The port list rebuilt from the port table (adapters were plugged in or out), keeping what
    // the field shows, typed or chosen, saved or not, and the cursor of a user typing there.
    void RefreshPortList();

    // While a logger operation runs: Send and Retrieve disabled, Stop enabled; at its end the
    // other way round, and the phase cleared.
    void SetOperationRunning(bool running);
    // What the running operation is doing ("Sending 45 of 177"), beside the progress bar.
    void ShowPhase(const QString& text);
    QPushButton* StopButton() const { return stop_; }
    QLabel* PhaseLabel() const { return phase_; }

signals:
    // The user pressed Send, Retrieve or Stop.
    void SendRequested();
    void RetrieveRequested();
    void StopRequested();

private:
    // What the device of the port in the field is, under the list.
    void ShowPortDescription();

    const ConfigurationModel& model_;
    QComboBox* portList_ = nullptr;
    QLabel* portDescription_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* retrieve_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* phase_ = nullptr;
};

}  // namespace brevant
