// The "sample" parameter of a sample instrument: a choice over the sample pool's names whose
// list follows the pool. Its text is the chosen sample's file name, which is how the save
// file names it. Main thread.
#pragma once

#include "Foundation/Variables/WatchedVariable.h"

class SampleVariable : public WatchedVariable, public I_Observer {
public:
  SampleVariable(const char* name, uint32_t id);
  ~SampleVariable() override;

  // Takes the list again and keeps pointing at the same sample when an entry below it is
  // removed. When the chosen sample itself is removed, the index stays and the change is
  // notified, so that the instrument lets go of the removed source.
  void Update(Observable& subject, void* data) override;

  // Selects the pool entry whose name is exactly text when there is one; otherwise the
  // choice rule of every choice variable (the first entry that begins with the text,
  // ignoring case). With notification.
  void SetSampleName(const char* text);

private:
  void TakeList();
};
