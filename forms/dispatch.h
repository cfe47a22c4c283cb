#pragma once

#include <cstdint>
#include <span>

#include "forms/variant.h"

namespace forms {

using DispId = std::int32_t;

enum class CallKind { PropertyGet, PropertyPut, Method };

// The late-bound seam between handlers and hosted components: one call, by DISPID.
// An unknown DISPID or an unsupported kind raises RuntimeError::member_not_supported();
// a failing call raises a RuntimeError of its own.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual Variant invoke(DispId id, CallKind kind, std::span<const Variant> args) = 0;

  // Shorthands that read like the handler code they serve.
  Variant get(DispId id) { return invoke(id, CallKind::PropertyGet, {}); }
  void put(DispId id, const Variant& value) {
    invoke(id, CallKind::PropertyPut, std::span<const Variant>(&value, 1));
  }
  Variant call(DispId id, std::span<const Variant> args) {
    return invoke(id, CallKind::Method, args);
  }
};

}  // namespace forms
