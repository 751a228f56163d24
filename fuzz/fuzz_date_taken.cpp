// Any file as a photo or video: the date reader may only answer "no date" or a date,
// never crash, hang or read past the file. The bytes go through the movie header reader
// in memory, whose every read is checked to lie inside the file, and through the whole
// reader (exiv2 or the movie header, by the file's content) as a real file.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "media/date_taken.h"
#include "media/movie_header.h"

using namespace rivenor;

namespace {

const std::filesystem::path& Scratch() {
    static const std::filesystem::path file = [] {
        std::string name =
            (std::filesystem::temp_directory_path() / "rivenor-fuzz-XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return std::filesystem::path(name);
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)media::MovieCreationTime(
        size, [bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
            if (offset > bytes.size() || into.size() > bytes.size() - offset) std::abort();
            std::memcpy(into.data(), bytes.data() + offset, into.size());
            return into.size();
        });
    {
        std::ofstream out(Scratch(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    (void)media::ReadDateTaken(Scratch().u16string());
    return 0;
}
