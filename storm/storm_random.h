// The storm's one source of chance. Every choice is drawn from it in the order the events are
// made, and the draws use only the engine's specified output (never a distribution of the
// standard library, whose results differ between libraries), so a seed replays exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>

class StormRandom {
 public:
  explicit StormRandom(uint64_t seed) : engine_(seed) {}

  // A whole number in [low, high]; low must not exceed high.
  int64_t between(int64_t low, int64_t high) {
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    const uint64_t draw = engine_();
    return span == 0 ? static_cast<int64_t>(draw) : low + static_cast<int64_t>(draw % span);
  }
  // True once in n draws.
  bool oneIn(int64_t n) { return between(0, n - 1) == 0; }
  // An index into the weights, each chosen in proportion to its weight; zero weights never.
  size_t weighted(std::initializer_list<int> weights) {
    int64_t total = 0;
    for (int weight : weights) total += weight;
    int64_t draw = between(0, total - 1);
    size_t index = 0;
    for (int weight : weights) {
      if (draw < weight) return index;
      draw -= weight;
      ++index;
    }
    return weights.size() - 1;
  }

 private:
  std::mt19937_64 engine_;
};
