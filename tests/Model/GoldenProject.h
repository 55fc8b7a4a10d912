// The project of the golden save file, built through the model's own API: data in every
// section (song cells, chains with transpositions, phrases with both commands, several
// tables, changed grooves, sample and MIDI instruments with non-default parameters, a clone,
// a MIDI instrument in a sample slot, tempo, master, transpose, wrap and table ratio), over three generated samples (16-bit mono, 16-bit stereo, 8-bit mono).
#pragma once

#include <string>
#include <vector>

class Project;

namespace GoldenProject {

// The sample files of the project folder, name and bytes.
std::vector<std::pair<std::string, std::vector<unsigned char>>> Samples();

// Fills a project freshly loaded from a folder holding Samples() and no save file.
void Fill(Project& project);

} // namespace GoldenProject
