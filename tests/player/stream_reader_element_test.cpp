// The stream reader element alone, in a small pipeline (sorvantisrc ! fakesink), against the
// misbehaving test server: what it passes on, what it posts, and how it fails.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "player/engine/reader/register.h"
#include "tests/support/loop/pump.h"
#include "tests/support/servers/bad_server.h"
#include "tests/support/servers/canned_server.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Behaviour;

struct ObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};

// One pipeline, sorvantisrc ! fakesink, and everything that came out of it. The source reads
// its address as a station, as the engine has it, unless told to read a plain file.
class ElementRun {
 public:
  explicit ElementRun(const std::string& url, bool station = true) {
    pipeline_.reset(gst_pipeline_new(nullptr));
    GstElement* source = gst_element_factory_make("sorvantisrc", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    EXPECT_TRUE(source && sink);
    source_ = source;
    g_object_set(source, "location", url.c_str(), "station-mode", station, nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline_.get()), source, sink, nullptr);
    gst_element_link(source, sink);
    std::unique_ptr<GstPad, ObjectUnref> pad(gst_element_get_static_pad(sink, "sink"));
    gst_pad_add_probe(pad.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &ElementRun::on_data, this, nullptr);
    bus_.reset(gst_element_get_bus(pipeline_.get()));
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
  }
  ~ElementRun() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

  // Reads the bus until `done` holds, an error or the end came, or `deadline` passed.
  void run_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    testsupport::pump_until(
        [&] {
          read_bus();
          return error_code || ended || done();
        },
        deadline);
  }

  std::size_t byte_count() {
    std::lock_guard lock(mutex_);
    return bytes_.size();
  }
  std::string bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::string title() {
    std::lock_guard lock(mutex_);
    return title_;
  }
  std::string station() {
    std::lock_guard lock(mutex_);
    return station_;
  }
  int discontinuities() {
    std::lock_guard lock(mutex_);
    return discontinuities_;
  }

  std::optional<int> error_code;  // a GstResourceError
  bool ended = false;
  std::optional<guint> status;  // of the last http-headers message
  int lost = 0;                 // "sorvanti-reader" connection messages
  int back = 0;
  bool complete = false;  // "sorvanti-reader": the whole answer came

  GstElement* source() { return source_; }
  const std::string& bus_text() const { return bus_text_; }

 private:
  void read_bus() {
    while (GstMessage* message = gst_bus_pop(bus_.get())) {
      read(message);
      gst_message_unref(message);
    }
  }
  void read(GstMessage* message) {
    // Everything the message says, as text: the listener may come to see any of it.
    if (const GstStructure* s = gst_message_get_structure(message)) {
      gchar* text = gst_structure_to_string(s);
      bus_text_ += std::string(text) + "\n";
      g_free(text);
    }
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && !error_code) {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      EXPECT_EQ(error->domain, GST_RESOURCE_ERROR) << error->message;
      error_code = error->code;
      g_error_free(error);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
      ended = true;
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
      const GstStructure* s = gst_message_get_structure(message);
      guint code = 0;
      if (gst_structure_has_name(s, "http-headers") &&
          gst_structure_get_uint(s, "http-status-code", &code))
        status = code;
      if (gst_structure_has_name(s, "sorvanti-reader")) {
        const char* connection = gst_structure_get_string(s, "connection");
        if (connection) (std::string(connection) == "lost" ? lost : back)++;
        complete = complete || gst_structure_has_field(s, "answer");
      }
    }
  }

  // On the streaming thread.
  static GstPadProbeReturn on_data(GstPad*, GstPadProbeInfo* info, gpointer self_pointer) {
    auto* self = static_cast<ElementRun*>(self_pointer);
    std::lock_guard lock(self->mutex_);
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        buffer && (info->type & GST_PAD_PROBE_TYPE_BUFFER)) {
      if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT) && !self->bytes_.empty())
        ++self->discontinuities_;
      GstMapInfo map;
      if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        self->bytes_.append(reinterpret_cast<const char*>(map.data), map.size);
        gst_buffer_unmap(buffer, &map);
      }
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
               event && GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
      GstTagList* tags = nullptr;
      gst_event_parse_tag(event, &tags);
      gchar* text = nullptr;
      if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &text)) self->title_ = text;
      g_free(text);
      text = nullptr;
      if (gst_tag_list_get_string(tags, GST_TAG_ORGANIZATION, &text)) self->station_ = text;
      g_free(text);
    }
    return GST_PAD_PROBE_OK;
  }

  std::unique_ptr<GstElement, ObjectUnref> pipeline_;
  GstElement* source_ = nullptr;  // the pipeline's
  std::string bus_text_;
  std::unique_ptr<GstBus, ObjectUnref> bus_;
  std::mutex mutex_;
  std::string bytes_;
  std::string title_;
  std::string station_;
  int discontinuities_ = 0;
};

class StreamReaderElement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    player::reader::register_element();
    bad_ = std::make_unique<testsupport::BadServer>();
  }
  static void TearDownTestSuite() { bad_.reset(); }
  static std::unique_ptr<testsupport::BadServer> bad_;
};

std::unique_ptr<testsupport::BadServer> StreamReaderElement::bad_;

TEST_F(StreamReaderElement, IsWhatPlaybinPicksForRadioAddresses) {
  for (const char* uri :
       {"http://127.0.0.1/a", "https://127.0.0.1/a", "icy://127.0.0.1/a", "icyx://127.0.0.1/a"}) {
    std::unique_ptr<GstElement, ObjectUnref> element(
        gst_element_make_from_uri(GST_URI_SRC, uri, nullptr, nullptr));
    ASSERT_TRUE(element) << uri;
    EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(element.get())), "sorvantisrc") << uri;
  }
}

TEST_F(StreamReaderElement, AnswersOfEveryKind) {
  enum class Expect { Plays, Ends, Fails };
  struct Row {
    std::string what;
    std::string url;
    Expect expect;
    int error_code = 0;             // GstResourceError, for Fails
    std::optional<guint> status{};  // the last answer's status
    std::string station{};          // its icy-name, as a tag
  };
  const Row rows[] = {
      {"HTTP/1.0 stream", bad_->url(Behaviour::GoodStream), Expect::Plays, 0, 200,
       "Radio de prueba"},
      {"ICY 200 OK", bad_->url(Behaviour::IcyStatusLine), Expect::Plays, 0, 200, "Radio de prueba"},
      {"web page to browsers only", bad_->url(Behaviour::BrowserCheck), Expect::Plays, 0, 200,
       "Radio de prueba"},
      {"unparseable Content-Length", bad_->url(Behaviour::HugeContentLength), Expect::Plays, 0,
       200},
      // What a short answer was is for the decoders to find out, as for a file.
      {"web page", bad_->url(Behaviour::HtmlPage), Expect::Ends, 0, 200},
      {"404", bad_->url(Behaviour::NotFound), Expect::Fails, GST_RESOURCE_ERROR_NOT_FOUND, 404},
      {"refused", bad_->refused_url(), Expect::Fails, GST_RESOURCE_ERROR_OPEN_READ},
      {"redirect loop", bad_->url(Behaviour::RedirectLoop), Expect::Fails,
       GST_RESOURCE_ERROR_OPEN_READ, 302},
      {"redirect to file://", bad_->url(Behaviour::RedirectToFile), Expect::Fails,
       GST_RESOURCE_ERROR_OPEN_READ, 302},
      {"redirect to ftp://", bad_->url(Behaviour::RedirectToFtp), Expect::Fails,
       GST_RESOURCE_ERROR_OPEN_READ, 302},
      {"head that never ends", bad_->url(Behaviour::EndlessHeader), Expect::Fails,
       GST_RESOURCE_ERROR_OPEN_READ},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ElementRun run(row.url);
    run.run_until([&] { return run.byte_count() >= 40000; }, 15s);
    switch (row.expect) {
      case Expect::Plays:
        EXPECT_GE(run.byte_count(), 40000u);
        EXPECT_FALSE(run.error_code);
        EXPECT_EQ(run.station(), row.station);
        break;
      case Expect::Ends:
        EXPECT_TRUE(run.ended);
        EXPECT_TRUE(run.bytes().starts_with("<!DOCTYPE html>"));
        break;
      case Expect::Fails:
        EXPECT_EQ(run.error_code, row.error_code);
        EXPECT_EQ(run.byte_count(), 0u);
        break;
    }
    EXPECT_EQ(run.status, row.status);
  }
}

TEST_F(StreamReaderElement, TakesTheTitlesOutOfTheSound) {
  ElementRun run(bad_->title_url("Caf\xe9 con leche"));
  run.run_until([&] { return run.byte_count() >= 40000 && !run.title().empty(); }, 15s);
  EXPECT_EQ(run.title(), "Café con leche");  // Latin-1 from the station, UTF-8 in the tag
  EXPECT_EQ(run.bytes().find("StreamTitle"), std::string::npos);
  EXPECT_FALSE(run.error_code);
}

// The test server closes each connection after about five seconds of sound: the element
// connects again at once and goes on, never ending the stream. The server starts every
// connection at the same point of its loop, which a splice cannot place: the new bytes come
// marked as a discontinuity.
TEST_F(StreamReaderElement, ADroppedConnectionIsMendedWithoutAnEnd) {
  ElementRun run(bad_->url(Behaviour::DropMidStream));
  run.run_until([&] { return run.back >= 2; }, 30s);
  EXPECT_FALSE(run.error_code);
  EXPECT_FALSE(run.ended);
  EXPECT_GE(run.lost, 2);
  EXPECT_GE(run.back, 2);
  EXPECT_GE(run.discontinuities(), 2);
}

// Answers exactly as given, each from a server of its own: where the answer ends, what the element
// passes on, and that it asks once.
TEST_F(StreamReaderElement, ReadsEachAnswerToItsOwnEnd) {
  const std::string sound(40000, 'a');  // more than a station's first burst: it has "played"
  std::string chunked;
  for (std::size_t at = 0; at < sound.size(); at += 8000)
    chunked += "1f40\r\n" + sound.substr(at, 8000) + "\r\n";
  chunked += "0\r\n\r\n";
  const std::string raw_chunks = "5\r\nhello\r\n0\r\n\r\n";
  enum class Expect { Complete, EndsAtClose, Fails };
  struct Row {
    std::string what;
    std::string answer;
    Expect expect;
    std::string bytes;  // what is passed on
  };
  const Row rows[] = {
      {"the announced length",
       "HTTP/1.1 200 OK\r\nContent-Length: 40000\r\n\r\n" + sound + "trailing", Expect::Complete,
       sound},
      {"the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked,
       Expect::Complete, sound},
      {"a Content-Length of 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Expect::Complete,
       ""},
      {"no length: the close", "HTTP/1.0 200 OK\r\n\r\nhello", Expect::EndsAtClose, "hello"},
      // Interim answers come before the answer, and are no answer themselves.
      {"103 Early Hints first",
       "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
       Expect::Complete, "hello"},
      {"100 Continue twice first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
       Expect::Complete, "hello"},
      {"101 Switching Protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nhello",
       Expect::Fails, ""},
      // Framing that contradicts itself is how answers are smuggled: refused.
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!",
       Expect::Fails, ""},
      {"chunked and a length",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n" + raw_chunks,
       Expect::Fails, ""},
      // "chunked" counts as the last coding only, as a whole word, and only in HTTP/1.1.
      {"a coding that ends in chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: xchunked\r\n\r\n" + raw_chunks, Expect::EndsAtClose,
       raw_chunks},
      {"chunked not last",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + raw_chunks,
       Expect::EndsAtClose, raw_chunks},
      {"chunked in HTTP/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + raw_chunks,
       Expect::EndsAtClose, raw_chunks},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testsupport::CannedServer server(row.answer);
    ElementRun run(server.url("/a"));
    run.run_until([] { return false; }, 10s);
    switch (row.expect) {
      case Expect::Complete:
      case Expect::EndsAtClose:
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.complete, row.expect == Expect::Complete);
        EXPECT_FALSE(run.error_code);
        break;
      case Expect::Fails:
        EXPECT_EQ(run.error_code, GST_RESOURCE_ERROR_OPEN_READ);
        break;
    }
    EXPECT_EQ(run.bytes(), row.bytes);
    EXPECT_EQ(run.lost, 0);
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

// A station whose server ends every answer soon after the burst: each new connection is tried on
// the back-off, never at once after the first, so the server gets a few requests a second at
// most, however quickly it closes.
TEST_F(StreamReaderElement, AServerThatKeepsClosingIsNotHammered) {
  testsupport::CannedServer server("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" +
                                   std::string(40000, 'a'));
  ElementRun run(server.url("/radio"));
  const auto start = std::chrono::steady_clock::now();
  run.run_until([] { return false; }, 4s);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(run.ended);
  EXPECT_GE(server.requests().size(), 2u);
  EXPECT_LE(static_cast<double>(server.requests().size()), 2 + 4 * seconds);
}

// A stream server's answer relayed by a web server in chunks (nginx in front of Icecast) ends with
// the last chunk when the station's encoder restarts: a drop, mended, not the end of a file.
TEST_F(StreamReaderElement, ARelayedStationsLastChunkIsADrop) {
  std::string chunked;
  for (int i = 0; i < 5; ++i)
    chunked += "1f40\r\n" + std::string(8000, static_cast<char>('a' + i)) + "\r\n";
  testsupport::CannedServer server(
      "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Radio Uno\r\n"
      "Transfer-Encoding: chunked\r\n\r\n" +
      chunked + "0\r\n\r\n");
  ElementRun run(server.url("/radio"));
  run.run_until([&] { return server.requests().size() >= 2; }, 5s);
  EXPECT_FALSE(run.ended);
  EXPECT_FALSE(run.complete);
  EXPECT_GE(server.requests().size(), 2u);
}

// Read as a plain file (a playlist's entry), a body without length ends at the close, once,
// where a station would be asked for again.
TEST_F(StreamReaderElement, AFileEndsWhereItsAnswerEnds) {
  testsupport::CannedServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(40000, 'a'));
  ElementRun run(server.url("/segment.ts"), false);
  run.run_until([] { return false; }, 5s);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.byte_count(), 40000u);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().find("Icy-MetaData"), std::string::npos);
}

// Credentials written in the address go to that server as Basic authorization, and nowhere the
// listener could see them: not in what the element tells its bus.
TEST_F(StreamReaderElement, SendsTheAddressesCredentialsToItsServerOnly) {
  testsupport::CannedServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  ElementRun run(server.url("/radio", "oyente:s%C3%A9samo"));
  run.run_until([] { return false; }, 5s);
  ASSERT_EQ(server.requests().size(), 1u);
  // "oyente:sésamo" in base64
  EXPECT_NE(server.requests().front().find("\r\nAuthorization: Basic b3llbnRlOnPDqXNhbW8=\r\n"),
            std::string::npos)
      << server.requests().front();
  EXPECT_EQ(run.error_code, GST_RESOURCE_ERROR_NOT_FOUND);
  EXPECT_EQ(run.bus_text().find("s%C3%A9samo"), std::string::npos) << run.bus_text();
  EXPECT_EQ(run.bus_text().find("oyente"), std::string::npos) << run.bus_text();
}

// The URI query tells where the stream came from after its redirects, for a playlist's relative
// entries; an address is taken only while the element is stopped, and only one it can read.
TEST_F(StreamReaderElement, FollowsTheUriHandlerContract) {
  ElementRun run(bad_->url(Behaviour::Redirect));
  run.run_until([&] { return run.byte_count() >= 1000; }, 10s);
  std::unique_ptr<GstQuery, decltype(&gst_query_unref)> query(gst_query_new_uri(),
                                                              &gst_query_unref);
  ASSERT_TRUE(gst_element_query(run.source(), query.get()));
  gchar* raw = nullptr;
  gst_query_parse_uri(query.get(), &raw);
  EXPECT_STREQ(raw, bad_->url(Behaviour::Redirect).c_str());
  g_free(raw);
  raw = nullptr;
  gst_query_parse_uri_redirection(query.get(), &raw);
  EXPECT_STREQ(raw, bad_->url(Behaviour::GoodStream).c_str());
  g_free(raw);
  gboolean permanent = TRUE;
  gst_query_parse_uri_redirection_permanent(query.get(), &permanent);
  EXPECT_FALSE(permanent);  // a 302

  GError* error = nullptr;
  EXPECT_FALSE(gst_uri_handler_set_uri(GST_URI_HANDLER(run.source()),
                                       bad_->url(Behaviour::GoodStream).c_str(), &error));
  EXPECT_TRUE(g_error_matches(error, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE));
  g_clear_error(&error);

  std::unique_ptr<GstElement, ObjectUnref> idle(gst_element_factory_make("sorvantisrc", nullptr));
  EXPECT_FALSE(gst_uri_handler_set_uri(GST_URI_HANDLER(idle.get()), "http:///", &error));
  EXPECT_TRUE(g_error_matches(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI));
  g_clear_error(&error);
  EXPECT_TRUE(gst_uri_handler_set_uri(GST_URI_HANDLER(idle.get()), "icy://127.0.0.1:9/a", &error));
}

}  // namespace
