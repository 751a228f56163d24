#pragma once
// The benchmarked jobs: each builds its fixture, lists the engine, its limit and the
// tools a user would pick instead, and says how to check and reset the fixture.

#include <string>

#include "driver.h"

namespace rivenor::bench {

struct Sizes {
    int flatFiles = 30000;   // the rename folder
    int treeFolders = 1000;  // the tree of the name list and the timestamps
    int filesPerFolder = 1000;
    int usrCopies = 5;     // of /usr/share and /usr/include, for the name list
    bool usrWhole = true;  // false: of /usr/include/linux alone, for a quick run
};

struct Setup {
    std::string self;     // this program, for its child commands
    std::string scratch;  // the temporary folder of the fixtures
    Sizes sizes;
};

void RunRenameJobs(Driver& driver, const Setup& setup);
// The undo of a reverse-order run, beside that run.
void RunUndoJobs(Driver& driver, const Setup& setup);
// The tree is made once and shared by the name list and the timestamp jobs.
void MakeSharedTree(const Setup& setup);
void RunNameListJobs(Driver& driver, const Setup& setup);
void RunTimestampJobs(Driver& driver, const Setup& setup);

}  // namespace rivenor::bench
