// Aliased paths: "bin:config.xml", "project:mofusav.dat", "samples:". An alias names a
// folder and is resolved when the path is used; alias values may contain aliases.
// Aliases are set on the main thread before any other thread resolves them.
#pragma once

#include "System/FileSystem/FileSystem.h"

#include <string>

class Path {
public:
  Path();
  explicit Path(const char* text);
  explicit Path(const std::string& text);
  // Copies the text and the cached kind.
  Path(const Path& other);
  // Replaces the text only.
  Path& operator=(const Path& other);
  virtual ~Path() = default;

  // The resolved path.
  std::string GetPath() const;
  std::string GetCanonicalPath() const;
  std::string GetName() const;
  Path GetParent() const;
  Path Descend(const std::string& name) const;
  const std::string& GetText() const { return text_; }

  bool Exists();
  bool IsFile();
  bool IsDirectory();
  bool Matches(const char* pattern) const;
  int Compare(const Path& other) const;

  static void SetAlias(const char* alias, const char* value);
  // The value of an alias, or none.
  static const char* GetAlias(const char* alias);

private:
  FileType GetKind();

  std::string text_;
  bool kindKnown_ = false;
  FileType kind_ = FT_NONE;
};
