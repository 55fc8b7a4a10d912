// The demo song: writes its synthesised samples and builds the song through the model, then
// saves it as a project folder.
#pragma once

#include "System/Console/Result.h"

#include <string>

namespace DemoSong {

// Writes folder/samples/*.wav and folder/mofusav.dat. The folder must exist.
Result Make(const std::string& folder);

} // namespace DemoSong
