// One function per configuration-text line kind. The setup-file writer and the upload to the
// logger both build their lines here, so a line is spelled the same on disk and on the wire.
// Each returns the line's text without its terminator (CR LF in a setup file, CR to the logger).
#pragma once

#include <string>

#include "model/configurationmodel.h"

namespace brevant::configlines {

// Number formats shared with the parser's callers and tests.
std::string FormatFixed3(double value);       // "%1.3f" and "%4.3f" (both give three decimals)
std::string FormatCoefficient(double value);  // "%1.7g" with a three-digit exponent: 1e-008

std::string Ews(int32_t flag);              // "EWS 0" or "EWS 1"
std::string Name(const SystemSettings& s);  // "Name <text>"
std::string MeasInterval(const SystemSettings& s);
std::string MeasDelay(const SystemSettings& s);
std::string LogInterval(const SystemSettings& s);
std::string RepInterval(const SystemSettings& s);
std::string Vref(const SystemSettings& s);  // "Vref 2500.000"
std::string Serial1(const SystemSettings& s);
std::string Serial2(const SystemSettings& s);
std::string DataFormat(const SystemSettings& s);
std::string RS485Address(const SystemSettings& s);
std::string RS485(const SystemSettings& s);

std::string ModemInterval(const ModemSettings& m);
std::string ModemOnTime(const ModemSettings& m);  // "ModemOnTime 6:5:00"
std::string ModemOnDuration(const ModemSettings& m);
std::string ModemPIN(const ModemSettings& m);
std::string ModemNumberBlank(int blanks);  // "ModemNumber" and blanks, never a value
std::string APN(const ModemSettings& m);
std::string IP(const ModemSettings& m);
std::string EmailFrom(const ModemSettings& m);
std::string EmailTo(const ModemSettings& m);
std::string UserName(const ModemSettings& m);
std::string Password(const ModemSettings& m);
std::string TimeServer(const ModemSettings& m);
std::string TimeZone(const ModemSettings& m);
std::string Ftp(const ModemSettings& m);
std::string SmsCenter(const ModemSettings& m);
std::string IPConnect(const ModemSettings& m);
std::string IPConfig(const ModemSettings& m);
std::string UserNameConfig(const ModemSettings& m);
std::string PasswordConfig(const ModemSettings& m);
std::string UserNameApn(const ModemSettings& m);
std::string PasswordApn(const ModemSettings& m);
std::string SmsNumber(const ModemSettings& m, int number);  // number 1..16

std::string SaveConfig();             // "SaveConfig"
std::string Date(const DateText& d);  // "Date d.m.y" as typed
std::string Time(const TimeText& t);  // "Time h:m:s" as typed

// Channel lines; channel is the 1-based number.
std::string Analog(const ConfigurationModel& model, int channel);  // both formats, by channel
std::string Digital(const ConfigurationModel& model, int channel);
std::string Internal(const ConfigurationModel& model, int channel);
std::string Serial(const ConfigurationModel& model, int channel);
std::string Output(const ConfigurationModel& model, int channel);
std::string Warning(const ConfigurationModel& model, int channel);
std::string Poly(const ConfigurationModel& model, int channel);

// The line as it may be shown to a user or a log: the value of a PIN or password line is
// replaced by "****" (its terminator kept); every other line comes back unchanged.
std::string MaskSecrets(const std::string& line);

}  // namespace brevant::configlines
