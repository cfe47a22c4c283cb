/*
 * Reads stdin on the GLib main loop, buffers it, and hands each newline-terminated line to on_line
 * without its newline; on end of file or a read error it calls on_end once and drops the watch.
 */
#include "stdin_lines.h"

#include <glib-unix.h>
#include <unistd.h>

namespace bench {

StdinLines::StdinLines(std::function<void(const std::string&)> on_line,
                       std::function<void()> on_end)
    : on_line_(std::move(on_line)), on_end_(std::move(on_end)) {
  // The watch holds this as its data, so the destructor must remove it before the object goes.
  watch_ = g_unix_fd_add(STDIN_FILENO, G_IO_IN, &StdinLines::on_input, this);
}

StdinLines::~StdinLines() {
  // Zero means on_input already removed the source by returning G_SOURCE_REMOVE.
  if (watch_ != 0) g_source_remove(watch_);
}

gboolean StdinLines::on_input(int fd, GIOCondition, gpointer data) {
  auto* self = static_cast<StdinLines*>(data);
  char buf[4096];
  const ssize_t got = read(fd, buf, sizeof buf);
  if (got <= 0) {
    // Cleared before on_end_ runs, so the destructor does not remove the source a second time.
    self->watch_ = 0;
    self->on_end_();
    return G_SOURCE_REMOVE;
  }
  self->pending_.append(buf, static_cast<size_t>(got));
  // Bytes after the last newline wait in pending_; a final line with no newline is never passed
  // on.
  for (auto nl = self->pending_.find('\n'); nl != std::string::npos;
       nl = self->pending_.find('\n')) {
    // Copied before the erase: pending "a\nb" hands over "a" and keeps "b".
    const std::string line = self->pending_.substr(0, nl);
    self->pending_.erase(0, nl + 1);
    self->on_line_(line);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace bench
