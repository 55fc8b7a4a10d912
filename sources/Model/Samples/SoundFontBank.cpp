// Zone rules of a SoundFont 2 bank. Check runs on the main thread when the bank loads;
// FindZones runs on the render thread at a preset's note start and neither allocates nor
// writes to the bank.
#include "Model/Samples/SoundFontBank.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// The generator values of one zone that the program uses, over the defaults of the format
// (or of the instrument's or preset's global zone).
struct ZoneGenerators {
  int keyLow = 0;
  int keyHigh = 127;
  int velocityLow = 0;
  int velocityHigh = 127;
  // Fine and coarse address offsets in frames: start, end, loop start, loop end.
  int32_t fine[4] = {0, 0, 0, 0};
  int32_t coarse[4] = {0, 0, 0, 0};
  int sampleModes = 0;
  int rootKey = -1;
  // The instrument (preset zones) or the sample (instrument zones) that the zone plays; -1
  // when the zone names none, which makes the first zone of a list the global zone.
  int link = -1;

  int64_t Offset(int which) const {
    return static_cast<int64_t>(fine[which]) + 32768 * static_cast<int64_t>(coarse[which]);
  }
  bool Covers(int key, int velocity) const {
    return key >= keyLow && key <= keyHigh && velocity >= velocityLow && velocity <= velocityHigh;
  }
};

enum { kStart = 0, kEnd = 1, kLoopStart = 2, kLoopEnd = 3 };

// Applies the generators of a zone in file order. The generator that names what the zone plays
// ends the zone's list: anything after it is ignored.
void Apply(const std::vector<SoundFontBag>& bags, const std::vector<SoundFontGenerator>& generators,
           int bag, uint16_t linkOperation, ZoneGenerators& values) {
  for (int g = bags[bag].generatorIndex; g < bags[bag + 1].generatorIndex; g++) {
    const SoundFontGenerator& generator = generators[g];
    switch (generator.operation) {
    case kGenKeyRange:
      values.keyLow = generator.Low();
      values.keyHigh = generator.High();
      break;
    case kGenVelRange:
      values.velocityLow = generator.Low();
      values.velocityHigh = generator.High();
      break;
    case kGenStartAddrsOffset:
      values.fine[kStart] = generator.Signed();
      break;
    case kGenEndAddrsOffset:
      values.fine[kEnd] = generator.Signed();
      break;
    case kGenStartloopAddrsOffset:
      values.fine[kLoopStart] = generator.Signed();
      break;
    case kGenEndloopAddrsOffset:
      values.fine[kLoopEnd] = generator.Signed();
      break;
    case kGenStartAddrsCoarseOffset:
      values.coarse[kStart] = generator.Signed();
      break;
    case kGenEndAddrsCoarseOffset:
      values.coarse[kEnd] = generator.Signed();
      break;
    case kGenStartloopAddrsCoarseOffset:
      values.coarse[kLoopStart] = generator.Signed();
      break;
    case kGenEndloopAddrsCoarseOffset:
      values.coarse[kLoopEnd] = generator.Signed();
      break;
    case kGenSampleModes:
      values.sampleModes = generator.amount;
      break;
    case kGenOverridingRootKey:
      values.rootKey = generator.Signed();
      break;
    default:
      break;
    }
    if (generator.operation == linkOperation) {
      values.link = generator.amount;
      return;
    }
  }
}

// The zone values of a sample played through zone generators: the start offset moves the first
// frame, the end offset the size, the loop offsets the loop points. False when the result does
// not lie inside the sample's frames.
bool ZoneValues(const SoundFontSampleHeader& header, const ZoneGenerators& values,
                SoundFontZone& zone) {
  const int64_t frames = header.size;
  const int64_t start = values.Offset(kStart);
  const int64_t end = frames + values.Offset(kEnd);
  if (start < 0 || end > frames || start > end) {
    return false;
  }
  const int64_t size = end - start;
  int64_t loopStart = header.loopStart + values.Offset(kLoopStart) - start;
  int64_t loopEnd = header.loopEnd + values.Offset(kLoopEnd) - start;
  zone.loops = (values.sampleModes & 1) != 0;
  if (zone.loops && (loopStart < 0 || loopStart > loopEnd || loopEnd > size)) {
    return false;
  }
  // A zone that does not loop never plays its loop points; they are kept inside the sample
  // all the same, so that no reader of them leaves it.
  loopStart = loopStart < 0 ? 0 : loopStart > size ? size : loopStart;
  loopEnd = loopEnd < 0 ? 0 : loopEnd > size ? size : loopEnd;
  zone.data = header.data != nullptr ? header.data + start : nullptr;
  zone.size = static_cast<int32_t>(size);
  zone.loopStart = static_cast<int32_t>(loopStart);
  zone.loopEnd = static_cast<int32_t>(loopEnd);
  zone.sampleRate = static_cast<int32_t>(header.sampleRate);
  if (values.rootKey >= 0 && values.rootKey <= 127) {
    zone.rootKey = values.rootKey;
  } else if (header.originalPitch < 128) {
    zone.rootKey = header.originalPitch;
  } else {
    zone.rootKey = 60;
  }
  return true;
}

// Walks the sample zones of a preset in preset-zone then instrument-zone order, with the global
// zones of the preset and of each instrument as defaults: accept(preset zone) chooses the preset
// zones whose instrument is walked, visit(preset zone, instrument zone) sees each instrument zone
// that names a sample of the bank.
template <class Accept, class Visit>
void VisitZones(const SoundFontBank& bank, int preset, Accept&& accept, Visit&& visit) {
  if (preset < 0 || preset >= bank.GetPresetCount()) {
    return;
  }
  const int instruments = static_cast<int>(bank.instruments.size());
  const int samples = static_cast<int>(bank.samples.size());
  const int first = bank.presets[preset].bagIndex;
  const int last = bank.presets[preset + 1].bagIndex;
  ZoneGenerators presetGlobal;
  for (int bag = first; bag < last; bag++) {
    ZoneGenerators zone = presetGlobal;
    zone.link = -1;
    Apply(bank.presetBags, bank.presetGenerators, bag, kGenInstrument, zone);
    if (zone.link < 0) {
      if (bag == first) {
        presetGlobal = zone;
      }
      continue;
    }
    if (zone.link + 1 >= instruments || !accept(zone)) {
      continue;
    }
    const int instrumentFirst = bank.instruments[zone.link].bagIndex;
    const int instrumentLast = bank.instruments[zone.link + 1].bagIndex;
    ZoneGenerators instrumentGlobal;
    for (int instrumentBag = instrumentFirst; instrumentBag < instrumentLast; instrumentBag++) {
      ZoneGenerators values = instrumentGlobal;
      values.link = -1;
      Apply(bank.instrumentBags, bank.instrumentGenerators, instrumentBag, kGenSampleID, values);
      if (values.link < 0) {
        if (instrumentBag == instrumentFirst) {
          instrumentGlobal = values;
        }
        continue;
      }
      if (values.link + 1 < samples) {
        visit(zone, values);
      }
    }
  }
}

// A reason naming a record (by its name) and up to two numbers.
std::string Format(const char* format, const char* name, long long a = 0, long long b = 0) {
  char text[256];
  std::snprintf(text, sizeof(text), format, name, a, b);
  return text;
}

// Bag indexes of a header list rise, and every list of zones ends inside the bag records.
template <class Header>
bool BagsInOrder(const std::vector<Header>& headers, const std::vector<SoundFontBag>& bags) {
  for (size_t i = 0; i + 1 < headers.size(); i++) {
    if (headers[i].bagIndex > headers[i + 1].bagIndex) {
      return false;
    }
  }
  return !headers.empty() && headers.back().bagIndex < bags.size();
}

// Generator and modulator indexes of a bag list rise and end inside their records.
bool ListsInOrder(const std::vector<SoundFontBag>& bags, size_t generators, size_t modulators) {
  for (size_t i = 0; i + 1 < bags.size(); i++) {
    if (bags[i].generatorIndex > bags[i + 1].generatorIndex ||
        bags[i].modulatorIndex > bags[i + 1].modulatorIndex) {
      return false;
    }
  }
  return !bags.empty() && bags.back().generatorIndex <= generators &&
         bags.back().modulatorIndex <= modulators;
}

} // namespace

int SoundFontBank::GetPresetCount() const {
  return presets.empty() ? 0 : static_cast<int>(presets.size()) - 1;
}

int SoundFontBank::FindZones(int preset, int key, int velocity, SoundFontZone* out,
                             int capacity) const {
  int found = 0;
  VisitZones(
      *this, preset, [&](const ZoneGenerators& zone) { return zone.Covers(key, velocity); },
      [&](const ZoneGenerators&, const ZoneGenerators& zone) {
        if (!zone.Covers(key, velocity)) {
          return;
        }
        // A checked bank has every zone inside its sample; one that is not plays nothing.
        if (found < capacity && !ZoneValues(samples[zone.link], zone, out[found])) {
          out[found] = SoundFontZone();
        }
        found++;
      });
  return found;
}

int SoundFontBank::CountMostZones(int preset, int velocity) const {
  // Each zone adds one from its lowest key to its highest: the most any key gets is the count.
  int steps[129] = {};
  VisitZones(
      *this, preset,
      [&](const ZoneGenerators& zone) {
        return velocity >= zone.velocityLow && velocity <= zone.velocityHigh;
      },
      [&](const ZoneGenerators& presetZone, const ZoneGenerators& zone) {
        const int low = presetZone.keyLow > zone.keyLow ? presetZone.keyLow : zone.keyLow;
        int high = presetZone.keyHigh < zone.keyHigh ? presetZone.keyHigh : zone.keyHigh;
        high = high > 127 ? 127 : high;
        if (velocity < zone.velocityLow || velocity > zone.velocityHigh || low > high) {
          return;
        }
        steps[low]++;
        steps[high + 1]--;
      });
  int most = 0;
  int count = 0;
  for (int key = 0; key <= 127; key++) {
    count += steps[key];
    most = count > most ? count : most;
  }
  return most;
}

bool SoundFontBank::Check(std::string& reason) const {
  if (GetPresetCount() == 0) {
    reason = "the bank has no presets";
    return false;
  }
  if (instruments.empty() || samples.empty()) {
    reason = instruments.empty() ? "the instrument list has no terminal record"
                                 : "the sample list has no terminal record";
    return false;
  }
  if (!BagsInOrder(presets, presetBags) ||
      !ListsInOrder(presetBags, presetGenerators.size(), presetModulators.size())) {
    reason = "the preset zones point outside their records";
    return false;
  }
  if (!BagsInOrder(instruments, instrumentBags) ||
      !ListsInOrder(instrumentBags, instrumentGenerators.size(), instrumentModulators.size())) {
    reason = "the instrument zones point outside their records";
    return false;
  }
  const int64_t words = sampleDataSize / 2;
  const int sampleCount = static_cast<int>(samples.size()) - 1;
  for (int s = 0; s < sampleCount; s++) {
    const SoundFontSampleHeader& sample = samples[s];
    if (sample.start > sample.end || sample.end > words) {
      reason = Format("sample \"%s\" lies outside the sample data", sample.name);
      return false;
    }
    if ((sample.sampleType & kSampleCompressed) != 0) {
      reason = Format("sample \"%s\" is compressed, which only SF3 banks use", sample.name);
      return false;
    }
    if (sample.sampleRate == 0 || sample.sampleRate > INT32_MAX) {
      reason = Format("sample \"%s\" has a sample rate of %lld", sample.name, sample.sampleRate);
      return false;
    }
  }
  const int instrumentCount = static_cast<int>(instruments.size()) - 1;
  for (int p = 0; p < GetPresetCount(); p++) {
    for (int bag = presets[p].bagIndex; bag < presets[p + 1].bagIndex; bag++) {
      ZoneGenerators zone;
      Apply(presetBags, presetGenerators, bag, kGenInstrument, zone);
      if (zone.link >= instrumentCount) {
        reason = Format("preset \"%s\" names instrument %lld of %lld", presets[p].name, zone.link,
                        instrumentCount);
        return false;
      }
    }
  }
  for (int i = 0; i < instrumentCount; i++) {
    const int first = instruments[i].bagIndex;
    ZoneGenerators global;
    for (int bag = first; bag < instruments[i + 1].bagIndex; bag++) {
      ZoneGenerators values = global;
      values.link = -1;
      Apply(instrumentBags, instrumentGenerators, bag, kGenSampleID, values);
      if (values.link < 0) {
        if (bag == first) {
          global = values;
        }
        continue;
      }
      if (values.link >= sampleCount) {
        reason = Format("instrument \"%s\" names sample %lld of %lld", instruments[i].name,
                        values.link, sampleCount);
        return false;
      }
      SoundFontZone resolved;
      if (!ZoneValues(samples[values.link], values, resolved)) {
        reason = Format("a zone of instrument \"%s\" reaches outside sample %lld",
                        instruments[i].name, values.link);
        return false;
      }
    }
  }
  return true;
}
