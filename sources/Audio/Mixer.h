// The mixer settings of a project: which bus each song channel plays on. The table is
// fixed at one bus per channel; its save-file section "MIXER" is written empty and nothing
// is read from it. Main thread; the render thread reads the table.
#pragma once

#include "Foundation/T_Singleton.h"
#include "Model/Persistency/Persistent.h"
#include "Model/Song/SongLimits.h"

class Mixer : public T_Singleton<Mixer>, public Persistent {
public:
  Mixer();
  int GetBus(int channel) const {
    return channel >= 0 && channel < SONG_CHANNEL_COUNT ? channelBus_[channel] : -1;
  }

protected:
  void SaveContent(tinyxml2::XMLElement* element) override;
  void RestoreContent(tinyxml2::XMLElement* element) override;

private:
  unsigned char channelBus_[SONG_CHANNEL_COUNT];
};
