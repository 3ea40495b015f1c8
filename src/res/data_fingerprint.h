// The fingerprint of the data set: a hash of the data files the game has loaded, by name and content.
#pragma once
#include <cstddef>
#include <cstdint>

// Called by the resource reader for every file it delivered (and for a level read from elsewhere).
// Sounds are left out: they never change a tick, and a machine without a sound device loads none.
// Every level file (".FMP") counts as the one level of the data set, whatever its name.
void NoteLoadedFile(const char* name, const uint8_t* bytes, size_t length);
// A hash of the latest content of every file noted so far, whatever order they were loaded in.
uint64_t DataSetFingerprint();
// The same 64-bit hash over any bytes (check records use it for the live objects).
uint64_t HashBytes(const void* bytes, size_t length);
// Forgets every noted file (tests).
void ForgetLoadedFiles();
