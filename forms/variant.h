#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace forms {

// The value passed to and returned by a late-bound call: empty, Boolean, integer, double or
// string. A string may also travel by reference, so the callee reads the caller's variable
// at the moment of the call.
class Variant {
 public:
  using StringRef = std::reference_wrapper<std::string>;
  using Value = std::variant<std::monostate, bool, std::int32_t, double, std::string, StringRef>;

  Variant() = default;
  Variant(bool b) : value_(b) {}
  Variant(std::int32_t i) : value_(i) {}
  Variant(double d) : value_(d) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}
  static Variant by_ref(std::string& s) { return Variant(StringRef(s)); }

  bool is_empty() const { return std::holds_alternative<std::monostate>(value_); }
  bool is_by_ref() const { return std::holds_alternative<StringRef>(value_); }
  const Value& value() const { return value_; }

  // Conversions as the runtime does them; a value that cannot convert raises
  // RuntimeError::type_mismatch().
  std::string to_string() const;
  bool to_bool() const;
  std::int32_t to_int() const;
  double to_double() const;

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  explicit Variant(StringRef r) : value_(r) {}
  Value value_;
};

}  // namespace forms
