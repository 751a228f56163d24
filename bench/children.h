#pragma once
// The measured side of the bench: one job done once by an engine or by its limit, in a
// child process of its own, so its time and peak memory are its alone.
//
//   rivenor_bench child engine-rename FOLDER RULE DIGITS [PREFIX START ORDER FREE]
//   rivenor_bench child engine-undo FOLDER
//   rivenor_bench child limit-rename FOLDER PAIRS [PAIRS...]
//   rivenor_bench child engine-times ROOT YEAR MONTH DAY HOUR MINUTE SECOND
//   rivenor_bench child limit-times ROOT SECONDS
//   rivenor_bench child engine-names ROOT OUTPUT KIND       (KIND 0 folders, 1 files)
//   rivenor_bench child limit-names ROOT OUTPUT KIND

namespace rivenor::bench {

// Runs the child command in argv[0..argc); returns the exit code (0 when the job was done).
int RunChild(int argc, char** argv);

}  // namespace rivenor::bench
