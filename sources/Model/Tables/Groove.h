// The 32 grooves (16 steps of tick counts each, 0xFF ending the groove) and the groove
// position of each song channel: the section "GROOVES" of the save file (only the grooves
// are saved). A singleton that outlives projects; cleared at every project construction.
// Advanced by the player on the render thread and edited by the groove view, both under the
// mixing lock.
#pragma once

#include "Foundation/T_Singleton.h"
#include "Model/Persistency/Persistent.h"
#include "Model/Song/SongLimits.h"

constexpr int GROOVE_COUNT = 32;
constexpr int GROOVE_STEPS = 16;
constexpr unsigned char GROOVE_END = 0xFF;
// The groove index of a table groove that follows no groove.
constexpr unsigned char NO_GROOVE = 0xFF;

// Which groove is followed, its current step, and the ticks left in that step (or, for the
// table player's count-up form, the ticks counted so far).
struct GrooveState {
  unsigned char groove;
  unsigned char position;
  unsigned char ticks;
};

class Groove : public T_Singleton<Groove>, public Persistent {
public:
  // Every groove 6, 6, end; every channel on groove 0 at step 0 with 6 ticks left.
  void Clear();
  // Every channel back to step 0 of its groove, with that step's ticks left.
  void ResetChannels();
  // One channel back to step 0 of its groove, with that step's ticks left.
  void ResetChannel(int channel);
  // Groove numbers above 31 are ignored.
  void SetGroove(int channel, int groove);
  void GetChannelData(int channel, int* groove, int* position) const;
  const GrooveState& GetChannelState(int channel) const { return channels_[channel]; }
  // The 16 steps of groove number 0-31, for reading and writing.
  unsigned char* GetGroove(int number) { return grooves_[number]; }

  // Advances every channel by one tick.
  void Trigger();
  // Whether the channel's next phrase step begins on this tick.
  bool IsStepStart(int channel) const;
  // Advances a separate state by one tick; true when a new step begins.
  bool UpdateGrooveState(GrooveState& state, bool countUp) const;

  // A step of value 0 can only come from a hand-made save file; it lasts one tick, as a
  // value of 1 does.
  static int StepLength(unsigned char value) { return value == 0 ? 1 : value; }

protected:
  void SaveContent(tinyxml2::XMLElement* element) override;
  void RestoreContent(tinyxml2::XMLElement* element) override;

private:
  friend class T_Singleton<Groove>;
  Groove();

  // The step value of a state's groove, taking an unknown groove as groove 0.
  unsigned char StepValue(const GrooveState& state) const;
  void Advance(GrooveState& state) const;

  unsigned char grooves_[GROOVE_COUNT][GROOVE_STEPS];
  GrooveState channels_[SONG_CHANNEL_COUNT];
};
