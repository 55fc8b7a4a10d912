// SDL's threads and semaphores.
#include "Platform/SDLProcessFactory.h"
#include "ThreadTestCases.h"

#include <SDL.h>

namespace thread_cases {

struct SDLFactory : SDLProcessFactory {
  SDLFactory() { SDL_Init(0); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(SDL, Threads, SDLFactory);

} // namespace thread_cases
