/*
 * Writes a named section of the save file as one element and, on loading, claims an element by
 * comparing names, leaving the contents to SaveContent and RestoreContent.
 */
#include "Model/Persistency/Persistent.h"

#include "Model/Persistency/PersistencyService.h"

#include <tinyxml2.h>

Persistent::Persistent(const char* sectionName)
    : SubService(kPersistencyServiceType), sectionName_(sectionName) {}

void Persistent::Save(tinyxml2::XMLElement* parent) {
  tinyxml2::XMLElement* element = parent->GetDocument()->NewElement(sectionName_.c_str());
  parent->InsertEndChild(element);
  SaveContent(element);
}

bool Persistent::Restore(tinyxml2::XMLElement* element) {
  if (sectionName_ != element->Name()) {
    return false;
  }
  RestoreContent(element);
  return true;
}
