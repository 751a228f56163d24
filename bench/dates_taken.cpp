// Dates taken: the reader over JPEGs with real Exif blocks and a few hundred HEIC and MP4
// files, on one thread, on 8 and on every core, against a loop that opens each file and
// reads its first 64 KB on one thread (the least any reader of the metadata must do) and
// against jhead where installed.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "jobs.h"
#include "media/date_taken.h"
#include "platform/native_name.h"
#include "support/media_samples.h"

namespace rivenor::bench {

namespace {

namespace fs = std::filesystem;

std::string Folder(const Setup& setup) { return setup.scratch + "/dates"; }

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A camera-like JPEG of about 170 KB: an Exif block with the usual tags and a thumbnail,
// then the picture (here filler bytes past the end of the small image).
bool MakeSeeds(const fs::path& seeds, std::string& jpeg, std::string& heic) {
    fs::create_directories(seeds);
    Write(seeds / "thumb.jpg", testing::PlainJpeg());
    Write(seeds / "seed.jpg", testing::PlainJpeg());
    const std::string tags =
        "-Make=Maker -Model='Camera 1' -Software=Firmware '-DateTimeOriginal=2024:07:15 10:30:00' "
        "'-CreateDate=2024:07:15 10:30:00' '-ModifyDate=2024:07:15 10:30:00' "
        "-OffsetTimeOriginal=+09:00 -ExposureTime=1/125 -FNumber=2.8 -ISO=200 -FocalLength=35 "
        "-LensModel='Lens 35mm' -GPSLatitude=35.6 -GPSLongitude=139.7 '-ThumbnailImage<=thumb.jpg'";
    if (!Shell("cd '" + seeds.string() + "' && exiftool -q -overwrite_original " + tags +
               " seed.jpg"))
        return false;
    if (!Shell("cd '" + seeds.string() + "' && heif-enc -o seed.heic seed.jpg")) return false;
    jpeg = Read(seeds / "seed.jpg");
    jpeg.resize(170 * 1024, '\x5A');
    heic = Read(seeds / "seed.heic");
    return !jpeg.empty() && !heic.empty();
}

// A movie of 300 KB whose header comes after its media data, as cameras write them.
std::string Movie() {
    const std::string movie = testing::MovieFile("isom", 3'804'000'000u);
    return movie.substr(0, 20) + testing::IsoBox("mdat", std::string(300 * 1024, '\0')) +
           movie.substr(20);
}

bool MakeFixture(const Setup& setup, int jpegs, int others) {
    const fs::path folder = Folder(setup);
    std::string jpeg, heic;
    if (!MakeSeeds(setup.scratch + "/date-seeds", jpeg, heic)) return false;
    fs::create_directories(folder);
    char name[32];
    for (int i = 0; i < jpegs; ++i) {
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
        Write(folder / name, jpeg);
    }
    const std::string movie = Movie();
    for (int i = 0; i < others; ++i) {
        std::snprintf(name, sizeof name, "IMG_%05d.HEIC", i);
        Write(folder / name, heic);
        std::snprintf(name, sizeof name, "VID_%05d.MP4", i);
        Write(folder / name, movie);
    }
    return true;
}

bool OnPath(const char* program) { return Shell(std::string("command -v ") + program); }

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
    return files;
}

}  // namespace

// Child: reads every file's date on `threads` threads; fails unless each has one.
int EngineDatesTaken(const std::string& folder, unsigned threads) {
    const std::vector<std::string> files = Files(folder);
    std::vector<std::u16string> paths;
    paths.reserve(files.size());
    for (const std::string& file : files) paths.push_back(platform::ToUtf16(file));
    std::atomic<std::size_t> next{0}, found{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            if (media::ReadDateTaken(paths[i])) ++found;
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    return found.load() == paths.size() && !paths.empty() ? 0 : 1;
}

// Child: opens each file and reads its first 64 KB, on one thread.
int LimitRead64k(const std::string& folder) {
    std::vector<char> buffer(64 * 1024);
    long read = 0;
    for (const std::string& file : Files(folder)) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 1;
        if (::read(fd, buffer.data(), buffer.size()) > 0) ++read;
        close(fd);
    }
    return read > 0 ? 0 : 1;
}

void RunDateTakenJobs(Driver& driver, const Setup& setup) {
    const bool smoke = setup.sizes.flatFiles < 1000;
    const int jpegs = smoke ? 300 : 10000;
    const int others = smoke ? 20 : 300;
    if (!MakeFixture(setup, jpegs, others)) {
        std::fprintf(stderr, "dates taken: exiftool and heif-enc are needed for the fixture\n");
        return;
    }
    const std::string folder = Folder(setup);
    const std::int64_t files = jpegs + 2 * others;
    const unsigned cores = std::thread::hardware_concurrency();
    const auto engine = [=](unsigned threads) {
        return Tool{"engine ReadDateTaken, " + std::to_string(threads) + " thread" +
                        (threads == 1 ? "" : "s"),
                    [=] {
                        return Child(setup, {"engine-dates", folder, std::to_string(threads)});
                    },
                    "", 0, false};
    };
    const auto loop = [=](double goal) {
        return Tool{"limit open + read 64 KB, 1 thread (C)",
                    [=] {
                        return Child(setup, {"limit-read64k", folder});
                    },
                    "", goal, false};
    };
    // jhead prints each JPEG's Exif summary, its date taken among it.
    const Tool jhead{"jhead (JPEGs only)",
                     [=] {
                         return Command{{"sh", "-c", "jhead '" + folder + "'/*.JPG"}, "", ""};
                     },
                     "jhead", 1.0, true};
    const std::string what =
        Grouped(jpegs) + " JPEGs, " + Grouped(others) + " HEIC, " + Grouped(others) + " MP4";
    for (const auto& [threads, goal] : {std::pair{1u, 4.0}, std::pair{std::min(8u, cores), 0.0},
                                        std::pair{cores, cores >= 15 ? 0.5 : 0.0}}) {
        Job job;
        job.title = "dates taken, " + std::to_string(threads) + " thread(s) (" + what + ")";
        job.entries = files;
        job.tools = {engine(threads), loop(goal)};
        if (threads >= 8 && OnPath("jhead")) job.tools.push_back(jhead);
        driver.Run(job);
    }
}

}  // namespace rivenor::bench
