// The key name table of configuration and mapping files, its SDL2 translation, and the
// default console keys.
#include "Platform/QZSDLSystem.h"
#include "Platform/SDLEventManager.h"
#include "Platform/SDLKeyNames.h"
#include "System/Config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace {

class TableEventManager : public EventManager {
public:
  void MainLoop() override {}
  void PostQuitMessage() override {}
  int GetKeyCode(const char* name) override {
    return SDLEventManager::GetInstance()->GetKeyCode(name);
  }
};

void SetInvert(const char* value) {
  std::string argument = std::string("INVERT=") + value;
  char program[] = "test";
  char* argv[] = {program, argument.data()};
  Config::GetInstance()->ProcessArguments(2, argv);
}

} // namespace

TEST(KeyNames, EveryDefaultKeyAndTheNamedExamples) {
  SDLEventManager* events = SDLEventManager::GetInstance();
  struct Case {
    const char* name;
    int code;
    SDL_Keycode key;
  };
  const Case cases[] = {
      {"left ctrl", 306, SDLK_LCTRL}, {"left alt", 308, SDLK_LALT},
      {"return", 13, SDLK_RETURN},    {"tab", 9, SDLK_TAB},
      {"backspace", 8, SDLK_BACKSPACE}, {"right", 275, SDLK_RIGHT},
      {"left", 276, SDLK_LEFT},       {"down", 274, SDLK_DOWN},
      {"up", 273, SDLK_UP},           {"space", 32, SDLK_SPACE},
      {"f1", 282, SDLK_F1},           {"f15", 296, SDLK_F15},
      {"[1]", 257, SDLK_KP_1},        {"[+]", 270, SDLK_KP_PLUS},
      {"enter", 271, SDLK_KP_ENTER},  {"a", 97, SDLK_a},
      {"escape", 27, SDLK_ESCAPE},    {"delete", 127, SDLK_DELETE},
      {"page down", 281, SDLK_PAGEDOWN}, {"right shift", 303, SDLK_RSHIFT},
      {"undo", 322, SDLK_UNDO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(events->GetKeyCode(c.name), c.code);
    EXPECT_STREQ(SDLKeyNames::Name(c.code), c.name);
    EXPECT_EQ(SDLKeyNames::FromSDL(c.key), c.code);
    EXPECT_EQ(SDLKeyNames::ToSDL(c.code), c.key);
  }
  EXPECT_EQ(events->GetKeyCode("world 95"), 255);
  // Names are compared with case; codes without a key share the name of code 0.
  EXPECT_EQ(events->GetKeyCode("Return"), -1);
  EXPECT_EQ(events->GetKeyCode("no such key"), -1);
  EXPECT_EQ(events->GetKeyCode("unknown key"), 0);
  EXPECT_STREQ(SDLKeyNames::Name(37), "unknown key");
  EXPECT_STREQ(SDLKeyNames::Name(323), "unknown key");
  EXPECT_STREQ(SDLKeyNames::Name(-1), "unknown key");
}

TEST(KeyNames, NamesAreUniqueAndTranslationRoundTrips) {
  for (int code = 1; code < SDLKeyNames::kKeyCount; code++) {
    const char* name = SDLKeyNames::Name(code);
    if (std::string(name) == "unknown key") {
      continue;
    }
    EXPECT_EQ(SDLEventManager::GetInstance()->GetKeyCode(name), code) << name;
    SDL_Keycode key = SDLKeyNames::ToSDL(code);
    if (key != SDLK_UNKNOWN) {
      EXPECT_EQ(SDLKeyNames::FromSDL(key), code) << name;
    }
  }
  EXPECT_EQ(SDLKeyNames::FromSDL(SDLK_AUDIOPLAY), 0);
}

TEST(DefaultKeys, WithoutInvert) {
  SetInvert("NO");
  TableEventManager events;
  QZSDLSystem::MapDefaultKeys(events);
  // In key order: LEFT, DOWN, RIGHT, UP, L, B, A, R, START, VOLINC, VOLDEC.
  const char* const expected[] = {"key:0:left",
                                  "key:0:down",
                                  "key:0:right",
                                  "key:0:up",
                                  "key:0:tab",
                                  "key:0:left alt",
                                  "key:0:left ctrl",
                                  "key:0:backspace",
                                  "key:0:return",
                                  "",
                                  ""};
  for (int key = 0; key < KEY_COUNT; key++) {
    EXPECT_EQ(events.GetMapping(key), expected[key]) << key;
    if (!events.GetMapping(key).empty()) {
      EXPECT_GT(events.GetKeyCode(events.GetMapping(key).c_str() + 6), 0) << key;
    }
  }
}

TEST(DefaultKeys, InvertSwapsAAndBOnlyWhenExactlyYes) {
  SetInvert("YES");
  TableEventManager inverted;
  QZSDLSystem::MapDefaultKeys(inverted);
  EXPECT_EQ(inverted.GetMapping(KEY_A), "key:0:left alt");
  EXPECT_EQ(inverted.GetMapping(KEY_B), "key:0:left ctrl");
  SetInvert("yes");
  TableEventManager lower;
  QZSDLSystem::MapDefaultKeys(lower);
  EXPECT_EQ(lower.GetMapping(KEY_A), "key:0:left ctrl");
  EXPECT_EQ(lower.GetMapping(KEY_B), "key:0:left alt");
}

namespace {

// A key name as SDL2 spells it: lower case, without blanks.
std::string Squeezed(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c != ' ') {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// The SDL2 name of the key each table name stands for, where SDL2 renamed it.
std::string SDL2Spelling(const std::string& name) {
  if (name.size() == 3 && name[0] == '[' && name[2] == ']') {
    return std::string("keypad") + name[1];
  }
  const std::pair<const char*, const char*> renamed[] = {
      {"enter", "keypadenter"},     {"equals", "keypad="},      {"left super", "leftgui"},
      {"right super", "rightgui"}, {"alt gr", "modeswitch"}, {"euro", "currencyunit"},
  };
  for (const auto& pair : renamed) {
    if (name == pair.first) {
      return pair.second;
    }
  }
  return Squeezed(name);
}

} // namespace

// Every name of the table against SDL2's own name for the key it is translated to, so a name
// that reaches the wrong key, or none, shows; and the SDL2 key comes back as the same code.
TEST(KeyNames, EveryNamedKeyWithAnSDL2KeyIsReachable) {
  // The names SDL2 has no key for.
  const std::set<std::string> withoutKey = {"left meta", "right meta", "compose", "break"};
  int checked = 0;
  for (int code = 1; code < SDLKeyNames::kKeyCount; code++) {
    const std::string name = SDLKeyNames::Name(code);
    if (name == "unknown key" || name.compare(0, 6, "world ") == 0) {
      continue;
    }
    SCOPED_TRACE(name);
    const SDL_Keycode key = SDLKeyNames::ToSDL(code);
    if (withoutKey.count(name) != 0) {
      EXPECT_EQ(key, SDLK_UNKNOWN);
      continue;
    }
    ASSERT_NE(key, SDLK_UNKNOWN);
    EXPECT_EQ(Squeezed(SDL_GetKeyName(key)), SDL2Spelling(name));
    EXPECT_EQ(SDLKeyNames::FromSDL(key), code);
    checked++;
  }
  EXPECT_GE(checked, 130);
  // Keys that SDL2 reports under another name of their own.
  struct Arriving {
    SDL_Keycode key;
    const char* name;
  } arriving[] = {
      {SDLK_PAUSE, "pause"},
      {SDLK_CLEAR, "clear"},
      {SDLK_APPLICATION, "menu"},
      {SDLK_MENU, "menu"},
  };
  for (const Arriving& a : arriving) {
    EXPECT_STREQ(SDLKeyNames::Name(SDLKeyNames::FromSDL(a.key)), a.name) << SDL_GetKeyName(a.key);
  }
}
