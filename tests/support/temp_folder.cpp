/*
 * Gives a test a private directory on the real disk and reads back what the code under test did to
 * it. The constructor claims the directory and the destructor deletes it with its contents; in
 * between, the helpers join their relative paths to path_. Tests speak UTF-8 with '/', while
 * Folder and Path hand the same places out in UTF-16.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/strings.h"
#include "platform/file_system.h"

namespace rivenor::testing {

namespace fs = std::filesystem;

namespace {
// Relative paths and names in tests are UTF-8. On Windows std::filesystem reads plain
// narrow strings in the C library's encoding, so they go through char8_t, which means
// UTF-8 everywhere (and keeps POSIX bytes as they are).
fs::path Utf8Path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }
}  // namespace

TempFolder::TempFolder() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("rivenor-test-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false for a name that is already taken, so true means this
        // object made the folder and may delete it later. A collision or an error moves on to
        // another random number.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    // With an error code remove_all doesn't throw on a file system error, which would end the
    // program if it left a destructor.
    std::error_code ec;
#ifdef _WIN32
    // Through the \\?\ form, which takes names as they are: without it, "a." means "a",
    // and removing a folder that holds an "a." beside no "a" never ends.
    fs::remove_all(fs::path(L"\\\\?\\" + fs::absolute(path_).make_preferred().wstring()), ec);
#else
    fs::remove_all(path_, ec);
#endif
}

std::u16string TempFolder::Folder() const {
    std::u16string folder = DecodeUtf8Escaped(Utf8(path_.u8string()));
    folder += platform::PathSeparator();
    return folder;
}

std::u16string TempFolder::Path(const std::string& relativeUtf8) const {
    std::u16string relative = DecodeUtf8Escaped(relativeUtf8);
    for (auto& c : relative) {
        if (c == u'/') c = platform::PathSeparator();
    }
    return Folder() + relative;
}

void TempFolder::Create(const std::vector<std::string>& relativePaths) const {
    for (const auto& relative : relativePaths) {
        // "a/b/" makes both folders, while "a/b.txt" becomes a file holding the text "a/b.txt", so
        // its content still tells where it started after a rename.
        if (!relative.empty() && relative.back() == '/') {
            fs::create_directories(path_ / Utf8Path(relative));
        } else {
            WriteFile(relative, relative);
        }
    }
}

void TempFolder::WriteFile(const std::string& relative, const std::string& content) const {
    const fs::path full = path_ / Utf8Path(relative);
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + Utf8(full.u8string()));
}

std::string TempFolder::ReadFile(const std::string& relative) const {
    std::ifstream in(path_ / Utf8Path(relative), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relative);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempFolder::Exists(const std::string& relative) const {
    std::error_code ec;
    // Looks at the link itself, so a symbolic link with no target still exists here. A status that
    // can't be read counts as false.
    return fs::exists(fs::symlink_status(path_ / Utf8Path(relative), ec));
}

std::vector<std::string> TempFolder::Names(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_ / Utf8Path(relative))) {
        names.push_back(Utf8(entry.path().filename().u8string()));
    }
    // Directory iteration has no set order. This one goes by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> TempFolder::Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        // is_regular_file follows links, hence the second test. Folders get no entry, so an empty
        // one leaves no trace in the map.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            const std::string relative = Utf8(fs::relative(entry.path(), path_).generic_u8string());
            files[relative] = ReadFile(relative);
        }
    }
    return files;
}

}  // namespace rivenor::testing
