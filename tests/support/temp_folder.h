#pragma once
// A real temporary folder for a test, removed afterwards, with helpers to build a tree
// from a list of paths and to read it back.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rivenor::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the engines take it: UTF-16, ending with the path separator.
    std::u16string Folder() const;
    // A full path inside the folder, in UTF-16 (relative uses '/', converted as needed).
    std::u16string Path(const std::string& relativeUtf8) const;

    // Creates files (with their own name as content unless given) and folders (paths
    // ending with '/') from a list.
    void Create(const std::vector<std::string>& relativePaths) const;
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

    // Names (raw bytes) directly in the folder, sorted.
    std::vector<std::string> Names(const std::string& relative = "") const;
    // Every regular file below the folder mapped to its content (paths relative, '/').
    std::map<std::string, std::string> Snapshot() const;

private:
    std::filesystem::path path_;
};

}  // namespace rivenor::testing
