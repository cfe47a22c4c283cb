#pragma once

#include "tests/support/loop/pump.h"

namespace test_gtk {

using test_loop::pump_pending;
using test_loop::pump_until;

}  // namespace test_gtk
