// Loggers reached over the network, through a serial device server: Logger > Network Ports
// gives each address a COM number of its own, so that it stands in the Port list, in setup
// files and wherever a port is named, as a local port does. The entries live in the user's
// settings and become the port map's program entries at start and after each change.
#pragma once

#include <QDialog>
#include <QString>

#include <set>
#include <vector>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace brevant {

struct NetworkPortEntry {
    int port = 0;     // the COM number, 1 to 255
    QString address;  // "tcp://HOST:PORT" or "rfc2217://HOST:PORT"
    QString label;    // what the user calls it ("Pump station 3"); may be empty

    bool operator==(const NetworkPortEntry& other) const {
        return port == other.port && address == other.address && label == other.label;
    }
};

// The entries kept in the user's settings store, in the order they were saved.
std::vector<NetworkPortEntry> LoadNetworkPorts();
void SaveNetworkPorts(const std::vector<NetworkPortEntry>& entries);
// The entries become the port map's program entries (in place of those it had) and the port
// list's names for them.
void ApplyNetworkPorts(const std::vector<NetworkPortEntry>& entries);

// What is wrong with a network address as typed, in words for the user ("has no port"); ""
// when it is a well-formed one.
QString NetworkAddressProblem(const QString& address);

class CNetworkPortsDialog : public QDialog {
    Q_OBJECT

public:
    enum Column { PortColumn, AddressColumn, LabelColumn, ColumnCount };

    // entries as they are kept; the COM numbers that other ports of the map use are refused.
    explicit CNetworkPortsDialog(std::vector<NetworkPortEntry> entries, QWidget* parent = nullptr);

    // The entries as the user left them; checked once the dialog was accepted.
    const std::vector<NetworkPortEntry>& Entries() const { return entries_; }

    QTableWidget* Table() const { return table_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QSpinBox* PortField() const { return port_; }
    QLineEdit* AddressField() const { return address_; }
    QLineEdit* LabelField() const { return label_; }

    // Adds an entry under the highest COM number that no port uses, selects it and puts the
    // focus into its address; tells the user when every number is taken.
    void AddEntry();
    void RemoveEntry();
    // Accepts only entries that are all well formed, each on a number of its own: otherwise
    // says what is wrong with which entry and goes to it.
    void accept() override;

private:
    // The COM numbers that ports other than these entries use.
    static std::set<int> NumbersTakenByOtherPorts();
    // The first problem of the entries, with the row and the field to go to; "" when none.
    QString FindProblem(int& row, QWidget*& field) const;
    int SelectedRow() const;
    void ShowRow(int row);
    // The fields show the selected entry, or are disabled while none is selected.
    void ShowSelectedEntry();
    // What the user types goes into the selected entry and its row.
    void TakeFields();

    std::vector<NetworkPortEntry> entries_;
    std::set<int> taken_;
    QTableWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* label_ = nullptr;
    bool showing_ = false;  // the fields are being filled, not typed into
};

}  // namespace brevant
