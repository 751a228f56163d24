/*
 * Gives new times to one object, or to the chosen objects under a folder, and words the messages
 * that report the result. A folder batch keeps a fixed order: hold the folder, plan, compare with
 * a plan shown earlier, complete the journal, and only then write, with threads taking runs of 64
 * targets from a shared counter. Each thread counts into its own result, and these are summed
 * after the threads are joined. A single object goes without lock, plan and journal. A time that a
 * volume cannot keep ends the whole run and is reported apart from ordinary failures.
 */
#include "timestamp/timestamp_engine.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "common/strings.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "rename/rename_journal.h"
#include "rename/shown_targets.h"
#include "timestamp/date_time_text.h"
#include "timestamp/times_journal.h"
#include "timestamp/times_plan.h"

namespace rivenor {

namespace {

constexpr char16_t kNothingMatched[] = u"該当するファイルがありませんでした。";
constexpr char16_t kInvalidDateTime[] = u"指定された日時が正しくありません。";
constexpr char16_t kUnreadConsequence[] = u"その中のファイルは変更していません。";

std::u16string UnreadNotice(const platform::UnreadFolders& unread) {
    return UnreadFoldersNotice(unread.count, unread.named, kUnreadConsequence);
}

using NewTimes = PlannedTimes;

// Used for a single object, where the path is a plain string. ChangeTarget does the same for a
// batch from the walk's own path. Both answer a request with neither time by error -1, without
// touching the file, so it is counted as failed.
platform::TimesSetOutcome ChangeObject(platform::FileTimesWriter& writer,
                                       const std::u16string& path, const NewTimes& times,
                                       std::uint32_t openFlags) {
    // Only a creation time was asked for, and this platform cannot set it.
    if (!times.creation && !times.lastWrite) return {platform::FsResult::Failure(-1)};
    return writer.Set(path, openFlags, {times.creation, times.lastWrite, times.lastWrite});
}

// A target of a batch, by the walk's own form of its path.
platform::TimesSetOutcome ChangeTarget(platform::FileTimesWriter& writer, const BatchLists& lists,
                                       std::size_t i, const NewTimes& times,
                                       std::uint32_t openFlags) {
    if (!times.creation && !times.lastWrite) return {platform::FsResult::Failure(-1)};
    return writer.Set(lists.EntryList.NativePathAt(lists.TargetList[i]), lists.TargetIsFolder(i),
                      openFlags, {times.creation, times.lastWrite, times.lastWrite});
}

// Counts the object; false when its volume could not keep the time, which ends the run.
bool Count(TimestampResult& result, const platform::TimesSetOutcome& outcome,
           const NewTimes& times) {
    // An object goes into exactly one of Changed and Failed, which lets ApplyToFolder work out
    // from the sums how many objects were tried.
    if (outcome.changed()) {
        ++result.Changed;
        return true;
    }
    ++result.Failed;
    if (outcome.readBack != platform::TimesReadBack::NotStored) return true;
    // A refused time counts as one failure as well. The flag and the two times are kept beside the
    // count so that NotStoredMessage can show what was asked for and what the volume made of it.
    result.NotStored = true;
    result.Restored = outcome.restored;
    result.StoredAs = outcome.storedAs;
    // The kind that was compared: the last-write time where it was given.
    const bool lastWriteDiffered =
        times.lastWrite && outcome.storedAs &&
        !platform::TimeStoredAsGiven(*times.lastWrite, *outcome.storedAs);
    // With both kinds given, the last-write time is reported if the volume altered it. If it was
    // kept as given, or no stored time is known, the creation time is reported. With one kind
    // given, it is that one.
    result.Picked = lastWriteDiffered || !times.creation ? times.lastWrite : times.creation;
    return false;
}

// For input that rules out any change. The message is shown here and the counts stay zero, so
// TimestampResultMessage adds none of its own for this result.
TimestampResult NothingDone(TimestampHost& host, const char16_t* message, MessageIcon icon) {
    host.ShowMessage(Notice(message, icon));
    TimestampResult result;
    result.Status = RunStatus::NothingFound;
    return result;
}

// A result with no counts, for a batch that ends before its first write. It shows nothing itself.
TimestampResult Ended(RunStatus status) {
    TimestampResult result;
    result.Status = status;
    return result;
}

// While the batch is planned: the check against the plan shown, and the journal.
class BatchObserver : public PlanObserver {
public:
    // The root's length is taken after conversion to the native form, because the paths it is cut
    // from are in that form and the two forms need not have the same length.
    BatchObserver(ShownPlanCheck* check, TimesJournalWriter* journal, const TimesPlan& plan,
                  const std::u16string& folder)
        : check_(check),
          journal_(journal),
          plan_(plan),
          nativeRoot_(platform::ToNative(platform::WithTrailingSeparator(folder)).size()) {}
    // Returning false ends the planning. The comparison comes first, so an object that is not as
    // shown never reaches the journal. Only entries that will be written are recorded, since the
    // batch leaves the objects of every other outcome alone.
    bool Planned(std::size_t i, const ObjectState& state, const PlanEntry& entry) override {
        if (check_ && !check_->Planned(i, state, entry)) return false;
        if (!journal_ || entry.Outcome != PlanOutcome::Changes) return true;
        // Only the part below the folder, converted from the walk's own form.
        const platform::NativeView path =
            plan_.Lists.EntryList.NativePathAt(plan_.Lists.TargetList[i]);
        // With the root "C:\pics\" (8 characters), "C:\pics\sub\a.jpg" is recorded as "sub\a.jpg".
        // The min keeps substr from throwing when a path is shorter than the root.
        if (journal_->Add(path.substr(std::min(path.size(), nativeRoot_)), state, entry))
            return true;
        journalFailed_ = true;
        return false;
    }
    // Asked after the planning, which reports Stopped for a journal failure just as for a stop by
    // the user.
    bool JournalFailed() const { return journalFailed_; }

private:
    // This pointer and the next are not owned, and either may be null: no check without a shown
    // plan, no journal when the request does not keep one.
    ShownPlanCheck* check_;
    TimesJournalWriter* journal_;
    // The plan still being filled while Planned is called. Entry i is looked up through
    // TargetList, so the lists must already hold that target.
    const TimesPlan& plan_;
    std::size_t nativeRoot_;  // the length of the folder's path, separator included
    bool journalFailed_ = false;
};

// Nothing is written until the plan is complete, matches the one shown (if any), and its journal
// is ended. Each return before that point leaves the times as they were.
TimestampResult ApplyToFolder(TimestampRequest& request, TimestampHost& host, RunControl& run,
                              const TimesPlan* shown) {
    // One job at a time in a folder: its journal is the folder's only one.
    platform::FolderLock lock;
    // The lock object is declared before all else here, so it outlives the plan, the journal and
    // the threads.
    if (!request.Target.empty() && !HoldFolder(lock, request.Target, host))
        return Ended(RunStatus::Stopped);
    // The check keeps hold of this plan, and the observer points to the check and the journal, so
    // the order of these declarations matters: each must outlive what refers to it.
    TimesPlan plan;
    std::optional<ShownPlanCheck> check;
    if (shown) check.emplace(*shown, plan);
    std::optional<TimesJournalWriter> journal;
    if (request.KeepJournal) journal.emplace(request.Target);
    BatchObserver observer(check ? &*check : nullptr, journal ? &*journal : nullptr, plan,
                           request.Target);
    const RunStatus planned = PlanTimestamps(request, host, run, plan, &observer);
    // The planning stops early (Stopped) for a target not as shown, or a journal that
    // cannot be written, as well as for the user.
    if (planned != RunStatus::Done && planned != RunStatus::Stopped) return Ended(planned);
    // A Stopped planning has three possible causes, told apart in this order: a journal failure,
    // handled further down, then a plan that differs from the one shown, and what is left is the
    // user's stop.
    if (!observer.JournalFailed()) {
        if (check && !check->AsShown()) {
            (void)ReportChangedSinceShown(false, host);
            return Ended(RunStatus::Outdated);
        }
        if (planned == RunStatus::Stopped) return Ended(planned);
    }
    // Nothing changes unless it can be taken back.
    if (journal && (observer.JournalFailed() || !journal->End(TimesChangeText(request)))) {
        // Reached both when a record could not be added during the planning and when the journal
        // could not be ended. After a failed record, End is not called at all.
        host.ShowMessage(Notice(u"日時を元に戻すための記録「" + journal->Path() +
                                    u"」を書き込めないため、処理は行いません。",
                                MessageIcon::Error));
        return Ended(RunStatus::Failed);
    }
    const BatchLists& lists = plan.Lists;

    // The result counts and the run counter are 32-bit, so the number of targets is capped to fit
    // them.
    const auto total = static_cast<std::int32_t>(
        std::min<std::size_t>(lists.TargetList.size(), std::numeric_limits<std::int32_t>::max()));
    run.StartProgress(
        [](std::int64_t done, std::int64_t all) {
            return TimestampProgressCaption(static_cast<std::int32_t>(done),
                                            static_cast<std::int32_t>(all));
        },
        total);
    run.Progress(0);

    // The targets are taken in runs, so that a thread keeps to one folder for a while;
    // the calling thread takes its share, reports the progress and asks whether the user
    // stopped the run before each of its objects and while it waits for the others. Each
    // thread stops at its next object once a volume has refused the time or the user
    // asked to stop; the object in hand is finished.
    constexpr std::int32_t kRun = 64;
    const std::u16string root = platform::WithTrailingSeparator(request.Target);
    // Shared by the writers of all threads, so that what one thread finds out about a volume can
    // hold the others back. It must live until the helpers are joined.
    platform::VolumeChecks checks;
    std::atomic<std::int32_t> next{kRun};  // the first run is the calling thread's
    std::atomic<std::int32_t> done{0};
    // Set by any thread and only a request to end soon, so a relaxed read is enough. The results
    // themselves are handed over by the join.
    std::atomic<bool> stop{false};
    bool stopRequested = false;  // the calling thread's only
    // Only the calling thread may use this: it touches a plain bool and the run. Once a stop was
    // heard, the run is not asked again.
    const auto askStop = [&] {
        if (!stopRequested && run.StopRequested()) {
            stopRequested = true;
            stop = true;
        }
        return stopRequested;
    };
    // Run by every thread, each with its own result and writer, so the counts need no locking.
    // Entries[i] and TargetList[i] belong to the same object, and the counter gives each index to
    // one thread only.
    const auto work = [&](TimestampResult& mine, bool calling) {
        platform::FileTimesWriter writer(root, &checks, lists.EntryList.Root());
        for (bool first = calling;; first = false) {
            // For 200 targets the runs start at 0, 64, 128 and 192, the last one ending at 200.
            // The next fetch gives 256 or more, and the thread returns. The calling thread takes 0
            // without the counter, which starts at 64.
            const std::int32_t start = first ? 0 : next.fetch_add(kRun);
            if (start >= total) return;
            const std::int32_t end = std::min(total, start + kRun);
            for (std::int32_t i = start; i < end; ++i) {
                if (calling) {
                    if (askStop()) return;
                    // The shared count holds whole runs only, so the calling thread adds its place
                    // in its own run. With 128 done and its 10th object of a run in hand, it
                    // reports 137.
                    if (i > start) run.Progress(done.load() + (i - start));
                }
                if (stop.load(std::memory_order_relaxed)) return;
                const PlanEntry& entry = plan.Entries[static_cast<std::size_t>(i)];
                if (entry.Outcome == PlanOutcome::LinkLeft) {
                    ++mine.Failed;
                    // A subset of Failed, not a further count: adding it to the objects tried
                    // would count each link twice.
                    ++mine.LinksLeft;
                    continue;
                }
                if (entry.Outcome == PlanOutcome::NoDate) {
                    ++mine.NoTimes;
                    continue;
                }
                if (entry.Outcome == PlanOutcome::Unreadable) {
                    ++mine.Failed;
                    continue;
                }
                const NewTimes objectTimes = entry.New();
                const platform::TimesSetOutcome outcome = ChangeTarget(
                    writer, lists, static_cast<std::size_t>(i), objectTimes, request.OpenFlags);
                // Left alone after another thread found its volume refusing the time.
                if (outcome.result.error == platform::FileTimesWriter::kLeftAlone) return;
                // A volume that cannot keep the time gets no further object of the batch.
                if (!Count(mine, outcome, objectTimes)) {
                    // Set before returning so that the other threads stop at their next object.
                    // Objects they have in hand are still finished and counted.
                    stop = true;
                    return;
                }
            }
            // Added only after a complete run. A thread that stops midway leaves its part out,
            // which is why the final figures come from the summed results and not from here.
            done += end - start;
            if (calling) run.Progress(done.load());
        }
    };

    // No more threads than there are full runs: 127 targets give 1 thread, 128 give 2, and 200
    // give at most 3. The max keeps a small batch from getting 0.
    const unsigned threads =
        std::min<unsigned>(TimestampThreads(request.Threads),
                           static_cast<unsigned>(std::max<std::int32_t>(1, total / kRun)));
    // Sized once before any thread starts, because each thread holds a reference to its element
    // and a resize would leave it dangling.
    std::vector<TimestampResult> results(threads);
    // Set to the full number of helpers up front. Counting them as they start could let the wait
    // below see 0 too early.
    std::atomic<unsigned> running{threads - 1};
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        // The index is captured by value because the loop goes on changing t while the helper
        // runs.
        helpers.emplace_back([&, t] {
            work(results[t], false);
            --running;
        });
    }
    work(results[0], true);
    // The caption keeps moving, and a stop is heard, while the other threads finish.
    while (running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)askStop();
        run.Progress(done.load());
    }
    // A count of 0 means that the work is over, not that the threads have ended. Joining makes
    // their results visible here, and destroying a thread that was not joined would terminate the
    // program.
    for (std::thread& helper : helpers) helper.join();
    TimestampResult result;
    for (const TimestampResult& part : results) result += part;
    result.Unread = std::move(lists.Unread);
    // Comes before the check for a stop, so a refused time is reported as such even when the user
    // also asked to stop. The progress is not finished, as the batch was not.
    if (result.NotStored) return result;
    const std::int32_t tried = result.Changed + result.Failed + result.NoTimes;
    // A stop heard after the last object was done changes nothing, and the batch counts as
    // complete. With 200 targets, 70 changed, 5 failed and 3 without a date, 78 were tried and 122
    // are reported as not tried.
    if (stopRequested && tried < total) {
        result.Status = RunStatus::Stopped;
        result.NotTried = total - tried;
        return result;
    }
    run.FinishProgress(total);
    return result;
}

TimestampResult ApplyToObject(const TimestampRequest& request, TimestampHost& host) {
    // Only picked times can be invalid at this point. For the other sources an empty value stands
    // in, and ObjectTimes works out the times from the object or the reference.
    const std::optional<NewTimes> picked = request.Source == TimeSource::Picked
                                               ? ConvertPickedTimes(request)
                                               : std::optional<NewTimes>(NewTimes{});
    if (!picked) return NothingDone(host, kInvalidDateTime, MessageIcon::Error);
    TimeSourceInputs inputs;
    if (!PrepareSource(request, inputs))
        return NothingDone(host, kReferenceTimesUnreadable, MessageIcon::Error);
    TimestampResult result;
    NewTimes times;
    if (!ObjectTimes(request, inputs, request.Target, *picked, times)) {
        // No date was found, so nothing is written. The status stays Done, and
        // TimestampResultMessage explains it from this count.
        ++result.NoTimes;
        return result;
    }
    platform::FileTimesWriter writer;
    // The answer whether to go on is of no use for one object. A refused time still reaches the
    // caller through the result.
    Count(result, ChangeObject(writer, request.Target, times, request.OpenFlags), times);
    return result;
}

}  // namespace

// An explicit request is taken as it is, even above the limit. Otherwise 16 cores give 4 threads
// and 2 cores give 2. The lower bound matters because hardware_concurrency may return 0.
unsigned TimestampThreads(unsigned requested) {
    if (requested != 0) return requested;
    return std::clamp(std::thread::hardware_concurrency(), 1u, kTimestampThreadLimit);
}

// Sums the parts of one batch and also the results of several requests. Of the other side's status
// only Stopped is taken over.
TimestampResult& TimestampResult::operator+=(const TimestampResult& other) {
    Changed += other.Changed;
    Failed += other.Failed;
    NoTimes += other.NoTimes;
    LinksLeft += other.LinksLeft;
    NotTried += other.NotTried;
    if (other.Status == RunStatus::Stopped) Status = RunStatus::Stopped;
    Unread.count += other.Unread.count;
    for (const std::u16string& folder : other.Unread.named) {
        // The names are capped while the count is not, so the count can be larger than the list of
        // names.
        if (Unread.named.size() < platform::UnreadFolders::kNamed) Unread.named.push_back(folder);
    }
    if (other.NotStored) {
        NotStored = true;
        // Several threads can meet a refused time at once. A single object that did not get its
        // old times back makes the sum false, and the times shown are those of the last part
        // added.
        Restored = Restored && other.Restored;
        Picked = other.Picked;
        StoredAs = other.StoredAs;
    }
    return *this;
}

// The request is taken by value because the batch passes it on as modifiable, and the caller's own
// must not change. A shown plan matters only to a folder batch.
TimestampResult ApplyTimestamps(TimestampRequest request, TimestampHost& host, RunControl& run,
                                const TimesPlan* shown) {
    switch (request.TargetMode) {
        case TimesTarget::FolderContents:
            return ApplyToFolder(request, host, run, shown);
        case TimesTarget::OneObject:
            return ApplyToObject(request, host);
    }
    return {};
}

TimestampResult ApplyTimestampsToEach(const std::vector<TimestampRequest>& requests,
                                      TimestampHost& host, RunControl& run) {
    TimestampResult sum;
    const auto count = static_cast<std::int32_t>(requests.size());
    for (std::int32_t i = 0; i < count; ++i) {
        if (run.StopRequested()) {
            sum.Status = RunStatus::Stopped;
            // Counts requests, the current one included: a stop heard before the third of five (i
            // = 2) leaves 3 not tried.
            sum.NotTried = count - i;
            break;
        }
        sum += ApplyTimestamps(requests[static_cast<std::size_t>(i)], host, run);
        // The volume cannot keep the picked time: the other objects are left as they are.
        if (sum.NotStored) break;
    }
    return sum;
}

std::u16string BatchLists::TargetPath(std::size_t i) const {
    std::u16string path(EntryList.PathAt(TargetList[i]));
    if (TargetIsFolder(i)) path += platform::PathSeparator();
    return path;
}

// A link to a folder has both attributes and gives false. ChangeTarget passes this answer to the
// writer, and TargetPath adds the separator by it, so both treat the link as an object of its own.
bool BatchLists::TargetIsFolder(std::size_t i) const {
    const std::uint32_t attributes = EntryList.AttributesAt(TargetList[i]);
    return (attributes & platform::kAttributeDirectory) != 0 &&
           (attributes & platform::kAttributeReparsePoint) == 0;
}

RunStatus CheckBatchFolder(const std::u16string& folder, MessageHost& host) {
    if (platform::IsFolder(folder)) return RunStatus::Done;
    host.ShowMessage(Notice(u"'" + platform::WithTrailingSeparator(folder) +
                                u"' フォルダが読み込めないため、処理は行いません。",
                            MessageIcon::Error));
    return RunStatus::Failed;
}

// On a stop the entries found so far remain in the table, and it is for the caller to drop them,
// as SelectTargets does.
bool GatherEntries(const std::u16string& folder, bool includeSubfolders, RunControl& run,
                   platform::EntryTable& entries, unsigned walkThreads,
                   platform::UnreadFolders* unread) {
    platform::WalkOptions options;
    options.threads = walkThreads;
    options.unread = unread;
    options.includeSubfolders = includeSubfolders;
    bool stopped = false;
    // Returning false ends the walk. The answer is also kept in the local flag, which tells a stop
    // by the user from a folder that could not be read.
    options.onFolder = [&run, &stopped] {
        stopped = run.StopRequested();
        return !stopped;
    };
    // A folder that cannot be read adds nothing; the caller reports an empty result.
    (void)platform::WalkFolder(platform::WithTrailingSeparator(folder), options, entries);
    return !stopped;
}

RunStatus SelectTargets(const std::u16string& folder, TargetKind kind, bool includeSubfolders,
                        MessageHost& host, BatchLists& lists, unsigned walkThreads,
                        RunControl& run) {
    // The targets are indexes into the entries, so both lists are emptied together and the object
    // can be used again for another walk.
    lists.EntryList.clear();
    lists.TargetList.clear();
    lists.Unread = {};
    if (!GatherEntries(folder, includeSubfolders, run, lists.EntryList, walkThreads,
                       &lists.Unread)) {
        lists.EntryList.clear();
        return RunStatus::Stopped;
    }
    lists.TargetList.reserve(lists.EntryList.size());
    for (std::size_t i = 0; i < lists.EntryList.size(); ++i) {
        // Looks at the directory attribute alone, so a link to a folder counts as a folder here
        // and is left out of a files-only batch, although TargetIsFolder says false for it.
        const bool isFolder =
            (lists.EntryList.AttributesAt(i) & platform::kAttributeDirectory) != 0;
        if (kind == TargetKind::FilesAndFolders || !isFolder) lists.TargetList.push_back(i);
    }
    if (!lists.TargetList.empty()) return RunStatus::Done;
    host.ShowMessage(
        Notice(std::u16string(kNothingMatched) + UnreadNotice(lists.Unread), MessageIcon::Warning));
    return RunStatus::NothingFound;
}

namespace {

// "指定された日時はこのドライブでは記録出来ません。", what the volume would keep
// instead, and what was changed before the run stopped.
MessageBoxRequest NotStoredMessage(const TimestampResult& result) {
    std::u16string text = u"指定された日時はこのドライブでは記録出来ません。";
    const auto picked = result.Picked ? platform::FileTimeToLocal(*result.Picked) : std::nullopt;
    const auto stored =
        result.StoredAs ? platform::FileTimeToLocal(*result.StoredAs) : std::nullopt;
    // The comparison is left out unless both times are known and can be converted to local time.
    if (picked && stored) {
        text += kCrLf;
        text += u"（" + FormatDateTime(*picked) + u" は " + FormatDateTime(*stored) +
                u" として記録されます。）";
    }
    text += kCrLf;
    // With no change and the old times not put back, neither of these lines is added. Only the
    // sentence about the object that was not restored follows, and it then needs no line break of
    // its own.
    if (result.Changed > 0) {
        text += FormatDecimal(result.Changed) + u"件のファイルを変更した所で中止しました。";
    } else if (result.Restored) {
        text += u"ファイルの日時は変更していません。";
    }
    if (!result.Restored) {
        if (result.Changed > 0) text += kCrLf;
        text += u"1件のファイルの日時を元に戻せませんでした。";
    }
    return Notice(std::move(text), MessageIcon::Error);
}

// What a batch the user stopped did, and what it left as it was.
MessageBoxRequest StoppedMessage(const TimestampResult& result) {
    std::vector<std::u16string> lines;
    lines.push_back(result.Changed > 0 ? FormatDecimal(result.Changed) +
                                             u"件のファイルを変更した所で中止しました。"
                                       : u"日時の変更を中止しました。");
    if (result.Failed > 0)
        lines.push_back(FormatDecimal(result.Failed) + u"件のファイルを変更出来ませんでした。");
    // Links left alone are counted in Failed too, so the line that nothing was changed cannot
    // appear together with the line about links.
    if (result.Changed == 0 && result.Failed == 0) {
        lines.push_back(u"ファイルの日時は変更していません。");
    } else if (result.NotTried > 0) {
        lines.push_back(FormatDecimal(result.NotTried) + u"件のファイルは変更していません。");
    }
    if (result.LinksLeft > 0) {
        lines.push_back(
            FormatDecimal(result.LinksLeft) +
            u"件のリンクはこのドライブでは安全に変更出来ないため、変更しませんでした。");
    }
    std::u16string text;
    for (const std::u16string& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    return Notice(std::move(text),
                  result.Failed > 0 ? MessageIcon::Warning : MessageIcon::Information);
}

}  // namespace

namespace {

std::optional<MessageBoxRequest> ResultMessage(const TimestampResult& result, bool singleTarget) {
    // The order decides what is told. A refused time goes first because such a batch keeps the
    // status Done and would otherwise look like an ordinary partial failure.
    if (result.NotStored) return NotStoredMessage(result);
    if (result.Status == RunStatus::Stopped) return StoppedMessage(result);
    // Nothing was changed or failed. Either the engine has already shown why, or the objects had
    // no date, which TimestampResultMessage adds afterwards.
    if (result.Matched() == 0) return std::nullopt;
    if (singleTarget) {
        if (result.Failed == 0) return Notice(u"変更しました。", MessageIcon::Information);
        return Notice(u"変更することが出来ませんでした。", MessageIcon::Error);
    }
    if (result.Failed == 0) {
        return Notice(FormatDecimal(result.Changed) + u"件のファイルを変更しました。",
                      MessageIcon::Information);
    }
    std::u16string text;
    // Failed is above 0 from here on. With 8 changed and 2 failed both counts are named; with none
    // changed only the failed ones are.
    if (result.Changed > 0) {
        text = FormatDecimal(result.Changed) + u"件のファイルを変更しましたが、";
        text += kCrLf;
        text += FormatDecimal(result.Failed) + u"件のファイルを変更出来ませんでした。";
    } else {
        text = FormatDecimal(result.Failed) + u"件のファイルが該当しましたが、";
        text += kCrLf;
        text += u"変更することが出来ませんでした。";
    }
    if (result.LinksLeft > 0) {
        text += kCrLf;
        text += FormatDecimal(result.LinksLeft) +
                u"件のリンクはこのドライブでは安全に変更出来ないため、変更しませんでした。";
    }
    return Notice(std::move(text), MessageIcon::Warning);
}

}  // namespace

// Adds to the basic message the objects without a date and the folders that could not be read.
// Either one raises an Information icon to Warning, while an Error icon stays.
std::optional<MessageBoxRequest> TimestampResultMessage(const TimestampResult& result,
                                                        bool singleTarget) {
    std::optional<MessageBoxRequest> message = ResultMessage(result, singleTarget);
    if (result.NoTimes > 0 && !result.NotStored) {
        const std::u16string line = FormatDecimal(result.NoTimes) +
                                    u"件のファイルは日時が見つからないため、変更しませんでした。";
        // Happens when every object tried lacked a date: the basic message is empty, and this line
        // becomes the whole message.
        if (!message) {
            message = Notice(line, MessageIcon::Warning);
        } else {
            message->text += kCrLf;
            message->text += line;
            if (message->icon == MessageIcon::Information) message->icon = MessageIcon::Warning;
        }
    }
    // Without a message the unread folders are not named here. When nothing matched, SelectTargets
    // has already named them.
    if (!message || result.Unread.empty()) return message;
    message->text += UnreadNotice(result.Unread);
    if (message->icon == MessageIcon::Information) message->icon = MessageIcon::Warning;
    return message;
}

std::u16string TimestampProgressCaption(std::int32_t done, std::int32_t total) {
    return u"日時を変更中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

}  // namespace rivenor
