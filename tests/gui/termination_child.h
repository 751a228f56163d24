#pragma once
// The window process that the termination test starts: this test program again, with
// RIVENOR_TERMINATION_CHILD set.

namespace rivenor::testing {

// Shows the main window on RIVENOR_CHILD_FOLDER with the settings at
// RIVENOR_CHILD_SETTINGS, on the timestamp page. RIVENOR_CHILD_ACTION says what then:
// "idle" says "ready"; "question" presses the batch button and says "asking" at its
// question; "batch" answers it はい and says "running" once the slow batch is under way.
// Runs until the window ends; returns the exit code of the event loop.
int RunTerminationChild();

}  // namespace rivenor::testing
