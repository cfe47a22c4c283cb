#pragma once

#include <stdexcept>
#include <string>

namespace forms {

// A run-time error as the forms runtime raises it: a number and a description.
// Descriptions are Spanish first; the English text is kept as the second language.
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, std::string description, std::string english_description = {});

  int number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& english_description() const { return english_description_; }

  // The errors the runtime itself raises.
  static RuntimeError invalid_argument();                    // 5
  static RuntimeError type_mismatch();                       // 13
  static RuntimeError invalid_property_value();              // 380
  static RuntimeError object_required();                     // 424
  static RuntimeError member_not_supported();                // 438
  static RuntimeError component_failed(std::string detail);  // -2147467259 (unspecified failure)

 private:
  int number_;
  std::string description_;
  std::string english_description_;
};

}  // namespace forms
