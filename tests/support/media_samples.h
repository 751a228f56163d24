#pragma once
// Small real media files for the tests and the benchmark: a grey 64 x 64 JPEG without
// metadata (heif-enc tiles smaller images, and exiv2 finds no Exif in tiled HEIC), a 1 x 1 TIFF,
// and ISO media files (MP4, MOV) holding only a movie header. exiftool and heif-enc add the
// metadata and make HEIC from them.

#include <cstdint>
#include <string>

namespace rivenor::testing {

inline std::string PlainJpeg() {
    static const unsigned char kBytes[] = {
        0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c,
        0x0a, 0x10, 0x0e, 0x0d, 0x0e, 0x12, 0x11, 0x10, 0x13, 0x18, 0x28, 0x1a, 0x18, 0x16, 0x16,
        0x18, 0x31, 0x23, 0x25, 0x1d, 0x28, 0x3a, 0x33, 0x3d, 0x3c, 0x39, 0x33, 0x38, 0x37, 0x40,
        0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6d, 0x51, 0x57, 0x5f, 0x62,
        0x67, 0x68, 0x67, 0x3e, 0x4d, 0x71, 0x79, 0x70, 0x64, 0x78, 0x5c, 0x65, 0x67, 0x63, 0xff,
        0xc0, 0x00, 0x0b, 0x08, 0x00, 0x40, 0x00, 0x40, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00,
        0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x08,
        0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xd9};
    return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

namespace detail {
inline void PutBig(std::string& to, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void PutLittle(std::string& to, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
}
}  // namespace detail

// An ISO media box of `type` around `content`.
inline std::string IsoBox(const char* type, const std::string& content) {
    std::string box;
    detail::PutBig(box, 8 + content.size(), 4);
    box += type;
    return box + content;
}

// A movie with the brand `brand` ("isom" for MP4, "qt  " for MOV) whose movie header
// (version 0) holds `created` seconds since 1904 (0: unset).
inline std::string MovieFile(const char* brand, std::uint32_t created = 0) {
    std::string header(4, '\0');  // version 0, no flags
    detail::PutBig(header, created, 4);
    detail::PutBig(header, created, 4);  // modified
    detail::PutBig(header, 1000, 4);     // time scale
    detail::PutBig(header, 0, 4);        // duration
    detail::PutBig(header, 0x00010000, 4);
    detail::PutBig(header, 0x0100, 2);
    header += std::string(10, '\0');
    for (const std::uint32_t m : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        detail::PutBig(header, m, 4);
    header += std::string(24, '\0');
    detail::PutBig(header, 2, 4);  // next track id
    std::string type = brand;
    detail::PutBig(type, 0, 4);
    type += brand;
    return IsoBox("ftyp", type) + IsoBox("moov", IsoBox("mvhd", header));
}

// A 1 x 1 grey uncompressed TIFF, little-endian.
inline std::string TinyTiff() {
    const std::uint32_t entries[][4] = {
        {256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8},
        {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, 8 + 2 + 9 * 12 + 4},
        {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 1}};
    std::string tiff = "II*";
    tiff += '\0';
    detail::PutLittle(tiff, 8, 4);
    detail::PutLittle(tiff, 9, 2);
    for (const auto& entry : entries) {
        detail::PutLittle(tiff, entry[0], 2);
        detail::PutLittle(tiff, entry[1], 2);
        detail::PutLittle(tiff, entry[2], 4);
        detail::PutLittle(tiff, entry[3], 4);
    }
    detail::PutLittle(tiff, 0, 4);
    return tiff + '\x80';
}

}  // namespace rivenor::testing
