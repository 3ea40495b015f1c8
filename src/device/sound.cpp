// Placeholder until this module is built; every function does nothing and fails where it can.
#include "device/sound.h"
int OpenSound(Window*) { return -1; }
void CloseSound() {}
int PlaySoundSlot(int) { return 1; }
int StopAllSounds() { return 0; }
int LoadSoundSlot(const char*, int) { return 1; }
