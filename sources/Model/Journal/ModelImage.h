// A flat picture, of fixed size, of everything the user edits in an open project: the song
// grid, the chain and phrase stores with their in-use flags, the 128 tables with theirs, the
// 32 grooves, the project settings and each instrument slot's kind, parameters and sample.
// Capture writes the picture; Apply gives the project back what a picture holds, changing
// only what differs. The journal compares pictures to find what an action changed.
//
// A sample instrument's sample is pictured by its name (the name of a missing sample too),
// not by its place in the pool, so that a sample added to the pool or taken out of it does
// not read as a change of every instrument after it.
//
// Main thread, under the mixing lock: Apply writes what the player reads.
#pragma once

#include <cstddef>
#include <cstdint>

class Project;

namespace ModelImage {

// Bytes of a picture.
size_t Size();

// The project's editable data into image (Size() bytes).
void Capture(Project& project, unsigned char* image);

// The project takes the picture: arrays are copied back, a parameter is set (with
// notification) only when it differs, an instrument slot of another kind is built anew, a
// sample is chosen by name and becomes a missing sample when the pool no longer holds it.
void Apply(const unsigned char* image, Project& project);

// Whether the bytes at offset are all in-use flags of chains, phrases or tables.
bool IsBookkeeping(size_t offset, size_t length);

// Whether Apply would build an instrument slot anew (its kind differs), which no player
// channel may be holding while it happens.
bool RebuildsInstrument(const unsigned char* image, Project& project);

} // namespace ModelImage
