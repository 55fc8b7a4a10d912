// The document of a save file being written or read. Its version is set by the project
// section while it is restored; sections restored after it read it for compatibility.
#pragma once

#include <tinyxml2.h>

class PersistencyDocument : public tinyxml2::XMLDocument {
public:
  PersistencyDocument() : tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE) {}

  int GetVersion() const { return version_; }
  void SetVersion(int version) { version_ = version; }

  // The document an element of a save file belongs to; none for an element of another
  // kind of document.
  static PersistencyDocument* Of(tinyxml2::XMLNode* node);

private:
  int version_ = 0;
};
