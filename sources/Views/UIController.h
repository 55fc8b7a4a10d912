// Mute and solo of the song channels for the song, chain and phrase views: toggling the mute
// of a range of channels, and a solo that mutes every channel outside a range and later
// gives all eight back the mutes they had. Bound to the open project by the application
// window. Main thread, under the mixing lock (button handling).
#pragma once

#include "Foundation/T_Singleton.h"
#include "Model/Song/SongLimits.h"

class Project;
struct ViewContext;

class UIController : public T_Singleton<UIController> {
public:
  void Init(Project* project, ViewContext* viewContext);
  void Reset();

  // Unmutes channels 0-7.
  void UnmuteAll();
  // Each channel first..last (inclusive) gets the opposite of its mute.
  void ToggleMute(int first, int last);
  // With solo, remembers the eight mutes, then mutes the channels outside first..last and
  // unmutes those inside. Without, gives the eight channels the mutes remembered last.
  void SoloRange(int first, int last, bool solo);

  Project* GetProject() const { return project_; }
  ViewContext* GetViewContext() const { return viewContext_; }

private:
  Project* project_ = nullptr;
  ViewContext* viewContext_ = nullptr;
  bool savedMutes_[SONG_CHANNEL_COUNT] = {};
};
