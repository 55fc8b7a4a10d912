// The golden save file tests/data/model/golden/mofusav.dat: building the golden project in
// code saves exactly that file, and loading it (plain, compressed, with its sections in
// another order, under a comma-decimal locale, or through mofu-project) saves it again byte
// for byte. Each load and save runs in a fresh process, as the program's would: the sections
// of the singletons are then written in the program's order. VELMORA_UPDATE_GOLDEN=1 rewrites
// the golden folder and the tool's report.
#include "GoldenProject.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/ProjectLoader.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"

#include <tinyxml2.h>
#include <unistd.h>

using namespace ModelTest;

namespace {

// The environment variable wins over the folder compiled in. Set to empty text it still counts as
// set.
std::string DataDir() {
  const char* data = std::getenv("VELMORA_TEST_DATA");
  return data != nullptr ? data : VELMORA_TEST_DATA_DIR;
}

std::string GoldenDir() { return DataDir() + "/model/golden"; }

// Only the exact text "1" switches updating on; "0", "true" or an empty value leave the golden
// folder alone.
bool Updating() {
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// A fresh folder for one test under the working folder; the same path in the test's own
// death-test child, which runs the test body again up to its statement.
std::string Work(const std::string& name) {
  char cwd[4096];
  std::string base = getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : ".";
  std::string path = base + "/golden-work/" + name;
  // The quotes keep a working folder with spaces in its name one argument. Since the child clears
  // the folder again, everything the statement needs must be created between this call and the
  // EXPECT_EXIT.
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return path;
}

// The "/." copies the contents of the folder, not the folder itself, so the target must exist
// already. A failed ASSERT leaves only this helper; the calling test goes on.
void CopyFolder(const std::string& from, const std::string& to) {
  std::string command = "cp -r '" + from + "/.' '" + to + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Loads the folder and saves its save file to out; the exit status of the child.
[[noreturn]] void LoadAndSave(const std::string& folder, const std::string& out,
                              bool commaLocale = false) {
  InstallServices();
  if (commaLocale) {
    // std::exit destroys static objects but not locals, so a static TempDir still gets its
    // destructor run.
    static TempDir locales;
    if (!UseCommaLocale(locales)) {
      // Status 3 means no such locale, 1 a failed load or no save file found, 2 a failed save. The
      // tests accept only 0.
      std::exit(3);
    }
  }
  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
  // Without the second condition a folder whose save file was not found would pass as a successful
  // load.
  if (!outcome.project || !outcome.hadSaveFile) {
    std::exit(1);
  }
  // The result goes to a path of its own, which leaves the loaded file untouched for comparison.
  bool saved = PersistencyService::GetInstance()->Save(Path(out)).Succeeded();
  std::exit(saved ? 0 : 2);
}

// The compressed form: length, marker, literals and back references of 4 bytes or more.
std::string Compress(const std::string& text) {
  const unsigned char marker = 0x7E;
  std::string out;
  // The length is that of the plain text, lowest byte first: 300 is written as 2C 01 00 00.
  uint32_t length = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; i++) {
    out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  }
  out.push_back(static_cast<char>(marker));
  // Writes seven bits a byte, highest group first, with the top bit set on all but the last: 300
  // becomes 82 2C. Five groups hold any 32-bit value, and the do loop gives zero one byte too.
  auto number = [&out](uint32_t value) {
    unsigned char groups[5];
    int count = 0;
    do {
      groups[count++] = static_cast<unsigned char>(value & 0x7F);
      value >>= 7;
    } while (value != 0);
    for (int i = count - 1; i >= 0; i--) {
      out.push_back(static_cast<char>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t bestLength = 0, bestOffset = 0;
    size_t window = i > 4096 ? i - 4096 : 0;
    for (size_t j = window; j < i; j++) {
      size_t k = 0;
      // A match may run past i into the text it is itself producing: in "aaaaaaaa" the first a is
      // a literal and the rest is length 7 at offset 1. A reader must therefore copy byte by byte.
      while (i + k < text.size() && text[j + k] == text[i + k] && k < 1000) {
        k++;
      }
      if (k > bestLength) {
        bestLength = k;
        bestOffset = i - j;
      }
    }
    // A reference takes at least three bytes, and four when the offset is 128 or more, so shorter
    // matches would gain nothing.
    if (bestLength >= 4) {
      out.push_back(static_cast<char>(marker));
      number(static_cast<uint32_t>(bestLength));
      number(static_cast<uint32_t>(bestOffset));
      i += bestLength;
    } else {
      out.push_back(text[i]);
      // A marker occurring in the text is followed by zero. That cannot be taken for a reference,
      // whose length is at least 4 and never starts with a zero byte.
      if (static_cast<unsigned char>(text[i]) == marker) {
        out.push_back('\0');
      }
      i++;
    }
  }
  return out;
}

// The save file with its sections in the order given.
std::string Reorder(const std::string& text, const std::vector<std::string>& order) {
  tinyxml2::XMLDocument source;
  EXPECT_EQ(source.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  tinyxml2::XMLDocument target;
  tinyxml2::XMLElement* root = target.NewElement("VELMORA");
  target.InsertEndChild(root);
  for (const std::string& name : order) {
    tinyxml2::XMLElement* section = source.FirstChildElement("VELMORA")->FirstChildElement(name.c_str());
    EXPECT_NE(section, nullptr) << name;
    if (section != nullptr) {
      // A tinyxml2 node belongs to the document that made it, so the section is cloned into the
      // target before it is inserted. Sections not named in the order are dropped.
      root->InsertEndChild(section->DeepClone(&target));
    }
  }
  tinyxml2::XMLPrinter printer;
  target.Print(&printer);
  return printer.CStr();
}

class GoldenProjectTest : public ::testing::Test {
protected:
  // The threadsafe style starts the test program anew for each death test, so the child has
  // untouched singletons; a plain fork would inherit those of the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST_F(GoldenProjectTest, BuildingTheProjectInCodeSavesTheGoldenFile) {
  std::string folder = Work("built");
  MakeDir(folder + "/samples");
  for (auto& sample : GoldenProject::Samples()) {
    WriteFile(folder + "/samples/" + sample.first, sample.second);
  }
  EXPECT_EXIT(
      {
        InstallServices();
        ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
        if (!outcome.project) {
          std::exit(1);
        }
        GoldenProject::Fill(*outcome.project);
        std::exit(PersistencyService::GetInstance()->Save().Succeeded() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // The model was built in the child and is gone with it; the file it saved is all that reaches
  // this process.
  std::string built = ReadFile(folder + "/mofusav.dat");
  ASSERT_FALSE(built.empty());
  // Updating comes after the check for an empty result, so a build that saved nothing cannot wipe
  // the golden folder, and before the comparison, which then reads the new file.
  if (Updating()) {
    std::string command = "rm -rf '" + GoldenDir() + "' && mkdir -p '" + GoldenDir() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CopyFolder(folder, GoldenDir());
  }
  EXPECT_EQ(built, ReadFile(GoldenDir() + "/mofusav.dat"))
      << "the save format changed; if that is intended, run with VELMORA_UPDATE_GOLDEN=1";
  // The other tests load the golden folder with its samples, so these have to match the generated
  // ones as well.
  for (auto& sample : GoldenProject::Samples()) {
    EXPECT_EQ(ReadFile(GoldenDir() + "/samples/" + sample.first),
              std::string(sample.second.begin(), sample.second.end()))
        << sample.first;
  }
}

TEST_F(GoldenProjectTest, TheGoldenFileHoldsEverySection) {
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.LoadFile((GoldenDir() + "/mofusav.dat").c_str()), tinyxml2::XML_SUCCESS);
  std::vector<std::string> sections;
  for (auto* s = document.FirstChildElement("VELMORA")->FirstChildElement(); s != nullptr;
       s = s->NextSiblingElement()) {
    sections.push_back(s->Name());
  }
  // Comparing whole vectors checks the order too, and fails on an extra or repeated section.
  EXPECT_EQ(sections,
            (std::vector<std::string>{"PROJECT", "SONG", "INSTRUMENTBANK", "TABLES", "GROOVES"}));
}

TEST_F(GoldenProjectTest, TheGoldenFileLoadsAndSavesAgainByteIdentical) {
  std::string work = Work("resave");
  // The project gets a subfolder, so that out.dat does not end up among its files.
  std::string folder = work + "/project";
  MakeDir(folder);
  CopyFolder(GoldenDir(), folder);
  EXPECT_EXIT(LoadAndSave(folder, work + "/out.dat"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(work + "/out.dat"), ReadFile(GoldenDir() + "/mofusav.dat"));
  // Loading never writes into the folder.
  EXPECT_EQ(ReadFile(folder + "/mofusav.dat"), ReadFile(GoldenDir() + "/mofusav.dat"));
}

TEST_F(GoldenProjectTest, TheCompressedFormLoadsTheSameModel) {
  std::string work = Work("compressed");
  std::string folder = work + "/project";
  MakeDir(folder);
  CopyFolder(GoldenDir(), folder);
  std::string golden = ReadFile(GoldenDir() + "/mofusav.dat");
  std::string compressed = Compress(golden);
  // Guards the test itself: literals alone would make the text longer than before, so this shows
  // that back references were really written.
  ASSERT_LT(compressed.size(), golden.size() / 2);
  WriteText(folder + "/mofusav.dat", compressed);
  EXPECT_EXIT(LoadAndSave(folder, work + "/out.dat"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(work + "/out.dat"), golden);
}

TEST_F(GoldenProjectTest, SectionsInAnotherOrderLoadTheSameModel) {
  std::string work = Work("reordered");
  std::string folder = work + "/project";
  MakeDir(folder);
  CopyFolder(GoldenDir(), folder);
  std::string golden = ReadFile(GoldenDir() + "/mofusav.dat");
  // No section keeps its place in this order. The saved file must still come out in the program's
  // own order, whatever order was read.
  WriteText(folder + "/mofusav.dat",
            Reorder(golden, {"GROOVES", "TABLES", "PROJECT", "SONG", "INSTRUMENTBANK"}));
  EXPECT_EXIT(LoadAndSave(folder, work + "/out.dat"), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(work + "/out.dat"), golden);
}

TEST_F(GoldenProjectTest, TheGoldenFileReadsTheSameUnderACommaDecimalLocale) {
  {
    TempDir probe;
    if (!UseCommaLocale(probe)) {
      GTEST_SKIP() << "no locale with a comma decimal separator can be had here";
    }
    // The locale belongs to the whole process, so the probe's change is undone here; the child
    // sets its own before loading.
    std::setlocale(LC_ALL, "C");
  }
  std::string work = Work("locale");
  std::string folder = work + "/project";
  MakeDir(folder);
  CopyFolder(GoldenDir(), folder);
  // Under a comma locale strtod stops at the point and reads "0.5" as 0, and printf writes "0,5";
  // either would show up in the saved bytes.
  EXPECT_EXIT(LoadAndSave(folder, work + "/out.dat", true), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(work + "/out.dat"), ReadFile(GoldenDir() + "/mofusav.dat"));
}
