#pragma once

#include <functional>
#include <initializer_list>

namespace forms {

// A handler in resume-next mode is written as its list of steps: a step that raises a
// RuntimeError is abandoned and the next one runs. Errors of any other kind (faults of the
// program itself) still leave the handler.
//
//   forms::resume_next({
//       [&] { show(); },
//       [&] { on_resize(); },
//   });
using Step = std::function<void()>;
void resume_next(std::initializer_list<Step> steps);

}  // namespace forms
