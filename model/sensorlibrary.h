// The sensor catalogue "sensor.ini": the sensors the analog and digital forms offer per channel.
#pragma once

#include <string>

#include "model/configurationmodel.h"

namespace brevant {

// The catalogue's file name, looked for in the process's current directory.
inline constexpr const char* SensorFileName = "sensor.ini";

// Fills the model's SensorLibrary from "sensor.ini" in the current directory, in file order
// from the first entry on. A missing or unreadable file is silent and leaves the library as it
// was (ApplyDefaults has cleared it for a new document).
void LoadSensorLibrary(ConfigurationModel& model);

// The same from a file at path.
void LoadSensorLibrary(ConfigurationModel& model, const std::string& path);

// The first of the catalogue's entries whose name is exactly name, whatever its kind; nullptr
// when there is none. All entries are searched, those after an entry without a name too.
const SensorDefinition* FindSensor(const ConfigurationModel& model, const std::string& name);

}  // namespace brevant
