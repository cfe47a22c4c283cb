#pragma once

#include <utility>

#include <giomm/dbusconnection.h>
#include <giomm/dbusownname.h>

// Owners of what the session bus hands out by number: a name asked for and an object
// exported. Dropping one gives it back, so the name and the object go with their owner.
namespace player::media_controls {

class OwnedName {
 public:
  OwnedName() = default;
  explicit OwnedName(guint id) : id_(id) {}
  ~OwnedName() { reset(); }
  OwnedName(OwnedName&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  OwnedName& operator=(OwnedName&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }

  void reset() {
    if (id_ != 0) Gio::DBus::unown_name(std::exchange(id_, 0));
  }

 private:
  guint id_ = 0;
};

class ObjectRegistration {
 public:
  ObjectRegistration(Glib::RefPtr<Gio::DBus::Connection> connection, guint id)
      : connection_(std::move(connection)), id_(id) {}
  ~ObjectRegistration() {
    if (connection_ && id_ != 0) connection_->unregister_object(id_);
  }
  ObjectRegistration(const ObjectRegistration&) = delete;
  ObjectRegistration& operator=(const ObjectRegistration&) = delete;

 private:
  Glib::RefPtr<Gio::DBus::Connection> connection_;
  guint id_;
};

}  // namespace player::media_controls
