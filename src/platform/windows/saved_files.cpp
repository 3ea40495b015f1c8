// Windows keeps the program's folders on the disk: nothing to load or save, nothing to offer.
#include "platform/system.h"

bool LoadSavedFolders(std::string*) { return true; }

void SavedFoldersChanged() {}

void OfferToPlayer(const std::string&, bool) {}
