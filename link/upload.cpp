// Sends the whole model to the logger line by line, optionally with the clock, switches the
// logger's second serial port to its configured rate and makes the logger store it all. Quick
// Send keeps that frame and leaves out the configuration lines the logger holds already.
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "link/operations.h"
#include "link/operationsteps.h"
#include "model/configlines.h"
#include "base/narrowtext.h"
#include "link/transact.h"

namespace brevant {

namespace {

namespace L = configlines;

class Upload {
public:
    Upload(detail::OperationSteps& op, const ConfigurationModel& model,
           const ConfigurationModel* loggerHeld, detail::UploadLineCounts& counts)
        : op_(op), m_(model), held_(loggerHeld), counts_(counts) {}

    // A line on the wire: its wait, the command, the logger's OK, its progress. An
    // unacknowledged line never stops the upload; it is listed for the user.
    bool Line(const std::string& text, int progress = -1, int waitBefore = 50,
              const char* terminator = "\r") {
        if (counting_) {
            ++total_;
            return true;
        }
        op_.Phase(detail::SendingPhase, ++done_, total_);
        op_.Wait(waitBefore);
        // The line goes out first thing in Transact: from here on a stop leaves the logger
        // in service mode with part of a configuration it has not stored.
        if (op_.outcome().uploadStage == UploadStage::NothingSent) {
            op_.outcome().uploadStage = UploadStage::LinesSent;
            op_.ExitOnStop(false);
        }
        const std::string command = ToLineBytes(text) + terminator;
        const bool acknowledged = Transact(op_.link(), command, "OK", 10) == TransactResult::Ok;
        if (progress >= 0) op_.Progress(progress);
        if (!acknowledged) Unacknowledged(command);
        return acknowledged;
    }

    void Unacknowledged(const std::string& command) {
        op_.outcome().noResponseList += L::MaskSecrets(command);
    }

    // A configuration line, built by lineOf from the model. Quick Send leaves it out, wait
    // included, when the same line built from the logger's configuration reads the same.
    template <typename LineOf>
    bool Setting(LineOf lineOf, int progress = -1) {
        const std::string text = lineOf(m_);
        if (held_ != nullptr && lineOf(*held_) == text) {
            if (counting_) return true;
            ++counts_.unchanged;
            Progress(progress);
            return true;
        }
        if (!counting_) ++counts_.sent;
        return Line(text, progress);
    }

    // The key lines of one part, in the upload's order within it.
    void KeyLines(L::UploadPart part) {
        std::vector<const L::KeyLine*> lines;
        for (const L::KeyLine& line : L::KeyLines()) {
            if (line.upload == part) lines.push_back(&line);
        }
        std::sort(lines.begin(), lines.end(), [](const L::KeyLine* a, const L::KeyLine* b) {
            return a->uploadOrder < b->uploadOrder;
        });
        for (const L::KeyLine* line : lines) {
            if (line->format == L::KeyFormat::Blank) {
                // A constant, never the logger's number: Quick Send finds it unchanged and
                // leaves it out.
                Setting([line](const ConfigurationModel&) { return L::BlankLine(*line, 4); },
                        line->progress);
            } else {
                Setting([line](const ConfigurationModel& m) { return L::LineText(*line, m); },
                        line->progress);
            }
        }
    }

    // Progress inside a block of channel lines: base + step * k, cut to the whole number
    // below; the step is given in tenths so that no rounding of 1.2 * k can cut a value short.
    template <typename LineOf>
    void Block(int count, int base, int stepTenths, int after, LineOf lineOf) {
        for (int k = 0; k < count; ++k) {
            Setting([&](const ConfigurationModel& m) { return lineOf(m, k); },
                    (base * 10 + stepTenths * k) / 10);
        }
        Progress(after);
    }

    void ConfigurationLines() {
        using M = const ConfigurationModel&;
        Line(L::Ews(0));
        KeyLines(L::UploadPart::BeforeChannels);

        Block(8, 22, 12, 30, [](M m, int k) { return L::Analog(m, k + 1); });
        Block(12, 30, 8, 40, [](M m, int k) { return L::Analog(m, k + 9); });
        Block(DigitalChannels, 40, 12, 50, [](M m, int k) { return L::Digital(m, k + 1); });
        Block(InternalChannels, 50, 7, 60, [](M m, int k) { return L::Internal(m, k + 1); });
        Block(SerialChannels, 60, 12, 70, [](M m, int k) { return L::Serial(m, k + 1); });
        Block(OutputChannels, 70, 3, 80, [](M m, int k) { return L::Output(m, k + 1); });
        Block(WarningRules, 80, 3, 85, [](M m, int k) { return L::Warning(m, k + 1); });
        Block(Polynomials, 85, 3, 90, [](M m, int k) { return L::Poly(m, Polynomials - k); });

        KeyLines(L::UploadPart::AfterChannels);
        Line(L::Ews(0), 94, 100, "\r\n");

        // The numbers go in order; the first the logger does not take ends the block.
        for (int n = 1; n <= SmsNumberCount; ++n) {
            if (!Setting([n](M m) { return L::SmsNumber(m.Modem, n); })) break;
        }
        Progress(95);

        ClockLines();
    }

    // The date and time lines: as typed on the system form when Set Time is on and the value
    // is complete, else from the PC's clock when Set System Time is on, else none.
    void ClockLines() {
        const SystemSettings& s = m_.System;
        const DateText& d = s.Date;
        const TimeText& t = s.Time;
        const std::tm now = LocalNow();
        if (s.SetTime == 1 && !d.Day.empty() && !d.Month.empty() && !d.Year.empty()) {
            Line(L::Date(d), 96, 50, "\r\n");
        } else if (m_.PcCom.SetSystemTime == 1) {
            Line(L::Date({std::to_string(now.tm_mday), std::to_string(now.tm_mon + 1),
                          std::to_string(now.tm_year + 1900)}),
                 96);
        } else {
            Wait(50);
        }
        if (s.SetTime == 1 && !t.Hour.empty() && !t.Minute.empty() && !t.Second.empty()) {
            Line(L::Time(t), 97, 50, "\r\n");
        } else if (m_.PcCom.SetSystemTime == 1) {
            Line(L::Time({std::to_string(now.tm_hour), std::to_string(now.tm_min),
                          std::to_string(now.tm_sec)}),
                 97);
        } else {
            Wait(50);
        }
    }

    // How many lines ConfigurationLines will send (every SMS number counted), worked out
    // without a byte on the wire or a wait: the count of "Sending 45 of 177".
    void CountLines() {
        counting_ = true;
        total_ = 0;
        ConfigurationLines();
        counting_ = false;
        done_ = 0;
    }

    static std::tm LocalNow() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    }

private:
    // The progress and the waits outside Line, left out while counting.
    void Progress(int position) {
        if (!counting_ && position >= 0) op_.Progress(position);
    }
    void Wait(int milliseconds) {
        if (!counting_) op_.Wait(milliseconds);
    }

    detail::OperationSteps& op_;
    const ConfigurationModel& m_;
    const ConfigurationModel* held_;
    detail::UploadLineCounts& counts_;
    bool counting_ = false;
    int total_ = 0;  // the lines to send, from CountLines
    int done_ = 0;   // the lines sent so far
};

}  // namespace

namespace detail {

void UploadSteps(OperationSteps& op, ConfigurationModel& model,
                 const ConfigurationModel* loggerHeld, UploadLineCounts& counts) {
    const LinkContext& link = op.link();
    Upload upload(op, model, loggerHeld, counts);
    op.OpenPortAt(model.PcCom.Port, model.PcCom.BaudRate);
    op.Progress(1);

    op.Phase(detail::WakingPhase);
    op.Command("\r", "", 10);
    op.Wait(100);
    op.Guarded("Exit\r", "", 10);
    op.Wait(150);
    op.EnterServiceMode(100);
    op.Progress(1);
    if (op.linkError() != LinkOk) {
        op.ExitAfterGiveUp();
        return;
    }

    upload.CountLines();
    upload.ConfigurationLines();
    op.Phase(detail::StoringPhase);

    // The logger's second serial port is the PC's line: after this command it talks at the new
    // rate, so the PC follows.
    op.Wait(50);
    Transact(link, ToLineBytes(L::Line("Serial2", model)) + "\r", "", 10);
    link.port.Flush();
    op.Wait(50);
    link.port.Close();
    op.Progress(98);

    model.PcCom.BaudRate = model.System.Serial2;
    op.Wait(500);
    op.OpenPortAt(model.PcCom.Port, model.System.Serial2);
    op.Wait(500);

    op.Wait(50);
    Transact(link, "\r", "", 10);
    op.Wait(50);
    // Stored once this goes out: a stop now leaves service mode, as the upload's end does.
    // The early warning stays off in what is stored until the EWS line and the second store.
    op.outcome().uploadStage =
        model.System.EWS == 1 ? UploadStage::StoredWithoutEws : UploadStage::Stored;
    op.ExitOnStop(true);
    Transact(link, L::SaveConfig() + "\r", "OK", 10);  // the logger may still be busy with the rate
    op.Progress(99);
    op.Wait(100);
    const std::string ews = L::Ews(model.System.EWS) + "\r\n";
    if (Transact(link, ews, "OK", 10) != TransactResult::Ok) upload.Unacknowledged(ews);
    op.Progress(99);
    op.Wait(50);
    Transact(link, "\r", "", 10);
    op.Wait(50);
    const std::string saveConfig = L::SaveConfig() + "\r";
    op.outcome().uploadStage = UploadStage::Stored;
    if (Transact(link, saveConfig, "OK", 10) != TransactResult::Ok)
        upload.Unacknowledged(saveConfig);
    op.Progress(99);
    op.Wait(50);
    Transact(link, "Exit\r", "", 10);
    op.Progress(100);
    op.FlushAndClose();
    op.Progress(0);
}

}  // namespace detail

void UploadConfiguration(const LinkContext& link, ConfigurationModel model,
                         OperationFrontEnd& frontEnd) {
    // model is the configuration as it stood when Send was pressed: the user may go on
    // editing while the lines go out, and the logger gets one consistent configuration.
    detail::OperationSteps op(OperationKind::Upload, link, model, frontEnd);
    detail::UploadLineCounts counts;
    op.Run([&] { detail::UploadSteps(op, model, nullptr, counts); });

    model.PcCom.BaudRate = model.System.Serial1;
    op.Finish(BusyUpload, NoResponseCaption, op.outcome().noResponseList);
}

}  // namespace brevant
