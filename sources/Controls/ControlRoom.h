// The root of the control tree: resolves node paths, binds source channels to nodes through
// adapters, and reads the mapping file in which the user adds bindings. Main thread, at
// start-up.
#pragma once

#include "Controls/ControlNode.h"
#include "Foundation/T_Singleton.h"

#include <string>

class ControlRoom : public T_Singleton<ControlRoom>, public ControlNode {
public:
  ControlRoom() : ControlNode("", nullptr) {}

  // The assignable node at the path, made (with its inner parents) when missing; none when
  // the path names an inner node.
  AssignableControlNode* GetNode(const std::string& path);
  // Adds the source channel to the node's adapter. 0 when the node is unknown or inner;
  // 1 otherwise, also when the source has no channel (a debug line says so).
  int MapNode(const std::string& nodePath, const std::string& sourcePath);
  // Applies the "src"/"dst" bindings of a "MAPPINGS" document; 0 when the file is missing,
  // malformed or has no "MAPPINGS" root.
  int LoadMapping(const char* aliasedPath);
  // The same for a document already in memory (the fuzzer and tests use it).
  int LoadMappingText(const char* text, size_t length, const char* nameForLog);

  // A mapping file binds a few dozen inputs; a larger one is not read.
  static constexpr size_t kMaxMappingFileSize = 1024 * 1024;
};
