#include "forms/idle_call.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/loop/pump.h"

namespace {

// A window asks for its size check on every size allocation while it is being resized: however
// many requests come, one call is pending at a time, and none is left once its owner has gone.
TEST(IdleCall, ManyRequestsMakeOneCallAndNoneOutlivesItsOwner) {
  int calls = 0;
  auto call = std::make_unique<forms::IdleCall>([&] { ++calls; });
  for (int i = 0; i < 100; ++i)
    call->request();
  EXPECT_TRUE(call->pending());
  ASSERT_TRUE(testsupport::pump_until([&] { return !call->pending(); }));
  EXPECT_EQ(calls, 1);

  call->request();  // a later change is checked again
  ASSERT_TRUE(testsupport::pump_until([&] { return !call->pending(); }));
  EXPECT_EQ(calls, 2);

  call->request();
  call.reset();
  testsupport::pump_pending();
  EXPECT_EQ(calls, 2);
}

}  // namespace
