#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/glib_handles.h"

typedef struct _SoupServer SoupServer;

namespace testsupport {

// How the answer to a page's request ends.
enum class Ending {
  Complete,  // the whole answer
  Vanishes,  // the headers and half the body, then the server closes the connection
  Stalls,    // the headers and half the body, then nothing more while the server lives
  Endless,   // the headers (no length), then the body again and again until the reader hangs
             // up (or for at most a minute)
};

// One page of a PageServer.
struct Page {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::chrono::milliseconds delay{0};  // answered this long after the request came
  Ending ending = Ending::Complete;
};

// What a request brought.
struct Request {
  std::string path, query, body;
};

// A small HTTP server on a free loopback port, inside the test process (libsoup), answering
// on the default main context: tests pump the loop while a browser loads from it. Counts the
// requests for each path and keeps what each brought; unknown paths get 404 with an empty
// body.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  void add(const std::string& path, Page page);
  // "http://127.0.0.1:PORT" + path
  std::string url(const std::string& path) const;
  int requests(const std::string& path) const;
  const std::vector<Request>& received() const { return received_; }
  // Endless answers to `path` whose reader closed the connection.
  int hang_ups(const std::string& path) const;

 private:
  struct TakenOver;
  struct Delayed;
  static void on_request(SoupServer*, void* message, const char* path, void* query, void* self);
  void take_over(void* message, const std::string& path, const Page& page);

  base::GObjectPtr<SoupServer> server_;
  int port_ = 0;
  std::map<std::string, Page> pages_;
  std::map<std::string, int> requests_;
  std::map<std::string, int> hang_ups_;
  std::vector<Request> received_;
  // Connections answered by hand (every ending but Complete), open until they end or the
  // server goes.
  std::vector<std::unique_ptr<TakenOver>> taken_over_;
  // Answers held back for their page's delay: sent when it has passed, dropped unsent if the
  // server goes first.
  std::vector<std::unique_ptr<Delayed>> delayed_;
};

// A titled HTML page.
std::string html_page(const std::string& title, const std::string& body = "");

}  // namespace testsupport
