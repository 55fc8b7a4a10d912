/*
 * Resolves node paths in the control tree and adds source channels to nodes. LoadMapping reads a
 * file into memory and hands it to LoadMappingText, which parses it and passes each complete
 * binding to MapNode. A node has to exist before it can be bound: GetNode creates nodes, while
 * MapNode only looks them up.
 */
#include "Controls/ControlRoom.h"

#include "Controls/MultiChannelAdapter.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <tinyxml2.h>

AssignableControlNode* ControlRoom::GetNode(const std::string& path) {
  ControlNode* found = FindNode(path, false);
  if (found != nullptr) {
    if (found->GetKind() == ASSIGNABLE) {
      return static_cast<AssignableControlNode*>(found);
    }
    return nullptr;
  }
  // "/event/left" splits into the parent "/event" and the name "left". Without a slash, or with
  // only a leading one as in "/left", the parent path is empty and the node goes directly under
  // the root.
  size_t slash = path.rfind('/');
  std::string parentPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  ControlNode* parent = parentPath.empty() ? this : FindNode(parentPath, true);
  if (parent == nullptr) {
    return nullptr;
  }
  return new AssignableControlNode(name.c_str(), parent);
}

int ControlRoom::MapNode(const std::string& nodePath, const std::string& sourcePath) {
  // An unbound key has an empty source. That counts as success, and the test comes before the
  // lookup so that no unknown node is reported for it.
  if (sourcePath.empty()) {
    return 1;
  }
  ControlNode* found = FindNode(nodePath, false);
  if (found == nullptr || found->GetKind() != ASSIGNABLE) {
    Trace::Error("Trying to map unknown node %s", nodePath.c_str());
    return 0;
  }
  AssignableControlNode* node = static_cast<AssignableControlNode*>(found);
  // The node's adapter was made by an earlier binding and is owned by the node from then on.
  MultiChannelAdapter* adapter = dynamic_cast<MultiChannelAdapter*>(node->GetSource());
  // A second binding of the same node finds the adapter here and adds its channel beside the
  // first, so both inputs drive the node.
  if (adapter == nullptr) {
    std::string name = node->GetNodeName() + "-adapter";
    adapter = new MultiChannelAdapter(name.c_str());
    node->AdoptAdapter(adapter);
  }
  if (adapter->AddChannelByPath(sourcePath)) {
    // AddChannel changes the adapter's value without notifying, so the node has to be synced
    // explicitly.
    node->SyncWithSource();
    Trace::Log("MAPPING", "Attached %s to %s", nodePath.c_str(), sourcePath.c_str());
  } else {
    Trace::Debug("Failed to attach %s to %s", nodePath.c_str(), sourcePath.c_str());
  }
  return 1;
}

namespace {

// Each child element of the "MAPPINGS" root with both "src" and "dst" is one binding, applied
// in document order; the element's own name plays no part.
int ApplyMappings(ControlRoom& room, tinyxml2::XMLDocument& document) {
  const tinyxml2::XMLElement* root = document.FirstChildElement("MAPPINGS");
  if (root == nullptr) {
    Trace::Error("No master node for mappings");
    return 0;
  }
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const char* source = element->Attribute("src");
    const char* destination = element->Attribute("dst");
    if (source != nullptr && destination != nullptr) {
      // The result is ignored so that one binding to an unknown node does not stop those after it.
      room.MapNode(destination, source);
    }
  }
  return 1;
}

} // namespace

int ControlRoom::LoadMapping(const char* aliasedPath) {
  Path path(aliasedPath);
  // Through the file system, which opens regular files only and never blocks on a FIFO.
  std::string text;
  std::string reason;
  std::string resolved = path.GetPath();
  if (!FileSystemService::ReadFile(resolved.c_str(), kMaxMappingFileSize, text, &reason)) {
    // A missing file leaves only the log line below; any other read failure is also reported as an
    // error.
    if (reason != kNoSuchFile) {
      Trace::Error("Cannot read %s: %s", resolved.c_str(), reason.c_str());
    }
    Trace::Log("MAPPING", "No (bad?) mapping file (%s)", aliasedPath);
    return 0;
  }
  return LoadMappingText(text.data(), text.size(), aliasedPath);
}

int ControlRoom::LoadMappingText(const char* text, size_t length, const char* nameForLog) {
  tinyxml2::XMLDocument document;
  if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    Trace::Log("MAPPING", "No (bad?) mapping file (%s)", nameForLog);
    return 0;
  }
  return ApplyMappings(*this, document);
}
