// The player's notices, handed on on the main thread. Update on any thread, the rest on the
// main thread.
#include "Views/PlayerNoticeRelay.h"

#include "Audio/PlayerMixer.h"
#include "Player/PlayerNotice.h"

namespace {

// The player's observers change while no tick runs.
class MixingLock {
public:
  MixingLock() { PlayerMixer::GetInstance()->Lock(); }
  ~MixingLock() { PlayerMixer::GetInstance()->Unlock(); }
};

} // namespace

PlayerNoticeRelay::PlayerNoticeRelay(Observable& player) : player_(player) {
  MixingLock lock;
  player_.AddObserver(*this);
}

PlayerNoticeRelay::~PlayerNoticeRelay() {
  MixingLock lock;
  player_.RemoveObserver(*this);
}

void PlayerNoticeRelay::Update(Observable& subject, void* data) {
  (void)subject;
  const PlayerNotice* notice = static_cast<const PlayerNotice*>(data);
  if (notice == nullptr) {
    return;
  }
  // The kind first, then the count: a delivery that takes the count reads the kind after it.
  switch (notice->event) {
  case PET_START:
    lastChange_ = PET_START;
    starts_++;
    break;
  case PET_STOP:
    lastChange_ = PET_STOP;
    stops_++;
    break;
  default:
    tick_ = true;
    break;
  }
  if (posted_.exchange(true)) {
    return;
  }
  switch (EventPoster::PostToMainThread(*this, 0)) {
  case EventPoster::POSTED:
    break;
  case EventPoster::NO_LOOP:
    posted_ = false;
    Deliver();
    break;
  case EventPoster::NOT_QUEUED:
    // The notice stays pending: the next one posts again and delivers both, so this thread
    // never draws.
    posted_ = false;
    break;
  }
}

void PlayerNoticeRelay::OnPostedEvent(int32_t code) {
  (void)code;
  posted_ = false;
  Deliver();
}

void PlayerNoticeRelay::Deliver() {
  const bool started = starts_.exchange(0) > 0;
  const bool stopped = stops_.exchange(0) > 0;
  const bool ticked = tick_.exchange(false);
  // Read after the counts, so it is at least as new as every start and stop taken here; one
  // that comes later is delivered with the next event, which its notice has posted.
  const int last = lastChange_;
  const auto tell = [this](int event) {
    PlayerNotice notice;
    notice.event = event;
    SetChanged();
    NotifyObservers(&notice);
  };
  if (last == PET_START) {
    if (stopped) {
      tell(PET_STOP);
    }
    if (started) {
      tell(PET_START);
    }
    if (ticked) {
      tell(PET_UPDATE);
    }
  } else {
    if (started) {
      tell(PET_START);
    }
    if (ticked) {
      tell(PET_UPDATE);
    }
    if (stopped) {
      tell(PET_STOP);
    }
  }
}
