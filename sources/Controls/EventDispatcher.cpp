#include "Controls/EventDispatcher.h"

#include "Foundation/FourCC.h"
#include "Foundation/NumberText.h"
#include "System/Config.h"
#include "System/Timer/Timer.h"

namespace {

int32_t Now() { return TimerService::Clock(); }

} // namespace

EventDispatcher::EventDispatcher() {
  Config* config = Config::GetInstance();
  // Milliseconds; a minute is longer than any wanted delay, and every value within it
  // converts to the timer's float period and back exactly.
  keyDelay_ = config->GetIntValue("KEYDELAY", keyDelay_, 0, kMaxKeyPeriod);
  keyRepeat_ = config->GetIntValue("KEYREPEAT", keyRepeat_, 0, kMaxKeyPeriod);
  if (TimerService* service = TimerService::GetInstance()) {
    timer_.reset(service->CreateTimer());
  }
  if (timer_) {
    timer_->AddObserver(*this);
  }
}

EventDispatcher::~EventDispatcher() {
  if (timer_) {
    timer_->Stop();
    timer_->RemoveObserver(*this);
  }
}

int EventDispatcher::KeyIndex(uint32_t id) {
  switch (id) {
  case FourCC("EVLF"):
    return KEY_LEFT;
  case FourCC("EVDN"):
    return KEY_DOWN;
  case FourCC("EVRT"):
    return KEY_RIGHT;
  case FourCC("EVUP"):
    return KEY_UP;
  case FourCC("EVLS"):
    return KEY_LSHOULDER;
  case FourCC("EVB_"):
    return KEY_B;
  case FourCC("EVA_"):
    return KEY_A;
  case FourCC("EVRS"):
    return KEY_RSHOULDER;
  case FourCC("EVST"):
    return KEY_START;
  default:
    return KEY_LEFT;
  }
}

void EventDispatcher::Execute(uint32_t id, float value) {
  if (window_ == nullptr) {
    return;
  }
  int index = KeyIndex(id);
  uint32_t bit = 1u << index;
  bool pressed = value > 0.5f;
  // A release clears the key's bit. Toggling it would mark as held a key whose press never
  // reached this dispatcher (pressed before the window was set, or bound while down), and
  // that key would then repeat for ever.
  uint32_t held = pressed ? (held_ | bit) : (held_ & ~bit);
  held_ = held;

  WindowEvent event;
  event.type = pressed ? KEY_PRESSED : KEY_RELEASED;
  event.button = index;
  event.time = Now();
  window_->DispatchEvent(event);

  if (!timer_) {
    return;
  }
  // Every key change while a direction is held starts the delay again, so the repeat always
  // follows the latest change.
  if ((held & kRepeatSet) != 0) {
    timer_->SetPeriod(static_cast<float>(keyDelay_));
    timer_->Start();
  } else {
    timer_->Stop();
  }
}

void EventDispatcher::Update(Observable& subject, void* data) {
  (void)subject;
  (void)data;
  if ((held_ & kRepeatSet) == 0) {
    timer_->Stop();
    return;
  }
  // The window is the main thread's: the presses are made there, from the keys held when
  // the event is handled, so a key released in between does not repeat once more.
  if (!repeatPending_.exchange(true)) {
    switch (EventPoster::PostToMainThread(*this, 0)) {
    case EventPoster::POSTED:
      break;
    case EventPoster::NO_LOOP:
      repeatPending_ = false;
      SendRepeats();
      break;
    case EventPoster::NOT_QUEUED:
      // Skipped, never sent from this thread: the next interval posts again.
      repeatPending_ = false;
      break;
    }
  }
  timer_->SetPeriod(static_cast<float>(keyRepeat_));
}

void EventDispatcher::OnPostedEvent(int32_t code) {
  (void)code;
  repeatPending_ = false;
  SendRepeats();
}

void EventDispatcher::SendRepeats() {
  const uint32_t repeating = held_ & kRepeatSet;
  if (repeating == 0 || window_ == nullptr) {
    return;
  }
  const int32_t now = Now();
  for (int index = KEY_LEFT; index <= KEY_UP; index++) {
    if ((repeating & (1u << index)) != 0) {
      WindowEvent event;
      event.type = KEY_PRESSED;
      event.button = index;
      event.time = now;
      window_->DispatchEvent(event);
    }
  }
}
