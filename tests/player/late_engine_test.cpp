// The engine made when first needed: what the listener does before it is made reaches it, and
// an engine that cannot be made fails the address rather than the program.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "player/component/late_engine.h"

namespace {

using player::PlaybackState;
using player::PlayerEvent;

// How many engines were asked for, and whether making one fails (as a missing module does).
int engines_asked = 0;
bool making_fails = false;

std::unique_ptr<player::EngineInterface> counted_engine(
    player::EngineInterface::Listener listener) {
  ++engines_asked;
  if (making_fails) throw std::runtime_error("no engine module");
  return player::make_engine(std::move(listener));
}

struct LateEngineTest : ::testing::Test {
  LateEngineTest() {
    engines_asked = 0;
    making_fails = false;
  }
  std::vector<PlayerEvent> events;
  player::LateEngine engine{counted_engine,
                            [this](const PlayerEvent& event) { events.push_back(event); }};
};

TEST_F(LateEngineTest, WhatTheListenerSetsBeforeTheEngineReachesIt) {
  engine.handle(player::SetVolume{130});
  engine.handle(player::SetMuted{true});
  engine.handle(player::Play{});
  engine.handle(player::Stop{});
  EXPECT_EQ(engines_asked, 0);
  EXPECT_EQ(engine.state(), PlaybackState::Idle);
  // Told as the engine tells them: the volume within 0..100.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<player::VolumeChanged>(events[1]).volume, 100);
  EXPECT_TRUE(std::get<player::VolumeChanged>(events[1]).muted);

  engine.load("http://127.0.0.1:9/stream");
  EXPECT_EQ(engines_asked, 1);
  EXPECT_EQ(engine.state(), PlaybackState::Stopped);
  EXPECT_EQ(engine.volume(), 100);
  EXPECT_TRUE(engine.muted());
  EXPECT_EQ(engine.uri(), "http://127.0.0.1:9/stream");
}

TEST_F(LateEngineTest, AnEngineThatCannotBeMadeFailsTheAddressAndIsAskedForAgain) {
  making_fails = true;
  engine.prepare();  // nobody asked for sound: nothing to tell
  EXPECT_TRUE(events.empty());
  engine.open("http://127.0.0.1:9/stream");
  EXPECT_EQ(engine.state(), PlaybackState::Failed);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<player::Failure>(events[0]).reason, player::FailureReason::Other);
  EXPECT_EQ(std::get<player::StateChanged>(events[1]).state, PlaybackState::Failed);

  // The listener stops, then asks again: the engine made then gets the address.
  engine.handle(player::Stop{});
  EXPECT_EQ(engine.state(), PlaybackState::Stopped);
  making_fails = false;
  const int asked = engines_asked;
  engine.handle(player::Play{});
  EXPECT_EQ(engines_asked, asked + 1);
  EXPECT_EQ(engine.state(), PlaybackState::Connecting);
  EXPECT_EQ(engine.uri(), "http://127.0.0.1:9/stream");
}

}  // namespace
