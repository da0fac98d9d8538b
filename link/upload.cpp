// Sends the whole model to the logger line by line, optionally with the clock, switches the
// logger's second serial port to its configured rate and makes the logger store it all.
#include <ctime>
#include <string>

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
    Upload(detail::OperationSteps& op, const ConfigurationModel& model) : op_(op), m_(model) {}

    // A configuration line: its wait, the command, the logger's OK, its progress. An
    // unacknowledged line never stops the upload; it is listed for the user.
    bool Line(const std::string& text, int progress = -1, int waitBefore = 50,
              const char* terminator = "\r") {
        op_.Wait(waitBefore);
        const std::string command = ToLineBytes(text) + terminator;
        const bool acknowledged = Transact(op_.link(), command, "OK", 10) == TransactResult::Ok;
        if (progress >= 0) op_.Progress(progress);
        if (!acknowledged) Unacknowledged(command);
        return acknowledged;
    }

    void Unacknowledged(const std::string& command) {
        op_.outcome().noResponseList += L::MaskSecrets(command);
    }

    // Progress inside a block of channel lines: base + step * k, cut to the whole number
    // below; the step is given in tenths so that no rounding of 1.2 * k can cut a value short.
    template <typename LineOf>
    void Block(int count, int base, int stepTenths, int after, LineOf lineOf) {
        for (int k = 0; k < count; ++k) Line(lineOf(k), (base * 10 + stepTenths * k) / 10);
        op_.Progress(after);
    }

    void ConfigurationLines() {
        const SystemSettings& s = m_.System;
        const ModemSettings& md = m_.Modem;
        Line(L::Ews(0));
        Line(L::Name(s));
        Line(L::MeasInterval(s), 2);
        Line(L::MeasDelay(s), 3);
        Line(L::RepInterval(s), 4);
        Line(L::LogInterval(s), 5);
        Line(L::Serial1(s), 6);
        Line(L::DataFormat(s), 7);
        Line(L::RS485Address(s), 7);
        Line(L::RS485(s), 8);
        Line(L::ModemInterval(md), 9);
        Line(L::ModemOnTime(md), 10);
        Line(L::ModemOnDuration(md), 11);
        Line(L::ModemPIN(md), 12);
        Line(L::ModemNumberBlank(4), 13);
        Line(L::APN(md), 14);
        Line(L::IP(md), 15);
        Line(L::EmailFrom(md), 16);
        Line(L::EmailTo(md), 17);
        Line(L::UserName(md), 18);
        Line(L::Password(md), 19);
        Line(L::TimeServer(md), 20);
        Line(L::TimeZone(md), 21);
        Line(L::Ftp(md), 22);

        Block(8, 22, 12, 30, [&](int k) { return L::Analog(m_, k + 1); });
        Block(12, 30, 8, 40, [&](int k) { return L::Analog(m_, k + 9); });
        Block(DigitalChannels, 40, 12, 50, [&](int k) { return L::Digital(m_, k + 1); });
        Block(InternalChannels, 50, 7, 60, [&](int k) { return L::Internal(m_, k + 1); });
        Block(SerialChannels, 60, 12, 70, [&](int k) { return L::Serial(m_, k + 1); });
        Block(OutputChannels, 70, 3, 80, [&](int k) { return L::Output(m_, k + 1); });
        Block(WarningRules, 80, 3, 85, [&](int k) { return L::Warning(m_, k + 1); });
        Block(Polynomials, 85, 3, 90, [&](int k) { return L::Poly(m_, Polynomials - k); });

        Line(L::IPConnect(md), 91);
        Line(L::IPConfig(md), 92);
        Line(L::UserNameConfig(md), 93);
        Line(L::PasswordConfig(md), 93);
        Line(L::UserNameApn(md), 94);
        Line(L::PasswordApn(md), 94);
        Line(L::SmsCenter(md), 94);
        Line(L::Ews(0), 94, 100, "\r\n");

        // The numbers go in order; the first the logger does not take ends the block.
        for (int n = 1; n <= SmsNumberCount; ++n) {
            if (!Line(L::SmsNumber(md, n))) break;
        }
        op_.Progress(95);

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
            op_.Wait(50);
        }
        if (s.SetTime == 1 && !t.Hour.empty() && !t.Minute.empty() && !t.Second.empty()) {
            Line(L::Time(t), 97, 50, "\r\n");
        } else if (m_.PcCom.SetSystemTime == 1) {
            Line(L::Time({std::to_string(now.tm_hour), std::to_string(now.tm_min),
                          std::to_string(now.tm_sec)}),
                 97);
        } else {
            op_.Wait(50);
        }
    }

    static std::tm LocalNow() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    }

private:
    detail::OperationSteps& op_;
    const ConfigurationModel& m_;
};

}  // namespace

void UploadConfiguration(const LinkContext& link, ConfigurationModel model,
                         OperationFrontEnd& frontEnd) {
    // model is the configuration as it stood when Send was pressed: the user may go on
    // editing while the lines go out, and the logger gets one consistent configuration.
    detail::OperationSteps op(OperationKind::Upload, link, model, frontEnd);
    Upload upload(op, model);
    op.Run([&] {
        op.OpenPortAt(model.PcCom.Port, model.PcCom.BaudRate);
        op.Progress(1);

        op.Command("\r", "", 10);
        op.Wait(100);
        op.Guarded("Exit\r", "", 10);
        op.Wait(150);
        op.Guarded("Service\r", "Service mode started", 100);
        op.Progress(1);
        if (op.linkError() != LinkOk) return;

        upload.ConfigurationLines();

        // The logger's second serial port is the PC's line: after this command it talks at
        // the new rate, so the PC follows.
        op.Wait(50);
        Transact(link, ToLineBytes(L::Serial2(model.System)) + "\r", "", 10);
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
        Transact(link, L::SaveConfig() + "\r", "OK",
                 10);  // the logger may still be busy with the rate
        op.Progress(99);
        op.Wait(100);
        const std::string ews = L::Ews(model.System.EWS) + "\r\n";
        if (Transact(link, ews, "OK", 10) != TransactResult::Ok) upload.Unacknowledged(ews);
        op.Progress(99);
        op.Wait(50);
        Transact(link, "\r", "", 10);
        op.Wait(50);
        const std::string saveConfig = L::SaveConfig() + "\r";
        if (Transact(link, saveConfig, "OK", 10) != TransactResult::Ok)
            upload.Unacknowledged(saveConfig);
        op.Progress(99);
        op.Wait(50);
        Transact(link, "Exit\r", "", 10);
        op.Progress(100);
        op.FlushAndClose();
        op.Progress(0);
    });

    model.PcCom.BaudRate = model.System.Serial1;
    op.Finish(BusyUpload, NoResponseCaption, op.outcome().noResponseList);
}

}  // namespace brevant
