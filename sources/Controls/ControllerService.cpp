#include "Controls/ControllerService.h"

Channel* ControllerService::GetChannel(const std::string& path) {
  size_t first = path.find(':');
  if (first == std::string::npos) {
    return nullptr;
  }
  std::string sourceClass = path.substr(0, first);
  std::string rest = path.substr(first + 1);
  size_t second = rest.find(':');
  if (second == std::string::npos) {
    return nullptr;
  }
  std::string index = rest.substr(0, second);
  std::string channel = rest.substr(second + 1);

  // An empty index counts as 0. Digits only make a number; anything else names a source.
  long n = 0;
  for (char c : index) {
    if (c < '0' || c > '9') {
      n = -1;
      break;
    }
    // Beyond any real count of sources; saturate rather than overflow.
    if (n < 100000) {
      n = n * 10 + (c - '0');
    }
  }

  for (Node* node = Head(); node != nullptr; node = node->next) {
    ControllerSource* source = node->item;
    if (source->GetClass() != sourceClass || !source->IsRunning()) {
      continue;
    }
    if (n == 0 || index == source->GetName()) {
      return source->GetChannel(channel.c_str());
    }
    n--;
  }
  return nullptr;
}
