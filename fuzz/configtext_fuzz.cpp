// Feeds arbitrary bytes to the configuration text parser, with and without an observer, and
// checks what it must hold for any input: it stays inside its tables (the sanitizers see to
// that) and the observer never changes what is stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/configtext.h"
#include "model/configurationmodel.h"

namespace {

class CountingObserver : public brevant::ParseObserver {
public:
    void LineNotUsed(int line, const std::string& what) override {
        if (line < 1 || what.empty()) std::abort();
        ++count;
    }
    int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brevant;
    static const ConfigurationModel defaults = [] {
        ConfigurationModel m;
        ApplyDefaults(m);
        return m;
    }();
    const char* text = reinterpret_cast<const char*>(data);

    ConfigurationModel quiet = defaults;
    ParseConfigurationText(quiet, text, size);

    ConfigurationModel observed = defaults;
    CountingObserver observer;
    ParseConfigurationText(observed, text, size, &observer);

    // The observer only listens: the same values, those the writer leaves out included.
    StringSink a;
    StringSink b;
    WriteConfigurationText(quiet, a);
    WriteConfigurationText(observed, b);
    if (a.bytes != b.bytes) std::abort();
    const auto readerOnly = [](const ConfigurationModel& m) {
        std::string s = m.System.SN + '|' + m.System.Firmware + '|' + m.System.Date.Day + '|' +
                        m.System.Date.Month + '|' + m.System.Date.Year + '|' + m.System.Time.Hour +
                        '|' + m.System.Time.Minute + '|' + m.System.Time.Second + '|' +
                        m.PcCom.Device + '|' + m.Modem.ModemNumber;
        for (const AnalogInput& in : m.Analog) s += '|' + in.Sensor + '|' + in.Range;
        for (const DigitalInput& in : m.Digital) s += '|' + in.Sensor;
        for (const InternalInput& in : m.Internal) s += '|' + in.Sensor;
        return s;
    };
    if (readerOnly(quiet) != readerOnly(observed)) std::abort();

    // Whatever was read, written and read again writes the same text: a fixed point.
    ConfigurationModel reread = defaults;
    ParseConfigurationText(reread, a.bytes.data(), a.bytes.size());
    StringSink c;
    WriteConfigurationText(reread, c);
    if (c.bytes != a.bytes) std::abort();
    return 0;
}
