#pragma once

#include <string>

namespace forms {

// An element of a loaded window, found by its design name.
class Control {
 public:
  explicit Control(std::string name) : name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace forms
