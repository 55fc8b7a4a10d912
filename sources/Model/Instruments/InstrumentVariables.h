// The four-character codes of the instrument parameters, for lookups with FindVariable.
#pragma once

#include "Foundation/FourCC.h"

#include <cstdint>

// Sample instruments.
constexpr uint32_t SIP_SAMPLE = FourCC("SMPL");
constexpr uint32_t SIP_VOLUME = FourCC("VOLM");
constexpr uint32_t SIP_INTERPOLATION = FourCC("INTP");
constexpr uint32_t SIP_CRUSH = FourCC("CRSH");
// Files older than version 38 hold this value and the volume the other way round, so
// RestoreContent swaps them unless crush is 16: with crush 8, volume 200 and 50 here load as
// volume 50 and 200 here.
constexpr uint32_t SIP_CRUSHVOL = FourCC("CRSV");
constexpr uint32_t SIP_DOWNSMPL = FourCC("DSPL");
constexpr uint32_t SIP_ROOTNOTE = FourCC("ROOT");
constexpr uint32_t SIP_FINETUNE = FourCC("FNTN");
// The underscore fills the code to four characters.
constexpr uint32_t SIP_PAN = FourCC("PAN_");
constexpr uint32_t SIP_FILTCUTOFF = FourCC("FCUT");
constexpr uint32_t SIP_FILTRESO = FourCC("FRES");
constexpr uint32_t SIP_FILTMIX = FourCC("FMIX");
constexpr uint32_t SIP_FILTMODE = FourCC("FIMO");
constexpr uint32_t SIP_ATTENUATE = FourCC("FIAT");
constexpr uint32_t SIP_START = FourCC("STRT");
constexpr uint32_t SIP_LOOPMODE = FourCC("LMOD");
constexpr uint32_t SIP_SLICES = FourCC("SLCS");
constexpr uint32_t SIP_LOOPSTART = FourCC("LSTA");
constexpr uint32_t SIP_END = FourCC("END_");
// -1 means no table; a restored number outside 0-127 becomes -1, not the nearest limit.
constexpr uint32_t SIP_TABLE = FourCC("TABL");
constexpr uint32_t SIP_TABLEAUTO = FourCC("TBLA");
constexpr uint32_t SIP_FBTUNE = FourCC("FBTU");
constexpr uint32_t SIP_FBMIX = FourCC("FBMX");

// MIDI instruments ("volume", "table" and "table automation" share the codes above).
constexpr uint32_t MIP_CHANNEL = FourCC("CHNL");
constexpr uint32_t MIP_NOTELENGTH = FourCC("LENG");
// With a shared code, one FindVariable lookup serves both kinds of instrument.
constexpr uint32_t MIP_VOLUME = SIP_VOLUME;
constexpr uint32_t MIP_TABLE = SIP_TABLE;
constexpr uint32_t MIP_TABLEAUTO = SIP_TABLEAUTO;

// Values of the choice parameters.
enum InterpolationMode { INT_LINEAR = 0, INT_NONE = 1 };
// RestoreContent turns an older file's "filter dist" into "filter mode": "none" becomes
// "original", any other text "scream".
enum FilterMode { FM_ORIGINAL = 0, FM_BASSY = 1, FM_SCREAM = 2 };
enum LoopMode {
  LM_NONE = 0,
  LM_LOOP = 1,
  LM_PINGPONG = 2,
  LM_OSC = 3,
  LM_LOOPERSYNC = 4,
  LM_SLICER = 5
};
