// Requests from outside to end the program, and the message boxes that must end with it: one
// implementation per system (src/platform/posix/ holds the POSIX one).
#pragma once

// From now on a request to end the program (POSIX: SIGTERM and SIGINT, unless they were ignored
// when the program started) is only noted, for the message loop to act on at its next pass.
void CatchStopRequests();
// True once such a request came.
bool StopRequested();

// While `tie` is on, a message box that this thread shows can be ended from another thread (a
// watcher that sees a request to end the program). POSIX: the box's helper process, which also ends
// when this program ends, however it ends, even killed, and ends on a request of its own as any
// program does. Windows: the box's dialog window on this thread.
void TieNewBoxes(bool tie);
// Ends at once the boxes tied since TieNewBoxes(true); false when there was none (yet).
bool EndTiedBoxes();
