/*
 * A dock panel that shows the serial traffic with the logger. Logging runs only while the panel is
 * shown: showing it makes a TrafficLog on the port with this panel as its sink, and hiding it for
 * good destroys that log. TrafficRecorded runs on a worker thread. It queues formatted lines under
 * pendingLock_ and posts one ShowPending per batch to the panel's thread, which takes the batch
 * and appends it. Clear and Save act on the view's text.
 */
#include "app/trafficpanel.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/messagebox.h"

namespace brevant {

CTrafficPanel::CTrafficPanel(CSerialPort& port, QWidget* parent)
    : QDockWidget(QStringLiteral("Traffic"), parent), port_(port) {
    setObjectName(QStringLiteral("Traffic"));
    auto* body = new QWidget(this);
    view_ = new QPlainTextEdit(body);
    view_->setObjectName(QStringLiteral("TrafficText"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view drops its oldest lines once it holds more than MaximumEntries.
    view_->setMaximumBlockCount(MaximumEntries);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view_->setAccessibleName(QStringLiteral("Traffic with the logger"));
    view_->setToolTip(
        QStringLiteral("Every byte sent (>) to and received (<) from the logger while this panel "
                       "is open; PIN and password values are masked"));
    clear_ = new QPushButton(QStringLiteral("Clear"), body);
    save_ = new QPushButton(QStringLiteral("Save..."), body);
    connect(clear_, &QPushButton::clicked, this, &CTrafficPanel::OnClear);
    connect(save_, &QPushButton::clicked, this, &CTrafficPanel::OnSave);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    setWidget(body);
    // The panel starts hidden, so no log exists until it is first shown.
    hide();
}

CTrafficPanel::~CTrafficPanel() {
    // After this no worker calls TrafficRecorded; what it posted before goes with the object.
    log_.reset();
}

void CTrafficPanel::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // A spontaneous show, such as the window being restored, starts nothing: logging kept running
    // because the matching hide was not explicit.
    if (!event->spontaneous()) {
        SetLogging(true);
        emit ShownChanged(true);
    }
}

void CTrafficPanel::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    // A minimised window hides its panels too, without hiding them for good.
    if (isHidden()) {
        SetLogging(false);
        emit ShownChanged(false);
    }
}

void CTrafficPanel::SetLogging(bool on) {
    // Nothing happens when the state asked for is already in force, so a second show does not
    // replace a running log.
    if (on == Logging()) return;
    if (on) {
        log_ = std::make_unique<TrafficLog>(port_, static_cast<TrafficSink&>(*this));
    } else {
        log_.reset();
    }
}

void CTrafficPanel::TrafficRecorded(const TrafficEntry& entry) {
    const QString line = QString::fromLatin1(TrafficLine(entry));
    std::lock_guard<std::mutex> hold(pendingLock_);
    // Only the line that finds the queue empty posts ShowPending. For example, 50 lines arriving
    // before the panel's thread runs lead to one call and one append.
    const bool first = pending_.isEmpty();
    pending_.append(line);
    if (first) QMetaObject::invokeMethod(this, &CTrafficPanel::ShowPending, Qt::QueuedConnection);
}

void CTrafficPanel::ShowPending() {
    QStringList lines;
    {
        std::lock_guard<std::mutex> hold(pendingLock_);
        // The swap empties the queue under the lock, so the next line posts a new ShowPending, and
        // the slow append runs without the lock held.
        lines.swap(pending_);
    }
    // Only the newest entries stay; the view would drop the rest right after adding them.
    if (lines.size() > MaximumEntries) lines.erase(lines.begin(), lines.end() - MaximumEntries);
    // The batch can be empty when OnClear emptied the queue after the call was posted.
    if (!lines.isEmpty()) view_->appendPlainText(lines.join(QLatin1Char('\n')));
}

void CTrafficPanel::OnClear() {
    {
        std::lock_guard<std::mutex> hold(pendingLock_);
        // Clearing the queue too keeps lines recorded before Clear from appearing after it.
        pending_.clear();
    }
    view_->clear();
}

QString CTrafficPanel::SaveTo(const QString& path) const {
    QString text = view_->toPlainText();
    if (!text.isEmpty()) text += QLatin1Char('\n');
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // The lines were made with fromLatin1, so toLatin1 gives back the same bytes.
    const QByteArray bytes = text.toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) return file.errorString();
    return {};
}

void CTrafficPanel::OnSave() {
    QFileDialog dialog(this, QStringLiteral("Save Traffic"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Log files (*.log)"));
    dialog.setDefaultSuffix(QStringLiteral("log"));
    const QString name =
        QStringLiteral("traffic-%1.log")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The suggested name carries the current date and time and lies in the folder last saved to,
    // when there is one.
    dialog.selectFile(saveFolder_.isEmpty() ? name : QDir(saveFolder_).filePath(name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is remembered even when the save then fails.
    saveFolder_ = QFileInfo(path).absolutePath();
    const QString error = SaveTo(path);
    if (!error.isEmpty()) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("The traffic could not be saved to %1.\n\n%2")
                           .arg(QDir::toNativeSeparators(path), error));
    }
}

}  // namespace brevant
