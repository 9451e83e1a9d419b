/*
 * Computes a repeatable pattern from position and seed, fills surfaces with it and copies their
 * pixels out, so that tests can compare whole surfaces as vectors.
 */
#include "tests/platform/gpi/surface_fixture.h"

#include <mutex>

uint32_t PatternPixel(int32_t x, int32_t y, uint32_t seed) {
  uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  v ^= seed * 0xC2B2AE3Du;
  // Brings high bits down before the last product: the low 24 bits kept below depend only on the
  // low 24 bits of v.
  v ^= v >> 15;
  return (v * 0x27D4EB2Fu) & 0x00FFFFFF;
}

std::shared_ptr<PixelSurface> MakePatternSurface(int32_t width, int32_t height, uint32_t seed) {
  auto surface = std::make_shared<PixelSurface>(width, height);
  std::lock_guard<std::mutex> guard(surface->mutex());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) surface->row(y)[x] = PatternPixel(x, y, seed);
  }
  return surface;
}

std::vector<uint32_t> ReadPixels(PixelSurface& surface) {
  // The caller must not hold this mutex already, as it cannot be locked twice by one thread.
  std::lock_guard<std::mutex> guard(surface.mutex());
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(surface.width()) * surface.height());
  for (int32_t y = 0; y < surface.height(); ++y) {
    for (int32_t x = 0; x < surface.width(); ++x) pixels.push_back(surface.pixel(x, y));
  }
  return pixels;
}

int32_t CountDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int32_t count = 0;
  // Entries beyond the end of the shorter vector are not counted.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}
