// Feeds arbitrary bytes to the test script reader.
#include "Platform/TestScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Input that parses must give steps whose times never run backwards, or the run traps so the
// fuzzer reports it; rejected input passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestScript script;
  std::string error;
  if (script.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
    // Starting from 0 makes a negative first time trap too.
    int32_t previous = 0;
    for (const TestScript::Step& step : script.GetSteps()) {
      // Equal times pass: 0, 30, 30 is fine, 30, 20 traps.
      if (step.time < previous) {
        __builtin_trap();
      }
      previous = step.time;
    }
  }
  return 0;
}
