#pragma once
// The window process that the termination test starts: this test program again, with
// RIVENOR_TERMINATION_CHILD set.

namespace rivenor::testing {

// Shows the main window on RIVENOR_CHILD_FOLDER with the settings at
// RIVENOR_CHILD_SETTINGS, on the timestamp page; with RIVENOR_CHILD_ACTION=batch starts a
// slow timestamp batch there. Says "ready" or "running" on stdout, then runs until the
// window ends; returns the exit code of the event loop.
int RunTerminationChild();

}  // namespace rivenor::testing
