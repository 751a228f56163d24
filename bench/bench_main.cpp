// rivenor_bench: the engines against the machine's limit and the tools a user would pick
// instead. `bench/run.sh` is the way in; see docs/DEVELOPMENT.md, section Benchmarks.
//
//   rivenor_bench [--smoke] [--rounds N] [--warmups N] [--only
//   rename,convert,undo,names,times,dates]
//   [--keep] rivenor_bench child ...        one measured run (see children.h)

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "children.h"
#include "driver.h"
#include "fixtures.h"
#include "jobs.h"
#include "measure.h"
#include "platform/folder_walk.h"
#include "timestamp/timestamp_engine.h"

namespace {

struct Options {
    bool smoke = false;
    // -1 means not given. main then takes 1 round and no warm-up for a smoke run, or 7 rounds and
    // 1 warm-up for a full one.
    int rounds = -1;
    int warmups = -1;
    std::string only = "rename,convert,undo,names,times,dates";
    bool keep = false;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: rivenor_bench [--smoke] [--rounds N] [--warmups N] "
                 "[--only rename,convert,undo,names,times,dates] [--keep]\n");
    return 64;
}

// An option that takes a value consumes the next argument through ++i. If it stands last, hasValue
// is false, it falls to the final branch and main prints the usage text.
bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--smoke") {
            options.smoke = true;
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++i]);
        } else if (arg == "--warmups" && hasValue) {
            options.warmups = std::atoi(argv[++i]);
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

bool Wanted(const Options& options, const char* job) {
    // Commas go round both the list and the job, so only whole names match: "names,times" becomes
    // ",names,times,", which holds ",times," but not ",time,".
    return ("," + options.only + ",").find(std::string(",") + job + ",") != std::string::npos;
}

std::string SelfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "rivenor_bench";
    // readlink writes no terminating NUL, so the string is built from the length it returned.
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string MachineLine() {
    struct utsname name {};
    uname(&name);
    return std::string(name.sysname) + " " + name.release + ", " +
           std::to_string(std::thread::hardware_concurrency()) + " CPUs, build " +
           RIVENOR_BENCH_BUILD_TYPE + "\nthreads: name list walk " +
           std::to_string(rivenor::platform::WalkThreads(0)) + ", timestamps " +
           std::to_string(rivenor::TimestampThreads(0)) + ", on " +
           std::to_string(std::thread::hardware_concurrency()) + " cores";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rivenor::bench;
    // Checked before anything else, so a child makes no scratch folder and starts no launcher.
    // RunChild gets the arguments from the command name on.
    if (argc >= 2 && std::strcmp(argv[1], "child") == 0) return RunChild(argc - 2, argv + 2);

    Options options;
    if (!Parse(argc, argv, options)) return Usage();
    ScratchFolder scratch(options.keep);
    // What the engines keep in the user's data folder (the undo records of rename runs)
    // goes to the scratch folder, not to the user's own.
    const std::string data = scratch.path() + "/user-data";
    // Set before StartLauncher, because a process gets its environment as it stands when it is
    // started.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    StartLauncher();
    // The tests differ on purpose: 0 rounds would measure nothing and falls back to the default,
    // while an explicit 0 warm-ups is kept.
    if (options.rounds < 1) options.rounds = options.smoke ? 1 : 7;
    if (options.warmups < 0) options.warmups = options.smoke ? 0 : 1;

    Setup setup;
    setup.self = SelfPath();
    if (options.smoke) setup.sizes = {300, 10, 30, 1, false, 3000};
    setup.scratch = scratch.path();

    Driver driver(options.rounds, options.warmups);
    driver.PrintHeader(std::string("Rivenor benchmarks, ") + (options.smoke ? "smoke" : "full") +
                       " size, fixtures in " + setup.scratch + "\n" + MachineLine());
    if (Wanted(options, "rename")) RunRenameJobs(driver, setup);
    if (Wanted(options, "convert")) RunConversionJobs(driver, setup);
    if (Wanted(options, "undo")) RunUndoJobs(driver, setup);
    // The name list and timestamp jobs share one tree, so it is made once, and only if at least
    // one of them runs.
    if (Wanted(options, "names") || Wanted(options, "times")) MakeSharedTree(setup);
    if (Wanted(options, "names")) RunNameListJobs(driver, setup);
    if (Wanted(options, "times")) RunTimestampJobs(driver, setup);
    if (Wanted(options, "dates")) RunDateTakenJobs(driver, setup);
    // The exit code follows failed runs and missing tools. A goal that was missed is printed but
    // still gives 0.
    return driver.PrintSummary() ? 0 : 1;
}
