// How the buffer rows are cut into the bands (chunks) of a pass that its threads take: in bands
// of about equal work, learnt from how long each band of the passes before took for its rows (the
// view changes little from pass to pass). Only who draws which rows depends on it, never a pixel.
#pragma once

#include <cstdint>
#include <vector>

// Seconds of work per tile row, as the passes so far measured them; empty until a pass of this
// many tile rows was measured.
using RowSeconds = std::vector<double>;

// Splits tile rows 0 .. tileRows - 1 into bands consecutive shares: band b gets tile rows
// split[b] <= r < split[b + 1] (split[0] = 0, split[bands] = tileRows). guess weighs the rows
// that no pass has measured yet. Drawing thread.
void SplitTileRows(RowSeconds* rowSeconds, const int64_t* guess, int32_t tileRows, int bands,
                   int32_t* split);

// Notes that band b of the last split took seconds[b] for its rows, spread over them by the
// guess. Drawing thread.
void NoteBandTimes(RowSeconds* rowSeconds, const int64_t* guess, const int32_t* split, int bands,
                   const double* seconds);
