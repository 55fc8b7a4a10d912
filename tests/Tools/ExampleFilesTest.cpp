// The shipped examples/config.xml.example and examples/mapping.xml.example against the sources:
// every configuration key the program reads, every control a mapping can drive and every kind
// of input source appears in them, and both are documents the program reads.
//
// Keys are found where the sources read them: Config's GetValue("KEY") and
// GetIntValue("KEY", ...), and, in a file that reads through a variable, the rows of its key
// table ({"KEY", ...}) or the calls of its one-key helper (Helper("KEY", ...)). A read whose
// keys none of these shapes shows fails the test, so a new way of reading keys cannot slip
// past it.
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <dirent.h>
#include <map>
#include <regex>
#include <set>
#include <sys/stat.h>

using namespace tooltest;

namespace {

const std::string kSources = VELMORA_SOURCE_DIR "/sources";
const std::string kExamples = VELMORA_SOURCE_DIR "/examples";

void ListSources(const std::string& folder, std::vector<std::string>& files) {
  DIR* listing = opendir(folder.c_str());
  ASSERT_NE(listing, nullptr) << folder;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string path = folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      ListSources(path, files);
    } else if (std::regex_search(name, std::regex("\\.(cpp|h)$"))) {
      files.push_back(path);
    }
  }
  closedir(listing);
}

std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

// Key -> the file that reads it.
std::map<std::string, std::string> KeysReadBySources() {
  std::vector<std::string> files;
  ListSources(kSources, files);
  EXPECT_GT(files.size(), 50u);
  std::map<std::string, std::string> keys;
  for (const std::string& file : files) {
    if (file.find("/System/Config.") != std::string::npos) {
      continue; // the reader itself
    }
    const std::string text = ReadFile(file);
    const std::string name = file.substr(kSources.size() + 1);
    // Configuration reads take an argument; the channels' GetValue() takes none.
    bool indirect = false;
    for (const std::string& argument : Matches(text, "\\bGet(?:Int)?Value\\(\\s*([^)\\s][^,)]*)")) {
      if (argument[0] == '"') {
        keys[argument.substr(1, argument.size() - 2)] = name;
      } else {
        indirect = true;
      }
    }
    if (!indirect) {
      continue;
    }
    size_t before = keys.size();
    for (const std::string& key : Matches(text, "\\{\"([A-Z][A-Z0-9_]*)\",")) {
      keys[key] = name;
    }
    for (const std::string& helper :
         Matches(text, "(\\w+)\\(const char\\* (\\w+)[^)]*\\)\\s*\\{[^}]*GetValue\\(\\2\\)")) {
      for (const std::string& key : Matches(text, helper + "\\(\"([A-Z][A-Z0-9_]*)\"")) {
        keys[key] = name;
      }
    }
    EXPECT_GT(keys.size(), before) << name
                                   << " reads configuration keys through a variable, and none "
                                      "of its keys is in a table row or a helper call";
  }
  return keys;
}

// The elements "<NAME value=.../>" of a document, in comments or not: the example documents a
// key by showing it.
std::set<std::string> DocumentedElements(const std::string& text, const std::string& attribute) {
  std::set<std::string> names;
  for (const std::string& name :
       Matches(text, "<([A-Za-z_][A-Za-z0-9_]*)\\s+" + attribute + "=\"[^\"]*\"")) {
    names.insert(name);
  }
  return names;
}

TEST(ExampleFiles, TheConfigurationExampleShowsEveryKeyTheProgramReads) {
  const std::string example = ReadFile(kExamples + "/config.xml.example");
  ASSERT_FALSE(example.empty());
  const std::set<std::string> documented = DocumentedElements(example, "value");
  const std::map<std::string, std::string> keys = KeysReadBySources();
  // Keys of every kind of reader: a direct read, a number, a table, a helper.
  for (const char* known : {"ROOTFOLDER", "KEYDELAY", "ROWCOLOR2", "KEY_VOLDEC", "BACKGROUND"}) {
    EXPECT_EQ(keys.count(known), 1u) << known << " was not found in the sources";
  }
  for (const auto& key : keys) {
    EXPECT_EQ(documented.count(key.first), 1u)
        << key.first << " (read in " << key.second << ") is missing from config.xml.example";
  }
  for (const std::string& name : documented) {
    EXPECT_EQ(keys.count(name), 1u)
        << name << " is in config.xml.example but the program does not read it";
  }

  // A document the program reads: the root it looks for, and each shown key, with its comment
  // marks taken off, is an element with a value.
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(example.c_str(), example.size()), tinyxml2::XML_SUCCESS)
      << document.ErrorStr();
  ASSERT_NE(document.FirstChildElement("CONFIG"), nullptr);
  const std::string uncommented = std::regex_replace(example, std::regex("<!--|-->"), "");
  std::string elements = "<CONFIG>";
  for (const std::string& element : Matches(uncommented, "(<[A-Z][A-Z0-9_]*\\s[^>]*/>)")) {
    elements += element;
  }
  elements += "</CONFIG>";
  tinyxml2::XMLDocument every;
  ASSERT_EQ(every.Parse(elements.c_str(), elements.size()), tinyxml2::XML_SUCCESS)
      << every.ErrorStr();
  size_t count = 0;
  for (const tinyxml2::XMLElement* key = every.FirstChildElement("CONFIG")->FirstChildElement();
       key != nullptr; key = key->NextSiblingElement()) {
    EXPECT_NE(key->Attribute("value"), nullptr) << key->Name();
    count++;
  }
  EXPECT_EQ(count, documented.size());
}

TEST(ExampleFiles, TheMappingExampleShowsEveryControlAndEveryKindOfInput) {
  const std::string example = ReadFile(kExamples + "/mapping.xml.example");
  ASSERT_FALSE(example.empty());
  std::vector<std::string> files;
  ListSources(kSources, files);
  std::map<std::string, std::string> controls;
  std::map<std::string, std::string> sourceClasses;
  for (const std::string& file : files) {
    const std::string text = ReadFile(file);
    const std::string name = file.substr(kSources.size() + 1);
    if (text.find("MapCommand(") != std::string::npos ||
        text.find("MapNode(") != std::string::npos) {
      for (const std::string& path : Matches(text, "\"(/[a-z][a-z0-9/]*)\"")) {
        controls[path] = name;
      }
    }
    for (const std::string& kind : Matches(text, "ControllerSource\\(\"(\\w+)\"")) {
      sourceClasses[kind] = name;
    }
  }
  EXPECT_EQ(controls.count("/event/start"), 1u);
  EXPECT_EQ(controls.count("/tempo/tap"), 1u);
  EXPECT_EQ(sourceClasses.count("key"), 1u);
  const std::vector<std::string> shownControls = Matches(example, "dst=\"([^\"]+)\"");
  const std::vector<std::string> shownSources = Matches(example, "src=\"([a-z]+):");
  for (const auto& control : controls) {
    EXPECT_NE(std::find(shownControls.begin(), shownControls.end(), control.first),
              shownControls.end())
        << control.first << " (in " << control.second << ") is missing from mapping.xml.example";
  }
  for (const std::string& control : shownControls) {
    EXPECT_EQ(controls.count(control), 1u)
        << control << " is in mapping.xml.example but the program has no such control";
  }
  for (const auto& kind : sourceClasses) {
    EXPECT_NE(std::find(shownSources.begin(), shownSources.end(), kind.first), shownSources.end())
        << "no binding from a \"" << kind.first << ":\" source (" << kind.second
        << ") in mapping.xml.example";
  }
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(example.c_str(), example.size()), tinyxml2::XML_SUCCESS)
      << document.ErrorStr();
  ASSERT_NE(document.FirstChildElement("MAPPINGS"), nullptr);
}

} // namespace
