/*
 * Holds the song grid beside the chain and phrase stores, and moves all of them to and from the
 * save file as nine named arrays. Saving writes the arrays whole and leaves out the in-use flags.
 * Restoring fills whichever arrays the section contains, in any order, and only then works out the
 * flags from the contents: grid cells mark chains, chain rows mark chains and phrases, and phrase
 * steps mark phrases and tables.
 */
#include "Model/Song/Song.h"
#include "Model/Section.h"

#include "Model/PackedArrays.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Status.h"
#include "Model/Tables/TableHolder.h"
#include "System/Console/n_assert.h"
#include "System/System.h"

#include <cstring>
#include <tinyxml2.h>

namespace {
constexpr int kGridSize = SONG_ROW_COUNT * SONG_CHANNEL_COUNT;
// 255 × 16 = 4080 cells. Sized by the chain count but also used for the phrase arrays, which holds
// only while PHRASE_COUNT equals CHAIN_COUNT.
constexpr int kBlockCells = CHAIN_COUNT * STEPS_PER_BLOCK;
} // namespace

Song::Song() : Persistent(SectionName("SONG")) {
  data = static_cast<unsigned char*>(SYS_MALLOC(kGridSize));
  NAssert(data != nullptr);
  // The grid cannot start zeroed, because 0 is a valid chain number and each cell would then name
  // chain 0.
  SYS_MEMSET(data, EMPTY_VALUE, kGridSize);
  chain = new ChainStore();
  phrase = new PhraseStore();
}

Song::~Song() {
  SYS_FREE(data);
  delete chain;
  delete phrase;
}

namespace {
bool InGrid(int row, int channel) {
  return row >= 0 && row < SONG_ROW_COUNT && channel >= 0 && channel < SONG_CHANNEL_COUNT;
}
} // namespace

unsigned char Song::GetCell(int row, int channel) const {
  // Row 2, channel 3 is cell 2 × 8 + 3 = 19.
  return InGrid(row, channel) ? data[row * SONG_CHANNEL_COUNT + channel] : EMPTY_VALUE;
}

// The parameter hides the member chain here. Only the cell changes; the chain's in-use flag is
// left to the caller.
void Song::SetCell(int row, int channel, unsigned char chain) {
  if (InGrid(row, channel)) {
    data[row * SONG_CHANNEL_COUNT + channel] = chain;
  }
}

// RestoreContent compares against these same element names, so a name changed on one side only
// makes that array go unread on loading.
void Song::SaveContent(tinyxml2::XMLElement* element) {
  SaveBlock(element, "SONG", data, kGridSize);
  SaveBlock(element, "CHAINS", chain->data, kBlockCells);
  SaveBlock(element, "TRANSPOSES", chain->transpose, kBlockCells);
  SaveBlock(element, "NOTES", phrase->note, kBlockCells);
  SaveBlock(element, "INSTRUMENTS", phrase->instr, kBlockCells);
  PackedArrays::Save32(element, "COMMAND1", phrase->cmd1, kBlockCells);
  PackedArrays::Save16(element, "PARAM1", phrase->param1, kBlockCells);
  PackedArrays::Save32(element, "COMMAND2", phrase->cmd2, kBlockCells);
  PackedArrays::Save16(element, "PARAM2", phrase->param2, kBlockCells);
}

// Unknown elements are skipped, and an array whose element is absent keeps what it held before.
void Song::RestoreContent(tinyxml2::XMLElement* element) {
  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* name = child->Name();
    if (std::strcmp(name, "SONG") == 0) {
      RestoreBlock(child, data, kGridSize);
    } else if (std::strcmp(name, "CHAINS") == 0) {
      RestoreBlock(child, chain->data, kBlockCells);
    } else if (std::strcmp(name, "TRANSPOSES") == 0) {
      RestoreBlock(child, chain->transpose, kBlockCells);
    } else if (std::strcmp(name, "NOTES") == 0) {
      RestoreBlock(child, phrase->note, kBlockCells);
    } else if (std::strcmp(name, "INSTRUMENTS") == 0) {
      RestoreBlock(child, phrase->instr, kBlockCells);
    } else if (std::strcmp(name, "COMMAND1") == 0) {
      PackedArrays::Restore32(child, phrase->cmd1, kBlockCells);
    } else if (std::strcmp(name, "PARAM1") == 0) {
      PackedArrays::Restore16(child, phrase->param1, kBlockCells);
    } else if (std::strcmp(name, "COMMAND2") == 0) {
      PackedArrays::Restore32(child, phrase->cmd2, kBlockCells);
    } else if (std::strcmp(name, "PARAM2") == 0) {
      PackedArrays::Restore16(child, phrase->param2, kBlockCells);
    }
  }
  Status::Set("Restoring allocation");
  // Has to follow the loop: the flags depend on the grid, chains and phrases together, and their
  // elements may come in any order.
  RestoreAllocation();
}

void Song::RestoreAllocation() {
  // Cells from 0x80 up do not mark their chain: the bound of this test is 0x80, not the
  // empty marker.
  for (int i = 0; i < kGridSize; i++) {
    if (data[i] < 0x80) {
      chain->SetUsed(data[i]);
    }
  }
  for (int c = 0; c < CHAIN_COUNT; c++) {
    for (int r = 0; r < STEPS_PER_BLOCK; r++) {
      // A single row that names a phrase marks both the chain and that phrase, even when no grid
      // cell uses the chain. With 0xFF excluded, p is 0-254 and fits the phrase store.
      unsigned char p = chain->data[c * STEPS_PER_BLOCK + r];
      if (p != EMPTY_VALUE) {
        chain->SetUsed(c);
        phrase->SetUsed(p);
      }
    }
  }
  TableHolder* tables = TableHolder::GetInstance();
  constexpr uint32_t kTable = FourCC("TABL");
  for (int p = 0; p < PHRASE_COUNT; p++) {
    for (int s = 0; s < STEPS_PER_BLOCK; s++) {
      int i = p * STEPS_PER_BLOCK + s;
      // A phrase that no chain names still counts as in use when it holds a note.
      if (phrase->note[i] != EMPTY_VALUE) {
        phrase->SetUsed(p);
      }
      if (phrase->cmd1[i] == kTable) {
        // Keeps the table number within 0-127 and writes it back into the phrase, so 0x0185
        // becomes table 0x05 in the song itself.
        phrase->param1[i] &= 0x7F;
        tables->SetUsed(phrase->param1[i]);
      }
      if (phrase->cmd2[i] == kTable) {
        phrase->param2[i] &= 0x7F;
        tables->SetUsed(phrase->param2[i]);
      }
    }
  }
}
