#include "pccom/pccomgroup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include "base/comport.h"
#include "link/portinfo.h"
#include "link/portmap.h"

namespace brevant {

namespace {

// The port list's items hold "COMn", which is what the field and Port take; the open list shows
// each with what its device is, so that a person can tell the adapters apart.
constexpr int PortDeviceRole = Qt::UserRole + 1;

class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString PortWithDevice(const QModelIndex& index) {
        const QString device = index.data(PortDeviceRole).toString();
        const QString port = index.data(Qt::DisplayRole).toString();
        return device.isEmpty() ? port : port + QStringLiteral("   ") + device;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = PortWithDevice(index);
    }
};

std::map<int, QString>& NetworkPortLabels() {
    static std::map<int, QString> labels;
    return labels;
}

// What a person recognises a port by: its device and, for a USB adapter, what the adapter is;
// on one line for the open list, or one line each for the text under the list and the tooltip.
enum class PortText { OneLine, Lines };

// A network port: its address and the user's name for it, and under the list how the far
// line's speed is set.
QString NetworkPortText(const PortInfo& port, PortText layout) {
    const QString address = QString::fromStdString(port.device);
    const std::optional<NetworkAddress> parsed = ParseNetworkAddress(port.device);
    if (!parsed) return address + QStringLiteral(" (not a valid network address)");
    const auto label = NetworkPortLabels().find(port.number);
    const QString name = label != NetworkPortLabels().end() ? label->second : QString();
    if (layout == PortText::OneLine)
        return name.isEmpty() ? address : address + QStringLiteral("  ") + name;
    QStringList lines = {address};
    if (!name.isEmpty()) lines << name;
    lines << (parsed->kind == NetworkAddress::Kind::RawTcp
                  ? QStringLiteral("Network port, raw TCP: the device server sets the line's "
                                   "speed")
                  : QStringLiteral("Network port, RFC 2217: the baud rate here sets the "
                                   "line's speed"));
    return lines.join(QLatin1Char('\n'));
}

QString PortDeviceText(const PortInfo& port, PortText layout) {
    if (port.device.empty()) {
        return QStringLiteral("No device is assigned to %1.")
            .arg(QString::fromStdString(ComPortName(port.number)));
    }
    if (port.network) return NetworkPortText(port, layout);
    const QString device = QString::fromStdString(port.device);
    if (!port.present) return device + QStringLiteral(" (not present)");
    if (layout == PortText::OneLine) {
        const std::string summary = port.Summary();
        return summary.empty() ? device
                               : device + QStringLiteral("  ") + QString::fromStdString(summary);
    }
    QStringList lines = {device};
    const std::string name = port.AdapterName().empty() ? port.byIdName : port.AdapterName();
    if (!name.empty()) lines << QString::fromStdString(name);
    if (!port.serialNumber.empty())
        lines << QStringLiteral("Serial number ") + QString::fromStdString(port.serialNumber);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void SetNetworkPortLabels(std::map<int, QString> labels) {
    NetworkPortLabels() = std::move(labels);
}

CPcComGroup::CPcComGroup(const ConfigurationModel& model, QWidget* parent)
    : QGroupBox(QStringLiteral("PC COM"), parent), model_(model) {}

void CPcComGroup::Arrange(const Controls& controls) {
    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* shown = new QLabel(QString::fromLatin1(text), this);
        if (buddy != nullptr) shown->setBuddy(buddy);
        return shown;
    };

    portList_ = controls.port;
    portList_->setItemDelegate(new PortItemDelegate(portList_));
    portDescription_ = new QLabel(this);
    portDescription_->setObjectName(QStringLiteral("portDescription"));
    portDescription_->setTextFormat(Qt::PlainText);  // an adapter names itself
    portDescription_->setWordWrap(true);
    // As wide as the group: a long device path wraps (see ShowPortDescription) instead of
    // widening the group.
    portDescription_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    portDescription_->setForegroundRole(QPalette::PlaceholderText);  // a note, not a setting
    connect(portList_, &QComboBox::currentTextChanged, this, &CPcComGroup::ShowPortDescription);

    grid->addWidget(label(PortCaption, portList_), 0, 0);
    grid->addWidget(portList_, 0, 1);
    grid->addWidget(portDescription_, 1, 0, 1, 3);
    grid->addWidget(label(BaudRateCaption, controls.baudRate), 2, 0);
    grid->addWidget(controls.baudRate, 2, 1);
    grid->addWidget(label("bps", nullptr), 2, 2);
    grid->addWidget(controls.setSystemTime, 3, 0, 1, 3);
    grid->addWidget(label(DeviceCaption, controls.device), 4, 0, 1, 3);
    grid->addWidget(controls.device, 5, 0, 1, 3);
    // Stop beside the bar, enabled only while an operation runs; what it does under them.
    stop_ = new QPushButton(QString::fromLatin1(StopCaption), this);
    stop_->setObjectName(QStringLiteral("stop"));
    stop_->setToolTip(QStringLiteral("Stop the running operation with the logger"));
    stop_->setEnabled(false);
    phase_ = new QLabel(this);
    phase_->setObjectName(QStringLiteral("phase"));
    phase_->setTextFormat(Qt::PlainText);
    phase_->setWordWrap(true);
    phase_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Room for one line from the start: the group does not jump when an operation begins.
    phase_->setMinimumHeight(phase_->fontMetrics().lineSpacing());
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(controls.progress, 1);
    progressRow->addWidget(stop_);
    grid->addLayout(progressRow, 6, 0, 1, 3);
    grid->addWidget(phase_, 7, 0, 1, 3);
    send_ = controls.send;
    retrieve_ = controls.retrieve;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(controls.send);
    buttons->addWidget(controls.retrieve);
    grid->addLayout(buttons, 8, 0, 1, 3);
    connect(send_, &QPushButton::clicked, this, &CPcComGroup::SendRequested);
    connect(retrieve_, &QPushButton::clicked, this, &CPcComGroup::RetrieveRequested);
    connect(stop_, &QPushButton::clicked, this, &CPcComGroup::StopRequested);
    // The device list takes the group's width, whatever width its kind of control has.
    controls.device->setMinimumWidth(0);
    controls.device->setMaximumWidth(QWIDGETSIZE_MAX);
}

void CPcComGroup::SetOperationRunning(bool running) {
    send_->setEnabled(!running);
    retrieve_->setEnabled(!running);
    stop_->setEnabled(running);
    if (!running) phase_->clear();
}

void CPcComGroup::ShowPhase(const QString& text) {
    phase_->setText(text);
}

void CPcComGroup::RefreshPortList() {
    // The user may be typing in the field: the text stays, and so does the cursor.
    QLineEdit* field = portList_->lineEdit();
    const int cursor = field->cursorPosition();
    FillPortList(portList_->currentText());
    if (field->hasFocus()) field->setCursorPosition(cursor);
}

void CPcComGroup::FillPortList(const QString& fieldText) {
    std::vector<int> numbers;
    for (int n = 0; n < PortTableSize; ++n) {
        if (model_.AvailablePorts[n] == 1) numbers.push_back(n);
    }
    std::vector<PortInfo> ports = DescribePorts(numbers);
    // As text: COM1, COM10, COM11, COM2.
    std::sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) {
        return ComPortName(a.number) < ComPortName(b.number);
    });
    portList_->clear();
    int shownWidth = 0;
    const QFontMetrics metrics = portList_->view()->fontMetrics();
    for (const PortInfo& port : ports) {
        portList_->addItem(QString::fromStdString(ComPortName(port.number)));
        const int item = portList_->count() - 1;
        portList_->setItemData(item, PortDeviceText(port, PortText::OneLine), PortDeviceRole);
        portList_->setItemData(item, PortDeviceText(port, PortText::Lines), Qt::ToolTipRole);
        shownWidth = std::max(
            shownWidth, metrics.horizontalAdvance(
                            PortItemDelegate::PortWithDevice(portList_->model()->index(item, 0))));
    }
    // The open list is as wide as its widest line, wider than the field if need be.
    portList_->view()->setMinimumWidth(shownWidth + 4 * metrics.averageCharWidth());
    if (fieldText.isEmpty()) {
        // The first port, if any, becomes Port at the next Save.
        portList_->setCurrentIndex(ports.empty() ? -1 : 0);
    } else {
        portList_->setCurrentIndex(
            portList_->findText(fieldText, Qt::MatchExactly | Qt::MatchCaseSensitive));
        portList_->setEditText(fieldText);
    }
    ShowPortDescription();
}

void CPcComGroup::ShowPortDescription() {
    const std::optional<int> number = ParseComPortName(portList_->currentText().toStdString());
    QString text = number ? PortDeviceText(DescribePort(*number), PortText::Lines) : QString();
    portDescription_->setToolTip(text);
    // A path or a by-id name is one long word: it may wrap after each separator.
    static const QRegularExpression separators(QStringLiteral("([/_-])"));
    portDescription_->setText(text.replace(separators, QStringLiteral("\\1\u200b")));
}

}  // namespace brevant
