// Dates taken on POSIX: exiv2 for the images, the movie header for videos. The file is
// opened once and checked to be a regular file (a FIFO would block a reader for ever); a
// JPEG's head is read from it and handed to exiv2 in memory, and any other image is read
// by exiv2 from that same open file through /proc/self/fd, so a name swapped meanwhile
// leads it nowhere else.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>
#include <vector>

#include "media/date_taken.h"
#include "media/exif_date.h"
#include "media/movie_header.h"
#include "platform/native_name.h"

namespace rivenor::media {

namespace {

// exiv2 needs its XMP toolkit set up once before threads use it, ISO media (HEIC, CR3)
// switched on, and its warnings about broken files kept off the terminal.
void SetUpExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The size of a regular file; empty for anything else.
    std::optional<std::uint64_t> RegularSize() const {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
    // The open file by a name of its own; without /proc (a bare container) its path.
    std::string OpenedPath(const std::string& path) const {
        static const bool haveProc = ::access("/proc/self/fd", X_OK) == 0;
        return haveProc ? "/proc/self/fd/" + std::to_string(fd_) : path;
    }

private:
    int fd_;
};

// Still images in an ISO media container, which exiv2 reads; other brands are videos.
bool IsStillImageBrand(std::span<const std::uint8_t> head) {
    static constexpr std::array<const char*, 12> kBrands = {"heic", "heix", "hevc", "heim",
                                                            "heis", "hevm", "hevs", "mif1",
                                                            "msf1", "avif", "avis", "crx "};
    if (head.size() < 12) return false;
    for (const char* brand : kBrands) {
        if (std::memcmp(head.data() + 8, brand, 4) == 0) return true;
    }
    return false;
}

std::string Text(const Exiv2::Exifdatum& datum) {
    std::string text = datum.toString();
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

// DateTimeOriginal (0x9003) and its offset (0x9011), else the digitized time (0x9004,
// CreateDate) and its offset (0x9012), wherever they stand in the block. Maker notes
// reuse these numbers in groups of their own: only the Exif group counts.
std::optional<platform::FileTime> DateOfImage(Exiv2::Image& image) {
    image.readMetadata();
    std::string original, originalOffset, digitized, digitizedOffset;
    for (const Exiv2::Exifdatum& datum : image.exifData()) {
        std::string* field = nullptr;
        switch (datum.tag()) {
            case 0x9003:
                field = &original;
                break;
            case 0x9004:
                field = &digitized;
                break;
            case 0x9011:
                field = &originalOffset;
                break;
            case 0x9012:
                field = &digitizedOffset;
                break;
            default:
                continue;
        }
        if (datum.groupName() == "Photo") *field = Text(datum);
    }
    if (auto time = ExifDateToFileTime(original, originalOffset)) return time;
    return ExifDateToFileTime(digitized, digitizedOffset);
}

// exiv2 reports a broken file by throwing: that is no date.
template <class Open>
std::optional<platform::FileTime> DateOfImage(const Open& open) {
    try {
        Exiv2::Image::AutoPtr image = open();
        if (image.get() == nullptr) return std::nullopt;
        return DateOfImage(*image);
    } catch (...) {
        return std::nullopt;
    }
}

// A JPEG keeps its Exif block within its first 64 KB (a segment holds at most that), so
// the head read already is enough; anything else exiv2 reads from the file itself.
constexpr std::size_t kJpegHead = 72 * 1024;

bool IsJpeg(std::span<const std::uint8_t> head) {
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

}  // namespace

bool CanReadDateTaken() { return true; }

std::optional<platform::FileTime> ReadDateTaken(const std::u16string& path) {
    const std::string native = platform::ToNative(path);
    const ReadOnlyFile file(native);
    const std::optional<std::uint64_t> size = file.RegularSize();
    if (!size) return std::nullopt;
    // One buffer a thread: a batch reads thousands of heads.
    thread_local std::vector<std::uint8_t> buffer(kJpegHead);
    const std::span<std::uint8_t> head(
        buffer.data(),
        file.ReadAt(0, std::span(buffer.data(), std::min<std::uint64_t>(buffer.size(), *size))));
    if (LooksLikeIsoMedia(head) && !IsStillImageBrand(head)) {
        return MovieCreationTime(*size,
                                 [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
                                     return file.ReadAt(offset, into);
                                 });
    }
    SetUpExiv2();
    if (IsJpeg(head)) {
        const auto date = DateOfImage([&head] {
            return Exiv2::ImageFactory::open(head.data(), static_cast<long>(head.size()));
        });
        // Segments beyond the head (several large ones before the picture) need the file.
        if (date || head.size() == *size) return date;
    }
    const std::string opened = file.OpenedPath(native);
    return DateOfImage([&opened] { return Exiv2::ImageFactory::open(opened); });
}

}  // namespace rivenor::media
