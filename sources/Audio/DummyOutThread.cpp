// Offline render loop; runs on its own thread.
#include "Audio/DummyOutThread.h"

#include "Audio/DummyAudioOut.h"
#include "System/Timer/Timer.h"

bool DummyOutThread::Execute() {
  while (!IsTerminationRequested()) {
    out_.NotifyEvent(AudioEvent::kRenderTick);
    // The pause keeps the user interface responsive while a song renders.
    time_.Sleep(1);
  }
  return true;
}
