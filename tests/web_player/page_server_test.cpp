// The test page server itself: what a test leaves behind when it ends must not outlive it.
#include "tests/web_player/page_server.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "base/glib_handles.h"
#include "tests/support/loop/pump.h"

namespace {

using namespace std::chrono_literals;

// What a request came to: an answer, or an error.
struct Outcome {
  bool done = false;
  guint status = 0;
  std::string error;
};

TEST(PageServer, AnAnswerHeldBackWhenTheServerGoesIsNeverSent) {
  // A held-back answer that went ahead after its server had gone would be refused by libsoup
  // with a critical warning.
  int criticals = 0;
  const guint handler = g_log_set_handler(
      "libsoup", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
      +[](const gchar*, GLogLevelFlags, const gchar*, gpointer count) {
        ++*static_cast<int*>(count);
      },
      &criticals);
  auto server = std::make_unique<testsupport::PageServer>();
  server->add("/lenta", {.body = testsupport::html_page("Lenta"), .delay = 300ms});
  base::GObjectPtr<SoupSession> session(soup_session_new());
  base::GObjectPtr<SoupMessage> message(soup_message_new("GET", server->url("/lenta").c_str()));
  // Shared with the callback, which may run after this test has given up waiting.
  auto outcome = std::make_shared<Outcome>();
  soup_session_send_and_read_async(
      session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* s, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Outcome>> held(
            static_cast<std::shared_ptr<Outcome>*>(data));
        GError* error = nullptr;
        base::GBytesPtr body(soup_session_send_and_read_finish(SOUP_SESSION(s), result, &error));
        Outcome& o = **held;
        o.done = true;
        if (base::GErrorPtr owned{error}) {
          o.error = owned->message;
        } else {
          o.status = soup_message_get_status(
              soup_session_get_async_result_message(SOUP_SESSION(s), result));
        }
      },
      new std::shared_ptr<Outcome>(outcome));
  ASSERT_TRUE(testsupport::pump_until([&] { return server->requests("/lenta") == 1; }));
  server.reset();
  ASSERT_TRUE(testsupport::pump_until([&] { return outcome->done; }));
  EXPECT_NE(outcome->status, 200u) << "answered by a server that had gone";
  testsupport::pump_until([] { return false; }, 500ms);  // past the delay: nothing fires
  g_log_remove_handler("libsoup", handler);
  EXPECT_EQ(criticals, 0);
}

}  // namespace
