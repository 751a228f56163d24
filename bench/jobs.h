#pragma once
// The benchmarked jobs: each builds its fixture, lists the engine, its limit and the
// tools a user would pick instead, and says how to check and reset the fixture.

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace rivenor::bench {

struct Sizes {
    int flatFiles = 30000;   // the rename folder
    int treeFolders = 1000;  // the tree of the name list and the timestamps
    int filesPerFolder = 1000;
    int usrCopies = 5;                     // of /usr/share and /usr/include, for the name list
    bool usrWhole = true;                  // false: of /usr/include/linux alone, for a quick run
    std::int64_t journalRecords = 300000;  // the journal whose undo is offered or not
};

struct Setup {
    std::string self;     // this program, for its child commands
    std::string scratch;  // the temporary folder of the fixtures
    Sizes sizes;
};

void RunRenameJobs(Driver& driver, const Setup& setup);
// The undo of a reverse-order run, beside that run.
// Each conversion of character forms, on as many names as the flat folder holds.
void RunConversionJobs(Driver& driver, const Setup& setup);
void RunUndoJobs(Driver& driver, const Setup& setup);
// Whether undo is offered, against a journal of many records.
void RunUndoOfferedJob(Driver& driver, const Setup& setup);
// The command of this program's child `args`.
Command Child(const Setup& setup, std::vector<std::string> args);
// Every run is the folder's first: the undo record an earlier run left in the user data
// folder (the scratch folder's, see main) is dropped.
void ForgetEarlierRuns(const Setup& setup);
// Children: a journal as a run of `records` renames leaves it; the undo check.
int MakeUndoJournal(const std::string& folder, std::int64_t records);
int CheckUndoOffered(const std::string& folder, int checks, bool withoutSummary);

// The tree is made once and shared by the name list and the timestamp jobs.
void MakeSharedTree(const Setup& setup);
void RunNameListJobs(Driver& driver, const Setup& setup);
void RunTimestampJobs(Driver& driver, const Setup& setup);
// Dates taken of photos and videos; the children that read them.
void RunDateTakenJobs(Driver& driver, const Setup& setup);
int EngineDatesTaken(const std::string& folder, unsigned threads);
int LimitRead64k(const std::string& folder);

}  // namespace rivenor::bench
