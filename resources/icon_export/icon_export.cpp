// quorb-icon-export SIZE FILE: writes the program icon (resource 256) as a SIZE x SIZE PNG with
// an alpha channel, for the desktop's icon theme. SIZE must be a whole multiple of the artwork's
// size, so that every pixel of the artwork becomes a square block of equal pixels and the
// picture stays as sharp as it was drawn.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "png/png_writer.h"
#include "resources/resources.h"

namespace {

const IconTemplate* FindProgramIcon() {
  const ResourceTable& table = ProgramResources();
  for (size_t i = 0; i < table.iconCount; ++i) {
    if (table.icons[i].id == ID_MAIN) return &table.icons[i];
  }
  return nullptr;
}

// The icon enlarged by a whole factor, top row first (the template runs bottom row first).
std::vector<uint32_t> ScaleIcon(const IconTemplate& icon, int32_t factor) {
  const int32_t width = icon.width * factor;
  const int32_t height = icon.height * factor;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* source =
        icon.pixels + static_cast<size_t>(icon.height - 1 - y / factor) * icon.width;
    for (int32_t x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = source[x / factor];
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  const IconTemplate* icon = FindProgramIcon();
  if (!icon || icon->width != icon->height) {
    std::fprintf(stderr, "quorb-icon-export: the program has no square icon %lu\n",
                 static_cast<unsigned long>(ID_MAIN));
    return 1;
  }
  char* end = nullptr;
  const long size = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 3 || *end != '\0' || size < icon->width || size % icon->width != 0 || size > 4096) {
    std::fprintf(stderr,
                 "usage: quorb-icon-export SIZE FILE (SIZE a multiple of %d, at most 4096)\n",
                 icon->width);
    return 2;
  }
  const int32_t factor = static_cast<int32_t>(size / icon->width);
  std::string error;
  if (WritePng(argv[2], icon->width * factor, icon->height * factor, ScaleIcon(*icon, factor),
               &error, icon->transparent) != 0) {
    std::fprintf(stderr, "quorb-icon-export: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
