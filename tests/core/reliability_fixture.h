#pragma once
// Shared by the fault tests: what every one of them checks afterwards (no content lost,
// duplicated or overwritten; no temporary file left) and fault hooks that play another
// process acting on the folder at a chosen moment of a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace rivenor::testing {

using Files = std::map<std::string, std::string>;

// The contents of a snapshot as a sorted list: two equal lists mean that no content was
// lost, duplicated or overwritten, whatever names the files ended up with. Files named
// in `leaveOut` (the run's own log) are not counted.
inline std::vector<std::string> Contents(const Files& files,
                                         const std::vector<std::string>& leaveOut = {}) {
    std::vector<std::string> contents;
    for (const auto& [name, content] : files) {
        if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
            contents.push_back(content);
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

// Entries anywhere below the folder whose name begins with "." (the writers' temporary
// files are hidden that way); fixtures make none of their own unless a test says so.
inline std::vector<std::string> HiddenEntries(const TempFolder& dir) {
    std::vector<std::string> hidden;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir.path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        if (!name.empty() && name.front() == u8'.') {
            hidden.emplace_back(name.begin(), name.end());
        }
    }
    return hidden;
}

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Writes a file behind the program's back, as another process would.
inline void PlantFile(const TempFolder& dir, const std::string& name, const std::string& content) {
    std::ofstream out(dir.path() / Utf8Path(name), std::ios::binary | std::ios::trunc);
    out << content;
}

// What the other process does, once, just before the chosen call goes ahead.
enum class Intrusion {
    PlantFile,    // creates `other` holding `content`
    PlantFolder,  // creates the folder `other`
    Remove,       // deletes the file the call concerns
    Refuse,       // the call fails with `error` (the file is locked or in use)
};

struct RaceStep {
    platform::FsCall call;
    std::string onName;  // the call concerns a path ending with this name
    Intrusion intrusion;
    std::string other;
    std::string content;
    int error = 13;  // EACCES, or ERROR_INVALID_DATA on Windows: a failure either way
    // A step on Rename also meets the first call of a fallback that stands for the rename
    // (Link, Reserve), for volumes whose renames go those ways.
    bool anyWay = false;
};

// True when the seam path names `name` directly inside some folder (a folder's path may
// end with the separator).
inline bool SeamPathNames(std::string_view seamPath, const std::string& name) {
    const std::string separator = EncodeUtf8Strict(platform::PathSeparatorString());
    if (seamPath.ends_with(separator)) seamPath.remove_suffix(separator.size());
    return seamPath.ends_with(separator + name);
}

// A hook that carries out `step` the first time its call meets its name, and lets every
// other call through. `also` adds a fault of its own to every call (0: none).
inline platform::FaultHook Race(const TempFolder& dir, RaceStep step,
                                platform::FaultHook also = nullptr) {
    auto fired = std::make_shared<bool>(false);
    const std::filesystem::path folder = dir.path();
    return [=](platform::FsCall call, std::string_view path) {
        const bool renaming = step.anyWay && step.call == platform::FsCall::Rename &&
                              (call == platform::FsCall::Link || call == platform::FsCall::Reserve);
        if (!*fired && (call == step.call || renaming) && SeamPathNames(path, step.onName)) {
            *fired = true;
            std::error_code ec;
            switch (step.intrusion) {
                case Intrusion::PlantFile: {
                    std::ofstream out(folder / Utf8Path(step.other), std::ios::binary);
                    out << step.content;
                    break;
                }
                case Intrusion::PlantFolder:
                    std::filesystem::create_directory(folder / Utf8Path(step.other), ec);
                    break;
                case Intrusion::Remove:
                    std::filesystem::remove(folder / Utf8Path(step.onName), ec);
                    break;
                case Intrusion::Refuse:
                    return step.error;
            }
        }
        return also ? also(call, path) : 0;
    };
}

// Every line "old → new" of the log names a file now at `new` that came from `old`
// (each fixture file holds its own name, in ASCII).
inline void ExpectLogMatchesTheFolder(const TempFolder& folder, const std::string& what) {
    const std::string arrow = ToSystemCodePage(u" → ");
    const std::string prefix = ToSystemCodePage(folder.Folder());
    const std::string log = folder.ReadFile("Rivenor.log");
    for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        const std::string line = log.substr(start, end - start);
        const std::size_t at = line.find(arrow);
        if (at == std::string::npos) continue;
        ASSERT_TRUE(line.starts_with(prefix)) << what << ": " << line;
        const std::string from = line.substr(prefix.size(), at - prefix.size());
        const std::string to = line.substr(at + arrow.size() + prefix.size());
        ASSERT_TRUE(folder.Exists(to)) << what << ": logged " << to << " is not there";
        EXPECT_EQ(folder.ReadFile(to), from) << what << ": " << line;
    }
}

}  // namespace rivenor::testing
