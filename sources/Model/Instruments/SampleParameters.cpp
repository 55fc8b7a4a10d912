/*
 * Sorts a variable's new value into the plain field that the engine reads, choosing the field by
 * the variable's code.
 */
#include "Model/Instruments/SampleParameters.h"

// Values are stored as they come, with no range check, so readers must cope with whatever the
// variable held. A new parameter needs a case here, or its field keeps its default.
void SampleParameters::Take(uint32_t id, int32_t value) {
  switch (id) {
  case SIP_VOLUME:
    volume = value;
    break;
  case SIP_INTERPOLATION:
    interpolation = value;
    break;
  case SIP_CRUSH:
    crush = value;
    break;
  case SIP_CRUSHVOL:
    crushDrive = value;
    break;
  case SIP_DOWNSMPL:
    downsample = value;
    break;
  case SIP_ROOTNOTE:
    rootNote = value;
    break;
  case SIP_FINETUNE:
    fineTune = value;
    break;
  case SIP_PAN:
    pan = value;
    break;
  case SIP_FILTCUTOFF:
    filterCut = value;
    break;
  case SIP_FILTRESO:
    filterRes = value;
    break;
  case SIP_FILTMIX:
    filterType = value;
    break;
  case SIP_FILTMODE:
    filterMode = value;
    break;
  case SIP_ATTENUATE:
    attenuate = value;
    break;
  case SIP_START:
    start = value;
    break;
  case SIP_LOOPMODE:
    loopMode = value;
    break;
  case SIP_SLICES:
    slices = value;
    break;
  case SIP_LOOPSTART:
    loopStart = value;
    break;
  case SIP_END:
    end = value;
    break;
  case SIP_TABLE:
    table = value;
    break;
  case SIP_TABLEAUTO:
    // Any value other than 0 turns the flag on.
    tableAutomation = value != 0;
    break;
  case SIP_FBTUNE:
    feedbackTune = value;
    break;
  case SIP_FBMIX:
    feedbackMix = value;
    break;
  // SIP_SAMPLE ends here too: the instrument holds the bound source itself.
  default:
    break;
  }
}
