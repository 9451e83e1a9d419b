// Writing a picture as an 8-bit RGB PNG file, byte for byte the same for the same pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// pixels: width x height values 0x00RRGGBB, top row first. With a transparent colour the file
// gets an alpha channel, and pixels of that colour are written fully transparent (as zero
// bytes). The file is replaced whole: a failed write leaves the old one as it was, and a
// symbolic link in its place is replaced, never written through (one to a stream, such as
// /dev/stdout, is refused: it is no file of the picture's). Returns 0, or 1 when the file
// cannot be written (with a description in *error).
[[nodiscard]] int WritePng(const std::string& path, int32_t width, int32_t height,
                           const std::vector<uint32_t>& pixels, std::string* error,
                           std::optional<uint32_t> transparent = std::nullopt);
