/*
 * Lays text over a system path with a bind mount once the process has unshared its mount
 * namespace; the process-wide own_namespace flag records that and gates every overlay. Each
 * FileOverlay writes the text into a scratch directory of its own, binds that file over target_,
 * and lazily detaches the mount when destroyed.
 */
#include "tests/support/servers/file_overlay.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/servers/scratch_dir.h"

namespace testsupport {
namespace {

bool own_namespace = false;

}  // namespace

bool enter_own_mount_namespace() {
  // Once entered, later calls return true without unsharing again.
  if (own_namespace) return true;
  // Private all the way down, or our mounts would show through shared mounts in the machine's
  // own namespace.
  own_namespace =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own_namespace;
}

FileOverlay::FileOverlay(std::string target, std::string_view text)
    : target_(std::move(target)), dir_(std::make_unique<ScratchDir>("sorvanti-overlay")) {
  if (!own_namespace)
    throw std::logic_error("FileOverlay: the process has no mount namespace of its own");
  dir_->write("file", text);
  if (mount(dir_->file("file").c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) != 0)
    throw std::runtime_error("FileOverlay: cannot lay a file over " + target_ + ": " +
                             std::strerror(errno));
}

FileOverlay::~FileOverlay() {
  umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace testsupport
