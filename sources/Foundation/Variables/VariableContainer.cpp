/*
 * Both lookups walk from the head, so among variables with equal identifiers or names the first
 * inserted wins. No match gives null, and the container keeps ownership of what it returns.
 */
#include "Foundation/Variables/VariableContainer.h"

#include <cstring>

Variable* VariableContainer::FindVariable(uint32_t id) const {
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (node->item->GetID() == id) {
      return node->item;
    }
  }
  return nullptr;
}

Variable* VariableContainer::FindVariable(const char* name) const {
  if (name == nullptr) {
    return nullptr;
  }
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (std::strcmp(node->item->GetName(), name) == 0) {
      return node->item;
    }
  }
  return nullptr;
}
