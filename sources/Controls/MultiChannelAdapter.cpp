/*
 * Merges several source channels into one value. A member's notification arrives in Update, which
 * copies the new value to the adapter and the other members and then notifies the adapter's own
 * observers.
 */
#include "Controls/MultiChannelAdapter.h"

#include "Controls/ControllerService.h"

MultiChannelAdapter::MultiChannelAdapter(const char* name)
    : T_SimpleList<Channel>(false), Channel(name) {}

MultiChannelAdapter::~MultiChannelAdapter() {
  // The members must still exist here; without this step they would go on notifying a destroyed
  // adapter.
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->RemoveObserver(*this);
  }
}

void MultiChannelAdapter::AddChannel(Channel& channel) {
  Insert(&channel);
  channel.AddObserver(*this);
  // A source that is already down when it is bound holds the adapter down at once.
  Channel::SetValue(channel.GetValue(), false);
}

bool MultiChannelAdapter::AddChannelByPath(const std::string& path) {
  Channel* channel = ControllerService::GetInstance()->GetChannel(path);
  if (channel == nullptr) {
    return false;
  }
  AddChannel(*channel);
  return true;
}

void MultiChannelAdapter::Update(Observable& subject, void* data) {
  (void)data;
  Channel& changed = static_cast<Channel&>(subject);
  float value = changed.GetValue();
  // The qualified call sets only the adapter's own value; the override would write to the members
  // as well.
  Channel::SetValue(value, false);
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (node->item != &changed) {
      node->item->SetValue(value, false);
    }
  }
  // NotifyObservers returns at once unless the changed flag is set.
  SetChanged();
  NotifyObservers(nullptr);
}

void MultiChannelAdapter::SetValue(float value, bool notify) {
  Channel::SetValue(value, false);
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->SetValue(value, false);
  }
  if (notify) {
    SetChanged();
    NotifyObservers(nullptr);
  }
}
