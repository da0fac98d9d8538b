// The System and Modem forms' tables: the logger's own settings, its clock and its modem.
#include "model/settingstables.h"

#include <string>
#include <utility>

#include "model/formcontrols.h"
#include "model/tablerow.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

// Builds the System form's table of 21 rows. Their Save numbers run 1 to 21 with none repeated.
// InSaveOrder therefore yields Vref (1), then MeasInterval, MeasDelay, LogInterval and RepInterval
// (2 to 5), then SN, Name and the two serial speeds. The time comes before the date (hour 10 to
// second 12, day 13 to year 15), then Set Time, the RS485 rows, DataFormat, EWS and Firmware (21).
// The layout list is empty, so InLayoutOrder shows the rows as written here, Date before Time.
SettingsTable BuildSystem() {
    using S = SystemSettings;
    // This is the shared tail of all six date and time meanings: datePart("day", ...) prefixes
    // "The day" to it. It is captured by reference, which holds because the lambdas are called
    // only while BuildSystem runs.
    const std::string clock =
        " of the logger's clock, as the logger reported it or as typed. Send sets the logger's "
        "clock to the typed date and time when Set Time is ticked.";
    // Makes one row of the Date group. All three rows share the label Date, so they stand together
    // in the layout, and the cell tells day, month and year apart. part picks which member of the
    // Date value the row is bound to. For example, datePart("month", 1537, &DateText::Month, 14)
    // gives control 1537, cell month, saved fourteenth.
    const auto datePart = [&clock](const char* cell, int control, std::string DateText::*part,
                                   int save) -> SettingRow {
        // Every row of the group gets the same range wording; only the cell, control, member and
        // save place differ.
        return TableRow("Date", control, Text(SystemField(&S::Date, part)),
                        std::string("The ") + cell + clock)
            .Cell(cell)
            .Range("a number, sent as typed")
            .Save(save);
    };
    // Builds the Time group the same way from TimeText's hour, minute and second. Their save
    // places 10 to 12 come before the date's 13 to 15, although the table lists the date first.
    const auto timePart = [&clock](const char* cell, int control, std::string TimeText::*part,
                                   int save) -> SettingRow {
        return TableRow("Time", control, Text(SystemField(&S::Time, part)),
                        std::string("The ") + cell + clock)
            .Cell(cell)
            .Range("a number, sent as typed")
            .Save(save);
    };
    // The numbers are saved first, so a rejected one stops the save before any text, flag or
    // PC COM setting of the form is stored.
    return {
        SystemForm,
        {
            TableRow("SN", 1525, Text(SystemField(&S::SN)),
                     "The logger's serial number, as the logger reported it; its fifth and sixth "
                     "digits name the logger's model.")
                .Range("")
                .ReadOnly()
                .Save(6),
            TableRow("Firmware", 1542, Text(SystemField(&S::Firmware)),
                     "The logger's firmware version, as the logger reported it.")
                .Range("")
                .ReadOnly()
                .Save(21),
            TableRow("Name", 1526, Text(SystemField(&S::Name)), "The station's name.").Save(7),
            TableRow("MeasInterval", 1527, Signed(SystemField(&S::MeasInterval)),
                     "The measuring interval: how often the logger measures its inputs.")
                .Unit("sec")
                .Save(2),
            TableRow("MeasDelay", 1528, Byte(SystemField(&S::MeasDelay)), "The measuring delay.")
                .Unit("sec")
                .Save(3),
            TableRow("LogInterval", 1529, Signed(SystemField(&S::LogInterval)),
                     "The logging interval: how often the logger stores its outputs.")
                .Unit("sec")
                .Save(4),
            TableRow("RepInterval", 1530, Signed(SystemField(&S::RepInterval)),
                     "The logger's RepInterval.")
                .Unit("sec")
                .Save(5),
            TableRow("Vref", 1531, Float(SystemField(&S::Vref)),
                     "The logger's reference voltage, as the logger reported it.")
                .Unit("mV")
                .Range("")
                .ReadOnly()
                .Save(1),
            TableRow("Serial1", 1532, Text(SystemField(&S::Serial1)),
                     "The speed of the logger's serial port 1.")
                .Choice(LoggerBaudRates, true)
                .Unit("bps")
                .Save(8),
            TableRow("Serial2", 1533, Text(SystemField(&S::Serial2)),
                     "The speed of the logger's serial port 2, the line to the PC: after a Send "
                     "the logger answers at this speed.")
                .Choice(LoggerBaudRates, true)
                .Unit("bps")
                .Save(9),
            // A typed code the list does not hold is sent as it stands.
            TableRow("DataFormat", 1534, Text(SystemField(&S::DataFormat)),
                     "The format of the logger's data lines: Default separates the values with "
                     "blanks, CSV with commas.")
                .Choice(DataFormats, false)
                .Save(19),
            TableRow("RS485", 1074, Flag(SystemField(&S::RS485)),
                     "Whether the logger's RS485 is switched on, as the logger reported it.")
                .ReadOnly()
                .Save(18),
            TableRow("RS485Address", 1535, Text(SystemField(&S::RS485Address)),
                     "The logger's RS485 address.")
                .Save(17),
            TableRow("EWS", 1075, Flag(SystemField(&S::EWS)),
                     "Switches the logger's early-warning system on: the rules of the EWS form "
                     "and their SMS messages.")
                .Save(20),
            datePart("day", 1536, &DateText::Day, 13),
            datePart("month", 1537, &DateText::Month, 14),
            datePart("year", 1538, &DateText::Year, 15),
            timePart("hour", 1539, &TimeText::Hour, 10),
            timePart("minute", 1540, &TimeText::Minute, 11),
            timePart("second", 1541, &TimeText::Second, 12),
            TableRow("Set Time", 1109, Flag(SystemField(&S::SetTime)),
                     "Send also sets the logger's clock to the date and time typed here; ticked, "
                     "it takes the place of Set System Time.")
                .Beside("Time")
                .Save(16),
        },
        {}};
}

// Builds the Modem form's table of 21 rows. No row calls Save; the rows are written in the order
// the comment below names as the save order. The layout list moves rows for the form: EmailFrom
// and EmailTo (rows 10 and 11) are shown before UserName and Password (8 and 9), and TimeZone (row
// 4) after TimeServer (row 12). Every index from 0 to 20 appears once. Control numbers belong to
// one form: 1074, 1075 and 1109 also name controls of the System form.
SettingsTable BuildModem() {
    using M = ModemSettings;
    using OnTime = ModemOnTimeValue;
    // Makes a plain text row with only a label, control, field and meaning. Rows that need more,
    // such as the four marked Secret or ModemMode with its closed list, call TableRow themselves.
    const auto text = [](const char* label, int control, std::string M::*member,
                         const char* meaning) -> SettingRow {
        return TableRow(label, control, Text(ModemField(member)), meaning);
    };
    // In the order the form saves them: the numbers first, so a rejected one stops the save
    // before any text or PC COM setting of the form is stored.
    return {
        ModemForm,
        {
            TableRow("ModemInterval", 1058, Float(ModemField(&M::ModemInterval)),
                     "The modem interval.")
                .Unit("hr"),
            TableRow("ModemOnTime", 1060, Unsigned(ModemField(&M::ModemOnTime, &OnTime::Hour)),
                     "The hour of the day at which the logger switches its modem on.")
                .Cell("hour"),
            // Kept as the logger reported it: 0 after a new document.
            TableRow("ModemOnTime", 1069, Unsigned(ModemField(&M::ModemOnTime, &OnTime::Minute)),
                     "The minute at which the logger switches its modem on, as the logger reported "
                     "it.")
                .Cell("minute")
                .ReadOnly(),
            TableRow("ModemOnDuration", 1061, Unsigned(ModemField(&M::ModemOnDuration)),
                     "How long the modem stays switched on.")
                .Unit("min"),
            TableRow("TimeZone", 1075, Signed(ModemField(&M::TimeZone)), "The logger's time zone.")
                .Unit("hr"),
            TableRow("ModemPIN", 1062, Text(ModemField(&M::ModemPIN)),
                     "The PIN of the modem's SIM card.")
                .Secret(),
            text("APN", 1063, &M::APN, "The APN of the modem's mobile data connection."),
            text("IP", 1064, &M::IP, "The modem's IP setting."),
            text("UserName", 1072, &M::UserName,
                 "The user name with which the logger sends its data by e-mail or FTP."),
            TableRow("Password", 1073, Text(ModemField(&M::Password)),
                     "The password with which the logger sends its data by e-mail or FTP.")
                .Secret(),
            text("EmailFrom", 1065, &M::EmailFrom, "The sender's address of the logger's e-mail."),
            text("EmailTo", 1070, &M::EmailTo, "The address the logger's e-mail goes to."),
            text("TimeServer", 1074, &M::TimeServer, "The time server the logger uses."),
            TableRow("ModemMode", 1109, Text(ModemField(&M::ModemMode)),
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
            TableRow("PasswordConfig", 1071, Text(ModemField(&M::PasswordConfig)),
                     "The password of the connection used to configure the logger remotely.")
                .Secret(),
            text("UserNameApn", 1078, &M::UserNameApn,
                 "The user name of the modem's mobile data connection (its APN)."),
            TableRow("PasswordApn", 1079, Text(ModemField(&M::PasswordApn)),
                     "The password of the modem's mobile data connection (its APN).")
                .Secret(),
        },
        // The form shows the connection settings before the time server and the time zone.
        {0, 1, 2, 3, 5, 6, 7, 10, 11, 8, 9, 12, 4, 13, 14, 15, 16, 17, 18, 19, 20},
    };
}

}  // namespace

// The table is built once, on the first call, as a function-local static whose initialisation C++
// runs once even across threads. It lasts for the rest of the program, so the row pointers that
// InSaveOrder and InLayoutOrder return into it stay valid.
const SettingsTable& SystemSettingsTable() {
    static const SettingsTable table = BuildSystem();
    return table;
}

// The Modem table is built and kept the same way.
const SettingsTable& ModemSettingsTable() {
    static const SettingsTable table = BuildModem();
    return table;
}

}  // namespace brevant
