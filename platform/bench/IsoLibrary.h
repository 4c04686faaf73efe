#pragma once
// libisofs, the library that writes and reads the ISO 9660 file systems of
// data discs, as every part of the bench and the engine includes it: with
// its own copy of the data-source structure (no CD burning library here),
// set up once per process so that names are UTF-8 and nothing is printed.

#include <sys/types.h>

#include <cstdint>

#ifndef LIBISOFS_WITHOUT_LIBBURN
#define LIBISOFS_WITHOUT_LIBBURN 1
#endif
#include <libisofs/libisofs.h>

namespace velto::bench {

// Safe to call from any thread, any number of times.
void EnsureIsoLibrary();

}  // namespace velto::bench
