// "Save Song As": the open project's folder copied into a new project folder beside the
// others - its save file and every file of its samples folder. The copy never goes into or
// over a folder that is there already, and a copy that fails half way is taken back, so a
// failure leaves the root as it was. Main thread, while the player is stopped.
#pragma once

#include "System/Console/Result.h"

#include <string>

namespace ProjectCopy {

// Copies the save file and the sample files of the project folder source (a real path)
// into a new folder at target (a real path) and its "samples" folder. On failure the
// Result's message says why in a few words for a message box, the failure is logged, and
// whatever the copy made is removed again; a target that exists is not touched at all.
Result Copy(const std::string& source, const std::string& target);

} // namespace ProjectCopy
