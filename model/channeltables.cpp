// The grid forms' tables: the analog, digital, serial and internal inputs, the outputs and
// their polynomials, channel by channel.
#include "model/settingstables.h"

#include <string>
#include <utility>

#include "model/formcontrols.h"
#include "model/tablerow.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

// The OUTPUT and POLY boxes every input row shows: what the logger assigned to the channel.
SettingRow AssignedOutput(std::string channel, int control, FieldBinding binding,
                          std::function<bool(const ConfigurationModel&)> inUse) {
    // Builds the read-only OUTPUT row shared by the digital, analog and internal tables. The
    // caller's predicate is handed to InChannel unchanged, so each table decides for itself when
    // the channel counts as in use.
    return TableRow(std::move(channel), control, std::move(binding),
                    "The output the logger feeds from this input, as the logger reported it; O0 "
                    "means none. The logger assigns it: the form only shows it.")
        .InChannel("OUTPUT", std::move(inUse))
        .Range("O0 (none) or O1 to O32")
        .ReadOnly();
}

// Like AssignedOutput, but for the POLY column. The row also gets a closed choice list, so only
// the listed polynomial names can be picked.
SettingRow AssignedPoly(std::string channel, int control, FieldBinding binding,
                        std::function<bool(const ConfigurationModel&)> inUse) {
    SettingRow row = TableRow(std::move(channel), control, std::move(binding),
                              "The polynomial the logger applies to this input, as the logger "
                              "reported it. The logger assigns it: the form only shows it.")
                         .InChannel("POLY", std::move(inUse))
                         .Range("P1 to P16")
                         .ReadOnly();
    // The choices are added after the builder chain, one per polynomial from P1 up to
    // P<Polynomials>. With closedList set, no other text fits the list.
    for (int p = 1; p <= Polynomials; ++p) row.choices.push_back("P" + std::to_string(p));
    row.closedList = true;
    return row;
}

// Each digital channel gets five rows in a fixed order: MEASURE, TYPE, OUTPUT, SENSOR, POLY. The
// rows are named DIN1, DIN2, … after the 1-based channel, while k stays 0-based for both the
// control numbers and the model's array.
SettingsTable BuildDigital() {
    using D = DigitalInput;
    SettingsTable table{DigitalForm, {}, {}};
    for (std::size_t k = 0; k < DigitalChannels; ++k) {
        const controls::DigitalRowNumbers& n = controls::DigitalRows[k];
        const std::string din = "DIN" + std::to_string(k + 1);
        // The lambda is generic over the member pointer, so one helper binds any field of
        // Digital[k]. Capturing k by value ties every binding to this channel after the loop moves
        // on.
        const auto field = [k](auto member) {
            return ChannelField(&ConfigurationModel::Digital, k, member);
        };
        // A channel counts as measured only when Measure is exactly 1; 0 or any other value leaves
        // it unmeasured. All five rows of the channel share this one predicate.
        const auto measured = [k](const ConfigurationModel& m) {
            return m.Digital[k].Measure == 1;
        };
        table.rows.push_back(TableRow(din, n.measure, brevant::Flag(field(&D::Measure)),
                                      "The logger measures this digital input.")
                                 .InChannel("MEASURE", measured));
        table.rows.push_back(
            TableRow(din, n.type, Text(field(&D::Type)),
                     "What the input measures: a frequency (FREQ), a count of pulses "
                     "(COUNT) or a time (TIME).")
                .Choice(DigitalTypes, true)
                .InChannel("TYPE", measured));
        table.rows.push_back(AssignedOutput(din, n.output, Text(field(&D::Output)), measured));
        // OpenChoice gives a suggested list but does not close it. This leaves the SENSOR value
        // free text, unlike TYPE.
        table.rows.push_back(
            TableRow(din, n.sensor, Text(field(&D::Sensor)),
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

// An analog channel with a fixed range gets a VECT row in place of the POLARITY, RANGE and RATIO
// rows. Every analog channel gets MEASURE, OUTPUT, SENSOR and POLY.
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
        table.rows.push_back(TableRow(ain, n.measure, brevant::Flag(field(&A::Measure)),
                                      "The logger measures this analog input.")
                                 .InChannel("MEASURE", measured)
                                 .Save(save + 1));
        // The channel number passed here is 1-based, not k.
        if (HasFixedRange(channel)) {
            table.rows.push_back(
                TableRow(ain, n.vect, brevant::Flag(field(&A::Vect)),
                         "The input's VECT flag. It is set from the sensor chosen in "
                         "SENSOR; the form does not let it be ticked by hand.")
                    .InChannel("VECT", measured)
                    .ReadOnly()
                    .Save(save + 2));
        } else {
            table.rows.push_back(
                TableRow(ain, n.polarity, Text(field(&A::Polarity)),
                         "Whether the input is measured bipolar (BIP) or unipolar (UNIP).")
                    .Choice(Polarities, true)
                    .InChannel("POLARITY", measured)
                    .Save(save + 3));
            table.rows.push_back(
                TableRow(ain, n.range, Text(field(&A::Range)),
                         "The input range: the largest voltage the input measures. "
                         "AIN1 to AIN8 always measure 2500 mV.")
                    .Choice(AnalogRanges, true)
                    .Unit("mV")
                    .InChannel("RANGE", measured)
                    .Save(save + 4));
            // RATIO is pushed after RANGE, so it sits after RANGE in the table. Its save number is
            // +2, which is the slot VECT takes on fixed-range channels; only one of the two ever
            // exists on a channel, so the number stays unique.
            table.rows.push_back(
                TableRow(ain, n.ratio, brevant::Flag(field(&A::Ratio)),
                         "The input's RATIO flag, set from the chosen sensor or by "
                         "hand.")
                    .InChannel("RATIO", measured)
                    .Save(save + 2));
        }
        // AssignedOutput sets no save order, so it is written straight onto the returned row; for
        // AIN3 that is 35.
        SettingRow output = AssignedOutput(ain, n.output, Text(field(&A::Output)), measured);
        output.saveOrder = save + 5;
        table.rows.push_back(std::move(output));
        table.rows.push_back(
            TableRow(ain, n.sensor, Text(field(&A::Sensor)),
                     "The sensor on this input, from the sensor catalogue. Choosing "
                     "one ticks MEASURE and sets the input's other settings from the "
                     "sensor's definition; the name itself stays on the PC.")
                .OpenChoice("a sensor of the catalogue offered on this input, "
                            "or empty")
                .InChannel("SENSOR", measured)
                .Save(save + 6));
        // POLY is handled the same way: save + 7 puts it last in the channel's block, e.g. 37 for
        // AIN3.
        SettingRow poly = AssignedPoly(ain, n.poly, Text(field(&A::Poly)), measured);
        poly.saveOrder = save + 7;
        table.rows.push_back(std::move(poly));
    }
    return table;
}

// Internal inputs have no MEASURE flag. Each channel gets an OUTPUT row, plus zero, one or two
// operand rows depending on the control table's Operands value.
SettingsTable BuildInternal() {
    using I = InternalInput;
    using controls::Operands;
    SettingsTable table{InternalForm, {}, {}};
    // The operand choices are "0" followed by O1 through O<OutputChannels>. The list is built
    // once, outside the channel loop, and copied into each operand row.
    std::vector<std::string> outputs{"0"};
    for (int o = 1; o <= OutputChannels; ++o) outputs.push_back("O" + std::to_string(o));
    for (std::size_t k = 0; k < InternalChannels; ++k) {
        const controls::InternalRow& n = controls::InternalRows[k];
        const std::string iin = "IIN" + std::to_string(k + 1);
        // The channel's name is copied into each operand's help text.
        const std::string quantity = InternalInputNames[k];
        const auto field = [k](std::string I::*member) {
            return Text(ChannelField(&ConfigurationModel::Internal, k, member));
        };
        // A channel counts as computed when the logger assigned it an output. An empty Output and
        // "O0" both count as not computed; "O5" counts as computed.
        const auto computed = [k](const ConfigurationModel& m) {
            const std::string& output = m.Internal[k].Output;
            return !output.empty() && output != "O0";
        };
        table.rows.push_back(AssignedOutput(iin, n.output, field(&I::Output), computed));
        // The lambda captures by reference and is called at once inside this loop pass, so iin,
        // quantity, field, computed and table are all still alive. Which member it binds decides
        // the word in the help: "first" for Input1, "second" for anything else.
        const auto operand = [&](const char* which, int control, std::string I::*member) {
            SettingRow row =
                TableRow(iin, control, field(member),
                         std::string("The ") + (member == &I::Input1 ? "first" : "second") +
                             " output the logger computes " + quantity + " from; 0 means none.")
                    .OpenChoice("0 (none) or O1 to O32")
                    .InChannel(which, computed);
            // These lines replace whatever list OpenChoice left and close it. Only "0" and the
            // output names are then accepted.
            row.choices = outputs;
            row.closedList = true;
            table.rows.push_back(std::move(row));
        };
        // Only the rows that compute a value from outputs carry their operands.
        if (n.operands == Operands::One || n.operands == Operands::Two)
            operand("INPUT1", n.input1, &I::Input1);
        // Any Operands value other than One or Two adds no operand row. When both rows are added,
        // INPUT1 always comes before INPUT2.
        if (n.operands == Operands::Two) operand("INPUT2", n.input2, &I::Input2);
    }
    return table;
}

// Each output gets seven rows: INPUT, MIN, MAX, SDEV, VECT, POLY, Alias.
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
        // An output counts as used when its Input is anything but "0", or when Min, Max or Sdev is
        // 1; Vect, Poly and Alias never make it used. For example, Input "0" with Max 1 is used.
        // An empty Input is not "0", so it counts as used too.
        const auto used = [k](const ConfigurationModel& m) {
            const O& o = m.Outputs[k];
            return o.Input != "0" || o.Min == 1 || o.Max == 1 || o.Sdev == 1;
        };
        // The form fills the list with the inputs configured now.
        table.rows.push_back(
            TableRow(
                out, n.input, text(&O::Input),
                "The input the logger computes this output from; 0 means none. The list offers "
                "the inputs configured now: A, D or I and the channel number (with _ and the "
                "sensor's name), or S, the channel number, _ and a value of the serial driver. "
                "Choosing an input with a sensor copies the sensor's coefficients into the first "
                "free polynomial.")
                .OpenChoice("0 (none) or an input the list offers")
                .InChannel("INPUT", used));
        table.rows.push_back(TableRow(out, n.min, flag(&O::Min),
                                      "The logger also keeps the output's minimum (a Min column in "
                                      "the live view).")
                                 .InChannel("MIN", used));
        table.rows.push_back(TableRow(out, n.max, flag(&O::Max),
                                      "The logger also keeps the output's maximum (a Max column in "
                                      "the live view).")
                                 .InChannel("MAX", used));
        table.rows.push_back(
            TableRow(out, n.sdev, flag(&O::Sdev),
                     "The logger also keeps the output's standard deviation (a Stdev "
                     "column in the live view).")
                .InChannel("SDEV", used));
        table.rows.push_back(TableRow(out, n.vect, flag(&O::Vect), "The output is a vector value.")
                                 .InChannel("VECT", used));
        // As with the input rows' POLY, the list is filled with P1 to P<Polynomials> after
        // OpenChoice and then closed.
        SettingRow poly =
            TableRow(out, n.poly, text(&O::Poly),
                     "The polynomial the logger applies to the output's value. P1 "
                     "passes the value through unchanged unless its coefficients were "
                     "changed.")
                .OpenChoice("P1 to P16")
                .InChannel("POLY", used);
        for (int p = 1; p <= Polynomials; ++p) poly.choices.push_back("P" + std::to_string(p));
        poly.closedList = true;
        table.rows.push_back(std::move(poly));
        table.rows.push_back(TableRow(out, n.alias, text(&O::Alias),
                                      "The output's name; it heads the output's column in the live "
                                      "view.")
                                 .InChannel("Alias", used));
    }
    return table;
}

// The polynomial table is tied to OutputForm, the same form as the outputs. Each polynomial gets
// four rows, a0 to a3, and the member pointers and term names are picked by the same index a.
SettingsTable BuildPolynomials() {
    static constexpr std::array<float Polynomial::*, 4> Coefficients = {
        &Polynomial::A0, &Polynomial::A1, &Polynomial::A2, &Polynomial::A3};
    static constexpr std::array<const char*, 4> Terms = {"constant term", "factor of x",
                                                         "factor of x²", "factor of x³"};
    SettingsTable table{OutputForm, {}, {}};
    for (std::size_t p = 0; p < Polynomials; ++p) {
        const std::string name = "P" + std::to_string(p + 1);
        // A polynomial counts as used when any coefficient is nonzero. An all-zero polynomial
        // counts as unused, and -0.0f compares equal to 0.0f, so it counts as zero too.
        const auto used = [p](const ConfigurationModel& m) {
            const Polynomial& poly = m.Polys[p];
            return poly.A0 != 0.0f || poly.A1 != 0.0f || poly.A2 != 0.0f || poly.A3 != 0.0f;
        };
        for (std::size_t a = 0; a < 4; ++a) {
            const std::string coefficient = "A" + std::to_string(a);
            // Both indices are passed 0-based. For p = 1, a = 2 the row is named P2, its column is
            // "a2", and its help reads "Coefficient A2 of polynomial P2, its factor of x²: …".
            table.rows.push_back(
                TableRow(name,
                         controls::CoefficientNumber(static_cast<int>(p), static_cast<int>(a)),
                         Float(ChannelField(&ConfigurationModel::Polys, p, Coefficients[a])),
                         "Coefficient " + coefficient + " of polynomial " + name + ", its " +
                             Terms[a] + ": " + name +
                             " = A0 + A1·x + A2·x² + A3·x³, where x is the value of an "
                             "input or output that uses " +
                             name + ".")
                    .InChannel("a" + std::to_string(a), used));
        }
    }
    return table;
}

// Each serial channel gets eight rows: MEASURE, COM, BRATE, BITS, PARITY, STOPB, DRIVER, ADDRESS.
// All of them hang on the channel's Measure being exactly 1.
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
        // MEASURE is the only integer field here, so it is bound as a Flag; the other seven rows
        // bind string members through text.
        table.rows.push_back(
            TableRow(sin, n.measure,
                     brevant::Flag(ChannelField(&ConfigurationModel::Serial, k, &S::Measure)),
                     "The logger reads the instrument on this serial input.")
                .InChannel("MEASURE", read));
        table.rows.push_back(
            TableRow(sin, n.com, text(&S::Com),
                     "The logger's own serial port the instrument is connected to.")
                .Choice(SerialInputPorts, true)
                .InChannel("COM", read));
        table.rows.push_back(
            TableRow(sin, n.baudRate, text(&S::BaudRate), "The line speed of the instrument.")
                .Choice(SerialInputBaudRates, true)
                .Unit("bps")
                .InChannel("BRATE", read));
        table.rows.push_back(TableRow(sin, n.bits, text(&S::Bits), "The instrument's data bits.")
                                 .Choice(SerialDataBits, true)
                                 .InChannel("BITS", read));
        table.rows.push_back(TableRow(sin, n.parity, text(&S::Parity), "The instrument's parity.")
                                 .Choice(SerialParities, true)
                                 .InChannel("PARITY", read));
        table.rows.push_back(
            TableRow(sin, n.stopBits, text(&S::StopBits), "The instrument's stop bits.")
                .Choice(SerialStopBits, true)
                .InChannel("STOPB", read));
        // The form fills the list with the drivers the logger reported.
        table.rows.push_back(
            TableRow(sin, n.driver, text(&S::Driver),
                     "The logger's driver that talks to the instrument: one of the "
                     "drivers the logger reported at the last Retrieve, or NONE.")
                .OpenChoice("a driver the logger reported, or NONE")
                .InChannel("DRIVER", read));
        // ADDRESS has no choice list at all, so any text goes.
        table.rows.push_back(
            TableRow(sin, n.address, text(&S::Address), "The instrument's device address.")
                .InChannel("ADDRESS", read));
    }
    return table;
}

}  // namespace

// Each accessor builds its table once, on the first call; C++ makes that first initialisation of a
// function-local static happen only once, even across threads. Later calls return the same object,
// which lives until the program exits. The in-use predicates it holds are run later, against
// whatever model the caller passes.
const SettingsTable& AnalogSettingsTable() {
    static const SettingsTable table = BuildAnalog();
    return table;
}

const SettingsTable& DigitalSettingsTable() {
    static const SettingsTable table = BuildDigital();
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

// Polynomials get their own accessor even though their rows name OutputForm like the outputs'
// rows.
const SettingsTable& PolynomialSettingsTable() {
    static const SettingsTable table = BuildPolynomials();
    return table;
}

const SettingsTable& SerialSettingsTable() {
    static const SettingsTable table = BuildSerial();
    return table;
}

}  // namespace brevant
