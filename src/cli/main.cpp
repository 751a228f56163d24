// rivenor-cli: the engines of the window for scripts. Every command that changes something
// shows its plan and changes nothing unless given -x.

#include <cstdio>
#include <span>
#include <string_view>

#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "common/strings.h"
#include "platform/process.h"
#include "timestamp/times_undo.h"

namespace rivenor::cli {

// With /home/u as the current folder, "a/b" gives "/home/u/a/b", "./x" gives "/home/u/x", and "."
// or an empty argument gives "/home/u/". "../x" stays unresolved as "/home/u/../x". The result is
// never empty, which AbsoluteFolder relies on when it calls back().
std::u16string AbsolutePath(std::string_view argument) {
    std::u16string path = DecodeUtf8Escaped(argument);
    if (path.empty() || path.front() != u'/') {
        std::u16string base = platform::CurrentFolder();
        // The root folder already ends in a slash, so none is added there.
        if (base.empty() || base.back() != u'/') base += u'/';
        if (path == u".") path.clear();
        if (path.starts_with(u"./")) path.erase(0, 2);
        path = base + path;
    }
    return path;
}

std::u16string AbsoluteFolder(std::string_view argument) {
    std::u16string folder = AbsolutePath(argument);
    while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
    // Trailing slashes were cut down first, so "/a//" becomes "/a/"; the root kept its only slash
    // and gets no second one.
    if (folder.back() != u'/') folder += u'/';
    return folder;
}

// Returns the status so that a command can end with `return UsageError(...)`. Both lines go to
// stderr, leaving stdout to results.
int UsageError(std::string_view command, std::string_view message) {
    PrintError(message);
    std::fprintf(stderr, "詳しくは 'rivenor-cli %.*s --help' を参照して下さい。\n",
                 static_cast<int>(command.size()), command.data());
    return kExitUsage;
}

int PrintHelp(const std::string& help) {
    std::fputs(help.c_str(), stdout);
    return kExitDone;
}

namespace {

// Written by hand: a new command needs a row here as well as a test in main, and the exit statuses
// at the end must agree with ExitCode.
constexpr char kMainHelp[] =
    "使い方: rivenor-cli COMMAND [OPTIONS] ...\n"
    "\n"
    "Rivenor の処理を端末やスクリプトから実行します。変更を伴うコマンドは、-x (--execute)\n"
    "を付けない限り予定を表示するだけで、何も変更しません。\n"
    "\n"
    "コマンド:\n"
    "  rename     フォルダのファイル名を一つの規則で変換します\n"
    "  normalize  ファイル名を正規化（NFC）します\n"
    "  convert    ファイル名の文字種を変換します（半角、カタカナ、小文字など）\n"
    "  times      ファイルやフォルダの作成日時・更新日時を変更します\n"
    "  list       フォルダやファイルの名前の一覧を出力します\n"
    "  undo       フォルダで最後に行った変換を元に戻します\n"
    "  redo       元に戻した変換をやり直します\n"
    "  history    フォルダの変更の履歴を表示します\n"
    "\n"
    "  rivenor-cli COMMAND --help   コマンドの説明\n"
    "  rivenor-cli --version        版を表示します\n"
    "\n"
    "終了コード: 0 完了（または対象なし）、1 失敗した（失敗する）対象がある、\n"
    "2 使い方や入力の誤り、3 何も変更せずに処理を断った、130 中止された。\n";

}  // namespace

}  // namespace rivenor::cli

int main(int argc, char* argv[]) {
    using namespace rivenor::cli;
    // Skips the program's name. An argc of 0 must give an empty span, as -1 would turn into a huge
    // size.
    const std::span<char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
    // A missing command is a usage error, so the help goes to stderr with status 2; when asked
    // for, it goes to stdout with status 0.
    if (args.empty()) {
        std::fputs(kMainHelp, stderr);
        return kExitUsage;
    }
    const std::string_view command = args.front();
    // The history's undo and redo take timestamp batches too.
    rivenor::RegisterTimesHistory();
    const std::span<char* const> rest = args.subspan(1);
    if (command == "--version" || command == "-V") {
        // The literals are joined at compile time, so RIVENOR_VERSION has to be a string literal.
        std::puts("rivenor-cli " RIVENOR_VERSION);
        return kExitDone;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kMainHelp, stdout);
        return kExitDone;
    }
    // The log is the window's rivenor.log, which either program replaces.
    rivenor::platform::UseProgramBaseName(u"rivenor");
    // Asked for before any job starts, so that a Ctrl+C at any time is a stop request.
    rivenor::platform::TerminationRequests();
    // Names must match exactly, and the command's status becomes the program's. Anything that
    // matches none falls through to the usage error at the end.
    if (command == "rename") return RenameCommand(rest);
    if (command == "normalize") return NormalizeCommand(rest);
    if (command == "convert") return ConvertCommand(rest);
    if (command == "times") return TimesCommand(rest);
    if (command == "list") return ListCommand(rest);
    if (command == "undo") return UndoCommand(rest);
    if (command == "redo") return RedoCommand(rest);
    if (command == "history") return HistoryCommand(rest);
    PrintError("不明なコマンドです: " + std::string(command));
    std::fputs("詳しくは 'rivenor-cli --help' を参照して下さい。\n", stderr);
    return kExitUsage;
}
