// The undo journal and its summary as input: whatever a journal holds, an undo renames
// only entries of its own folder to entries of its own folder (no file leaves the folder
// or comes into it), and a summary that is read is written back the same.
//
// The input is the journal after its header. "@A", "@B" and "@C" stand for the identity
// fields of the folder's three files, so that records can name real files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "common/host.h"
#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/user_data.h"
#include "rename/rename_journal.h"
#include "rename/rename_journal_summary.h"
#include "rename/rename_undo.h"

using namespace rivenor;
namespace fs = std::filesystem;

namespace {

class YesHost : public MessageHost {
public:
    int ShowMessage(const MessageBoxRequest&) override { return kAnswerYes; }
    void SetFocus(const FocusRequest&) override {}
};

struct Place {
    fs::path root, folder, outside;
    std::string folderText;  // with its trailing separator, as the seam shows paths
};

void RemovePlace();

const Place& Setup() {
    static const Place place = [] {
        Place p;
        p.root = fs::temp_directory_path() / ("rivenor-fuzz-journal-" + std::to_string(getpid()));
        p.folder = p.root / "t";
        p.outside = p.root / "outside";
        fs::create_directories(p.folder);
        fs::create_directories(p.outside);
        fs::create_directories(p.root / "data");
        std::ofstream(p.outside / "secret.txt") << "secret";
        p.folderText = p.folder.string() + "/";
        platform::OverrideUserDataFolderForTesting(
            DecodeUtf8Escaped((p.root / "data").string() + "/"));
        return p;
    }();
    // Registered once the place is made, so it runs before the place is gone.
    [[maybe_unused]] static const bool removedAtExit = std::atexit(RemovePlace) == 0;
    return place;
}

void RemovePlace() {
    std::error_code ignored;
    fs::remove_all(Setup().root, ignored);
}

std::u16string Folder() { return DecodeUtf8Escaped(Setup().folderText); }

// The folder holds a.txt, b.txt and c.txt again, and nothing else.
void Reset() {
    for (const auto& entry : fs::directory_iterator(Setup().folder)) fs::remove_all(entry.path());
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(Setup().folder / name) << name;
}

std::string IdentityFields(const char* name) {
    platform::FileIdentity id;
    if (!platform::GetFileIdentity(Folder() + FromAscii(name), id)) std::abort();
    return std::to_string(id.device) + "\t" + std::to_string(id.file) + "\t" +
           std::to_string(id.size) + "\t" + std::to_string(id.modified);
}

std::size_t Entries(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    if (const std::optional<JournalSummary> summary = ParseJournalSummary(input)) {
        if (ParseJournalSummary(FormatJournalSummary(*summary)) != summary) std::abort();
    }

    Reset();
    std::string body = input;
    for (const auto& [token, name] : {std::pair{"@A", "a.txt"}, {"@B", "b.txt"}, {"@C", "c.txt"}})
        body = EncodeUtf8Escaped(
            ReplaceAll(DecodeUtf8Escaped(body), FromAscii(token), FromAscii(IdentityFields(name))));
    const std::u16string path = JournalPath(Folder());
    fs::create_directories(fs::path(EncodeUtf8Escaped(path)).parent_path());
    if (!platform::ReplaceFileContents(path, "Rivenor rename journal 1\r\nF\t" +
                                                 EscapeJournalName(Folder()) + "\r\n" + body)) {
        std::abort();
    }

    // Every rename starts from an entry of the folder, named alone.
    platform::ScopedFaultHook look([](platform::FsCall call, std::string_view from) {
        if (call != platform::FsCall::Rename) return 0;
        const std::string& folder = Setup().folderText;
        if (!from.starts_with(folder) || from.substr(folder.size()).find('/') != std::string::npos)
            std::abort();
        return 0;
    });
    YesHost host;
    (void)HasUndo(Folder());
    (void)UndoLastRun(Folder(), host);
    // Nothing left the folder or came into it.
    if (Entries(Setup().folder) != 3 || Entries(Setup().outside) != 1 ||
        !fs::exists(Setup().outside / "secret.txt")) {
        std::abort();
    }
    RemoveJournal(Folder());
    return 0;
}
