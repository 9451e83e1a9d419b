// Writing a picture as an 8-bit RGB PNG file, byte for byte the same for the same pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The deflate level pictures are written at: the quickest whose files are at most 2 % larger
// than level 9's. Measured on clock pictures at 1920 x 1080 (the PngWrite benchmarks): level 5
// makes them 0.8 % (zoom 1) and 1.7 % (zoom 4) larger in about half and a fifth of the time;
// level 4 is no quicker and 3.3 % larger at zoom 4.
inline constexpr int PngCompressionLevel = 5;

// pixels: width x height values 0x00RRGGBB, top row first. With a transparent colour the file
// gets an alpha channel, and pixels of that colour are written fully transparent (as zero
// bytes). The file is replaced whole: a failed write leaves the old one as it was, and a
// symbolic link in its place is replaced, never written through (one to a stream, such as
// /dev/stdout, is refused: it is no file of the picture's). Returns 0, or 1 when the file
// cannot be written (with a description in *error). compressionLevel is deflate's, 0 to 9.
[[nodiscard]] int WritePng(const std::string& path, int32_t width, int32_t height,
                           const std::vector<uint32_t>& pixels, std::string* error,
                           std::optional<uint32_t> transparent = std::nullopt,
                           int compressionLevel = PngCompressionLevel);
