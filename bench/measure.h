#pragma once
// One measured run is one child process: its wall time from fork to exit, and its peak
// resident memory (the largest of it and the children it waited for).

#include <string>
#include <vector>

namespace rivenor::bench {

struct Command {
    std::vector<std::string> argv;
    std::string workingFolder;  // empty: the bench's own
    std::string stdoutPath;     // empty: /dev/null
};

struct Sample {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = 0;  // 128 + signal when killed
};

Sample RunMeasured(const Command& command);

// Forks the process that starts the measured children; call first thing in main(). A
// child's peak memory includes that of the process it was forked from, so the children
// come from this small launcher, not from the bench with its fixtures in memory.
void StartLauncher();

// Whether `program` is found on PATH.
bool ProgramOnPath(const std::string& program);

double Median(std::vector<double> values);

}  // namespace rivenor::bench
