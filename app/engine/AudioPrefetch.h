#pragma once
// Before an audio job starts, each of its tracks taken from an audio CD is
// extracted into its temporary file: the source discs are looked for in the
// free drives and asked for by their identifiers, one disc after the other.

namespace velto {

// True when every track of the job taken from an audio CD has its file;
// false when the user gave up or an extraction failed (the job's temporary
// files are then deleted).
bool PrefetchAudioTracks(int slot);

}  // namespace velto
