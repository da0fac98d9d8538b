/*
 * Runs the model through WriteConfigurationText into a StringSink and returns the bytes it
 * collected.
 */
#include "tests/support/setuptext.h"

#include "model/configtext.h"

namespace brevant::test {

std::string SetupText(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return sink.bytes;
}

}  // namespace brevant::test
