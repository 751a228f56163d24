#pragma once
// Runs each job's tools on the same fixture, alternating them run by run, and prints
// per tool the median time, the engine's time over the tool's (median of the ratios of
// runs made in the same round) and the peak memory, with the goals met or missed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure.h"

namespace rivenor::bench {

struct Tool {
    std::string label;
    std::function<Command()> command;  // asked again for every run
    std::string program;               // checked on PATH before the job
    double goal = 0;                   // engine/tool must stay within this; 0: no goal
    bool goalStrict = false;           // below the goal rather than at most
};

struct ToolRuns {
    std::vector<std::optional<Sample>> samples;  // one per measured round
    int failures = 0;
    std::string lastFailure;
    bool missing = false;

    std::optional<double> MedianSeconds() const;
    long PeakKb() const;
};

struct GoalLine {
    std::string text;
    bool met = false;
};

struct JobResult {
    std::vector<ToolRuns> tools;
    // The engine's time over the tool's, for each round in which both ran.
    std::vector<double> RatiosToEngine(std::size_t tool) const;
};

struct Job {
    std::string title;
    std::int64_t entries = 0;  // for the per-entry figure
    bool hasEngine = true;     // tools[0] is the engine
    std::vector<Tool> tools;
    std::function<void(std::size_t tool)> before;        // untimed, before each run
    std::function<std::string(std::size_t tool)> after;  // untimed; what went wrong, or ""
    std::function<std::vector<GoalLine>(const JobResult&)> moreGoals;
};

class Driver {
public:
    Driver(int rounds, int warmups) : rounds_(rounds), warmups_(warmups) {}

    void PrintHeader(const std::string& title) const;
    JobResult Run(const Job& job);
    // Prints every goal; returns false when any run failed (a wrong result or a crash).
    bool PrintSummary() const;

private:
    void PrintRows(const Job& job, const JobResult& result);

    int rounds_;
    int warmups_;
    std::vector<GoalLine> goals_;
    std::vector<std::string> failures_;
};

}  // namespace rivenor::bench
