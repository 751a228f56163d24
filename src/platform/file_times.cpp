// The parts of the file time operations that are the same on every platform.

#include "platform/file_times.h"

#include <algorithm>

namespace rivenor::platform {

// The handle keeps only a path and a flag, so forgetting them is all there is to do.
void FileTimesHandle::Close() {
    nativePath_.clear();
    open_ = false;
}

FsResult ReadFileTimes(const std::u16string& path, std::uint32_t openFlags, FileTimes& times) {
    FileTimesHandle handle;
    if (FsResult opened = handle.Open(path, TimesAccess::Read, openFlags); !opened) return opened;
    return handle.Get(times);
}

// A caller told Check must call Finish, or later callers for that volume wait forever.
VolumeChecks::Turn VolumeChecks::Claim(std::uint64_t volume) {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto it = std::find_if(volumes_.begin(), volumes_.end(),
                               [&](const Volume& v) { return v.id == volume; });
        if (it == volumes_.end()) {
            volumes_.push_back({volume, Verdict::Unknown, true});
            return Turn::Check;
        }
        if (it->verdict == Verdict::Stored) return Turn::Checked;
        if (it->verdict == Verdict::NotStored) return Turn::Refused;
        // An earlier check ended Unknown, so this caller takes it over.
        if (!it->checking) {
            it->checking = true;
            return Turn::Check;
        }
        // The wait releases the mutex, and a push_back meanwhile can invalidate `it`, hence the
        // new search.
        finished_.wait(lock);
    }
}

void VolumeChecks::Finish(std::uint64_t volume, Verdict verdict) {
    {
        const std::lock_guard lock(mutex_);
        for (Volume& v : volumes_) {
            if (v.id != volume) continue;
            v.verdict = verdict;
            v.checking = false;
        }
    }
    // Waiters for different volumes share this condition, so waking just one could pick the wrong
    // one.
    finished_.notify_all();
}

}  // namespace rivenor::platform
