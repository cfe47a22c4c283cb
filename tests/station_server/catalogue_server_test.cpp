#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/station_server/http_probe.h"
#include "tests/support/servers/child_process.h"

#ifndef SORVANTI_CATALOGUE_SERVER_SCRIPT
#error "SORVANTI_CATALOGUE_SERVER_SCRIPT must name station_server/catalogue-server"
#endif

namespace {

using namespace std::chrono_literals;

// Every stream address of the catalogue, as the station panel hands them to the player.
const char* const catalogue[] = {
    "http://localhost:8600/",
    "http://localhost/mocovi/",
    "http://localhost/La100.mp3",
    "http://localhost/audio959-rockandpop",
    "http://localhost/popradio",
    "http://localhost/mega",
    "http://localhost/aspen",
    "http://localhost/radio10",
    "http://localhost/cadena3/cadena3",
    "http://localhost/vale",
    "http://localhost:8080/RadioLatina",
};

// The streams that the two web player pages play, and the pages with their titles.
const char* const web_player_streams[] = {
    "http://localhost/web/los40.mp3",
    "http://localhost/web/mitre790.mp3",
};
const struct {
  const char* address;
  const char* title;
} web_player_pages[] = {
    {"http://localhost/_players/prisa_radio/std_player_ar.php?callsign=LOS40_ARGENTINA",
     "<title>Los 40 Principales Argentina</title>"},
    {"http://localhost/radio.php?id=13", "<title>Radio Mitre - AM 790</title>"},
};

std::vector<pid_t> pids_in_state(const std::string& state_file) {
  std::ifstream in(state_file);
  std::vector<pid_t> pids;
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key != "icecast_pid" && key != "source_pids") continue;
    std::istringstream values(line.substr(eq + 1));
    for (pid_t p; values >> p;)
      pids.push_back(p);
  }
  return pids;
}

// Gone, or a zombie that only waits for its reaper.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content;
  if (!std::getline(stat, content)) return true;
  const auto paren = content.rfind(')');
  return paren != std::string::npos && content.size() > paren + 2 && content[paren + 2] == 'Z';
}

TEST(CatalogueServer, ServesEveryCatalogueAddressThenStopsLeavingNothingBehind) {
  // A state folder of our own, so that a catalogue server someone runs by hand is not touched.
  char dir_template[] = "/tmp/sorvanti-catalogue-test.XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string state_dir = dir_template;
  setenv("SORVANTI_CATALOGUE_STATE", state_dir.c_str(), 1);

  // The first start on a machine makes the demo programmes; later ones take about a second.
  ASSERT_EQ(testsupport::run_program({SORVANTI_CATALOGUE_SERVER_SCRIPT, "start"}, 120s), 0)
      << "is something else using port 80, 8600 or 8080?";
  const auto pids = pids_in_state(state_dir + "/state");
  EXPECT_EQ(pids.size(), 1u + std::size(catalogue) + std::size(web_player_streams));

  std::vector<const char*> streams(std::begin(catalogue), std::end(catalogue));
  streams.insert(streams.end(), std::begin(web_player_streams), std::end(web_player_streams));
  for (const char* address : streams) {
    auto r = testsupport::probe({.url = address, .user_agent = "NSPlayer/12.0", .timeout = 3s});
    EXPECT_EQ(r.status_line, "HTTP/1.0 200 OK") << address;
    EXPECT_EQ(r.headers["content-type"], "audio/mpeg") << address;
    EXPECT_EQ(r.body.size(), 16000u) << address;
    EXPECT_FALSE(r.headers["icy-name"].empty())
        << address << ": the player shows the station's name";
  }
  for (const auto& page : web_player_pages) {
    auto r = testsupport::probe({.url = page.address});
    EXPECT_EQ(r.headers["content-type"], "text/html") << page.address;
    EXPECT_NE(r.body.find(page.title), std::string::npos) << page.address;
  }
  // "/" is the banner's stream on port 8600 only.
  EXPECT_TRUE(testsupport::probe({.url = "http://localhost/"})
                  .headers["content-type"]
                  .starts_with("text/html"));

  EXPECT_EQ(testsupport::run_program({SORVANTI_CATALOGUE_SERVER_SCRIPT, "stop"}, 20s), 0);
  for (pid_t pid : pids)
    EXPECT_TRUE(process_gone(pid)) << "process " << pid << " outlived stop";
  EXPECT_FALSE(testsupport::probe({.url = "http://localhost/mega"}).connected);
  std::system(("rm -rf '" + state_dir + "'").c_str());
}

}  // namespace
