/*
 * Drawing goes into the in-memory picture screen_, and this code creates the SDL window and copies
 * that picture to it. Repaint requests and window events travel as SDL events through
 * SDLEventManager::Push, and OnRepaint then lets the attached GUIWindow paint, or presents the
 * picture directly when there is none. Present works out the placement and copies either the dirty
 * bands or, when fullCopy_ is set, everything. The constructor registers the object with the event
 * manager, and the destructor withdraws it before freeing the SDL objects.
 */
#include "Platform/SDLGUIWindowImp.h"

#include "Foundation/NumberText.h"
#include "Platform/SDLEventManager.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"
#include "UI/GUIWindow.h"
#include "UI/Palette.h"

#include <algorithm>
#include <cstring>

namespace {

// A multiplier beyond this makes a window larger than any screen we run on.
constexpr int kMaxMultiplier = 16;

// A missing key gives the fallback; a value that is present goes to the parser as it stands.
RGBColor ConfigColor(const char* key, const char* fallback) {
  const char* value = Config::GetInstance()->GetValue(key);
  return Palette::ParseColor(value != nullptr ? value : fallback);
}

} // namespace

SDLGUIWindowImp::SDLGUIWindowImp(const WindowParams& params)
    : cacheFonts_(params.cacheFonts), directScreen_(params.directScreen) {
  Config* config = Config::GetInstance();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    driver = "none";
  }
  Trace::Log("DISPLAY", "Using driver %s. Screen (%d,%d) Bpp:%d", driver, kScreenWidth,
             kScreenHeight, 16);

  const char* fullscreen = config->GetValue("FULLSCREEN");
  // Only the exact text YES selects full screen; a missing key or another spelling gives a window.
  fullscreen_ = fullscreen != nullptr && std::strcmp(fullscreen, "YES") == 0;
  if (std::strcmp(driver, "fbcon") == 0) {
    directScreen_ = true;
  }
  multiplier_ = config->GetIntValue("SCREENMULT", multiplier_, 1, kMaxMultiplier);

  Trace::Log("DISPLAY", "Creating SDL Window (%d,%d)", kScreenWidth, kScreenHeight);
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // Desktop full screen keeps the desktop's resolution, so the surface can be larger or smaller
    // than the picture and UpdatePlacement has to fit it.
    Uint32 flags = fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * multiplier_, kScreenHeight * multiplier_, flags);
    if (window_ == nullptr) {
      Trace::Error("[DISPLAY] Failed to create the window: %s", SDL_GetError());
    }
  }
  if (window_ != nullptr) {
    Path icon("bin:mofu_icon.bmp");
    if (SDL_RWops* file = SDL_RWFromFile(icon.GetPath().c_str(), "rb")) {
      // The 1 makes SDL close the file, even when loading fails. SDL keeps its own copy of the
      // icon, so the image can be freed at once.
      if (SDL_Surface* image = SDL_LoadBMP_RW(file, 1)) {
        SDL_SetWindowIcon(window_, image);
        SDL_FreeSurface(image);
      }
    }
  }
  SDL_ShowCursor(SDL_DISABLE);

  // The cached glyphs use the window's own colour defaults; they serve only while the screen
  // draws in exactly those colours.
  RGBColor paper = ConfigColor("BACKGROUND", "F1F196");
  RGBColor ink = ConfigColor("FOREGROUND", "776B56");
  if (cacheFonts_) {
    Trace::Log("DISPLAY", "Preparing fonts");
    Trace::Log("DISPLAY", "Preparing font cache");
    Trace::Log("DISPLAY", "Preparing full font cache");
  }
  screen_ = std::make_unique<PixelScreen>(cacheFonts_, paper, ink);
  // The surface borrows the pixels of screen_, so screen_ must outlive it. The masks describe
  // 32-bit pixels with red in bits 16 to 23, green in 8 to 15, blue in 0 to 7 and no alpha.
  frame_ = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(screen_->Pixels()), kScreenWidth,
                                    kScreenHeight, 32, kScreenWidth * 4, 0x00FF0000,
                                    0x0000FF00, 0x000000FF, 0);
  if (frame_ != nullptr) {
    SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
  }
  SDLEventManager::GetInstance()->SetWindowImp(this);
}

SDLGUIWindowImp::~SDLGUIWindowImp() {
  SDLEventManager* events = SDLEventManager::GetInstance();
  // Withdraw only our own registration; another window may have taken the place since.
  if (events->GetWindowImp() == this) {
    events->SetWindowImp(nullptr);
  }
  if (frame_ != nullptr) {
    SDL_FreeSurface(frame_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
}

void SDLGUIWindowImp::RequestRepaint() {
  Uint32 type = SDLEventManager::RepaintEventType();
  // One repaint event at a time: requests made before the loop handles it are served by it.
  if (type == 0 || repaintPending_.exchange(true)) {
    return;
  }
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  if (!SDLEventManager::Push(event)) {
    // No event is on its way to clear the flag, so it is cleared here; otherwise every later
    // request would be dropped.
    repaintPending_ = false;
  }
}

void SDLGUIWindowImp::PostEvent(const WindowEvent& event) {
  Uint32 type = SDLEventManager::WindowEventType();
  if (type == 0) {
    return;
  }
  SDL_Event sdlEvent;
  SDL_zero(sdlEvent);
  sdlEvent.type = type;
  // The queue carries only a pointer, so the event is copied to the heap. The loop owns the copy
  // once Push succeeds; after a failure it is still ours to delete.
  sdlEvent.user.data1 = new WindowEvent(event);
  if (!SDLEventManager::Push(sdlEvent)) {
    delete static_cast<WindowEvent*>(sdlEvent.user.data1);
  }
}

void SDLGUIWindowImp::UpdatePlacement(SDL_Surface* surface) {
  int width = surface->w;
  int height = surface->h;
  // Integer division gives the largest whole scale that fits both ways, or 0 when the surface is
  // too small. A 1920x1080 full screen gives min(6, 4) = 4 and offsets 320 and 60; in a window the
  // multiplier caps the scale.
  int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  if (scale >= 1) {
    if (!fullscreen_) {
      scale = std::min(scale, multiplier_);
    }
    fractional_ = false;
    scaleX_ = scaleY_ = scale;
    offsetX_ = (width - kScreenWidth * scale) / 2;
    offsetY_ = (height - kScreenHeight * scale) / 2;
  } else {
    // A screen smaller than the picture: fit it, keeping the aspect ratio.
    fractional_ = true;
    // A 160x240 surface gives min(0.5, 1.0) = 0.5, so the picture becomes 160x120 with offsets 0
    // and 60.
    double fit = std::min(static_cast<double>(width) / kScreenWidth,
                          static_cast<double>(height) / kScreenHeight);
    scaleX_ = scaleY_ = 1;
    int w = static_cast<int>(kScreenWidth * fit);
    int h = static_cast<int>(kScreenHeight * fit);
    offsetX_ = (width - w) / 2;
    offsetY_ = (height - h) / 2;
  }
}

void SDLGUIWindowImp::Present() {
  if (window_ == nullptr || frame_ == nullptr) {
    screen_->ClearDirty();
    return;
  }
  // Fetched on every call, because SDL invalidates the window surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    screen_->ClearDirty();
    return;
  }
  if (!fullCopy_ && !screen_->IsDirty()) {
    return;
  }
  UpdatePlacement(surface);
  SDL_Rect rects[PixelScreen::kBandCount + 1];
  int count = 0;
  if (fullCopy_) {
    // The borders around a centred picture.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if (fractional_) {
    // The size is recovered from the offsets. The whole picture is scaled at once, since band
    // edges need not fall on whole pixels at a fractional scale.
    SDL_Rect destination{offsetX_, offsetY_, surface->w - 2 * offsetX_,
                         surface->h - 2 * offsetY_};
    SDL_BlitScaled(frame_, nullptr, surface, &destination);
    rects[count++] = SDL_Rect{0, 0, surface->w, surface->h};
    bandsPresented_ += PixelScreen::kBandCount;
  } else {
    for (int band = 0; band < PixelScreen::kBandCount; band++) {
      // A full copy treats each band as dirty over its whole width: band 2 covers rows 16 to 24.
      // Otherwise a band without changes has no width and is skipped.
      ScreenRect dirty = fullCopy_ ? ScreenRect{0, band * 8, kScreenWidth, band * 8 + 8}
                                   : screen_->DirtyBand(band);
      if (dirty.Width() <= 0) {
        continue;
      }
      SDL_Rect source{dirty.left, dirty.top, dirty.Width(), dirty.Height()};
      SDL_Rect destination{offsetX_ + dirty.left * scaleX_, offsetY_ + dirty.top * scaleY_,
                           dirty.Width() * scaleX_, dirty.Height() * scaleY_};
      if (scaleX_ == 1) {
        SDL_BlitSurface(frame_, &source, surface, &destination);
      } else {
        SDL_BlitScaled(frame_, &source, surface, &destination);
      }
      rects[count++] = destination;
      bandsPresented_++;
    }
  }
  if (fullCopy_) {
    // One rectangle for the whole surface replaces the band list, so the freshly blackened borders
    // are shown too.
    count = 1;
    rects[0] = SDL_Rect{0, 0, surface->w, surface->h};
  }
  if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  }
  fullCopy_ = false;
  screen_->ClearDirty();
}

void SDLGUIWindowImp::OnRepaint() {
  // Cleared before the paint, so that a request made while painting gets an event of its own.
  repaintPending_ = false;
  if (GUIWindow* window = GetWindow()) {
    window->Repaint();
  } else {
    Present();
  }
}

void SDLGUIWindowImp::OnExposed() {
  // Set before the repaint, because Present would otherwise return early when the picture itself
  // has not changed.
  fullCopy_ = true;
  OnRepaint();
}

void SDLGUIWindowImp::OnCloseRequested() {
  WindowEvent event;
  event.type = WINDOW_QUIT;
  if (GUIWindow* window = GetWindow()) {
    window->DispatchEvent(event);
  } else {
    SDLEventManager::GetInstance()->PostQuitMessage();
  }
}
