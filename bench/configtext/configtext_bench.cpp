// Parses and writes a full setup file: the work of one File Open plus one File Save.
#include <benchmark/benchmark.h>

#include <string>

#include "model/configtext.h"

namespace {

using namespace brevant;

// A configuration with every line carrying a value, as a technician's file would.
ConfigurationModel RichModel() {
    ConfigurationModel m;
    ApplyDefaults(m);
    m.System.Name = "River gauge 12";
    m.System.MeasInterval = 60;
    m.Modem.EmailTo = "data@example.org";
    for (int c = 0; c < OutputChannels; ++c) {
        m.Outputs[c].Input = "A" + std::to_string(c % 20 + 1);
        m.Outputs[c].Alias = "Output " + std::to_string(c + 1);
    }
    for (int p = 0; p < Polynomials; ++p) m.Polys[p] = {0.25f * p, 1.5f, -2e-6f, 12345678.0f};
    for (int n = 0; n < SmsNumberCount; ++n)
        m.Modem.SmsNumbers[n] = "+4912345678" + std::to_string(n);
    return m;
}

// The file's lines, as File Open hands them to the parser one at a time.
std::vector<std::string> LinesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = file.find('\n', start)) != std::string::npos; start = lf + 1) {
        lines.push_back(file.substr(start, lf + 1 - start));
    }
    return lines;
}

void ParseAndWriteSetupFile(benchmark::State& state) {
    StringSink original;
    WriteConfigurationText(RichModel(), original);
    const std::vector<std::string> lines = LinesOf(original.bytes);
    ConfigurationModel model;
    ApplyDefaults(model);
    for (auto _ : state) {
        for (const std::string& line : lines)
            ParseConfigurationText(model, line.data(), line.size());
        StringSink sink;
        WriteConfigurationText(model, sink);
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.SetLabel("one 171-line setup file parsed and written per iteration");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * original.bytes.size() * 2);
}
BENCHMARK(ParseAndWriteSetupFile)->Unit(benchmark::kMicrosecond);

void ParseLoggerReply(benchmark::State& state) {
    StringSink file;
    WriteConfigurationText(RichModel(), file);
    const std::string reply = file.bytes + "\r\nOK\r\n";  // a retrieval hands whole replies over
    ConfigurationModel model;
    ApplyDefaults(model);
    for (auto _ : state) ParseConfigurationText(model, reply.data(), reply.size());
    state.SetLabel("the same 171 lines as one reply");
}
BENCHMARK(ParseLoggerReply)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
