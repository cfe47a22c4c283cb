#pragma once

#include "tests/support/loop/pump.h"

namespace testsupport {

using test_loop::pump_until;

}  // namespace testsupport
