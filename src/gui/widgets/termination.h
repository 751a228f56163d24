#pragma once
// A request of the system to end the program (SIGTERM, SIGHUP, SIGINT on POSIX) is taken
// as a close of its windows by the user: a run stops at its next safe point, the
// settings are saved, and the program ends. Nobody is left to read a message box then,
// so from that moment the message boxes print their text on stderr instead, and a
// question gets the answer that changes nothing.

namespace rivenor {

// Watches for the request from now on; once the event loop runs, the first one closes
// the message boxes shown (printing their text), then the dialogs, then the windows.
void CloseWindowsOnTermination();

// Whether such a request has come.
bool TerminationRequested();

}  // namespace rivenor
