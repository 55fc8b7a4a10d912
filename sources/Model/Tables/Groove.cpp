/*
 * Walks each song channel through the steps of its groove, one tick per Trigger, and offers the
 * same walk for states that callers keep themselves. A channel counts down the ticks of its step,
 * and IsStepStart reads that count without changing it. Count-up states instead rise from 0 to the
 * step's length.
 */
#include "Model/Tables/Groove.h"
#include "Model/Section.h"

#include "Model/Persistency/PersistencyService.h"

#include <tinyxml2.h>

Groove::Groove() : Persistent(SectionName("GROOVES")) { Clear(); }

void Groove::Clear() {
  for (int g = 0; g < GROOVE_COUNT; g++) {
    grooves_[g][0] = 6;
    grooves_[g][1] = 6;
    for (int s = 2; s < GROOVE_STEPS; s++) {
      grooves_[g][s] = GROOVE_END;
    }
  }
  for (GrooveState& state : channels_) {
    state.groove = 0;
    state.position = 0;
    state.ticks = grooves_[0][0];
  }
}

void Groove::ResetChannels() {
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    ResetChannel(channel);
  }
}

void Groove::ResetChannel(int channel) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) {
    return;
  }
  GrooveState& state = channels_[channel];
  state.position = 0;
  state.ticks = static_cast<unsigned char>(StepLength(StepValue(state)));
}

// Takes effect at once: the channel drops the rest of its current step and starts the new groove
// with a full count.
void Groove::SetGroove(int channel, int groove) {
  if (groove < 0 || groove >= GROOVE_COUNT || channel < 0 || channel >= SONG_CHANNEL_COUNT) {
    return;
  }
  GrooveState& state = channels_[channel];
  state.groove = static_cast<unsigned char>(groove);
  state.position = 0;
  state.ticks = static_cast<unsigned char>(StepLength(grooves_[groove][0]));
}

void Groove::GetChannelData(int channel, int* groove, int* position) const {
  *groove = channels_[channel].groove;
  *position = channels_[channel].position;
}

unsigned char Groove::StepValue(const GrooveState& state) const {
  int groove = state.groove < GROOVE_COUNT ? state.groove : 0;
  // The remainder keeps the index inside the 16 steps even for a state supplied by a caller.
  return grooves_[groove][state.position % GROOVE_STEPS];
}

void Groove::Advance(GrooveState& state) const {
  if (state.ticks == 0) {
    state.position = static_cast<unsigned char>((state.position + 1) % GROOVE_STEPS);
    // A groove ends at its marker or, when all 16 steps are filled, by the wrap in the line above.
    if (StepValue(state) == GROOVE_END) {
      state.position = 0;
    }
    // The tick that enters a step is already its first, so a step of 6 leaves 5 to count.
    state.ticks = static_cast<unsigned char>(StepLength(StepValue(state)) - 1);
  } else {
    state.ticks--;
  }
}

void Groove::Trigger() {
  for (GrooveState& state : channels_) {
    Advance(state);
  }
}

bool Groove::IsStepStart(int channel) const {
  const GrooveState& state = channels_[channel];
  // Both a full count, as a reset leaves it, and 0 are a start. With steps of 6 the count after a
  // reset runs 6, 5, 4, 3, 2, 1, 0, 5, so starts lie six ticks apart.
  return state.ticks % StepLength(StepValue(state)) == 0;
}

bool Groove::UpdateGrooveState(GrooveState& state, bool countUp) const {
  if (!countUp) {
    bool entered = state.ticks == 0;
    Advance(state);
    return entered;
  }
  state.ticks++;
  // Without a valid groove, a state whose count is 0 starts a step on each call, instead of
  // following groove 0 as StepValue would.
  if (state.groove == NO_GROOVE || state.groove >= GROOVE_COUNT) {
    if (state.ticks == 1) {
      state.ticks = 0;
      return true;
    }
    return false;
  }
  // For a step of 6, five calls count 1 to 5 and the sixth returns true with the count back at 0.
  if (state.ticks >= StepLength(StepValue(state))) {
    state.position = static_cast<unsigned char>((state.position + 1) % GROOVE_STEPS);
    if (StepValue(state) == GROOVE_END) {
      state.position = 0;
    }
    state.ticks = 0;
    return true;
  }
  return false;
}

void Groove::SaveContent(tinyxml2::XMLElement* element) {
  SaveBlock(element, "DATA", &grooves_[0][0], sizeof(grooves_));
}

// Takes the first child whatever its name, and leaves the channels' positions and counts as they
// are.
void Groove::RestoreContent(tinyxml2::XMLElement* element) {
  tinyxml2::XMLElement* first = element->FirstChildElement();
  if (first != nullptr) {
    RestoreBlock(first, &grooves_[0][0], sizeof(grooves_));
  }
}
