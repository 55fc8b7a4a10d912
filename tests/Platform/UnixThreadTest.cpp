// POSIX threads and semaphores, and a thread started without any factory.
#include "Platform/Posix/UnixProcessFactory.h"
#include "ThreadTestCases.h"

namespace thread_cases {

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, Threads, UnixProcessFactory);

TEST(Threads, StartWithoutAFactoryFails) {
  SysProcessFactory::Install(nullptr);
  Quick quick;
  EXPECT_FALSE(quick.Start());
  EXPECT_EQ(SysSemaphore::Create(0, 1), nullptr);
}

} // namespace thread_cases
