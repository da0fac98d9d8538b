// The model as the setup file the program writes: the bytes tests compare models by.
#pragma once

#include <string>

#include "model/configurationmodel.h"

namespace brevant::test {

std::string SetupText(const ConfigurationModel& model);

}  // namespace brevant::test
