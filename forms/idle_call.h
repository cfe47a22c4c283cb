#pragma once

#include <functional>

#include <sigc++/connection.h>

namespace forms {

// A call made once the main loop has nothing else to do: asked for again while it is pending,
// it is still made once. At most one idle source is ever pending for it, and none outlives it.
class IdleCall {
 public:
  explicit IdleCall(std::function<void()> call) : call_(std::move(call)) {}
  ~IdleCall() { pending_.disconnect(); }
  IdleCall(const IdleCall&) = delete;
  IdleCall& operator=(const IdleCall&) = delete;

  void request();
  void cancel() { pending_.disconnect(); }
  bool pending() const { return pending_.connected(); }

 private:
  std::function<void()> call_;
  sigc::connection pending_;
};

}  // namespace forms
