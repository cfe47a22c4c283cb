#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

typedef struct _SoupServer SoupServer;

namespace testsupport {

// One page of a PageServer.
struct Page {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::chrono::milliseconds delay{0};  // answered this long after the request came
};

// A small HTTP server on a free loopback port, inside the test process (libsoup), answering
// on the default main context: tests pump the loop while a browser loads from it. Counts the
// requests for each path; unknown paths get 404 with an empty body.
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

 private:
  struct Handling;
  static void on_request(SoupServer*, void* message, const char* path, void* query, void* self);

  std::unique_ptr<SoupServer, void (*)(void*)> server_;
  int port_ = 0;
  std::map<std::string, Page> pages_;
  std::map<std::string, int> requests_;
};

// A titled HTML page.
std::string html_page(const std::string& title, const std::string& body = "");

}  // namespace testsupport
