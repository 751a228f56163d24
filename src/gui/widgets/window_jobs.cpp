/*
 * Starts the rename, undo, timestamp and name list engines on the worker thread of a WindowRun and
 * hands back their results. A job function wraps the caller's host in a local adapter, gives the
 * engine that adapter and the run itself, and waits in `Run` until the engine has returned. The
 * adapter takes questions to the window's thread, while focus moves are only noted until the run
 * is torn down. `Run` returns after the worker has been joined, so the lambdas may hold the
 * adapter, the arguments and the result by reference.
 */
#include "gui/widgets/window_jobs.h"

#include "rename/rename_undo.h"

namespace rivenor {

namespace {

// Each host's calls go to the window's thread; the job's thread waits for the answer.
class MessagesOnWindow : public MessageHost {
public:
    MessagesOnWindow(MessageHost& host, WindowRun& run) : host_(host), run_(run) {}
    int ShowMessage(const MessageBoxRequest& request) override {
        return run_.ShowMessage(host_, request);
    }
    // Passes `host_` on, not this adapter: the run keeps the reference until its destructor, when
    // the adapter on the job function's stack is gone. The host must therefore outlive the run.
    void SetFocus(const FocusRequest& request) override { run_.SetFocus(host_, request); }

private:
    MessageHost& host_;
    WindowRun& run_;
};

class RenameHostOnWindow : public RenameHost {
public:
    RenameHostOnWindow(RenameHost& host, WindowRun& run) : host_(host), run_(run) {}
    int ShowMessage(const MessageBoxRequest& request) override {
        return run_.ShowMessage(host_, request);
    }
    void SetFocus(const FocusRequest& request) override { run_.SetFocus(host_, request); }
    int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) override {
        int result = 0;
        // Capturing by reference works because the call does not return before the window's thread
        // has run the lambda.
        OnWindowThread([&] { result = host_.OpenDocument(path, workingFolder); });
        return result;
    }

private:
    RenameHost& host_;
    WindowRun& run_;
};

class TimestampHostOnWindow : public TimestampHost {
public:
    TimestampHostOnWindow(TimestampHost& host, WindowRun& run) : host_(host), run_(run) {}
    int ShowMessage(const MessageBoxRequest& request) override {
        return run_.ShowMessage(host_, request);
    }
    void SetFocus(const FocusRequest& request) override { run_.SetFocus(host_, request); }
    void ReadPickedTimes(TimestampRequest& request) override {
        // The host gets the engine's own request object, so any change it makes is there when the
        // call returns.
        OnWindowThread([&] { host_.ReadPickedTimes(request); });
    }

private:
    TimestampHost& host_;
    WindowRun& run_;
};

}  // namespace

RunStatus RunRenameJob(WindowRun& run, RenameOptions& options, RenameHost& host,
                       StartQuestion start, const ShownTargets* shown) {
    RenameHostOnWindow onWindow(host, run);
    // Only a starting value: the engine's status replaces it, and if the engine throws, `Run`
    // throws again and the return below is not reached.
    RunStatus status = RunStatus::Failed;
    run.Run([&] { status = RunRename(options, onWindow, nullptr, start, shown, run); });
    return status;
}

RunStatus HistoryStepJob(WindowRun& run, const std::u16string& folder, HistoryStep step,
                         MessageHost& host) {
    MessagesOnWindow onWindow(host, run);
    RunStatus status = RunStatus::Failed;
    run.Run([&] { status = StepHistory(folder, step, onWindow, nullptr, run); });
    return status;
}

RunStatus UndoBackToJob(WindowRun& run, const std::u16string& folder, std::uint64_t number,
                        MessageHost& host) {
    MessagesOnWindow onWindow(host, run);
    RunStatus status = RunStatus::Failed;
    run.Run([&] { status = UndoBackTo(folder, number, onWindow, run); });
    return status;
}

TimestampResult TimestampJob(WindowRun& run, const TimestampRequest& request, TimestampHost& host) {
    TimestampHostOnWindow onWindow(host, run);
    TimestampResult result;
    run.Run([&] { result = ApplyTimestamps(request, onWindow, run); });
    return result;
}

TimestampResult TimestampEachJob(WindowRun& run, const std::vector<TimestampRequest>& requests,
                                 TimestampHost& host) {
    TimestampHostOnWindow onWindow(host, run);
    TimestampResult result;
    run.Run([&] { result = ApplyTimestampsToEach(requests, onWindow, run); });
    return result;
}

RunStatus NameListJob(WindowRun& run, const NameListRequest& request, MessageHost& host) {
    MessagesOnWindow onWindow(host, run);
    RunStatus status = RunStatus::Failed;
    run.Run([&] { status = WriteNameList(request, onWindow, run); });
    return status;
}

}  // namespace rivenor
