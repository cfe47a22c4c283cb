#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/dispatch.h"
#include "forms/runtime_error.h"

namespace {

using forms::CallKind;
using forms::RuntimeError;
using forms::Variant;

// A component with one string property (1), one read-only Boolean (2) and a method (3) that
// reads its by-reference argument at the moment of the call. What a real component answers
// to a member it does not know is tested with the real ones (the player, on the main window).
class Recorder : public forms::Dispatch {
 public:
  std::string text;
  bool busy = true;
  std::vector<std::string> calls;

  Variant invoke(forms::DispId id, CallKind kind, std::span<const Variant> args) override {
    if (id == 1 && kind == CallKind::PropertyPut && args.size() == 1) {
      text = args[0].to_string();
      return {};
    }
    if (id == 1 && kind == CallKind::PropertyGet) return text;
    if (id == 2 && kind == CallKind::PropertyGet) return busy;
    if (id == 3 && kind == CallKind::Method && args.size() == 1) {
      calls.push_back(args[0].to_string());
      return {};
    }
    throw RuntimeError::member_not_supported();
  }
};

TEST(Dispatch, PutGetAndCallRoundTrip) {
  Recorder r;
  r.put(1, "http://localhost/mega");
  EXPECT_EQ(r.get(1).to_string(), "http://localhost/mega");
  EXPECT_TRUE(r.get(2).to_bool());

  // A string by reference carries the variable's value when the call is made, not before.
  std::string address = "first";
  const Variant arg = Variant::by_ref(address);
  address = "second";
  r.call(3, std::span<const Variant>(&arg, 1));
  EXPECT_EQ(r.calls, std::vector<std::string>{"second"});
}

int number_of_failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(Variant, ConversionsAndFailures) {
  EXPECT_EQ(Variant(true).to_string(), "True");
  EXPECT_EQ(Variant(" 42 ").to_int(), 42);
  EXPECT_TRUE(Variant("true").to_bool());
  EXPECT_EQ(Variant(true).to_int(), -1);
  EXPECT_EQ(Variant(2.5).to_int(), 2);  // to even
  EXPECT_EQ(Variant().to_string(), "");

  struct Case {
    const char* what;
    std::function<void()> convert;
    int number;
  };
  const Case cases[] = {
      {"text to number", [] { (void)Variant("abc").to_double(); }, 13},
      {"empty text to Boolean", [] { (void)Variant("").to_bool(); }, 13},
      {"trailing garbage", [] { (void)Variant("12x").to_int(); }, 13},
      {"out of range", [] { (void)Variant(3e10).to_int(); }, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(number_of_failure(c.convert), c.number) << c.what;
}

}  // namespace
