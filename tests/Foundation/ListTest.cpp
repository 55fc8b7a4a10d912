/*
 * Checks who deletes an item and in which order items come back, for the linked list, its
 * iterators and the stack, and that a singleton is built once. Tracked items add to a death
 * counter owned by the test, which the ownership tests read after a container has been emptied or
 * has left its block. The other container tests compare values or addresses with the expected
 * sequence.
 */
#include "Foundation/SingletonRegistry.h"
#include "Foundation/T_SimpleList.h"
#include "Foundation/T_Singleton.h"
#include "Foundation/T_Stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts its own destructions, so a test can see who deleted what.
struct Tracked {
  explicit Tracked(int v, int* deaths = nullptr) : value(v), deaths(deaths) {}
  ~Tracked() {
    if (deaths != nullptr) {
      (*deaths)++;
    }
  }
  int value;
  int* deaths;
};

std::vector<int> Values(T_SimpleList<Tracked>& list) {
  std::vector<int> values;
  // The caller owns the iterator it gets, so the unique_ptr deletes it.
  std::unique_ptr<I_Iterator<Tracked>> it(list.GetIterator());
  for (it->Begin(); !it->IsDone(); it->Next()) {
    values.push_back(it->CurrentItem().value);
  }
  return values;
}

TEST(SimpleList, OwningListDeletesItsItemsNonOwningDoesNot) {
  int deaths = 0;
  {
    T_SimpleList<Tracked> owning(true);
    owning.Insert(new Tracked(1, &deaths));
    owning.Insert(new Tracked(2, &deaths));
    owning.Insert(new Tracked(3, &deaths));
  }
  EXPECT_EQ(deaths, 3);

  deaths = 0;
  // These live on the stack, so the list must not delete them; their own destructors add to the
  // counter only after the last check.
  Tracked a(1, &deaths), b(2, &deaths);
  {
    T_SimpleList<Tracked> borrowing(false);
    borrowing.Insert(a);
    borrowing.Insert(&b);
    borrowing.Remove(a);
    // b is still in the list here: even with true, a non-owning list must leave it alive.
    borrowing.Empty(true);
  }
  EXPECT_EQ(deaths, 0);
}

TEST(SimpleList, RemoveTakesTheFirstNodeHoldingThatVeryObject) {
  Tracked a(1), b(2), equalToA(1);
  T_SimpleList<Tracked> list(false);
  list.Insert(a);
  list.Insert(b);
  list.Insert(a);
  // The list goes from a, b, a to b, a. equalToA has the same value but another address, so
  // removing it later changes nothing.
  list.Remove(a);
  EXPECT_EQ(list.Size(), 2);
  EXPECT_EQ(list.Head()->item, &b);
  EXPECT_EQ(list.Tail()->item, &a);
  EXPECT_TRUE(list.Contains(a));
  EXPECT_FALSE(list.Contains(equalToA));
  list.Remove(equalToA);
  EXPECT_EQ(list.Size(), 2);
}

TEST(SimpleList, IteratorOfEmptyListIsDoneAndRemovalKeepsLinksConsistent) {
  T_SimpleList<Tracked> list(true);
  std::unique_ptr<I_Iterator<Tracked>> it(list.GetIterator());
  it->Begin();
  EXPECT_TRUE(it->IsDone());

  for (int i = 0; i < 5; i++) {
    list.Insert(new Tracked(i));
  }
  // From 0 1 2 3 4 these calls take out 2, then 0, then 4, which leaves 1 and 3.
  list.Remove(*list.Head()->next->next->item); // middle
  list.Remove(*list.Head()->item);             // head
  list.Remove(*list.Tail()->item);             // tail
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(list.Tail()->previous, list.Head());
  list.Empty();
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
}

TEST(SimpleList, ReverseIteratorWalksFromTheTail) {
  T_SimpleList<Tracked> list(true);
  for (int i = 0; i < 3; i++) {
    list.Insert(new Tracked(i));
  }
  T_SimpleListIterator<Tracked> it(list, true);
  std::vector<int> values;
  for (it.Begin(); !it.IsDone(); it.Next()) {
    values.push_back(it.CurrentItem().value);
  }
  EXPECT_EQ(values, (std::vector<int>{2, 1, 0}));
}

// Elements leave in insertion order, first in, first out, and Pop on an empty stack answers
// nullptr.
TEST(Stack, PopAnswersTheOldestElementFirst) {
  T_Stack<Tracked> stack(false);
  Tracked a(1), b(2), c(3);
  stack.Insert(a);
  stack.Insert(&b);
  stack.Insert(c);
  EXPECT_EQ(stack.ElementCount(), 3);
  EXPECT_EQ(stack.Pop(), &a);
  EXPECT_EQ(stack.Pop(), &b);
  EXPECT_EQ(stack.Pop(), &c);
  EXPECT_EQ(stack.Size(), 0);
  EXPECT_EQ(stack.ElementCount(), 0);
  EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(Stack, OwningStackHandsPoppedItemsToTheCaller) {
  int deaths = 0;
  T_Stack<Tracked> stack(true);
  stack.Insert(new Tracked(1, &deaths));
  stack.Insert(new Tracked(2, &deaths));
  // Pop passes ownership on, so the unique_ptr has to delete item 1; Empty then deletes just item
  // 2, which makes the count 1.
  std::unique_ptr<Tracked> first(stack.Pop());
  EXPECT_EQ(deaths, 0);
  stack.Empty();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(stack.ElementCount(), 0);
}

struct Counted : T_Singleton<Counted> {
  Counted() { constructions++; }
  static inline int constructions = 0;
};

TEST(Singleton, IsBuiltOnceOnFirstUse) {
  // Holds only while nothing earlier in the process has asked for the instance.
  EXPECT_FALSE(Counted::Exists());
  Counted* first = Counted::GetInstance();
  EXPECT_EQ(first, Counted::GetInstance());
  EXPECT_EQ(Counted::constructions, 1);
}

TEST(SingletonRegistry, StaysEmptyBecauseNothingRegisters) {
  EXPECT_EQ(SingletonRegistry::Instance().Size(), 0);
  EXPECT_TRUE(SingletonRegistry::Instance().IsOwner());
}

} // namespace
