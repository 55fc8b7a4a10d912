// Reads a SoundFont 2 bank from an open file: the RIFF "sfbk" form with its "INFO", "sdta" and
// "pdta" lists, the version, the nine "pdta" record chunks, and then every sample's frames into
// a 16-bit buffer of its own. Every size is checked against the list that holds it and the
// file, so no read leaves the file and no record points outside the bank. Main thread, while
// a project opens.
#pragma once

#include "Model/Samples/SoundFontBank.h"

#include <cstdint>
#include <string>
#include <vector>

class I_File;

class SoundFontReader {
public:
  explicit SoundFontReader(I_File& file);

  // Fills the bank's records and its "smpl" position; false with the reason when the file is
  // not a SoundFont 2 bank this program plays.
  bool Parse(SoundFontBank& bank, std::string& reason);

  // Reads the frames of every sample of a parsed bank into a buffer of its own, taken from the
  // system allocator and added to buffers. A sample whose buffer cannot be had stays without
  // data. False with the reason when the file no longer holds the frames.
  bool ReadSamples(SoundFontBank& bank, std::vector<int16_t*>& buffers, std::string& reason);

private:
  struct Chunk {
    char id[5];
    char type[5]; // the list type of a "LIST" chunk
    int64_t body; // file offset of the chunk's data
    uint32_t size;
  };

  bool ReadAt(int64_t position, void* into, int64_t size);
  // The chunks between begin and end; where names the place for the reason.
  bool List(int64_t begin, int64_t end, const char* where, std::vector<Chunk>& chunks,
            std::string& reason);
  // Reads a record chunk of the "pdta" list into bytes; false when its size is not a whole
  // number of records.
  bool ReadRecords(const Chunk& chunk, int recordSize, std::vector<unsigned char>& bytes,
                   std::string& reason);

  I_File& file_;
  int64_t fileSize_ = 0;
};
