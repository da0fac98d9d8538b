// The sensor catalogue "sensor.ini": the sensors the analog and digital forms offer per channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant {

// The catalogue's file name.
inline constexpr const char* SensorFileName = "sensor.ini";

// Where the catalogue is looked for, in this order: "sensor.ini" in the current directory (a
// catalogue kept with a project's setup files), the user's own in
// $XDG_CONFIG_HOME/BrevantSetup (~/.config/BrevantSetup when that is not set), and the sample
// installed with the program (share/brevantsetup beside the folder of programFile, the running
// program when empty).
std::vector<std::string> SensorCatalogueCandidates(const std::string& programFile = "");

// Fills the model's SensorLibrary from the first candidate that can be opened, in file order
// from the first entry on, and returns its absolute path; "" when there is none, which is silent and
// leaves the library as it was (ApplyDefaults has cleared it for a new document).
std::string LoadSensorLibrary(ConfigurationModel& model);

// The same from a file at path; false when it cannot be opened.
bool LoadSensorLibrary(ConfigurationModel& model, const std::string& path);

// The same from a catalogue's text.
void ReadSensorLibraryText(ConfigurationModel& model, std::string_view text);

// How many of the library's entries have a name.
int NamedSensorCount(const ConfigurationModel& model);

// The first of the catalogue's entries whose name is exactly name, whatever its kind; nullptr
// when there is none. All entries are searched, those after an entry without a name too.
const SensorDefinition* FindSensor(const ConfigurationModel& model, const std::string& name);

}  // namespace brevant
