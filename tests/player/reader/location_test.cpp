// Addresses: what the listener gives is read or refused, and a redirect leads only to http or
// https, resolved as a browser would.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "player/engine/reader/location.h"

namespace {

using player::reader::Location;
using player::reader::parse_location;
using player::reader::resolve_redirect;

// scheme, host, port, target and userinfo on one line, so a table row shows all of it.
std::string describe(const std::optional<Location>& l) {
  if (!l) return "refused";
  return l->scheme + " " + l->host + " " + std::to_string(l->port) + " " + l->target +
         (l->userinfo.empty() ? "" : " user " + l->userinfo);
}

TEST(Location, ReadsTheAddressesAListenerGives) {
  const struct {
    std::string_view address;
    std::string expected;
  } cases[] = {
      {"http://127.0.0.1:8000/stream", "http 127.0.0.1 8000 /stream"},
      {"icy://radio.example:8000/live?x=1#top", "http radio.example 8000 /live?x=1"},
      {"icyx://radio.example/live", "https radio.example 443 /live"},
      {"HTTPS://Radio.Example", "https Radio.Example 443 /"},
      {"http://radio.example?x", "http radio.example 80 /?x"},
      {"http://radio.example:/x", "http radio.example 80 /x"},
      {"  http://radio.example/a b\xc3\xb1  \n", "http radio.example 80 /a%20b%C3%B1"},
      {"http://radio.example/%41?q=%20", "http radio.example 80 /%41?q=%20"},
      {"http://[::1]:8600/m", "http ::1 8600 /m"},
      {"http://user:pw@radio.example/m", "http radio.example 80 /m user user:pw"},
      {"ftp://radio.example/m", "refused"},
      {"file:///etc/passwd", "refused"},
      {"mms://radio.example/m", "refused"},
      {"radio.example/stream", "refused"},
      {"http:radio.example/m", "refused"},
      {"http://", "refused"},
      {"http:///m", "refused"},
      {"http://radio example/m", "refused"},
      {"http://radio.example:0/m", "refused"},
      {"http://radio.example:65536/m", "refused"},
      {"http://radio.example:80x/m", "refused"},
      {"http://[::1/m", "refused"},
      {"http://[::1]x/m", "refused"},
      {"http://[radio.example]/m", "refused"},
      {"http://radio.example/m\r\nX-Injected: 1", "refused"},
      {"", "refused"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(parse_location(c.address)), c.expected) << c.address;
}

TEST(Location, WritesTheHostFieldAndTheAddressBack) {
  const struct {
    std::string_view address;
    std::string host_field;
    std::string text;
  } cases[] = {
      {"http://radio.example:80/m", "radio.example", "http://radio.example/m"},
      {"icyx://radio.example:443", "radio.example", "https://radio.example/"},
      {"https://radio.example:80/m", "radio.example:80", "https://radio.example:80/m"},
      {"http://u@[::1]:8600/m?q", "[::1]:8600", "http://[::1]:8600/m?q"},
  };
  for (const auto& c : cases) {
    const auto l = parse_location(c.address);
    ASSERT_TRUE(l) << c.address;
    EXPECT_EQ(l->host_field(), c.host_field);
    EXPECT_EQ(l->to_string(), c.text);
  }
}

// What is shown or logged of an address never holds its password, readable address or not.
TEST(Location, LeavesTheCredentialsOutOfWhatIsShown) {
  const struct {
    std::string_view address;
    std::string shown;
  } cases[] = {
      {"http://oyente:clave@radio.example:8000/m", "http://radio.example:8000/m"},
      {"http://a:b@c@radio.example/m?x@y", "http://radio.example/m?x@y"},
      {"icy://clave@[::1]/m", "icy://[::1]/m"},
      {"http://radio.example/m@2x", "http://radio.example/m@2x"},
      {"ftp://u:p@x", "ftp://x"},
      {"not an address: a@b", "not an address: a@b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(player::reader::without_credentials(c.address), c.shown) << c.address;
}

TEST(Location, FollowsRedirectsOnlyToHttpAndHttps) {
  const auto current = parse_location("http://u@radio.example:8000/dir/mount?id=1");
  ASSERT_TRUE(current);
  const struct {
    std::string_view field;
    std::string expected;
  } cases[] = {
      {"https://cdn.example/x", "https cdn.example 443 /x"},
      {"HTTP://cdn.example:8080", "http cdn.example 8080 /"},
      {"//cdn.example/y", "http cdn.example 80 /y"},
      {"/abs?q", "http radio.example 8000 /abs?q user u"},
      {"other", "http radio.example 8000 /dir/other user u"},
      {"../up#frag", "http radio.example 8000 /up user u"},
      {"./a/./b/../c", "http radio.example 8000 /dir/a/c user u"},
      {"../../../../x", "http radio.example 8000 /x user u"},
      {"?id=2", "http radio.example 8000 /dir/mount?id=2 user u"},
      {"#frag", "http radio.example 8000 /dir/mount?id=1 user u"},
      {" /spaced name ", "http radio.example 8000 /spaced%20name user u"},
      {"", "refused"},
      {"icy://radio.example/m", "refused"},
      {"ftp://radio.example/m", "refused"},
      {"file:///etc/passwd", "refused"},
      {"javascript:alert(1)", "refused"},
      {"https:cdn.example/x", "refused"},
      {"/x\r\nSet-Cookie: a=b", "refused"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(resolve_redirect(*current, c.field)), c.expected) << c.field;
}

}  // namespace
