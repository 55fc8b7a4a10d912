// The program's name and version as its screens show them (the banner of the empty screen,
// the project view's title).
#pragma once

namespace Version {

constexpr char kName[] = "Velmora";
// The version of the save files this build writes is the program's version too.
constexpr char kVersion[] = "1.3";
constexpr char kBuild[] = "08";

} // namespace Version
