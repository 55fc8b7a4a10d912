// The cases every thread factory passes: bodies that return or throw end finished, and a
// semaphore's posts release one wait each. Each factory's test file instantiates them.
#pragma once

#include "System/Process/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace thread_cases {

struct Quick : SysThread {
  bool Execute() override {
    ran = true;
    return true;
  }
  // Written on the new thread and read by the test, hence atomic.
  std::atomic<bool> ran{false};
};

struct Throwing : SysThread {
  // An exception that leaves a thread's body uncaught ends the whole process, so the thread class
  // has to catch this one and still mark the thread finished.
  bool Execute() override { throw std::runtime_error("body failed"); }
};

// Waits on a semaphore until asked to stop, like the render thread.
struct Waiter : SysThread {
  explicit Waiter(SysSemaphore& s) : semaphore(s) {}
  bool Execute() override {
    while (!IsTerminationRequested()) {
      semaphore.Wait();
      // Asked again after the wait, so the post that RequestTermination uses to wake the thread
      // isn't counted as a wake.
      if (!IsTerminationRequested()) {
        wakes++;
      }
    }
    return true;
  }
  void RequestTermination() override {
    // The flag must be set before the post. The other way round, the thread could wake, see no
    // request, count a wake and block again for good.
    SysThread::RequestTermination();
    semaphore.Post();
  }
  SysSemaphore& semaphore;
  std::atomic<int> wakes{0};
};

// Gives up after five seconds, so a thread that never ends fails the test instead of hanging it.
inline bool WaitFinished(SysThread& thread) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!thread.IsFinished() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return thread.IsFinished();
}

template <class Factory> struct Threads : ::testing::Test {
  // Threads and semaphores are created through the installed factory. It is a member of the
  // fixture, so TearDown uninstalls it before it is destroyed.
  void SetUp() override { SysProcessFactory::Install(&factory); }
  void TearDown() override { SysProcessFactory::Install(nullptr); }
  Factory factory;
};

TYPED_TEST_SUITE_P(Threads);

TYPED_TEST_P(Threads, BodiesThatReturnOrThrowEndFinished) {
  Quick quick;
  ASSERT_TRUE(quick.Start());
  ASSERT_TRUE(WaitFinished(quick));
  EXPECT_TRUE(quick.ran);

  Throwing throwing;
  ASSERT_TRUE(throwing.Start());
  EXPECT_TRUE(WaitFinished(throwing));
}

TYPED_TEST_P(Threads, PostsReleaseWaitsOneEach) {
  std::unique_ptr<SysSemaphore> semaphore(SysSemaphore::Create(0, 4));
  ASSERT_NE(semaphore, nullptr);
  // Posts made before anyone waits must be remembered, one for each later wait.
  semaphore->Post();
  semaphore->Post();
  EXPECT_EQ(semaphore->Wait(), 0);
  EXPECT_EQ(semaphore->Wait(), 0);

  Waiter waiter(*semaphore);
  ASSERT_TRUE(waiter.Start());
  for (int i = 0; i < 3; i++) {
    semaphore->Post();
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waiter.wakes < 3 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A post that released more than one wait would push this past three.
  EXPECT_EQ(waiter.wakes, 3);
  // The thread must end before the waiter and the semaphore it refers to are destroyed.
  waiter.RequestTermination();
  EXPECT_TRUE(WaitFinished(waiter));
}

// A new case must be named here as well, or it is not run for the factories.
REGISTER_TYPED_TEST_SUITE_P(Threads, BodiesThatReturnOrThrowEndFinished, PostsReleaseWaitsOneEach);

} // namespace thread_cases
