#include "render/pass/band_balance.h"

void SplitTileRows(RowSeconds* measures, const int64_t* guess, int32_t tileRows, int bands,
                   int32_t* split) {
  RowSeconds& rowSeconds = *measures;
  if (static_cast<int32_t>(rowSeconds.size()) != tileRows) rowSeconds.clear();
  const bool measured = !rowSeconds.empty();
  double total = 0.0;
  for (int32_t row = 0; row < tileRows; ++row) {
    total += measured ? rowSeconds[row] : static_cast<double>(guess[row]);
  }
  split[0] = 0;
  int b = 1;
  double sum = 0.0;
  for (int32_t row = 0; row < tileRows && b < bands; ++row) {
    sum += measured ? rowSeconds[row] : static_cast<double>(guess[row]);
    while (b < bands && sum * bands >= total * b) split[b++] = row + 1;
  }
  while (b < bands) split[b++] = tileRows;
  split[bands] = tileRows;
}

void NoteBandTimes(RowSeconds* measures, const int64_t* guess, const int32_t* split, int bands,
                   const double* seconds) {
  RowSeconds& rowSeconds = *measures;
  const int32_t tileRows = split[bands];
  const bool fresh = static_cast<int32_t>(rowSeconds.size()) != tileRows;
  if (fresh) rowSeconds.assign(tileRows, 0.0);
  for (int b = 0; b < bands; ++b) {
    // A band's time goes to its rows by their guessed weights (each also gets a little, so that
    // rows guessed empty are not free for ever).
    double weights = 0.0;
    for (int32_t row = split[b]; row < split[b + 1]; ++row) weights += guess[row] + 0.01;
    if (!(weights > 0.0)) continue;
    for (int32_t row = split[b]; row < split[b + 1]; ++row) {
      const double measured = seconds[b] * (guess[row] + 0.01) / weights;
      // Half the old measure and half the new: a pass slowed by something else moves the split
      // only part of the way.
      rowSeconds[row] = fresh ? measured : 0.5 * rowSeconds[row] + 0.5 * measured;
    }
  }
}
