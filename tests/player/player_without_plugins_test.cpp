// On a machine without GStreamer's playback plugins the window still gets its player, and the
// first address ends in a failed station the strip can show, not in an error. A process of its
// own: GStreamer reads where its plugins are once, when it starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <glib.h>

#include "player/component/player_component.h"
#include "player/player_identity.h"

namespace {

TEST(PlayerWithoutPlaybackPlugins, TheFirstAddressEndsInAFailedStation) {
  // No plugin folder at all, and a registry of this test's own that starts empty.
  const std::string registry =
      std::string(g_get_tmp_dir()) + "/sorvanti-no-plugins-" + std::to_string(getpid()) + ".bin";
  setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "", 1);
  setenv("GST_PLUGIN_PATH_1_0", "", 1);
  setenv("GST_REGISTRY_1_0", registry.c_str(), 1);

  std::unique_ptr<forms::HostedComponent> player;
  ASSERT_NO_THROW(
      player = player::make_player_component(player::kDefaultStateRecord, player::make_engine));
  auto& component = dynamic_cast<player::PlayerComponent&>(*player);

  // Never connected to: the player fails before it would.
  EXPECT_NO_THROW(player->put(player::kDispIdUrl, forms::Variant("http://127.0.0.1:9/uno.mp3")));
  EXPECT_EQ(component.engine().state(), player::PlaybackState::Failed);
  player.reset();
  std::remove(registry.c_str());
}

}  // namespace
