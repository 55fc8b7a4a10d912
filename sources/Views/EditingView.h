// The base of the song, chain and phrase views: one dispatcher for their modes. A release
// that leaves R held takes back the mute or solo held on R. A press goes by the mode: after
// A alone, A alone again allocates; after B+L, L+A clones and goes on as a press of what else
// is held, anything else starts a selection; in a selection the view's selection keys act,
// otherwise its normal keys. Each view keeps its own actions.
// Main thread, under the mixing lock (button handling).
#pragma once

#include "UI/View.h"
#include "Views/EditKeys.h"

class EditingView : public View {
public:
  using View::View;

  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

protected:
  // The keys outside a selection, and inside one.
  virtual void ProcessNormal(ButtonMask mask) = 0;
  virtual void ProcessSelection(ButtonMask mask) = 0;
  virtual bool HasSelection() const = 0;
  virtual void StartSelection() = 0;
  // A alone twice: a new item into the cell under the cursor.
  virtual void Allocate() = 0;
  // B+L, then L+A: a copy of the item under the cursor into its cell.
  virtual void Clone() = 0;

  // START plays in the player mode from the cursor, R+START from where the last start began,
  // R+L unmutes every channel; true when the mask was one of them.
  bool ProcessPlayKeys(ButtonMask mask, int playMode);
  // Solos (A+R) or toggles the mute of (B+R) first..last while R is held.
  void HoldMute(bool solo, int first, int last);
  // The same on the song cursor's channel.
  void HoldMute(bool solo);

private:
  EditKeys::HeldMute heldMute_;
};
