/*
 * Implements Variant's conversions and equality: text held by value or by reference reads the same
 * through text_of, and text that does not parse as a number raises a type mismatch.
 */
#include "forms/variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "forms/runtime_error.h"

namespace forms {
namespace {

const std::string& text_of(const Variant::Value& v) {
  if (auto* r = std::get_if<Variant::StringRef>(&v)) return r->get();
  return std::get<std::string>(v);
}

bool is_text(const Variant::Value& v) {
  return std::holds_alternative<std::string>(v) || std::holds_alternative<Variant::StringRef>(v);
}

std::string lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only spaces are trimmed, and from_chars must consume every byte between the first and last of
// the rest, so "1 2" and an all-space text both raise a type mismatch.
double parse_number(const std::string& s) {
  auto first = s.find_first_not_of(' ');
  auto last = s.find_last_not_of(' ');
  if (first == std::string::npos) throw RuntimeError::type_mismatch();
  double d = 0;
  auto [end, ec] = std::from_chars(s.data() + first, s.data() + last + 1, d);
  if (ec != std::errc() || end != s.data() + last + 1) throw RuntimeError::type_mismatch();
  return d;
}

}  // namespace

std::string Variant::to_string() const {
  if (is_text(value_)) return text_of(value_);
  if (std::holds_alternative<std::monostate>(value_)) return {};
  // The runtime spells Booleans as its own words.
  if (auto* b = std::get_if<bool>(&value_)) return *b ? "True" : "False";
  if (auto* i = std::get_if<std::int32_t>(&value_)) return std::to_string(*i);
  char buf[32];
  // With no precision given, to_chars writes the shortest text that reads back as the same double,
  // e.g. 0.1 as "0.1".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(value_));
  return std::string(buf, end);
}

bool Variant::to_bool() const {
  if (std::holds_alternative<std::monostate>(value_)) return false;
  if (auto* b = std::get_if<bool>(&value_)) return *b;
  if (is_text(value_)) {
    const auto t = lower(text_of(value_));
    if (t == "true") return true;
    if (t == "false") return false;
    // Text is compared case-blind, so "TRUE" is true; any other text must be a number: "0" is
    // false, " 2 " true, and "yes" raises a type mismatch.
    return parse_number(t) != 0.0;
  }
  return to_double() != 0.0;
}

double Variant::to_double() const {
  if (std::holds_alternative<std::monostate>(value_)) return 0.0;
  if (auto* b = std::get_if<bool>(&value_)) return *b ? -1.0 : 0.0;  // True is -1 in this runtime
  if (auto* i = std::get_if<std::int32_t>(&value_)) return *i;
  if (auto* d = std::get_if<double>(&value_)) return *d;
  return parse_number(text_of(value_));
}

std::int32_t Variant::to_int() const {
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double d = std::nearbyint(to_double());  // banker's rounding, as the runtime does
  // Written as a negated range test so that a NaN, which fails both comparisons, also raises
  // Overflow.
  if (!(d >= std::numeric_limits<std::int32_t>::min() &&
        d <= std::numeric_limits<std::int32_t>::max()))
    throw RuntimeError(6, "Desbordamiento", "Overflow");
  return static_cast<std::int32_t>(d);
}

bool operator==(const Variant& a, const Variant& b) {
  // Text never equals a number, so "1" against 1 is unequal, as are values of different kinds such
  // as True against -1.
  if (is_text(a.value_) && is_text(b.value_)) return text_of(a.value_) == text_of(b.value_);
  if (is_text(a.value_) || is_text(b.value_) || a.value_.index() != b.value_.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Variant::StringRef>) {
          return false;  // handled above
        } else {
          return x == std::get<T>(b.value_);
        }
      },
      a.value_);
}

}  // namespace forms
