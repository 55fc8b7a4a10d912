// The program's entry point: hands over to the platform's boot, main loop and shutdown.
#include "Application/Application.h"
#include "Platform/QZSDLSystem.h"

int main(int argc, char** argv) {
  if (!QZSDLSystem::Boot(argc, argv)) {
    return 1;
  }
  WindowParams params;
  Application::GetInstance()->Init(params);
  QZSDLSystem::MainLoop();
  QZSDLSystem::Shutdown();
  return 0;
}
