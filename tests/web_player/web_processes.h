#pragma once

namespace testsupport {

// The WebKit web processes (one per page) that this test process started and that still run.
int web_processes();

}  // namespace testsupport
