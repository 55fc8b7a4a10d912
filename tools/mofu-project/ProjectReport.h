// The JSON report of a loaded project folder that "mofu-project info" prints: the save
// file's version and table ratio, the project settings, the sample pool (WAV files and
// SoundFont presets), the files that failed to load, the SoundFont banks with the presets the
// full pool left out, the non-empty instruments, the song rows, chains, phrases and tables in
// use, and the grooves that differ from the default.
#pragma once

#include <string>

class Project;

namespace ProjectReport {

std::string Build(const std::string& folder, Project& project, bool hadSaveFile);

} // namespace ProjectReport
