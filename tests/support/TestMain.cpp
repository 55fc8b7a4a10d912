// The main of every test program: tests run headless whatever the caller's environment says,
// and find their fixtures through VELMORA_TEST_DATA.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMORA_TEST_DATA", VELMORA_TEST_DATA, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
