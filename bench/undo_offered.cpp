// Whether the window offers undo, asked on every look at a folder: against a journal of
// 300,000 records it must cost one small read (the summary beside the journal), under a
// millisecond a check, not a read of the whole journal.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/strings.h"
#include "fixtures.h"
#include "jobs.h"
#include "measure.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "rename/rename_journal.h"
#include "rename/rename_undo.h"

namespace rivenor::bench {

namespace {

constexpr int kChecks = 1000;  // per run of the summary tool, so process start-up fades

std::u16string Folder16(const std::string& folder) { return DecodeUtf8Escaped(folder + "/"); }

}  // namespace

// A journal of `records` renames as a run leaves it; the files of the last few exist under
// their new names (the others were removed since), so the summary has something to find.
int MakeUndoJournal(const std::string& folder, std::int64_t records) {
    const std::u16string dir = Folder16(folder);
    constexpr std::int64_t kPresent = 16;
    JournalWriter journal(dir, JournalWriter::Mode::NewRun);
    for (std::int64_t i = 0; i < records; i += 64) {
        const std::int64_t end = std::min(records, i + 64);
        for (std::int64_t k = i; k < end; ++k) {
            const std::u16string to = u"new-" + FormatDecimal(k) + u".txt";
            platform::FileIdentity identity{1, static_cast<std::uint64_t>(k + 1), 0, 0};
            if (k >= records - kPresent) {
                platform::TextFileWriter file;
                if (!file.Create(dir + to) || !file.Close()) return 1;
                if (!platform::GetFileIdentity(dir + to, identity)) return 1;
            }
            if (!journal.Add(u"old-" + FormatDecimal(k) + u".txt", to, identity, true)) return 1;
        }
        if (!journal.Flush()) return 1;
        for (std::int64_t k = i; k < end; ++k) journal.Outcome(true);
    }
    journal.Finish(true);
    return ReadJournalSummary(dir) ? 0 : 1;
}

// Asks `checks` times; with `withoutSummary` once, with the summary out of the way (and
// put back afterwards), as the window did before.
int CheckUndoOffered(const std::string& folder, int checks, bool withoutSummary) {
    const std::u16string dir = Folder16(folder);
    const std::u16string summary = JournalSummaryPath(JournalPath(dir));
    std::string kept;
    if (withoutSummary &&
        (!platform::ReadWholeFile(summary, kept) || !platform::DeleteFile(summary))) {
        return 1;
    }
    bool offered = true;
    for (int i = 0; i < checks; ++i) offered = HasUndo(dir) && offered;
    if (withoutSummary && !platform::ReplaceFileContents(summary, kept)) return 1;
    return offered ? 0 : 1;
}

void RunUndoOfferedJob(Driver& driver, const Setup& setup) {
    const std::string folder = setup.scratch + "/undo-offered";
    MakeFlatFolder(folder, 0);
    ForgetEarlierRuns(setup);
    const std::int64_t records = setup.sizes.journalRecords;
    if (RunMeasured(Child(setup, {"make-undo-journal", folder, std::to_string(records)}))
            .exitCode != 0) {
        std::fprintf(stderr, "the journal of %lld records could not be made\n",
                     static_cast<long long>(records));
        return;
    }
    Job job;
    job.title = "undo offered? (" + Grouped(records) + "-record journal, " + Grouped(kChecks) +
                " checks a run of the summary)";
    job.entries = kChecks;
    // The window's check before the summary read the whole journal: 1.8 s at this size,
    // as `child undo-offered FOLDER 1 journal` shows.
    job.tools = {
        {"engine HasUndo",
         [=] {
             return Child(setup, {"undo-offered", folder, std::to_string(kChecks), "summary"});
         },
         "", 0, false},
    };
    job.moreGoals = [](const JobResult& result) {
        const std::optional<double> seconds = result.tools[0].MedianSeconds();
        const double perCheck = seconds ? *seconds / kChecks : 0;
        char text[160];
        std::snprintf(text, sizeof text, "one check %.3f ms < 1 ms", perCheck * 1000);
        return std::vector<GoalLine>{{text, seconds && perCheck < 0.001}};
    };
    driver.Run(job);
    RemoveTree(folder);
}

}  // namespace rivenor::bench
