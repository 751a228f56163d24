#include "listup/name_list_writer.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/strings.h"
#include "listup/list_up_checks.h"
#include "listup/path_expansion.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/folder_walk.h"
#include "platform/native_name.h"
#include "platform/process.h"

namespace rivenor {

namespace {

constexpr std::u16string_view kSearchingCaption = u"検索中・・・";
constexpr std::u16string_view kSavingCaption = u"保存中・・・";
constexpr std::u16string_view kAlreadyExists = u"'は既に存在します。";
constexpr std::u16string_view kOverwriteQuestion = u"上書きしてよろしいですか?";
constexpr std::u16string_view kNothingFound = u"１件もありませんでした。";
constexpr std::u16string_view kWritten = u"正常に出力されました。";
constexpr std::u16string_view kWriteFailed = u"ファイルの書き込みを失敗しました Err=";
constexpr std::u16string_view kStopped = u"出力処理を中止しました。";
constexpr std::u16string_view kNothingWritten = u"ファイルは出力されていません。";
constexpr std::u16string_view kOldFileKept = u"'は元のままです。";
constexpr std::u16string_view kUnreadConsequence = u"その中の名前は出力されていません。";
// The count in the caption changes at most this often, so a fast walk is not slowed down
// by redrawing it.

using platform::kAttributeDirectory;
using platform::kAttributeHidden;
using platform::kAttributeSystem;

bool KindKeeps(ListedKind listKind, std::uint32_t attributes) {
    const bool folder = (attributes & kAttributeDirectory) != 0;
    switch (listKind) {
        case ListedKind::Folders:
            return folder;
        case ListedKind::Files:
            return !folder;
    }
    return false;
}

bool ScopeKeeps(AttributeFilter attributeScope, std::uint32_t attributes) {
    switch (attributeScope) {
        case AttributeFilter::NormalOnly:
            return (attributes & (kAttributeHidden | kAttributeSystem)) == 0;
        case AttributeFilter::HiddenToo:
            return (attributes & kAttributeSystem) == 0;
        case AttributeFilter::All:
            return true;
    }
    return false;
}

// The path with runs of separators and "." segments dropped, so that two spellings of
// one path compare equal; "/" is a separator on Windows too.
std::u16string Collapsed(std::u16string_view path) {
    const char16_t separator = platform::PathSeparator();
    const auto at = [&](std::size_t i) { return path[i] == u'/' ? separator : path[i]; };
    std::u16string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool afterSeparator = !out.empty() && out.back() == separator;
        if (at(i) == separator && afterSeparator) continue;
        if (at(i) == u'.' && afterSeparator && (i + 1 == path.size() || at(i + 1) == separator)) {
            ++i;  // the "." and the separator after it
            continue;
        }
        out.push_back(at(i));
    }
    return out;
}

platform::NativeChar FoldAscii(platform::NativeChar c) {
    return c >= 'A' && c <= 'Z' ? static_cast<platform::NativeChar>(c + 32) : c;
}

// Recognises the output file among the entries found, cheaply: only entries named like it
// (ignoring case, as a volume may) are looked at in full. An output file that is already
// there is told by its identity, so any spelling of its path (another case, "/" on
// Windows) finds it and a file of another case beside it is still listed.
class ExcludedFile {
public:
    explicit ExcludedFile(std::u16string_view path) : collapsed_(Collapsed(path)) {
        const std::size_t slash = collapsed_.rfind(platform::PathSeparator());
        tail_ = collapsed_.substr(slash == std::u16string::npos ? 0 : slash);
        if (tail_.size() > 1) {
            name_ = tail_.substr(1);
            nativeName_ = platform::ToNative(name_);
            asciiName_ = platform::IsAscii(nativeName_);
            identityKnown_ = platform::GetFileIdentity(collapsed_, identity_).ok();
        }
    }
    // Whether an entry of this name may be the output file.
    bool MayBe(platform::NativeView name) const {
        if (name_.empty() || name.size() != nativeName_.size()) return false;
        if (name == nativeName_) return true;
        // Names of ASCII alone (most) differ in case only in A-Z, told without conversion.
        if (asciiName_ && platform::IsAscii(name)) {
            for (std::size_t i = 0; i < name.size(); ++i) {
                if (FoldAscii(name[i]) != FoldAscii(nativeName_[i])) return false;
            }
            return true;
        }
        return EqualsIgnoringCase(platform::ToUtf16(name), name_);
    }
    bool Matches(const std::u16string& path) const {
        if (identityKnown_) {
            platform::FileIdentity identity;
            return platform::GetFileIdentity(path, identity).ok() && identity.SameFile(identity_);
        }
        return platform::FolderNameKey(Collapsed(path)) == platform::FolderNameKey(collapsed_);
    }

private:
    std::u16string collapsed_;
    std::u16string tail_;  // the separator and the name
    std::u16string name_;
    platform::NativeString nativeName_;
    bool asciiName_ = false;
    platform::FileIdentity identity_;
    bool identityKnown_ = false;
};

std::u16string Header(const NameListRequest& request, std::int64_t listedCount) {
    const platform::LocalDateTime now = platform::CurrentLocalTime();
    std::u16string header;
    header += FormatZeroPadded(now.year, 4) + u"/" + FormatZeroPadded(now.month, 2) + u"/" +
              FormatZeroPadded(now.day, 2);
    header += u" " + FormatDecimal(now.hour) + u":" + FormatZeroPadded(now.minute, 2) + u":" +
              FormatZeroPadded(now.second, 2);
    header += kCrLf;
    header += u"検索フォルダ：「" + request.TargetFolder + u"」";
    header += kCrLf;
    header += u"該当件数　　：「 " + FormatGrouped(listedCount) + u" 件」";
    if (request.SubfolderMode == SubfolderScope::TopOnly) header += u"（サブ フォルダは含まない）";
    if (request.SubfolderMode == SubfolderScope::Whole) header += u"（サブ フォルダを含む）";
    header += kCrLf;
    header += kCrLf;
    return header;
}

// "'…'は既に存在します。" and the overwrite question; true for Yes.
bool OverwriteAgreed(const NameListRequest& request, MessageHost& host) {
    std::u16string question = u"'" + request.OutputFile + std::u16string(kAlreadyExists);
    question += kCrLf;
    question += kCrLf;
    question += kOverwriteQuestion;
    return host.ShowMessage(Question(question, MessageIcon::Warning)) == kAnswerYes;
}

}  // namespace

std::u16string SearchingCaption(std::int64_t foldersRead) {
    return std::u16string(kSearchingCaption) + u" " + FormatGrouped(foldersRead) + u"フォルダ";
}

namespace {

// Appends `path` as it stands in the list: in the system code page. A name of ASCII
// characters alone (most names) is the same there and is copied unit by unit. False when
// the code page could not hold it whole (on POSIX: bytes that are no UTF-8).
bool AppendAsListed(std::string& out, platform::NativeView path) {
    if (platform::IsAscii(path)) {
        if constexpr (sizeof(platform::NativeChar) == 1) {
            out.append(reinterpret_cast<const char*>(path.data()), path.size());
        } else {
            for (const platform::NativeChar c : path) out.push_back(static_cast<char>(c));
        }
        return true;
    }
    return AppendToSystemCodePage(out, platform::ToUtf16(path));
}

// The lines of one reading thread: the folder's part of each line is made once per
// folder, not once per entry.
struct LineMaker {
    platform::NativeString folder;
    std::string prefix;
    bool prefixHeld = true;
    bool known = false;
};

}  // namespace

NameListLines ListNames(const std::u16string& folder, ListedKind listKind,
                        SubfolderScope subfolderMode, AttributeFilter attributeScope,
                        const ListNamesHooks& hooks) {
    NameListLines lines;
    platform::WalkOptions options;
    options.includeSubfolders = subfolderMode == SubfolderScope::Whole;
    options.threads = hooks.threads;
    // The list is for people: in name order where the volume keeps none.
    options.nameOrder = platform::ListingsNeedSorting();
    platform::UnreadFolders unread;
    options.unread = &unread;
    options.onFolder = [&] {
        if (hooks.onFolder && !hooks.onFolder()) lines.stopped = true;
        return !lines.stopped;
    };
    // Only the entries that become lines are kept, each already as its encoded line.
    options.record = [listKind, attributeScope](std::uint32_t attributes) {
        return KindKeeps(listKind, attributes) && ScopeKeeps(attributeScope, attributes);
    };
    const ExcludedFile excluded(hooks.excludedFile);
    const std::string separator = ToSystemCodePage(platform::PathSeparatorString());
    // Counted on the reading threads; every block made is handed over unless stopped.
    std::atomic<std::int64_t> unheld{0};
    // Each folder's lines are made on the thread that read it, into a block of its own;
    // the blocks are kept as they are and written out in order, never copied.
    platform::BlockWalk walk;
    walk.format = [&](platform::FolderBlock& block, platform::NativeView folderPath,
                      platform::NativeView name, std::uint32_t attributes) {
        // Full paths are made only for an entry named like the output file.
        if (excluded.MayBe(name) &&
            excluded.Matches(platform::ToUtf16(folderPath) + platform::ToUtf16(name))) {
            return false;
        }
        thread_local LineMaker maker;
        if (!maker.known || folderPath != maker.folder) {
            maker.folder.assign(folderPath);
            maker.prefix.clear();
            maker.prefixHeld = AppendAsListed(maker.prefix, folderPath);
            maker.known = true;
        }
        std::string& bytes = block.bytes;
        // The folder's part once per block; its lines are made whole only when written.
        if (bytes.empty()) {
            bytes += ListedLines::kBlockStart;
            bytes += maker.prefix;
            bytes += '\0';
        }
        if (!AppendAsListed(bytes, name) || !maker.prefixHeld) {
            unheld.fetch_add(1, std::memory_order_relaxed);
        }
        if ((attributes & kAttributeDirectory) != 0) bytes += separator;
        bytes += '\0';
        return true;
    };
    // The size of the block when every name is held as it is (the usual case).
    const std::size_t lineEnd = 1 + (listKind == ListedKind::Folders ? separator.size() : 0);
    walk.expected = [lineEnd](platform::NativeView folderPath, std::size_t entries,
                              std::size_t nameUnits) {
        return folderPath.size() + 2 + entries * lineEnd + nameUnits;
    };
    walk.deliver = [&](platform::NativeView folderPath, std::string_view bytes) {
        lines.text.AddPart(folderPath.data(), bytes);
    };
    walk.emitted = [&](std::unique_ptr<platform::FolderBlock>& block) {
        lines.count += static_cast<std::int64_t>(block->entries);
        if (!block->bytes.empty()) lines.text.Keep(std::move(block));
    };
    // A folder that cannot be read lists nothing; the caller reports it.
    (void)platform::WalkFolderBlocks(folder, options, walk);
    lines.unheldCount = unheld.load();
    lines.unreadCount = unread.count;
    lines.unreadNamed = std::move(unread.named);
    // A stopped walk freed the blocks it had not handed over whole.
    if (lines.stopped) lines.text.clear();
    return lines;
}

RunStatus WriteNameList(const NameListRequest& request, MessageHost& host, RunControl& caption) {
    // Resolved once, so the file asked about is the file written.
    const std::u16string outputPath = ResolveOutputPathInput(request.OutputFile);
    if (platform::IsFolder(outputPath)) {
        host.ShowMessage(Notice(OutputIsFolderMessage(request.OutputFile), MessageIcon::Error));
        return RunStatus::Failed;
    }
    const bool oldFile = platform::PathExists(outputPath);
    // The old file stays until the new text is complete, then is replaced in one step.
    if (oldFile && !OverwriteAgreed(request, host)) return RunStatus::Declined;

    const std::u16string keptCaption = caption.Caption();
    caption.SetCaption(kSearchingCaption);
    ListNamesHooks hooks;
    std::int64_t foldersRead = 0;
    caption.StartProgress([](std::int64_t done, std::int64_t) { return SearchingCaption(done); },
                          0);
    hooks.onFolder = [&] {
        if (caption.StopRequested()) return false;
        // The folder about to be read is counted as read: the first one shows at once.
        caption.Progress(++foldersRead);
        return true;
    };
    hooks.excludedFile = outputPath;
    hooks.threads = request.Threads;
    NameListLines lines = ListNames(ResolvePathInput(request.TargetFolder), request.ListKind,
                                    request.SubfolderMode, request.AttributeScope, hooks);
    if (lines.stopped) {
        caption.SetCaption(keptCaption);
        std::u16string text(kStopped);
        text += kCrLf;
        text += oldFile ? u"'" + request.OutputFile + std::u16string(kOldFileKept)
                        : std::u16string(kNothingWritten);
        host.ShowMessage(Notice(std::move(text), MessageIcon::Information));
        return RunStatus::Stopped;
    }
    if (foldersRead > 0) caption.FinishProgress(foldersRead);
    if (lines.count == 0) {
        caption.SetCaption(keptCaption);
        host.ShowMessage(Notice(
            std::u16string(kNothingFound) +
                UnreadFoldersNotice(lines.unreadCount, lines.unreadNamed, kUnreadConsequence),
            lines.unreadCount == 0 ? MessageIcon::Information : MessageIcon::Warning));
        return RunStatus::NothingFound;
    }

    // The date and time are those of the end of the walk.
    const std::string header = ToSystemCodePage(Header(request, lines.count));
    // The header first, then the lines, made straight into the file.
    std::vector<std::size_t> sizes;
    sizes.reserve(lines.text.Pieces() + 1);
    sizes.push_back(header.size());
    sizes.insert(sizes.end(), lines.text.PieceSizes().begin(), lines.text.PieceSizes().end());
    caption.SetCaption(kSavingCaption);
    const platform::PieceMaker make = [&](std::size_t piece, char* to) {
        if (piece == 0) {
            std::memcpy(to, header.data(), header.size());
        } else {
            lines.text.MakePiece(piece - 1, to);
        }
    };
    const unsigned threads = platform::WalkThreads(request.Threads);
    // A file that was not there when the run began is only created: one that another run
    // or program made meanwhile is asked about now, never replaced unasked.
    platform::FsResult written =
        oldFile ? platform::ReplaceFileContents(outputPath, sizes, make, threads)
                : platform::CreateFileContents(outputPath, sizes, make, threads);
    if (written.error == platform::kFileAlreadyExists) {
        if (!OverwriteAgreed(request, host)) {
            caption.SetCaption(keptCaption);
            return RunStatus::Declined;
        }
        written = platform::ReplaceFileContents(outputPath, sizes, make, threads);
    }
    if (!written) {
        caption.SetCaption(keptCaption);
        host.ShowMessage(Notice(std::u16string(kWriteFailed) + FormatDecimal(written.error),
                                MessageIcon::Error));
        return RunStatus::Failed;
    }
    caption.SetCaption(keptCaption);
    // The file stays in the code page; the user must learn which lines are not exact.
    const bool exact = lines.unheldCount == 0 && lines.unreadCount == 0;
    host.ShowMessage(
        Notice(std::u16string(kWritten) + UnheldNamesNotice(lines.unheldCount) +
                   UnreadFoldersNotice(lines.unreadCount, lines.unreadNamed, kUnreadConsequence),
               exact ? MessageIcon::Information : MessageIcon::Warning));
    return RunStatus::Done;
}

}  // namespace rivenor
