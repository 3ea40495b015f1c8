// Requests from outside to end the program, and the helper processes that must end with it: one
// implementation per system (src/platform/posix/ holds the POSIX one).
#pragma once

// From now on a request to end the program (POSIX: SIGTERM and SIGINT, unless they were ignored
// when the program started) is only noted, for the message loop to act on at its next pass.
void CatchStopRequests();
// True once such a request came.
bool StopRequested();

// While `tie` is on, a process this one starts (a message box's helper) ends when this program
// ends, however it ends, even killed; and it ends on a request of its own as any program does.
void TieNewProcesses(bool tie);
// Ends at once the tied processes started since TieNewProcesses(true); false when there were none.
bool EndTiedProcesses();
