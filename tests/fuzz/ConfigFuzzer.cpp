// Feeds arbitrary bytes to the configuration reader and the key lookups that follow it.
#include "SilentLog.h"
#include "System/Config.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLog();
  Config config;
  config.ReadDocument(reinterpret_cast<const char*>(data), size);
  for (auto* node = config.Head(); node != nullptr; node = node->next) {
    node->item->GetInt();
    node->item->GetFloat();
    config.GetValue(node->item->GetName());
  }
  return 0;
}
