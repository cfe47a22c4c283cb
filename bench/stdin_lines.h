#pragma once

#include <glib.h>

#include <functional>
#include <string>

namespace bench {

// Reads stdin on the main loop and hands over each whole line; calls on_end once stdin closes.
// The bench's helper programs take their commands this way.
class StdinLines {
 public:
  StdinLines(std::function<void(const std::string&)> on_line, std::function<void()> on_end);
  ~StdinLines();
  StdinLines(const StdinLines&) = delete;
  StdinLines& operator=(const StdinLines&) = delete;

 private:
  static gboolean on_input(int fd, GIOCondition, gpointer data);

  std::function<void(const std::string&)> on_line_;
  std::function<void()> on_end_;
  std::string pending_;
  guint watch_ = 0;
};

}  // namespace bench
