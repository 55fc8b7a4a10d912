/*
 * Checks when an observable calls its observers and in which order. Each Recorder appends its
 * letter to a log string owned by the test, so the log spells out the sequence of calls.
 * SetChanged has to come before each notification that is meant to get through.
 */
#include "Foundation/Observable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Recorder : I_Observer {
  Recorder(std::string& log, char name) : log(log), name(name) {}
  void Update(Observable&, void* data) override {
    log += name;
    lastData = data;
  }
  std::string& log;
  char name;
  void* lastData = nullptr;
};

TEST(Observable, NotifiesOnlyAfterSetChangedAndOnlyOnce) {
  std::string log;
  Observable subject;
  Recorder a(log, 'a'), b(log, 'b');
  subject.AddObserver(a);
  subject.AddObserver(b);
  subject.NotifyObservers();
  EXPECT_EQ(log, "");
  subject.SetChanged();
  int payload = 7;
  subject.NotifyObservers(&payload);
  // Reaches nobody: the call before it cleared the changed flag, so the log stays at "ab".
  subject.NotifyObservers(&payload);
  EXPECT_EQ(log, "ab");
  EXPECT_EQ(b.lastData, &payload);
  EXPECT_FALSE(subject.HasChanged());
}

TEST(Observable, DuplicatesAndRemovalFollowInsertionOrder) {
  std::string log;
  Observable subject;
  Recorder a(log, 'a'), b(log, 'b'), absent(log, 'x');
  subject.AddObserver(a);
  subject.AddObserver(b);
  subject.AddObserver(a);
  subject.RemoveObserver(absent);
  subject.SetChanged();
  subject.NotifyObservers();
  EXPECT_EQ(log, "aba");
  // Takes out just the first a, leaving b, a, so the next pass adds "ba" to "aba".
  subject.RemoveObserver(a);
  subject.SetChanged();
  subject.NotifyObservers();
  EXPECT_EQ(log, "ababa");
  subject.RemoveAllObservers();
  subject.SetChanged();
  subject.NotifyObservers();
  EXPECT_EQ(log, "ababa");
}

// An observer that adds another during the notification: the newcomer is reached in the
// same pass.
struct Adder : I_Observer {
  Adder(Observable& subject, I_Observer& late) : subject(subject), late(late) {}
  void Update(Observable&, void*) override {
    // Keeps a later notification from adding the same observer again.
    if (!added) {
      added = true;
      subject.AddObserver(late);
    }
  }
  Observable& subject;
  I_Observer& late;
  bool added = false;
};

TEST(Observable, ObserverAddedDuringNotificationIsReachedInTheSamePass) {
  std::string log;
  Observable subject;
  Recorder late(log, 'l');
  Adder adder(subject, late);
  subject.AddObserver(adder);
  subject.SetChanged();
  subject.NotifyObservers();
  // The adder itself logs nothing, so the single letter comes from late.
  EXPECT_EQ(log, "l");
}

} // namespace
