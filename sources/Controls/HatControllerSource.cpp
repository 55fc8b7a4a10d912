/*
 * Turns a hat's direction bits into four on/off channels, found by the digits at positions 0 and 2
 * of a name.
 */
#include "Controls/HatControllerSource.h"

HatControllerSource::HatControllerSource(const char* name) : ControllerSource("hat", name) {}

Channel* HatControllerSource::GetChannel(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[1] == '\0' || name[2] == '\0') {
    return nullptr;
  }
  int hat = name[0] - '0';
  int direction = name[2] - '0';
  if (hat < 0 || hat >= kHatCount || direction < 0 || direction >= kDirectionCount) {
    return nullptr;
  }
  return &directions_[hat][direction];
}

void HatControllerSource::SetHat(int hat, int bits) {
  if (hat < 0 || hat >= kHatCount) {
    return;
  }
  // All four directions are set before any observer runs. With bits 3, up and right get 1.0, down
  // and left 0.0.
  for (int d = 0; d < kDirectionCount; d++) {
    directions_[hat][d].SetValue((bits & (1 << d)) != 0 ? 1.0f : 0.0f, true);
  }
  for (int d = 0; d < kDirectionCount; d++) {
    directions_[hat][d].NotifyObservers(nullptr);
  }
}
