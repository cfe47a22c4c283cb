#include "forms/resume_next.h"

#include "forms/runtime_error.h"

namespace forms {

void resume_next(std::initializer_list<Step> steps) {
  for (const Step& step : steps) {
    try {
      step();
    } catch (const RuntimeError&) {
      // Passed over: that is what this mode is for.
    }
  }
}

}  // namespace forms
