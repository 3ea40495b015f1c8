// A page gets no signals and starts no processes: closing the tab ends it, nothing is left behind.
#include "platform/stop_request.h"

void CatchStopRequests() {}

bool StopRequested() { return false; }

void TieNewBoxes(bool) {}

bool EndTiedBoxes() { return false; }
