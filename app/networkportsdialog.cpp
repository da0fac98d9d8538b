#include "app/networkportsdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "base/comport.h"
#include "link/portmap.h"
#include "pccom/pccomgroup.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

// Where the entries are kept in the user's settings store: an array of port, address, label.
const QString SettingsArray = QStringLiteral("NetworkPorts");
const QString PortKey = QStringLiteral("Port");
const QString AddressKey = QStringLiteral("Address");
const QString LabelKey = QStringLiteral("Label");

// NetworkAddressProblem strips these prefixes before splitting the rest into host and port, using
// their sizes as the offsets.
const QString RawTcpScheme = QStringLiteral("tcp://");
const QString Rfc2217Scheme = QStringLiteral("rfc2217://");
// Serves as the address field's tooltip and is appended to every address complaint that
// FindProblem makes.
const QString AddressForm = QStringLiteral(
    "A network port's address is tcp://HOST:PORT (raw TCP, the device server sets the line's "
    "speed) or rfc2217://HOST:PORT (the program sets the line's speed), for example "
    "tcp://10.0.0.5:4001.");

// The port's display name, used in the Port column and in every message about an entry.
QString PortName(int port) {
    return QString::fromStdString(ComPortName(port));
}

// The port part of HOST:PORT: what is wrong with it, or "".
QString PortProblem(const QString& port) {
    if (port.isEmpty()) return QStringLiteral("has no port");
    // number stays true only while every character is an ASCII digit, so a sign as in "+80" or
    // "-5" is refused here, before toInt could read it.
    bool number = true;
    for (const QChar c : port) number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!number) return QStringLiteral("has a port that is not a number (\"%1\")").arg(port);
    // The length test comes first: "000080" has six digits and is refused although its value is
    // 80. "99999" passes the length test but exceeds 65535, and "0" falls below 1.
    if (port.size() > 5 || port.toInt() < 1 || port.toInt() > 65535)
        return QStringLiteral("has port %1; a port is a number from 1 to 65535").arg(port);
    // An empty string means the port is well formed; callers test isEmpty.
    return {};
}

}  // namespace

// Reads every element of the array from the default settings store, in stored order. An element
// with an out-of-range number or an empty address is skipped, and the rest keep their order.
std::vector<NetworkPortEntry> LoadNetworkPorts() {
    QSettings settings;
    std::vector<NetworkPortEntry> entries;
    const int count = settings.beginReadArray(SettingsArray);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        NetworkPortEntry entry;
        entry.port = settings.value(PortKey).toInt();
        entry.address = settings.value(AddressKey).toString();
        entry.label = settings.value(LabelKey).toString();
        // An entry edited by hand into nonsense is dropped rather than given a number it lacks.
        if (entry.port >= FirstComPort && entry.port <= LastComPort && !entry.address.isEmpty())
            entries.push_back(entry);
    }
    settings.endArray();
    return entries;
}

void SaveNetworkPorts(const std::vector<NetworkPortEntry>& entries) {
    QSettings settings;
    settings.remove(SettingsArray);  // fewer entries than before leave none behind
    // The size is given up front and the elements are written in vector order, so LoadNetworkPorts
    // returns the same list in the same order.
    settings.beginWriteArray(SettingsArray, static_cast<int>(entries.size()));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const NetworkPortEntry& entry = entries[static_cast<std::size_t>(i)];
        settings.setArrayIndex(i);
        settings.setValue(PortKey, entry.port);
        settings.setValue(AddressKey, entry.address);
        settings.setValue(LabelKey, entry.label);
    }
    settings.endArray();
}

// Builds two maps keyed by COM number. If two entries shared a number, the later address and label
// would win, but FindProblem refuses such a list before OK. Only labels that are not empty are
// passed on.
void ApplyNetworkPorts(const std::vector<NetworkPortEntry>& entries) {
    std::map<int, std::string> programEntries;
    std::map<int, QString> labels;
    for (const NetworkPortEntry& entry : entries) {
        programEntries[entry.port] = entry.address.toStdString();
        if (!entry.label.isEmpty()) labels[entry.port] = entry.label;
    }
    // The addresses go to the port layer as program entries, and the labels go separately; the
    // label map is moved because it is not used again here.
    SetProgramPortEntries(programEntries);
    SetNetworkPortLabels(std::move(labels));
}

QString NetworkAddressProblem(const QString& address) {
    if (address.isEmpty()) return QStringLiteral("is empty");
    if (ParseNetworkAddress(address.toStdString())) return {};
    QString rest;
    if (address.startsWith(RawTcpScheme)) {
        rest = address.mid(RawTcpScheme.size());
    } else if (address.startsWith(Rfc2217Scheme)) {
        rest = address.mid(Rfc2217Scheme.size());
    } else {
        return QStringLiteral("does not begin with tcp:// or rfc2217://");
    }
    if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    if (rest.isEmpty()) return QStringLiteral("has no host and no port");
    QString host;
    QString port;
    // Bracketed IPv6 form. For "[fe80::1]:4001", close is 8, host is "fe80::1", the character at 9
    // is ':' and the port is taken from 10 as "4001".
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return QStringLiteral("has an IPv6 address without its closing \"]\"");
        host = rest.mid(1, close - 1);
        if (close + 1 >= rest.size()) return QStringLiteral("has no port");
        if (rest.at(close + 1) != QLatin1Char(':'))
            return QStringLiteral("has something other than \":PORT\" after its IPv6 address");
        port = rest.mid(close + 2);
    } else {
        // Splits at the last colon, so "a:b:4001" leaves host "a:b"; its colon marks an IPv6
        // address written without brackets.
        const int colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) return QStringLiteral("has no port");
        host = rest.left(colon);
        port = rest.mid(colon + 1);
        if (host.contains(QLatin1Char(':'))) {
            return QStringLiteral(
                "has an IPv6 address without brackets; write it as tcp://[ADDRESS]:PORT");
        }
    }
    if (host.isEmpty()) return QStringLiteral("has no host");
    // A tab would be invisible in the message, so it is spelled out as "tab".
    for (const QChar c :
         {QLatin1Char('/'), QLatin1Char('@'), QLatin1Char(' '), QLatin1Char('\t')}) {
        if (host.contains(c)) {
            return QStringLiteral("has a host name with \"%1\" in it, which no host name holds")
                .arg(c == QLatin1Char('\t') ? QStringLiteral("tab") : QString(c));
        }
    }
    const QString portProblem = PortProblem(port);
    // When host and port both look right yet the parser refused the address, the generic wording
    // is used, so every rejected address gets a non-empty problem.
    return portProblem.isEmpty() ? QStringLiteral("is not a well-formed address") : portProblem;
}

// taken_ is worked out once here, so the set of numbers other ports hold stays fixed while the
// dialog is open.
CNetworkPortsDialog::CNetworkPortsDialog(std::vector<NetworkPortEntry> entries, QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)), taken_(NumbersTakenByOtherPorts()) {
    setWindowTitle(QStringLiteral("Network Ports"));

    auto* explanation = new QLabel(
        QStringLiteral("A logger reached through a serial device server on the network gets a "
                       "COM number of its own here. The Port list offers it under that number, "
                       "and setup files name it as they name any port."),
        this);
    explanation->setWordWrap(true);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("NetworkPorts"));
    table_->setAccessibleName(QStringLiteral("Network ports"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Port"), QStringLiteral("Address"), QStringLiteral("Station")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // edited in the fields below
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(PortColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(AddressColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(LabelColumn, QHeaderView::Stretch);

    add_ = new QPushButton(QStringLiteral("&Add"), this);
    add_->setToolTip(QStringLiteral("Add a network port under a free COM number"));
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    remove_->setToolTip(QStringLiteral("Remove the selected network port"));
    connect(add_, &QPushButton::clicked, this, &CNetworkPortsDialog::AddEntry);
    connect(remove_, &QPushButton::clicked, this, &CNetworkPortsDialog::RemoveEntry);
    // Buttons that open nothing: Enter in a field stays OK's.
    add_->setAutoDefault(false);
    remove_->setAutoDefault(false);

    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("Port"));
    port_->setRange(FirstComPort, LastComPort);
    port_->setPrefix(QStringLiteral("COM"));
    port_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // as wide as "COM255"
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("Address"));
    address_->setPlaceholderText(QStringLiteral("tcp://10.0.0.5:4001 or rfc2217://10.0.0.5:4001"));
    address_->setToolTip(AddressForm);
    label_ = new QLineEdit(this);
    label_->setObjectName(QStringLiteral("Station"));
    label_->setPlaceholderText(QStringLiteral("Optional: what you call the logger there"));
    // Every change in a field goes straight to the selected entry. valueChanged also fires when
    // the spin box is set from code, which is why TakeFields checks showing_. textEdited fires
    // only on the user's typing, not on setText.
    connect(port_, &QSpinBox::valueChanged, this, &CNetworkPortsDialog::TakeFields);
    connect(address_, &QLineEdit::textEdited, this, &CNetworkPortsDialog::TakeFields);
    connect(label_, &QLineEdit::textEdited, this, &CNetworkPortsDialog::TakeFields);

    auto* fields = new QFormLayout;
    // Making the field the label's buddy lets the label's & mnemonic move the focus into that
    // field.
    const auto addField = [this, fields](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        fields->addRow(label, field);
    };
    addField(QStringLiteral("COM &number:"), port_);
    addField(QStringLiteral("A&ddress:"), address_);
    addField(QStringLiteral("&Station:"), label_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNetworkPortsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(add_);
    side->addWidget(remove_);
    side->addStretch(1);
    auto* list = new QHBoxLayout;
    list->addWidget(table_, 1);
    list->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(list, 1);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setTabOrder(table_, add_);
    setTabOrder(add_, remove_);
    setTabOrder(remove_, port_);
    setTabOrder(port_, address_);
    setTabOrder(address_, label_);

    // Row i of the table shows entries_[i]. AddEntry and RemoveEntry keep this by changing both
    // together.
    for (int row = 0; row < static_cast<int>(entries_.size()); ++row) {
        table_->insertRow(row);
        ShowRow(row);
    }
    // The signal is connected only after the rows are filled. The explicit call below then fills
    // the fields once, or disables them when the list is empty.
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            &CNetworkPortsDialog::ShowSelectedEntry);
    if (!entries_.empty()) table_->selectRow(0);
    ShowSelectedEntry();
    resize(620, 340);
}

// A mapped number counts as taken unless it is one of the program's own entries with the same
// device path. This keeps the dialog's own ports from blocking themselves; COM5 mapped by the
// environment to some other device stays taken.
std::set<int> CNetworkPortsDialog::NumbersTakenByOtherPorts() {
    // The program's entries are these very ports, unless the environment's map has put
    // something else under their number.
    const std::map<int, std::string> ours = ProgramPortEntries();
    std::set<int> taken;
    for (int number : MappedPortNumbers()) {
        const auto own = ours.find(number);
        if (own == ours.end() || PortDevicePath(number) != own->second) taken.insert(number);
    }
    return taken;
}

// With single selection of whole rows, any selected item gives the selected row; -1 means no row
// is selected.
int CNetworkPortsDialog::SelectedRow() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    return selected.isEmpty() ? -1 : selected.constFirst()->row();
}

// Items are created the first time a row is shown and reused after that, so refreshing a row keeps
// its selection.
void CNetworkPortsDialog::ShowRow(int row) {
    const NetworkPortEntry& entry = entries_[static_cast<std::size_t>(row)];
    const QString cells[ColumnCount] = {PortName(entry.port), entry.address, entry.label};
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            table_->setItem(row, column, item);
        }
        item->setText(cells[column]);
    }
}

// The fields are filled between setting showing_ and clearing it. With no row selected they fall
// back to FirstComPort and empty text, and they are disabled along with Remove.
void CNetworkPortsDialog::ShowSelectedEntry() {
    const int row = SelectedRow();
    const bool selected = row >= 0 && row < static_cast<int>(entries_.size());
    showing_ = true;
    port_->setValue(selected ? entries_[static_cast<std::size_t>(row)].port : FirstComPort);
    address_->setText(selected ? entries_[static_cast<std::size_t>(row)].address : QString());
    label_->setText(selected ? entries_[static_cast<std::size_t>(row)].label : QString());
    showing_ = false;
    for (QWidget* field : {static_cast<QWidget*>(port_), static_cast<QWidget*>(address_),
                           static_cast<QWidget*>(label_), static_cast<QWidget*>(remove_)})
        field->setEnabled(selected);
}

// Does nothing while the fields are being filled or when no row is selected. A clashing number
// shows in the table at once; it is caught only when OK is pressed.
void CNetworkPortsDialog::TakeFields() {
    const int row = SelectedRow();
    if (showing_ || row < 0) return;
    NetworkPortEntry& entry = entries_[static_cast<std::size_t>(row)];
    entry.port = port_->value();
    entry.address = address_->text();
    entry.label = label_->text();
    ShowRow(row);
}

// Picks the highest COM number that neither another port nor any entry uses. If 255 is the last
// port number and it is in use, the new entry gets 254.
void CNetworkPortsDialog::AddEntry() {
    std::set<int> used = taken_;
    for (const NetworkPortEntry& entry : entries_) used.insert(entry.port);
    int free = 0;
    for (int number = LastComPort; number >= FirstComPort && free == 0; --number) {
        if (used.count(number) == 0) free = number;
    }
    if (free == 0) {
        ShowMessageBox(this, QMessageBox::Warning, windowTitle(),
                       QStringLiteral("Every COM number from 1 to 255 is taken: remove a "
                                      "network port to add another."));
        return;
    }
    // The new entry starts with an empty address, which OK refuses until it is filled. Selecting
    // the row fills and enables the fields through the selection signal.
    entries_.push_back({free, QString(), QString()});
    const int row = static_cast<int>(entries_.size()) - 1;
    table_->insertRow(row);
    ShowRow(row);
    table_->selectRow(row);
    address_->setFocus();
}

// After the erase, the same index is selected, which is the row that followed, or the new last row
// when the last one went. Removing index 2 of three entries selects index 1. ShowSelectedEntry is
// called directly so the fields are refreshed and disabled even when the list ends up empty, and
// the focus then goes to Add.
void CNetworkPortsDialog::RemoveEntry() {
    const int row = SelectedRow();
    if (row < 0) return;
    entries_.erase(entries_.begin() + row);
    table_->removeRow(row);
    if (!entries_.empty()) table_->selectRow(std::min(row, static_cast<int>(entries_.size()) - 1));
    ShowSelectedEntry();
    (entries_.empty() ? static_cast<QWidget*>(add_) : static_cast<QWidget*>(table_))->setFocus();
}

// Checks the rows in order and stops at the first fault. It returns the message and sets row and
// field to the row and the field to fix. Within a row the checks run in this order: empty address,
// malformed address, number held by another port, number repeated. The address is judged trimmed,
// so surrounding spaces pass. When nothing is wrong, row is -1 and field is nullptr.
QString CNetworkPortsDialog::FindProblem(int& row, QWidget*& field) const {
    std::map<int, int> firstRowOfNumber;
    for (row = 0; row < static_cast<int>(entries_.size()); ++row) {
        const NetworkPortEntry& entry = entries_[static_cast<std::size_t>(row)];
        const QString name = PortName(entry.port);
        const QString address = entry.address.trimmed();
        field = address_;
        if (address.isEmpty())
            return QStringLiteral("%1 has no address.\n\n%2").arg(name, AddressForm);
        const QString problem = NetworkAddressProblem(address);
        if (!problem.isEmpty()) {
            return QStringLiteral("The address of %1, \"%2\", %3.\n\n%4")
                .arg(name, address, problem, AddressForm);
        }
        field = port_;
        if (taken_.count(entry.port) != 0) {
            return QStringLiteral(
                       "%1 is already the port of %2: choose a number that no other port "
                       "uses for %3.")
                .arg(name, QString::fromStdString(PortDevicePath(entry.port)), address);
        }
        // Remembers the first row that used each number, so a repeat can name both addresses in
        // its message.
        const auto [first, added] = firstRowOfNumber.emplace(entry.port, row);
        if (!added) {
            return QStringLiteral(
                       "%1 is given to two network ports, %2 and %3: give each a "
                       "number of its own.")
                .arg(name, entries_[static_cast<std::size_t>(first->second)].address.trimmed(),
                     address);
        }
    }
    row = -1;
    field = nullptr;
    return {};
}

// On a fault, selecting the offending row refills the fields before the message appears; the focus
// then goes to the field to fix, and the dialog stays open. Trimming happens only after every
// check has passed, so the saved text is what was checked.
void CNetworkPortsDialog::accept() {
    int row = -1;
    QWidget* field = nullptr;
    const QString problem = FindProblem(row, field);
    if (!problem.isEmpty()) {
        table_->selectRow(row);
        ShowMessageBox(this, QMessageBox::Warning, windowTitle(), problem);
        field->setFocus();
        if (field == address_) address_->selectAll();
        return;
    }
    for (NetworkPortEntry& entry : entries_) {
        entry.address = entry.address.trimmed();
        entry.label = entry.label.trimmed();
    }
    QDialog::accept();
}

}  // namespace brevant
