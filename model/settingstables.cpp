#include "model/settingstables.h"

#include <algorithm>
#include <utility>

#include "model/formcontrols.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

// One row, its kind and range following from its binding unless it says otherwise.
class Row {
public:
    Row(std::string label, int control, FieldBinding binding, std::string meaning) {
        row_.label = std::move(label);
        row_.name = row_.label;
        row_.control = control;
        row_.binding = std::move(binding);
        row_.meaning = std::move(meaning);
        switch (row_.binding.kind) {
            case BindingKind::Flag: row_.kind = SettingKind::Flag; break;
            case BindingKind::Signed:
            case BindingKind::Unsigned:
            case BindingKind::Byte: row_.kind = SettingKind::WholeNumber; break;
            case BindingKind::Float: row_.kind = SettingKind::Decimal; break;
            case BindingKind::Text: row_.kind = SettingKind::Text; break;
        }
        const char* range = KindRange(row_.binding.kind);
        if (row_.binding.kind == BindingKind::Text) range = "free text";
        if (row_.binding.kind == BindingKind::Float) range = "a number with a decimal point";
        row_.range = range;
    }

    Row&& Cell(std::string cell) && {
        row_.name = row_.label + " " + cell;
        row_.cell = std::move(cell);
        return std::move(*this);
    }
    // A check box in another setting's row, named by its caption.
    Row&& Beside(std::string label) && {
        row_.label = std::move(label);
        return std::move(*this);
    }
    Row&& Unit(std::string unit) && {
        row_.unit = std::move(unit);
        return std::move(*this);
    }
    Row&& Range(std::string range) && {
        row_.range = std::move(range);
        return std::move(*this);
    }
    Row&& ReadOnly() && {
        row_.readOnly = true;
        return std::move(*this);
    }
    Row&& Secret() && {
        row_.kind = SettingKind::Secret;
        return std::move(*this);
    }
    // A drop-down list; closed: the logger takes no other value.
    template <typename Entry, std::size_t N>
    Row&& Choice(const std::array<Entry, N>& set, bool closed) && {
        row_.kind = SettingKind::Choice;
        row_.range = OneOf(set);
        for (const Entry& entry : set) row_.choices.emplace_back(TextOf(entry));
        row_.closedList = closed;
        return std::move(*this);
    }
    // A setting of one channel of a grid form, under its column.
    Row&& InChannel(std::string column, std::function<bool(const ConfigurationModel&)> inUse) && {
        row_.cell = std::move(column);
        row_.name = row_.label + " " + row_.cell;
        row_.channel = true;
        row_.inUse = std::move(inUse);
        return std::move(*this);
    }
    // A list whose items the form fills itself, such as the sensors offered on a channel.
    Row&& OpenChoice(std::string range) && {
        row_.kind = SettingKind::Choice;
        row_.range = std::move(range);
        return std::move(*this);
    }
    Row&& Save(int place) && {
        row_.saveOrder = place;
        return std::move(*this);
    }

    operator SettingRow() && { return std::move(row_); }

private:
    SettingRow row_;
};

SettingsTable BuildSystem() {
    using S = SystemSettings;
    const std::string clock =
        " of the logger's clock, as the logger reported it or as typed. Send sets the logger's "
        "clock to the typed date and time when Set Time is ticked.";
    const auto datePart = [&clock](const char* cell, int control, std::string DateText::*part,
                                   int save) -> SettingRow {
        return Row("Date", control, Text(SystemField(&S::Date, part)),
                   std::string("The ") + cell + clock)
            .Cell(cell)
            .Range("a number, sent as typed")
            .Save(save);
    };
    const auto timePart = [&clock](const char* cell, int control, std::string TimeText::*part,
                                   int save) -> SettingRow {
        return Row("Time", control, Text(SystemField(&S::Time, part)),
                   std::string("The ") + cell + clock)
            .Cell(cell)
            .Range("a number, sent as typed")
            .Save(save);
    };
    // The numbers are saved first, so a rejected one stops the save before any text, flag or
    // PC COM setting of the form is stored.
    return {SystemForm,
            {
                Row("SN", 1525, Text(SystemField(&S::SN)),
                    "The logger's serial number, as the logger reported it; its fifth and sixth "
                    "digits name the logger's model.")
                    .Range("")
                    .ReadOnly()
                    .Save(6),
                Row("Firmware", 1542, Text(SystemField(&S::Firmware)),
                    "The logger's firmware version, as the logger reported it.")
                    .Range("")
                    .ReadOnly()
                    .Save(21),
                Row("Name", 1526, Text(SystemField(&S::Name)), "The station's name.").Save(7),
                Row("MeasInterval", 1527, Signed(SystemField(&S::MeasInterval)),
                    "The measuring interval: how often the logger measures its inputs.")
                    .Unit("sec")
                    .Save(2),
                Row("MeasDelay", 1528, Byte(SystemField(&S::MeasDelay)), "The measuring delay.")
                    .Unit("sec")
                    .Save(3),
                Row("LogInterval", 1529, Signed(SystemField(&S::LogInterval)),
                    "The logging interval: how often the logger stores its outputs.")
                    .Unit("sec")
                    .Save(4),
                Row("RepInterval", 1530, Signed(SystemField(&S::RepInterval)),
                    "The logger's RepInterval.")
                    .Unit("sec")
                    .Save(5),
                Row("Vref", 1531, Float(SystemField(&S::Vref)),
                    "The logger's reference voltage, as the logger reported it.")
                    .Unit("mV")
                    .Range("")
                    .ReadOnly()
                    .Save(1),
                Row("Serial1", 1532, Text(SystemField(&S::Serial1)),
                    "The speed of the logger's serial port 1.")
                    .Choice(LoggerBaudRates, true)
                    .Unit("bps")
                    .Save(8),
                Row("Serial2", 1533, Text(SystemField(&S::Serial2)),
                    "The speed of the logger's serial port 2, the line to the PC: after a Send "
                    "the logger answers at this speed.")
                    .Choice(LoggerBaudRates, true)
                    .Unit("bps")
                    .Save(9),
                // A typed code the list does not hold is sent as it stands.
                Row("DataFormat", 1534, Text(SystemField(&S::DataFormat)),
                    "The format of the logger's data lines: Default separates the values with "
                    "blanks, CSV with commas.")
                    .Choice(DataFormats, false)
                    .Save(19),
                Row("RS485", 1074, Flag(SystemField(&S::RS485)),
                    "Whether the logger's RS485 is switched on, as the logger reported it.")
                    .ReadOnly()
                    .Save(18),
                Row("RS485Address", 1535, Text(SystemField(&S::RS485Address)),
                    "The logger's RS485 address.")
                    .Save(17),
                Row("EWS", 1075, Flag(SystemField(&S::EWS)),
                    "Switches the logger's early-warning system on: the rules of the EWS form "
                    "and their SMS messages.")
                    .Save(20),
                datePart("day", 1536, &DateText::Day, 13),
                datePart("month", 1537, &DateText::Month, 14),
                datePart("year", 1538, &DateText::Year, 15),
                timePart("hour", 1539, &TimeText::Hour, 10),
                timePart("minute", 1540, &TimeText::Minute, 11),
                timePart("second", 1541, &TimeText::Second, 12),
                Row("Set Time", 1109, Flag(SystemField(&S::SetTime)),
                    "Send also sets the logger's clock to the date and time typed here; ticked, "
                    "it takes the place of Set System Time.")
                    .Beside("Time")
                    .Save(16),
            },
            {}};
}

SettingsTable BuildModem() {
    using M = ModemSettings;
    using OnTime = ModemOnTimeValue;
    const auto text = [](const char* label, int control, std::string M::*member,
                         const char* meaning) -> SettingRow {
        return Row(label, control, Text(ModemField(member)), meaning);
    };
    // In the order the form saves them: the numbers first, so a rejected one stops the save
    // before any text or PC COM setting of the form is stored.
    return {
        ModemForm,
        {
            Row("ModemInterval", 1058, Float(ModemField(&M::ModemInterval)), "The modem interval.")
                .Unit("hr"),
            Row("ModemOnTime", 1060, Unsigned(ModemField(&M::ModemOnTime, &OnTime::Hour)),
                "The hour of the day at which the logger switches its modem on.")
                .Cell("hour"),
            // Kept as the logger reported it: 0 after a new document.
            Row("ModemOnTime", 1069, Unsigned(ModemField(&M::ModemOnTime, &OnTime::Minute)),
                "The minute at which the logger switches its modem on, as the logger reported "
                "it.")
                .Cell("minute")
                .ReadOnly(),
            Row("ModemOnDuration", 1061, Unsigned(ModemField(&M::ModemOnDuration)),
                "How long the modem stays switched on.")
                .Unit("min"),
            Row("TimeZone", 1075, Signed(ModemField(&M::TimeZone)), "The logger's time zone.")
                .Unit("hr"),
            Row("ModemPIN", 1062, Text(ModemField(&M::ModemPIN)),
                "The PIN of the modem's SIM card.")
                .Secret(),
            text("APN", 1063, &M::APN, "The APN of the modem's mobile data connection."),
            text("IP", 1064, &M::IP, "The modem's IP setting."),
            text("UserName", 1072, &M::UserName,
                 "The user name with which the logger sends its data by e-mail or FTP."),
            Row("Password", 1073, Text(ModemField(&M::Password)),
                "The password with which the logger sends its data by e-mail or FTP.")
                .Secret(),
            text("EmailFrom", 1065, &M::EmailFrom, "The sender's address of the logger's e-mail."),
            text("EmailTo", 1070, &M::EmailTo, "The address the logger's e-mail goes to."),
            text("TimeServer", 1074, &M::TimeServer, "The time server the logger uses."),
            Row("ModemMode", 1109, Text(ModemField(&M::ModemMode)),
                "How the logger's data leave it: by e-mail (EMAIL) or by FTP.")
                .Choice(ModemModes, true),
            text("SMS Center", 1067, &M::SmsCenter,
                 "The number of the SMS service centre the modem sends its messages through."),
            text("IPConnect", 1076, &M::IPConnect,
                 "Part of the connection used to configure the logger remotely (IPConnect)."),
            text("IPConfig", 1077, &M::IPConfig,
                 "Part of the connection used to configure the logger remotely (IPConfig)."),
            text("UserNameConfig", 1068, &M::UserNameConfig,
                 "The user name of the connection used to configure the logger remotely."),
            Row("PasswordConfig", 1071, Text(ModemField(&M::PasswordConfig)),
                "The password of the connection used to configure the logger remotely.")
                .Secret(),
            text("UserNameApn", 1078, &M::UserNameApn,
                 "The user name of the modem's mobile data connection (its APN)."),
            Row("PasswordApn", 1079, Text(ModemField(&M::PasswordApn)),
                "The password of the modem's mobile data connection (its APN).")
                .Secret(),
        },
        // The form shows the connection settings before the time server and the time zone.
        {0, 1, 2, 3, 5, 6, 7, 10, 11, 8, 9, 12, 4, 13, 14, 15, 16, 17, 18, 19, 20},
    };
}

// The OUTPUT and POLY boxes every input row shows: what the logger assigned to the channel.
SettingRow AssignedOutput(std::string channel, int control, FieldBinding binding,
                          std::function<bool(const ConfigurationModel&)> inUse) {
    return Row(std::move(channel), control, std::move(binding),
               "The output the logger feeds from this input, as the logger reported it; O0 "
               "means none. The logger assigns it: the form only shows it.")
        .InChannel("OUTPUT", std::move(inUse))
        .Range("O0 (none) or O1 to O32")
        .ReadOnly();
}

SettingRow AssignedPoly(std::string channel, int control, FieldBinding binding,
                        std::function<bool(const ConfigurationModel&)> inUse) {
    SettingRow row = Row(std::move(channel), control, std::move(binding),
                         "The polynomial the logger applies to this input, as the logger "
                         "reported it. The logger assigns it: the form only shows it.")
                         .InChannel("POLY", std::move(inUse))
                         .Range("P1 to P16")
                         .ReadOnly();
    for (int p = 1; p <= Polynomials; ++p) row.choices.push_back("P" + std::to_string(p));
    row.closedList = true;
    return row;
}

SettingsTable BuildDigital() {
    using D = DigitalInput;
    SettingsTable table{DigitalForm, {}, {}};
    for (std::size_t k = 0; k < DigitalChannels; ++k) {
        const controls::DigitalRowNumbers& n = controls::DigitalRows[k];
        const std::string din = "DIN" + std::to_string(k + 1);
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Digital, k, member);
        };
        const auto measured = [k](const ConfigurationModel& m) {
            return m.Digital[k].Measure == 1;
        };
        table.rows.push_back(Row(din, n.measure, brevant::Flag(field(&D::Measure)),
                                 "The logger measures this digital input.")
                                 .InChannel("MEASURE", measured));
        table.rows.push_back(Row(din, n.type, Text(field(&D::Type)),
                                 "What the input measures: a frequency (FREQ), a count of pulses "
                                 "(COUNT) or a time (TIME).")
                                 .Choice(DigitalTypes, true)
                                 .InChannel("TYPE", measured));
        table.rows.push_back(AssignedOutput(din, n.output, Text(field(&D::Output)), measured));
        table.rows.push_back(Row(din, n.sensor, Text(field(&D::Sensor)),
                                 "The sensor on this input, from the sensor catalogue. Choosing "
                                 "one ticks MEASURE and sets TYPE from the sensor's definition; "
                                 "the name itself stays on the PC.")
                                 .OpenChoice("a sensor of the catalogue offered on this input, "
                                             "or empty")
                                 .InChannel("SENSOR", measured));
        table.rows.push_back(AssignedPoly(din, n.poly, Text(field(&D::Poly)), measured));
    }
    return table;
}

SettingsTable BuildAnalog() {
    using A = AnalogInput;
    SettingsTable table{AnalogForm, {}, {}};
    for (std::size_t k = 0; k < AnalogChannels; ++k) {
        const controls::AnalogRowNumbers& n = controls::AnalogRows[k];
        const int channel = static_cast<int>(k) + 1;
        const std::string ain = "AIN" + std::to_string(channel);
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Analog, k, member);
        };
        const auto measured = [k](const ConfigurationModel& m) { return m.Analog[k].Measure == 1; };
        // Saved channel by channel: MEASURE, then VECT or RATIO, POLARITY and RANGE, then the
        // rest as the columns stand.
        const int save = channel * 10;
        table.rows.push_back(Row(ain, n.measure, brevant::Flag(field(&A::Measure)),
                                 "The logger measures this analog input.")
                                 .InChannel("MEASURE", measured)
                                 .Save(save + 1));
        if (HasFixedRange(channel)) {
            table.rows.push_back(Row(ain, n.vect, brevant::Flag(field(&A::Vect)),
                                     "The input's VECT flag. It is set from the sensor chosen in "
                                     "SENSOR; the form does not let it be ticked by hand.")
                                     .InChannel("VECT", measured)
                                     .ReadOnly()
                                     .Save(save + 2));
        } else {
            table.rows.push_back(
                Row(ain, n.polarity, Text(field(&A::Polarity)),
                    "Whether the input is measured bipolar (BIP) or unipolar (UNIP).")
                    .Choice(Polarities, true)
                    .InChannel("POLARITY", measured)
                    .Save(save + 3));
            table.rows.push_back(Row(ain, n.range, Text(field(&A::Range)),
                                     "The input range: the largest voltage the input measures. "
                                     "AIN1 to AIN8 always measure 2500 mV.")
                                     .Choice(AnalogRanges, true)
                                     .Unit("mV")
                                     .InChannel("RANGE", measured)
                                     .Save(save + 4));
            table.rows.push_back(Row(ain, n.ratio, brevant::Flag(field(&A::Ratio)),
                                     "The input's RATIO flag, set from the chosen sensor or by "
                                     "hand.")
                                     .InChannel("RATIO", measured)
                                     .Save(save + 2));
        }
        SettingRow output = AssignedOutput(ain, n.output, Text(field(&A::Output)), measured);
        output.saveOrder = save + 5;
        table.rows.push_back(std::move(output));
        table.rows.push_back(Row(ain, n.sensor, Text(field(&A::Sensor)),
                                 "The sensor on this input, from the sensor catalogue. Choosing "
                                 "one ticks MEASURE and sets the input's other settings from the "
                                 "sensor's definition; the name itself stays on the PC.")
                                 .OpenChoice("a sensor of the catalogue offered on this input, "
                                             "or empty")
                                 .InChannel("SENSOR", measured)
                                 .Save(save + 6));
        SettingRow poly = AssignedPoly(ain, n.poly, Text(field(&A::Poly)), measured);
        poly.saveOrder = save + 7;
        table.rows.push_back(std::move(poly));
    }
    return table;
}

SettingsTable BuildRules() {
    using W = WarningRule;
    SettingsTable table{EwsForm, {}, {}};
    std::vector<std::string> outputs{"0"};
    for (int o = 1; o <= OutputChannels; ++o) outputs.push_back("O" + std::to_string(o));
    for (std::size_t k = 0; k < WarningRules; ++k) {
        const controls::RuleControls& n = controls::RuleNumbers[k];
        const std::string rule = "Rule " + std::to_string(k + 1);
        const auto text = [k](std::string W::*member) {
            return Text(ChannelField(&ConfigurationModel::Warnings, k, member));
        };
        const auto active = [k](const ConfigurationModel& m) {
            const std::string& type = m.Warnings[k].Type;
            return !type.empty() && type != "NONE";
        };
        SettingRow input = Row(rule, n.input, text(&W::Input),
                               "The output this early-warning rule watches; 0 means none.")
                               .OpenChoice("0 (none) or O1 to O32")
                               .InChannel("INPUT", active);
        input.choices = outputs;
        input.closedList = true;
        table.rows.push_back(std::move(input));
        table.rows.push_back(Row(rule, n.type, text(&W::Type),
                                 "The kind of warning; NONE switches the rule off. MORE and LESS "
                                 "can produce many SMS messages.")
                                 .Choice(WarningTypes, true)
                                 .InChannel("TYPE", active));
        table.rows.push_back(Row(rule, n.logInt, text(&W::LogInt),
                                 "One of the rule's two intervals (LOGINT), sent as typed.")
                                 .InChannel("LOGINT", active));
        table.rows.push_back(Row(rule, n.modemInt, text(&W::ModemInt),
                                 "One of the rule's two intervals (MODEMINT), sent as typed.")
                                 .InChannel("MODEMINT", active));
        table.rows.push_back(Row(rule, n.alarm, text(&W::Alarm), "The rule's alarm text.")
                                 .InChannel("ALARM", active));
        table.rows.push_back(Row(rule, n.units, text(&W::Units), "The units of the rule's alarm.")
                                 .InChannel("UNITS", active));
        for (std::size_t t = 0; t < SmsNumberCount; ++t) {
            const std::string number = std::to_string(t + 1);
            table.rows.push_back(Row(rule, controls::FlagNumbers[k][t],
                                     brevant::Flag([k, t](ConfigurationModel& m) -> int32_t& {
                                         return m.Warnings.at(k).T.at(t);
                                     }),
                                     "The rule's flag T" + number +
                                         ", one of sixteen: one for each SMS number, T" + number +
                                         " for SMS Number" + number + ".")
                                     .InChannel("T" + number, active));
        }
    }
    return table;
}

SettingsTable BuildSmsNumbers() {
    SettingsTable table{EwsForm, {}, {}};
    for (std::size_t s = 0; s < SmsNumberCount; ++s) {
        const std::string number = std::to_string(s + 1);
        SettingRow row = Row(
            "SMS Number" + number, controls::SmsNumbers[s],
            Text([s](ConfigurationModel& m) -> std::string& { return m.Modem.SmsNumbers.at(s); }),
            "SMS Number" + number + ": the phone number that flag T" + number +
                " of the early-warning rules stands for.");
        row.name = "SMS " + number;
        row.inUse = [s](const ConfigurationModel& m) { return !m.Modem.SmsNumbers[s].empty(); };
        table.rows.push_back(std::move(row));
    }
    return table;
}

SettingsTable BuildInternal() {
    using I = InternalInput;
    using controls::Operands;
    SettingsTable table{InternalForm, {}, {}};
    std::vector<std::string> outputs{"0"};
    for (int o = 1; o <= OutputChannels; ++o) outputs.push_back("O" + std::to_string(o));
    for (std::size_t k = 0; k < InternalChannels; ++k) {
        const controls::InternalRow& n = controls::InternalRows[k];
        const std::string iin = "IIN" + std::to_string(k + 1);
        const std::string quantity = InternalInputNames[k];
        const auto field = [k](std::string I::*member) {
            return Text(ChannelField(&ConfigurationModel::Internal, k, member));
        };
        const auto computed = [k](const ConfigurationModel& m) {
            const std::string& output = m.Internal[k].Output;
            return !output.empty() && output != "O0";
        };
        table.rows.push_back(AssignedOutput(iin, n.output, field(&I::Output), computed));
        const auto operand = [&](const char* which, int control, std::string I::*member) {
            SettingRow row =
                Row(iin, control, field(member),
                    std::string("The ") + (member == &I::Input1 ? "first" : "second") +
                        " output the logger computes " + quantity + " from; 0 means none.")
                    .OpenChoice("0 (none) or O1 to O32")
                    .InChannel(which, computed);
            row.choices = outputs;
            row.closedList = true;
            table.rows.push_back(std::move(row));
        };
        // Only the rows that compute a value from outputs carry their operands.
        if (n.operands == Operands::One || n.operands == Operands::Two)
            operand("INPUT1", n.input1, &I::Input1);
        if (n.operands == Operands::Two) operand("INPUT2", n.input2, &I::Input2);
    }
    return table;
}

SettingsTable BuildOutputs() {
    using O = OutputChannel;
    SettingsTable table{OutputForm, {}, {}};
    for (std::size_t k = 0; k < OutputChannels; ++k) {
        const controls::OutputNumbers& n = controls::OutputRowNumbers[k];
        const std::string out = "OUT" + std::to_string(k + 1);
        const auto text = [k](std::string O::*member) {
            return Text(ChannelField(&ConfigurationModel::Outputs, k, member));
        };
        const auto flag = [k](int32_t O::*member) {
            return brevant::Flag(ChannelField(&ConfigurationModel::Outputs, k, member));
        };
        const auto used = [k](const ConfigurationModel& m) {
            const O& o = m.Outputs[k];
            return o.Input != "0" || o.Min == 1 || o.Max == 1 || o.Sdev == 1;
        };
        // The form fills the list with the inputs configured now.
        table.rows.push_back(
            Row(out, n.input, text(&O::Input),
                "The input the logger computes this output from; 0 means none. The list offers "
                "the inputs configured now: A, D or I and the channel number (with _ and the "
                "sensor's name), or S, the channel number, _ and a value of the serial driver. "
                "Choosing an input with a sensor copies the sensor's coefficients into the first "
                "free polynomial.")
                .OpenChoice("0 (none) or an input the list offers")
                .InChannel("INPUT", used));
        table.rows.push_back(Row(out, n.min, flag(&O::Min),
                                 "The logger also keeps the output's minimum (a Min column in "
                                 "the live view).")
                                 .InChannel("MIN", used));
        table.rows.push_back(Row(out, n.max, flag(&O::Max),
                                 "The logger also keeps the output's maximum (a Max column in "
                                 "the live view).")
                                 .InChannel("MAX", used));
        table.rows.push_back(Row(out, n.sdev, flag(&O::Sdev),
                                 "The logger also keeps the output's standard deviation (a Stdev "
                                 "column in the live view).")
                                 .InChannel("SDEV", used));
        table.rows.push_back(Row(out, n.vect, flag(&O::Vect), "The output is a vector value.")
                                 .InChannel("VECT", used));
        SettingRow poly = Row(out, n.poly, text(&O::Poly),
                              "The polynomial the logger applies to the output's value. P1 "
                              "passes the value through unchanged unless its coefficients were "
                              "changed.")
                              .OpenChoice("P1 to P16")
                              .InChannel("POLY", used);
        for (int p = 1; p <= Polynomials; ++p) poly.choices.push_back("P" + std::to_string(p));
        poly.closedList = true;
        table.rows.push_back(std::move(poly));
        table.rows.push_back(Row(out, n.alias, text(&O::Alias),
                                 "The output's name; it heads the output's column in the live "
                                 "view.")
                                 .InChannel("Alias", used));
    }
    return table;
}

SettingsTable BuildPolynomials() {
    static constexpr std::array<float Polynomial::*, 4> Coefficients = {
        &Polynomial::A0, &Polynomial::A1, &Polynomial::A2, &Polynomial::A3};
    static constexpr std::array<const char*, 4> Terms = {"constant term", "factor of x",
                                                         "factor of x²", "factor of x³"};
    SettingsTable table{OutputForm, {}, {}};
    for (std::size_t p = 0; p < Polynomials; ++p) {
        const std::string name = "P" + std::to_string(p + 1);
        const auto used = [p](const ConfigurationModel& m) {
            const Polynomial& poly = m.Polys[p];
            return poly.A0 != 0.0f || poly.A1 != 0.0f || poly.A2 != 0.0f || poly.A3 != 0.0f;
        };
        for (std::size_t a = 0; a < 4; ++a) {
            const std::string coefficient = "A" + std::to_string(a);
            table.rows.push_back(
                Row(name, controls::CoefficientNumber(static_cast<int>(p), static_cast<int>(a)),
                    Float(ChannelField(&ConfigurationModel::Polys, p, Coefficients[a])),
                    "Coefficient " + coefficient + " of polynomial " + name + ", its " + Terms[a] +
                        ": " + name +
                        " = A0 + A1·x + A2·x² + A3·x³, where x is the value of an "
                        "input or output that uses " +
                        name + ".")
                    .InChannel("a" + std::to_string(a), used));
        }
    }
    return table;
}

SettingsTable BuildSerial() {
    using S = SerialInput;
    SettingsTable table{SerialForm, {}, {}};
    for (std::size_t k = 0; k < SerialChannels; ++k) {
        const controls::SerialRowNumbers& n = controls::SerialRows[k];
        const std::string sin = "SIN" + std::to_string(k + 1);
        const auto text = [k](std::string S::*member) {
            return Text(ChannelField(&ConfigurationModel::Serial, k, member));
        };
        const auto read = [k](const ConfigurationModel& m) { return m.Serial[k].Measure == 1; };
        table.rows.push_back(
            Row(sin, n.measure,
                brevant::Flag(ChannelField(&ConfigurationModel::Serial, k, &S::Measure)),
                "The logger reads the instrument on this serial input.")
                .InChannel("MEASURE", read));
        table.rows.push_back(Row(sin, n.com, text(&S::Com),
                                 "The logger's own serial port the instrument is connected to.")
                                 .Choice(SerialInputPorts, true)
                                 .InChannel("COM", read));
        table.rows.push_back(
            Row(sin, n.baudRate, text(&S::BaudRate), "The line speed of the instrument.")
                .Choice(SerialInputBaudRates, true)
                .Unit("bps")
                .InChannel("BRATE", read));
        table.rows.push_back(Row(sin, n.bits, text(&S::Bits), "The instrument's data bits.")
                                 .Choice(SerialDataBits, true)
                                 .InChannel("BITS", read));
        table.rows.push_back(Row(sin, n.parity, text(&S::Parity), "The instrument's parity.")
                                 .Choice(SerialParities, true)
                                 .InChannel("PARITY", read));
        table.rows.push_back(Row(sin, n.stopBits, text(&S::StopBits), "The instrument's stop bits.")
                                 .Choice(SerialStopBits, true)
                                 .InChannel("STOPB", read));
        // The form fills the list with the drivers the logger reported.
        table.rows.push_back(Row(sin, n.driver, text(&S::Driver),
                                 "The logger's driver that talks to the instrument: one of the "
                                 "drivers the logger reported at the last Retrieve, or NONE.")
                                 .OpenChoice("a driver the logger reported, or NONE")
                                 .InChannel("DRIVER", read));
        table.rows.push_back(
            Row(sin, n.address, text(&S::Address), "The instrument's device address.")
                .InChannel("ADDRESS", read));
    }
    return table;
}

}  // namespace

const SettingsTable& AnalogSettingsTable() {
    static const SettingsTable table = BuildAnalog();
    return table;
}

const SettingsTable& RuleSettingsTable() {
    static const SettingsTable table = BuildRules();
    return table;
}

const SettingsTable& SmsNumberSettingsTable() {
    static const SettingsTable table = BuildSmsNumbers();
    return table;
}

const SettingsTable& InternalSettingsTable() {
    static const SettingsTable table = BuildInternal();
    return table;
}

const SettingsTable& OutputSettingsTable() {
    static const SettingsTable table = BuildOutputs();
    return table;
}

const SettingsTable& PolynomialSettingsTable() {
    static const SettingsTable table = BuildPolynomials();
    return table;
}

const SettingsTable& SerialSettingsTable() {
    static const SettingsTable table = BuildSerial();
    return table;
}

const SettingsTable& DigitalSettingsTable() {
    static const SettingsTable table = BuildDigital();
    return table;
}

const SettingsTable& SystemSettingsTable() {
    static const SettingsTable table = BuildSystem();
    return table;
}

const SettingsTable& ModemSettingsTable() {
    static const SettingsTable table = BuildModem();
    return table;
}

std::vector<const SettingRow*> InSaveOrder(const SettingsTable& table) {
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : table.rows) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const SettingRow* a, const SettingRow* b) {
        return a->saveOrder < b->saveOrder;
    });
    return rows;
}

std::vector<const SettingRow*> InLayoutOrder(const SettingsTable& table) {
    std::vector<const SettingRow*> rows;
    if (table.layout.empty()) {
        for (const SettingRow& row : table.rows) rows.push_back(&row);
    } else {
        for (std::size_t index : table.layout) rows.push_back(&table.rows.at(index));
    }
    return rows;
}

}  // namespace brevant
