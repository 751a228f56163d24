// Dates taken on POSIX: exiv2 for the images, the movie header for videos. The file is
// opened once, checked to be a regular file (a FIFO would block a reader for ever), and
// exiv2 reads that same open file through /proc/self/fd, so a name swapped meanwhile
// leads it nowhere else.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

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
    explicit ReadOnlyFile(const std::u16string& path)
        : fd_(::open(platform::ToNative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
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
    std::string ProcPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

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

std::optional<platform::FileTime> ExifDateTaken(const std::string& path) {
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
        if (image.get() == nullptr) return std::nullopt;
        image->readMetadata();
        // DateTimeOriginal (0x9003) and its offset (0x9011), else the digitized time
        // (0x9004, CreateDate) and its offset (0x9012), wherever they stand in the block.
        std::string original, originalOffset, digitized, digitizedOffset;
        for (const Exiv2::Exifdatum& datum : image->exifData()) {
            if (datum.groupName() != "Photo") continue;
            switch (datum.tag()) {
                case 0x9003:
                    original = Text(datum);
                    break;
                case 0x9004:
                    digitized = Text(datum);
                    break;
                case 0x9011:
                    originalOffset = Text(datum);
                    break;
                case 0x9012:
                    digitizedOffset = Text(datum);
                    break;
                default:
                    break;
            }
        }
        if (auto time = ExifDateToFileTime(original, originalOffset)) return time;
        return ExifDateToFileTime(digitized, digitizedOffset);
    } catch (...) {  // exiv2 reports a broken file by throwing
        return std::nullopt;
    }
}

}  // namespace

bool CanReadDateTaken() { return true; }

std::optional<platform::FileTime> ReadDateTaken(const std::u16string& path) {
    const ReadOnlyFile file(path);
    const std::optional<std::uint64_t> size = file.RegularSize();
    if (!size) return std::nullopt;
    std::array<std::uint8_t, 12> head{};
    const std::size_t got = file.ReadAt(0, head);
    if (LooksLikeIsoMedia(std::span(head.data(), got)) &&
        !IsStillImageBrand(std::span(head.data(), got))) {
        return MovieCreationTime(*size,
                                 [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
                                     return file.ReadAt(offset, into);
                                 });
    }
    SetUpExiv2();
    return ExifDateTaken(file.ProcPath());
}

}  // namespace rivenor::media
