// Sits between a bound control node and its source channels so that several inputs can
// drive one node. The last member to change wins, and every other member is set to the same
// value without notifying, so all members agree. Main thread.
#pragma once

#include "Controls/Channel.h"
#include "Foundation/T_SimpleList.h"

#include <string>

class MultiChannelAdapter : public T_SimpleList<Channel>, public I_Observer, public Channel {
public:
  explicit MultiChannelAdapter(const char* name);
  ~MultiChannelAdapter() override;

  // Observes the channel and takes its value, without notifying.
  void AddChannel(Channel& channel);
  // Resolves the source path through the controller service; false when no channel has it.
  bool AddChannelByPath(const std::string& path);

  void Update(Observable& subject, void* data) override;
  void SetValue(float value, bool notify) override;
};
