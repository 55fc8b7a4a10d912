// An object that owns one section of the save file. Joins the persistence service when it
// is built (so sections are written in construction order) and leaves it when destroyed.
#pragma once

#include "Foundation/Services/SubService.h"

#include <string>

namespace tinyxml2 {
class XMLElement;
}

class Persistent : public SubService {
public:
  explicit Persistent(const char* sectionName);
  ~Persistent() override = default;

  const char* GetSectionName() const { return sectionName_.c_str(); }

  // Adds this section's element under parent and fills it.
  void Save(tinyxml2::XMLElement* parent);
  // Restores from element when it is this section's; false otherwise.
  bool Restore(tinyxml2::XMLElement* element);

protected:
  virtual void SaveContent(tinyxml2::XMLElement* element) = 0;
  virtual void RestoreContent(tinyxml2::XMLElement* element) = 0;

private:
  std::string sectionName_;
};
