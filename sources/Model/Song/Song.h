// The arrangement: a grid of 256 rows by 8 channels whose cells name chains, with the chain
// and phrase stores. The section "SONG" of the save file. Built by the project on the main
// thread; edited by the views and read by the player under the mixing lock.
#pragma once

#include "Model/Persistency/Persistent.h"
#include "Model/Song/ChainStore.h"
#include "Model/Song/PhraseStore.h"

class Song : public Persistent {
public:
  Song();
  ~Song() override;

  // Cell (row, channel) at row × 8 + channel: a chain number or EMPTY_VALUE.
  unsigned char* data;
  // The same through bounds: cells outside the grid read as empty and are never written.
  unsigned char GetCell(int row, int channel) const;
  void SetCell(int row, int channel, unsigned char chain);
  ChainStore* chain;
  PhraseStore* phrase;

protected:
  void SaveContent(tinyxml2::XMLElement* element) override;
  void RestoreContent(tinyxml2::XMLElement* element) override;

private:
  // Marks in use what the loaded song refers to.
  void RestoreAllocation();
};
