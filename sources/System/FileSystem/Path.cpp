/*
 * Keeps path text as it was given and expands aliases when a path is used, so a changed alias also
 * affects existing objects. GetPath, GetCanonicalPath, Descend and the kind query go through
 * Resolve, while GetName, Matches and Compare see the raw text. The alias table is shared by the
 * whole process.
 */
#include "System/FileSystem/Path.h"

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <vector>

namespace {

struct Alias {
  std::string name;
  std::string value;
};

// The alias table, empty before main.
std::vector<Alias>& Aliases() {
  static std::vector<Alias> aliases;
  return aliases;
}

std::string Resolve(const std::string& text) {
  std::string s = text;
  // An alias table that refers to itself would loop; no real table nests this deep.
  for (int depth = 0; depth < 64; depth++) {
    size_t colon = s.find(':');
    if (colon == std::string::npos) {
      break;
    }
    std::string name = s.substr(0, colon);
    const char* value = Path::GetAlias(name.c_str());
    // An unknown prefix ends the expansion and stays in the text, so "x:a" is unchanged when "x"
    // is no alias.
    if (value == nullptr) {
      break;
    }
    // With "bin" set to "/opt/app", "bin:config.xml" becomes "/opt/app/config.xml"; the next pass
    // finds no colon and stops.
    s = std::string(value) + "/" + s.substr(colon + 1);
  }
  return s;
}

} // namespace

Path::Path() = default;
Path::Path(const char* text) : text_(text != nullptr ? text : "") {}
Path::Path(const std::string& text) : text_(text) {}
Path::Path(const Path& other)
    : text_(other.text_), kindKnown_(other.kindKnown_), kind_(other.kind_) {}

Path& Path::operator=(const Path& other) {
  if (this != &other) {
    text_ = other.text_;
  }
  return *this;
}

std::string Path::GetPath() const { return Resolve(text_); }

std::string Path::GetCanonicalPath() const {
  std::string path = Resolve(text_);
  // Runs after resolving, so backslashes that came from alias values are converted too.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string Path::GetName() const {
  size_t slash = text_.rfind('/');
  // Without a slash, or with just a leading one, the whole text is the name: "bin:config.xml"
  // keeps its alias.
  if (slash == std::string::npos || slash == 0) {
    return text_;
  }
  return text_.substr(slash + 1);
}

Path Path::GetParent() const {
  std::string path = GetCanonicalPath();
  // Shorter paths have no parent to cut off, and size() - 2 below would wrap around.
  if (path.size() < 2) {
    return Path(path);
  }
  // Starting before the last character skips a trailing slash: "/a/b/" and "/a/b" both give "/a".
  size_t slash = path.rfind('/', path.size() - 2);
  if (slash == std::string::npos) {
    return Path(path);
  }
  return Path(path.substr(0, slash));
}

Path Path::Descend(const std::string& name) const {
  std::string path = Resolve(text_);
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  return Path(path + name);
}

FileType Path::GetKind() {
  // The file system is asked once per object; later changes on disk go unnoticed, and an answer of
  // FT_NONE is kept as well.
  if (!kindKnown_) {
    FileSystem* fs = FileSystem::GetInstance();
    kind_ = fs != nullptr ? fs->GetFileType(Resolve(text_).c_str()) : FT_NONE;
    kindKnown_ = true;
  }
  return kind_;
}

bool Path::Exists() { return GetKind() != FT_NONE; }
bool Path::IsFile() { return GetKind() == FT_FILE; }
bool Path::IsDirectory() { return GetKind() == FT_DIR; }

bool Path::Matches(const char* pattern) const {
  std::string name = GetName();
  // Only the name is lowered, so the pattern must be lower case: "*.dat" matches "A.DAT", "*.DAT"
  // does not.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return WildcardMatch(pattern, name.c_str());
}

int Path::Compare(const Path& other) const {
  return strcasecmp(text_.c_str(), other.text_.c_str());
}

void Path::SetAlias(const char* alias, const char* value) {
  for (Alias& entry : Aliases()) {
    if (entry.name == alias) {
      entry.value = value;
      return;
    }
  }
  Aliases().push_back(Alias{alias, value});
}

const char* Path::GetAlias(const char* alias) {
  for (const Alias& entry : Aliases()) {
    if (entry.name == alias) {
      // The pointer leads into the table and may dangle after the next SetAlias, so use or copy it
      // at once.
      return entry.value.c_str();
    }
  }
  return nullptr;
}
