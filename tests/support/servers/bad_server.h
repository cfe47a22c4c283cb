#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

class ChildProcess;

// What a misbehaving (or merely old-fashioned) stream server does at each address.
enum class Behaviour {
  NotFound,           // 404
  HtmlPage,           // 200 text/html: a web page, not a stream
  Garbage,            // 200 audio/mpeg, then random bytes
  StallAfterHeaders,  // 200 audio/mpeg, then nothing (connection held open)
  IcyStatusLine,      // "ICY 200 OK" status line, then a real MP3 stream (1 kHz tone)
  BrowserCheck,       // an HTML page to User-Agents starting "Mozilla", the MP3 stream to others
  DropMidStream,      // the MP3 stream for about 3 s, then the connection closes
  GoodStream,         // a plain HTTP/1.0 200 MP3 stream, for comparison
  // Hostile ones: what a broken or malicious server could send.
  MetadataCutShort,   // ICY stream; after ~2 s a metadata block announcing 4080 bytes, 17 come
  EndlessHeader,      // a header line that never ends (512 bytes every 50 ms)
  Redirect,           // 302 to GoodStream on the same server
  Reset,              // the request read, then a reset (RST) instead of an answer
  SlowAnswer,         // GoodStream, its answer a second late
  RedirectLoop,       // 302 to itself, for ever
  RedirectToFile,     // 302 to file:// of a local MP3 of the same tone
  RedirectToFtp,      // 302 to an ftp:// address
  HugeContentLength,  // 200 MP3 stream with a Content-Length of 26 digits
  Mp3ThenGarbage,     // the MP3 stream for about 3 s, then random bytes on the same connection
  // Odd but valid: an interim answer (1xx) first, then HTTP/1.1 200 and the MP3 stream.
  EarlyHints,   // "103 Early Hints" with a Link field
  Continue100,  // "100 Continue"
  // Answers that end at once, each time (the MP3 bytes are real sound, sent at once).
  EmptyOk,          // HTTP/1.1 200 audio/mpeg, Content-Length: 0
  ShortOk,          // HTTP/1.0 200 audio/mpeg, 2 KB of MP3, then a clean close
  ShortWithLength,  // HTTP/1.1 200, the same 2 KB with their Content-Length
  LongThenClose,    // HTTP/1.0 200 audio/mpeg, 40 KB of MP3 (2.5 s), then a clean close
  LongWithLength,   // HTTP/1.1 200, the same 40 KB with their Content-Length: a finite file
  CloseAfterHead,   // HTTP/1.0 200 audio/mpeg head, then a clean close
  NoContent,        // 204
  ServerError,      // 500 with a small HTML body
};

// The small table-driven server behind those addresses (tests/support/servers/bad-server), on
// a free loopback port. Every connection ends by itself within a few minutes at most.
class BadServer {
 public:
  BadServer();
  ~BadServer();
  BadServer(const BadServer&) = delete;
  BadServer& operator=(const BadServer&) = delete;

  int port() const { return port_; }
  std::string url(Behaviour behaviour) const;
  // An ICY MP3 stream whose now-playing title is `raw` (bytes as they are, whatever the
  // encoding) `repeat` times over, cut to what one metadata block holds (4 KB).
  std::string title_url(std::string_view raw, int repeat = 1) const;
  // An address on a loopback port that was bound and then closed: nobody listens there.
  std::string refused_url() const;

  // How many requests the address of `behaviour` has had since the server started (asked of the
  // server itself, at once). Throws if the server does not answer within a second or two.
  int request_count(Behaviour behaviour) const;

  // The frequency of the tone in its MP3 streams.
  static constexpr int tone_hz = 1000;

 private:
  int port_ = 0;
  int refused_port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

const char* path_of(Behaviour behaviour);

}  // namespace testsupport
