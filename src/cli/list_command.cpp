// list: the list-up. Into a file with the list-up window's header and encoding, or onto
// stdout as plain UTF-8 paths, one a line, for a script to read.

#include <array>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "cli/terminal_run.h"
#include "common/code_page.h"
#include "common/strings.h"
#include "listup/list_up_checks.h"
#include "listup/name_list_writer.h"
#include "listup/path_expansion.h"
#include "platform/file_system.h"

namespace rivenor::cli {

namespace {

// The rows appear in the help in this order. ListCommand asks for options by these names, so a
// renamed row needs the same change there.
constexpr std::array kListOptions{
    OptionRule{"folders", 0, "", "フォルダの名前を出力します（既定）。"},
    OptionRule{"files", 0, "", "ファイルの名前を出力します。"},
    OptionRule{"subfolders", 0, "", "サブ フォルダも対象にします。"},
    OptionRule{"scope", 0, "normal|hidden|all",
               "normal: 隠し・システム属性のものを除く（既定）、hidden: 隠しも含む、all: 全て。"},
    OptionRule{"output", 'o', "FILE",
               "一覧を FILE に出力します（見出し付き）。'-' か省略で標準出力に UTF-8 で。"},
    kJsonOption,
    kHelpOption,
};
constexpr char kListSynopsis[] = "rivenor-cli list [OPTIONS] FOLDER";
constexpr char kListSummary[] =
    "FOLDER の中のフォルダまたはファイルの名前を、フルパスで一覧にします（リストアップ）。";

// The lines of the writer (system code page, CR LF) as LF lines.
std::string WithLineFeeds(std::string text) {
    // Only a CR directly before an LF is dropped; a lone CR stays.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

// Checks the whole command line first, then takes one of two ways: WriteNameList for a named file,
// or ListNames with the result printed here for stdout. Both end in an exit status, and the usage
// checks come before any folder is read.
int ListCommand(std::span<char* const> args) {
    const ParsedArguments parsed = ParseArguments(args, kListOptions);
    if (!parsed.error.empty()) return UsageError("list", parsed.error);
    // Comes before the operand check so that --help works without a FOLDER.
    if (parsed.Has("help")) return PrintHelp(HelpText(kListSynopsis, kListSummary, kListOptions));
    if (parsed.operands.size() != 1) return UsageError("list", "FOLDER を一つ指定して下さい。");
    if (parsed.Has("folders") && parsed.Has("files"))
        return UsageError("list", "--folders と --files はどちらか一つを指定して下さい。");

    const ListedKind kind = parsed.Has("files") ? ListedKind::Files : ListedKind::Folders;
    const SubfolderScope subfolders =
        parsed.Has("subfolders") ? SubfolderScope::Whole : SubfolderScope::TopOnly;
    // The default applies only when the option is absent; "--scope=" gives an empty string and is
    // refused below.
    const std::string scope = parsed.Value("scope").value_or("normal");
    AttributeFilter attributes = AttributeFilter::NormalOnly;
    if (scope == "hidden") {
        attributes = AttributeFilter::HiddenToo;
    } else if (scope == "all") {
        attributes = AttributeFilter::All;
    } else if (scope != "normal") {
        return UsageError("list", "--scope には normal, hidden, all のどれかを指定して下さい。");
    }
    // Leaving the option out and giving "-" mean the same. A file really called "-" can be named
    // as "./-".
    const std::string output = parsed.Value("output").value_or("-");
    const std::u16string folder = AbsolutePath(parsed.operands.front());

    CliHost host;
    TerminalRun run;
    Report report(parsed.Has("json"));
    if (output != "-") {
        NameListRequest request;
        request.TargetFolder = folder;
        request.OutputFile = AbsolutePath(output);
        request.ListKind = kind;
        request.SubfolderMode = subfolders;
        request.AttributeScope = attributes;
        if (!CheckNameListInputs(request.TargetFolder, request.OutputFile, host)) return kExitUsage;
        // Naming the file is the consent to replace it, as a shell's redirection is.
        const RunStatus status = WriteNameList(request, host, run);
        run.ClearLine();
        const std::vector<std::u16string> lines = host.NoticeLines();
        // The order of the tests matters. A Stopped status means 130 only if the run was asked to
        // stop; otherwise the engine itself declined and the result is 3. A run that ended in
        // neither Failed nor Stopped still gives 1 if the host was shown an error.
        const int exitCode = run.Stopped() && status == RunStatus::Stopped ? kExitStopped
                             : status == RunStatus::Failed                 ? kExitFailed
                             : status == RunStatus::Stopped                ? kExitRefused
                             : host.AnyError()                             ? kExitFailed
                                                                           : kExitDone;
        JsonObject summary = SummaryObject();
        summary.Add("output", request.OutputFile).Add("exitCode", std::int64_t{exitCode});
        report.PrintSummary(lines, std::move(summary));
        return exitCode;
    }

    // The list-up window's check of the folder; the output file is stdout.
    if (!platform::IsFolder(ResolvePathInput(folder))) {
        PrintError(u"有効なフォルダ名を入力して下さい。");
        return kExitUsage;
    }
    ListNamesHooks hooks;
    std::int64_t foldersRead = 0;
    run.StartProgress([](std::int64_t done, std::int64_t) { return SearchingCaption(done); }, 0);
    // Returning false asks ListNames to stop. The hook holds references to `run` and
    // `foldersRead`, so both must outlive the call below.
    hooks.onFolder = [&] {
        if (run.StopRequested()) return false;
        run.Progress(++foldersRead);
        return true;
    };
    const NameListLines lines =
        ListNames(ResolvePathInput(folder), kind, subfolders, attributes, hooks);
    run.ClearLine();
    // A stopped run leaves before anything is written to stdout, so a script gets no partial list,
    // and with --json no summary either.
    if (lines.stopped) {
        PrintError(u"出力処理を中止しました。");
        return kExitStopped;
    }
    if (report.Json()) {
        // The writer's text is in the system code page, so it is decoded before the paths go into
        // JSON objects.
        std::u16string text = FromSystemCodePage(WithLineFeeds(lines.text.Text()));
        std::size_t from = 0;
        while (from < text.size()) {
            // For "/a\n/b\n" the ends found are 2 and 5, giving "/a" and "/b"; `from` is then 6,
            // the size, and no empty object follows. A last line without LF gives npos: substr
            // takes the rest and the loop ends.
            const std::size_t end = text.find(u'\n', from);
            std::fputs(JsonObject().Add("path", text.substr(from, end - from)).Text().c_str(),
                       stdout);
            std::fputc('\n', stdout);
            from = end == std::u16string::npos ? text.size() : end + 1;
        }
    } else {
        const std::string text = WithLineFeeds(lines.text.Text());
        // Written by length, in one piece, with no header or closing line.
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // Unread folders are told on stderr in both modes, and kept here to go into the JSON summary
    // as well.
    std::vector<std::u16string> notices;
    const std::u16string unread = UnreadFoldersNotice(lines.unreadCount, lines.unreadNamed,
                                                      u"その中の名前は出力されていません。");
    if (!unread.empty()) {
        PrintError(unread);
        notices.push_back(unread);
    }
    // An empty list is worth a message but is no failure: it leaves the exit status alone.
    if (lines.count == 0) PrintError(u"１件もありませんでした。");
    // One unread folder is enough for status 1, though the names that could be read have been
    // printed.
    const int exitCode = lines.unreadCount > 0 ? kExitFailed : kExitDone;
    // Only JSON output gets a summary; in plain mode stdout holds nothing but paths.
    if (report.Json()) {
        JsonObject summary = SummaryObject();
        summary.Add("count", lines.count).Add("unreadFolders", lines.unreadCount);
        summary.Add("exitCode", std::int64_t{exitCode});
        report.PrintSummary(notices, std::move(summary));
    }
    std::fflush(stdout);
    return exitCode;
}

}  // namespace rivenor::cli
