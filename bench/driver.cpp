/*
 * Runs the tools of a job in turns, keeps one sample per tool and measured round, and turns the
 * samples into table rows. Run fills a JobResult and passes it to PrintRows, which prints the rows
 * and also adds to goals_ and failures_. Those two lists grow over all jobs, so PrintSummary
 * belongs after the last Run. A failed run leaves its slot empty instead of shifting the others,
 * which lets the ratios compare only runs of the same round.
 */
#include "driver.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "fixtures.h"

namespace rivenor::bench {

namespace {

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Seconds(double seconds) {
    // From a tenth of a second up the figure is in seconds, below that in milliseconds: 0.25 gives
    // "0.250 s", 0.0123 gives "12.30 ms".
    return seconds >= 0.1 ? Format("%.3f s", seconds) : Format("%.2f ms", seconds * 1000);
}

std::string Megabytes(long kb) { return Format("%.1f MB", static_cast<double>(kb) / 1024); }

void PrintRow(const std::string& tool, const std::string& median, const std::string& perEntry,
              const std::string& ratio, const std::string& spread, const std::string& peak,
              const std::string& goal) {
    std::printf("  %-28s %10s %10s %11s %-11s %9s  %s\n", tool.c_str(), median.c_str(),
                perEntry.c_str(), ratio.c_str(), spread.c_str(), peak.c_str(), goal.c_str());
}

}  // namespace

std::optional<double> ToolRuns::MedianSeconds() const {
    std::vector<double> seconds;
    for (const auto& sample : samples) {
        if (sample) seconds.push_back(sample->seconds);
    }
    // No good run gives no value rather than 0, and PrintRows then shows dashes.
    if (seconds.empty()) return std::nullopt;
    return Median(seconds);
}

long ToolRuns::PeakKb() const {
    long peak = 0;
    for (const auto& sample : samples) {
        if (sample) peak = std::max(peak, sample->peakKb);
    }
    // Stays 0 when there is no sample; PrintRows asks for it only when there is a median.
    return peak;
}

// Run gives every tool the same number of slots, so one round index fits both lists. An engine run
// of 0.2 s against a tool run of 0.4 s gives 0.5: below 1 the engine is the faster one.
std::vector<double> JobResult::RatiosToEngine(std::size_t tool) const {
    std::vector<double> ratios;
    const ToolRuns& engine = tools[0];
    for (std::size_t round = 0; round < engine.samples.size(); ++round) {
        const auto& mine = engine.samples[round];
        const auto& theirs = tools[tool].samples[round];
        if (mine && theirs && theirs->seconds > 0)
            ratios.push_back(mine->seconds / theirs->seconds);
    }
    return ratios;
}

void Driver::PrintHeader(const std::string& title) const {
    std::printf("%s\n", title.c_str());
    std::printf(
        "%d measured rounds after %d warm-up round(s); the tools take turns, each round "
        "starting with the next one.\n\n",
        rounds_, warmups_);
    PrintRow("job / tool", "median", "per entry", "engine/tool", "(min-max)", "peak mem", "goal");
}

JobResult Driver::Run(const Job& job) {
    const std::size_t count = job.tools.size();
    JobResult result;
    result.tools.resize(count);
    for (std::size_t t = 0; t < count; ++t) {
        result.tools[t].samples.resize(static_cast<std::size_t>(rounds_));
        // An empty program name means there is nothing to look for, so the tool is never counted
        // as missing.
        result.tools[t].missing =
            !job.tools[t].program.empty() && !ProgramOnPath(job.tools[t].program);
    }
    for (int round = 0; round < warmups_ + rounds_; ++round) {
        for (std::size_t k = 0; k < count; ++k) {
            // Turns the starting place by one each round: with three tools the order is 0 1 2,
            // then 1 2 0, then 2 0 1, so no tool always runs first or right after the same state
            // of the machine.
            const std::size_t t = (static_cast<std::size_t>(round) + k) % count;
            ToolRuns& runs = result.tools[t];
            if (runs.missing) continue;
            if (job.before) job.before(t);
            // Nothing left to write back from the last run or reset, so no run pays for
            // another's journal.
            sync();
            const Sample sample = RunMeasured(job.tools[t].command());
            // The check runs even when the command failed, and its finding is put after the exit
            // code.
            std::string wrong = job.after ? job.after(t) : std::string();
            if (sample.exitCode != 0) {
                wrong = "exit code " + std::to_string(sample.exitCode) +
                        (wrong.empty() ? "" : "; " + wrong);
            }
            if (!wrong.empty()) {
                // Failures in warm-up rounds count as well. The time of a failed run is dropped,
                // since it may have done only part of the work.
                ++runs.failures;
                runs.lastFailure = wrong;
            } else if (round >= warmups_) {
                // With 1 warm-up, round 1 goes into slot 0.
                runs.samples[static_cast<std::size_t>(round - warmups_)] = sample;
            }
        }
    }
    PrintRows(job, result);
    return result;
}

void Driver::PrintRows(const Job& job, const JobResult& result) {
    std::printf("%s\n", job.title.c_str());
    for (std::size_t t = 0; t < job.tools.size(); ++t) {
        const Tool& tool = job.tools[t];
        const ToolRuns& runs = result.tools[t];
        if (runs.missing) {
            const std::string why = tool.program + " is not installed";
            PrintRow(tool.label, "-", "-", "-", "", "-", why);
            // A missing tool counts as a failure of the whole bench, and its goal gets no line in
            // the summary.
            failures_.push_back(job.title + ", " + tool.label + ": " + why);
            continue;
        }
        const bool isEngine = job.hasEngine && t == 0;
        const std::vector<double> ratios =
            job.hasEngine && !isEngine ? result.RatiosToEngine(t) : std::vector<double>();
        const bool hasRatio = !ratios.empty();
        // The median of the ratios, not the ratio of the medians: a disturbance in one round
        // spoils one ratio only. Ratios of 0.5, 0.6 and 2.0 give 0.6.
        const double ratio = hasRatio ? Median(ratios) : 0;
        std::string ratioText = hasRatio ? Format("%.2f", ratio) : std::string("-");
        std::string spread;
        if (ratios.size() > 1) {
            const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
            spread = Format("%.2f", *low) + "-" + Format("%.2f", *high);
        }
        std::string goal;
        if (job.hasEngine && tool.goal > 0) {
            // One failed run of either side misses the goal, as does having no ratio. The
            // comparison uses the unrounded value, so 0.504 prints as 0.50 and still misses "<=
            // 0.50".
            const bool met = hasRatio && runs.failures == 0 && result.tools[0].failures == 0 &&
                             (tool.goalStrict ? ratio < tool.goal : ratio <= tool.goal);
            const std::string bound = (tool.goalStrict ? "< " : "<= ") + Format("%.2f", tool.goal);
            goal = bound;
            goal += met ? "  met" : "  NOT met";
            std::string line = job.title;
            line += ": engine/";
            line += tool.label;
            line += " ";
            line += ratioText;
            line += ", goal ";
            line += bound;
            goals_.push_back({std::move(line), met});
        }
        if (runs.failures > 0) {
            if (!goal.empty()) goal += "; ";
            goal += std::to_string(runs.failures);
            goal += " run(s) failed: ";
            goal += runs.lastFailure;
            // One entry per tool and job, carrying the last failure only, however many runs
            // failed.
            failures_.push_back(job.title + ", " + tool.label + ": " + runs.lastFailure);
        }
        const std::optional<double> median = runs.MedianSeconds();
        std::string medianText = "-", perEntry = "-", peak = "-";
        if (median) {
            medianText = Seconds(median.value());
            peak = Megabytes(runs.PeakKb());
            if (job.entries > 0) {
                // 0.5 s over 10,000 entries is 50.00 us.
                perEntry =
                    Format("%.2f us", median.value() * 1e6 / static_cast<double>(job.entries));
            }
        }
        PrintRow(tool.label, medianText, perEntry, isEngine ? "" : ratioText, spread, peak, goal);
    }
    if (job.moreGoals) {
        for (const GoalLine& line : job.moreGoals(result)) {
            std::printf("  %s: %s\n", line.text.c_str(), line.met ? "met" : "NOT met");
            // The title is added because the summary lists the goals of all jobs together.
            goals_.push_back({job.title + ": " + line.text, line.met});
        }
    }
    std::printf("\n");
    // Shows each job's table as soon as it is done, even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

bool Driver::PrintSummary() const {
    std::printf("Goals\n");
    for (const GoalLine& goal : goals_) {
        std::printf("  %-8s %s\n", goal.met ? "met" : "NOT met", goal.text.c_str());
    }
    if (!failures_.empty()) {
        std::printf("Failed runs\n");
        for (const std::string& failure : failures_) std::printf("  %s\n", failure.c_str());
    }
    return failures_.empty();
}

}  // namespace rivenor::bench
