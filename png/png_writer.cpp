/*
 * Packs the pixels into a zero-filled byte buffer, then encodes them through libpng into a
 * replacement file that is committed last. The buffers are filled before the file is opened, so
 * running out of memory there leaves the disk untouched. Every failure sets *error and returns 1,
 * and PngFile cleans up on the way out.
 */
#include "png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files/file_replacement.h"

namespace {

// The encoder writes into a new file that replaces the old picture only once it is complete.
struct PngFile {
  FileReplacement file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // The body runs before the member file is destroyed, so the encoder goes before the stream it
  // writes to. info is still null when only its creation failed.
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

}  // namespace

int WritePng(const std::string& path, int32_t width, int32_t height,
             const std::vector<uint32_t>& pixels, std::string* error,
             std::optional<uint32_t> transparent) {
  const size_t channels = transparent ? 4 : 3;
  std::vector<png_byte> rows;
  std::vector<png_bytep> rowPointers;
  try {
    rows.resize(static_cast<size_t>(width) * height * channels);
    rowPointers.resize(static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    *error = "not enough memory to encode " + path;
    return 1;
  }
  // Surplus pixels are ignored; with too few, the remaining bytes keep the zeros from resize.
  for (size_t i = 0; i < pixels.size() && i * channels < rows.size(); ++i) {
    png_byte* pixel = &rows[channels * i];
    if (transparent && pixels[i] == *transparent) continue;  // stays zero: clear black
    pixel[0] = static_cast<png_byte>(pixels[i] >> 16);
    pixel[1] = static_cast<png_byte>(pixels[i] >> 8);
    pixel[2] = static_cast<png_byte>(pixels[i]);
    if (transparent) pixel[3] = 0xFF;
  }
  for (int32_t y = 0; y < height; ++y)
    rowPointers[y] = rows.data() + static_cast<size_t>(y) * width * channels;

  // Declared ahead of setjmp, so that an error jump skips no constructor or destructor and the
  // return after it still destroys out.
  PngFile out;
  if (!BeginFileReplacement(path, &out.file, StreamLink::refuse)) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return 1;
  }
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (out.png) out.info = png_create_info_struct(out.png);
  if (!out.png || !out.info) {
    *error = "cannot start the PNG encoder";
    return 1;
  }
  // libpng reports an error by jumping back here with a nonzero value, so this has to come before
  // the calls that write.
  if (setjmp(png_jmpbuf(out.png))) {
    *error = "cannot write " + path;
    return 1;
  }
  png_init_io(out.png, out.file.stream);
  // Fixed settings, and no time chunk, so that the same picture gives the same bytes.
  png_set_compression_level(out.png, 9);
  png_set_filter(out.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  const int colourType = transparent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(out.png, out.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(out.png, out.info);
  png_write_image(out.png, rowPointers.data());
  png_write_end(out.png, nullptr);
  switch (CommitFileReplacement(&out.file)) {
    case ReplaceResult::replaced:
      break;
    case ReplaceResult::notWritten:
      *error = "cannot write " + path;
      return 1;
    case ReplaceResult::notReplaced:
      *error = "cannot replace " + path + ": " + std::strerror(errno);
      return 1;
  }
  return 0;
}
