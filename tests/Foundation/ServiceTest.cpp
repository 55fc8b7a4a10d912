/*
 * Checks that sub-services join a service of the same four-character type when constructed and
 * leave it when destroyed, and that a service does not pick up sub-services built before it.
 */
#include "Foundation/FourCC.h"
#include "Foundation/Services/Service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kType = FourCC("TEST");

std::vector<SubService*> Members(Service& service) {
  std::vector<SubService*> members;
  for (auto* node = service.Head(); node != nullptr; node = node->next) {
    members.push_back(node->item);
  }
  return members;
}

TEST(Service, SubServicesJoinInCreationOrderAndLeaveOnDestruction) {
  static Service service(kType); // services live until the process ends
  auto a = std::make_unique<SubService>(kType);
  auto b = std::make_unique<SubService>(kType);
  EXPECT_EQ(Members(service), (std::vector<SubService*>{a.get(), b.get()}));
  b.reset();
  EXPECT_EQ(Members(service), (std::vector<SubService*>{a.get()}));
  auto b2 = std::make_unique<SubService>(kType);
  EXPECT_EQ(Members(service), (std::vector<SubService*>{a.get(), b2.get()}));
  {
    // Another type's sub-service must change the count neither while it lives nor when it is
    // destroyed.
    SubService stranger(FourCC("NONE"));
    EXPECT_EQ(service.Size(), 2);
  }
  EXPECT_EQ(service.Size(), 2);
}

TEST(Service, SubServiceBuiltBeforeItsServiceStaysUnregistered) {
  // A type of its own: the static service of the test above may still be alive and would take in
  // kType.
  constexpr uint32_t kLate = FourCC("LATE");
  SubService early(kLate);
  static Service late(kLate);
  EXPECT_EQ(late.Size(), 0);
  SubService second(kLate);
  EXPECT_EQ(Members(late), (std::vector<SubService*>{&second}));
}

} // namespace
