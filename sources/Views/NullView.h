// The screen while no project is open: blank but for the program's banner (name, version and
// build) centred on row 28, below the frame of the project selection dialog that opens over
// it. Main thread.
#pragma once

#include "UI/View.h"

#include <string>

class NullView : public View {
public:
  static constexpr int kBannerRow = 28;

  explicit NullView(I_ViewWindow& window);

  void DrawView() override;

  // "Velmora 1.3 build 08"
  static std::string Banner();
};
