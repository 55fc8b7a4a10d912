// Offline render loop; runs on its own thread.
#include "Audio/DummyOutThread.h"

#include "Audio/DummyAudioOut.h"
#include "System/Timer/Timer.h"

bool DummyOutThread::Execute() {
  TimeService* time = TimeService::GetInstance();
  while (!IsTerminationRequested()) {
    out_.NotifyEvent(AOE_RENDER_TICK);
    // The pause keeps the user interface responsive while a song renders.
    time->Sleep(1);
  }
  return true;
}
