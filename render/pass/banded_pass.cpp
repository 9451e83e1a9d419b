#include "render/pass/banded_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "render/conversion/conversion.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/frame_tiles.h"
#include "render/pass/band_balance.h"
#include "render/pass/pass_presentation.h"
#include "render/pass/pass_statistics.h"
#include "render/pass/pass_workers.h"
#include "render/pass/renderer.h"
#include "render/projection/object_projection.h"
#include "render/projection/projection.h"
#include "scene/object_kind.h"
#include "shell/redraw_requests.h"

namespace {

using Clock = std::chrono::steady_clock;
// Shade ranges start on whole vectors of the vector way.
constexpr int32_t ShadeStep = 16;

// Chunks of rows per thread: a thread slowed by another process holds up the others by at most
// one chunk once they have taken the rest, while each chunk walks every plane once more (four a
// thread cost more in walks than they saved).
constexpr int ChunksPerThread = 2;
constexpr int MaxChunks = ChunksPerThread * MaxRenderThreads;
// The least work, as the passes before measured it, worth a chunk of its own.
std::atomic<double> leastChunkSeconds{DefaultLeastChunkSeconds};

// How many chunks the rows' learnt work is worth, at most limit (limit until it is learnt).
int ChunksForWork(const RowSeconds& rowSeconds, int32_t tileRows, int limit) {
  if (static_cast<int32_t>(rowSeconds.size()) != tileRows) return limit;
  double total = 0.0;
  for (double seconds : rowSeconds) total += seconds;
  const double least = leastChunkSeconds.load(std::memory_order_relaxed);
  if (!(least > 0.0)) return limit;
  return static_cast<int>(std::clamp(total / least, 1.0, static_cast<double>(std::max(limit, 1))));
}

int32_t TileRowsOf(const Renderer& renderer) { return renderer.size.height / TileRows; }

// The times learnt for passes like this one: those that keep the buffer only convert.
RowSeconds& LearntRows(Renderer& renderer, bool keepBuffer) {
  return keepBuffer ? renderer.bands.keptRowSeconds : renderer.bands.rowSeconds;
}

struct Job {
  Job(Renderer& owner, int count) : renderer(owner), threads(count) {}
  Renderer& renderer;
  int threads;  // the seats: at most the chunks
  RowSeconds* learnt = nullptr;
  int chunks = 1;
  int shadeShares = 1;
  int32_t rows[MaxChunks + 1] = {};          // chunk c: rows[c] <= y < rows[c + 1]
  int32_t split[MaxChunks + 1] = {};         // the same in tile rows
  double seconds[MaxChunks] = {};            // each chunk's time at work (not waiting)
  double conversionSeconds[MaxChunks] = {};  // of that, each chunk's conversion
  // The conversion's time in the passes like this one, and whether the helpers share it.
  double* conversionLately = nullptr;
  bool shareConversion = true;
  int64_t* guess = nullptr;  // the work guessed for each tile row
  bool clear = false;
  bool clearWhole = false;
  const ShadeWork* shade = nullptr;
  DirectionColumns directions{};
  ShadeRangeComputer computeShade = nullptr;
  std::vector<ObjectEntry>* objects = nullptr;
  std::vector<Check>* checks = nullptr;
  // Each seat's walks of the objects, with position tables of its own.
  PlaneWalk* walks[MaxRenderThreads] = {};
  PositionStep* tableRoom[MaxRenderThreads] = {};
  // Each seat's room for the anchors of one plane, and the bounds of what it walked.
  SplatAnchor* scratch[MaxRenderThreads] = {};
  AnchorBounds bounds[MaxRenderThreads][SceneCapacity];
  // The stages, one after the other: the shade shares; the clear and the drawing of each chunk
  // (its drawing once every share is done); after the drawing thread has finished the
  // projection, the conversion of each chunk.
  SharedItems shading;
  SharedItems draw;
  SharedGate converting;
  SharedItems convert;
  // Checks 0 .. passedChecks - 1 found no request; a request was found at stopCheck. The
  // thread making checks holds checking. On a cache line of their own: they are written while
  // the threads read the rest.
  alignas(64) std::atomic<int32_t> passedChecks{0};
  std::atomic<bool> stopped{false};
  SharedTurn checking;
  int32_t stopCheck = -1;
  // Set by the drawing thread after the projection.
  alignas(64) const RECTL* rect = nullptr;
  uint32_t background = 0;
  int result = 0;
  ConversionPlan plan{};
  ConversionTables tables{};
  PassPresentation* presentation = nullptr;
  WindowPixels window{};
};

// The objects and the order of the checks. Returns the most voxels a plane holds.
size_t ListProjection(Renderer& renderer, const ViewState& view, int32_t count,
                      const PassPlan& plan) {
  std::vector<ObjectEntry>& objectList = renderer.bands.objects;
  std::vector<Check>& checkList = renderer.bands.checks;
  objectList.clear();
  checkList.clear();
  if (plan.keepBuffer) return 0;
  size_t largestPlane = 0;
  for (int32_t i = 0; i < count; ++i) {
    const VoxelObject* object = view.scene.items[i];
    if (!object || view.scene.kinds[i] != KindVoxel) continue;
    const int32_t o = static_cast<int32_t>(objectList.size());
    ObjectEntry entry{i, object, false, {}};
    entry.drawable = SetUpObjectProjection(renderer, *object, plan.quarter, &entry.projection);
    objectList.push_back(entry);
    checkList.push_back(Check{o, -1});
    if (!entry.drawable) continue;
    for (int32_t k = 0; k < object->sizeZ; ++k) {
      const VoxelSlice& slice = entry.projection.slices[k];
      if (!slice.voxels) continue;
      checkList.push_back(Check{o, k});
      largestPlane = std::max(largestPlane, static_cast<size_t>(std::max(slice.count, 0)));
    }
  }
  return largestPlane;
}

void MakeAnchorRoom(Job& job, size_t largestPlane) {
  std::vector<SplatAnchor>& anchorRoom = job.renderer.bands.anchors;
  const size_t seats = static_cast<size_t>(job.threads);
  if (anchorRoom.size() < seats * largestPlane) anchorRoom.resize(seats * largestPlane);
  for (size_t b = 0; b < seats; ++b) job.scratch[b] = anchorRoom.data() + b * largestPlane;
}

// Room for the seats' walks and their position tables.
void MakeWalkRoom(Job& job) {
  BandScratch& scratch = job.renderer.bands;
  const std::vector<ObjectEntry>& objectList = scratch.objects;
  size_t entries = 0;
  for (const ObjectEntry& entry : objectList) {
    if (entry.drawable) entries += entry.object->sizeX + entry.object->sizeY;
  }
  for (int b = 0; b < job.threads; ++b) {
    if (scratch.walks[b].size() < objectList.size()) scratch.walks[b].resize(objectList.size());
    if (scratch.tables[b].size() < entries) scratch.tables[b].resize(entries);
    job.walks[b] = scratch.walks[b].data();
    job.tableRoom[b] = scratch.tables[b].data();
  }
}

// The seat's walks with position tables of its own: tables that another thread has just
// written would have to come over from its cache at every look-up of the walk.
void MakeOwnWalks(Job& job, int seat) {
  PositionStep* room = job.tableRoom[seat];
  const std::vector<ObjectEntry>& objects = *job.objects;
  for (size_t o = 0; o < objects.size(); ++o) {
    if (!objects[o].drawable) continue;
    const VoxelObject& object = *objects[o].object;
    PlaneWalk walk = objects[o].projection.walk;
    FillPositionTables(object, room, room + object.sizeX);
    walk.xTable = room;
    walk.yTable = room + object.sizeX;
    room += object.sizeX + object.sizeY;
    job.walks[seat][o] = walk;
  }
}

// The rows the scene may draw in: the object volumes' images, with the pixels covered before.
void RowsOfWork(const Renderer& renderer, int32_t* bottom, int32_t* top) {
  const float height = static_cast<float>(renderer.size.height);
  float low = height, high = 0.0f;
  for (const ObjectEntry& entry : renderer.bands.objects) {
    if (!entry.drawable) continue;
    const Mat4& m = entry.object->objectToView;
    const float sizes[3] = {static_cast<float>(entry.object->sizeX),
                            static_cast<float>(entry.object->sizeY),
                            static_cast<float>(entry.object->sizeZ)};
    for (int corner = 0; corner < 8; ++corner) {
      double y = m.m[3][1];
      for (int axis = 0; axis < 3; ++axis) {
        if (corner & (1 << axis)) y += sizes[axis] * m.m[axis][1];
      }
      low = std::min(low, static_cast<float>(y));
      high = std::max(high, static_cast<float>(y) + entry.projection.target.splat.height);
    }
  }
  const RECTL before = renderer.frame.coverage;
  if (!(low < high)) low = high = 0.0f;
  if (before.yTop > before.yBottom) {
    low = std::min(low, static_cast<float>(before.yBottom));
    high = std::max(high, static_cast<float>(before.yTop));
  }
  *bottom = static_cast<int32_t>(std::clamp(low, 0.0f, height));
  *top = static_cast<int32_t>(std::clamp(high, 0.0f, height));
}

// Chunks of the rows with equal work, on whole tile rows. Before any pass was measured, a tile
// row weighs one for each of its tiles the last pass marked (where the last pass drew, this one
// mostly draws too) and one for lying in the rows of work at all.
void SplitRows(Job& job) {
  const Renderer& renderer = job.renderer;
  const TileMarks& tiles = renderer.frame.tiles;
  int32_t bottom = 0, top = 0;
  RowsOfWork(renderer, &bottom, &top);
  const int32_t tileRows = TileRowsOf(renderer);
  int64_t* weight = job.guess;
  const RECTL marked = renderer.frame.coverage;
  const int32_t firstColumn = std::max(marked.xLeft, 0) / TileWidth;
  const int32_t endColumn = std::min((marked.xRight + TileWidth - 1) / TileWidth, tiles.columns);
  for (int32_t row = 0; row < tileRows; ++row) {
    int64_t w = row * TileRows + TileRows > bottom && row * TileRows < top ? 1 : 0;
    if (row < tiles.rows && row * TileRows < marked.yTop &&
        row * TileRows + TileRows > marked.yBottom) {
      const uint8_t* marks = tiles.marks + static_cast<size_t>(row) * tiles.columns;
      for (int32_t column = firstColumn; column < endColumn; ++column) w += marks[column];
    }
    weight[row] = w;
  }
  job.chunks = job.threads == 1
                   ? 1
                   : ChunksForWork(*job.learnt, tileRows,
                                   std::min(job.threads * ChunksPerThread, std::max(tileRows, 1)));
  job.threads = std::min(job.threads, job.chunks);
  SplitTileRows(job.learnt, weight, tileRows, job.chunks, job.split);
  for (int c = 0; c <= job.chunks; ++c) job.rows[c] = job.split[c] * TileRows;
}

void ComputeShadeShare(const Job& job, int share) {
  const int32_t count = job.directions.count;
  const int shares = job.shadeShares;
  auto start = [&](int s) {
    return s == shares ? count : count * static_cast<int64_t>(s) / shares / ShadeStep * ShadeStep;
  };
  const int32_t first = static_cast<int32_t>(start(share));
  const int32_t end = static_cast<int32_t>(start(share + 1));
  for (int32_t i = 0; i < job.shade->count; ++i) {
    job.computeShade(job.shade->inputs[i], job.directions, first, end, job.shade->tables[i]);
  }
}

// The threads have just written the shade tables in shares: one sweep brings them into this
// thread's cache before the walk looks directions up in them at random.
void WarmShadeTables(const Job& job) {
  if (job.threads == 1) return;
  constexpr int32_t EntriesPerLine = 64 / sizeof(ShadeTable);
  for (const ObjectEntry& entry : *job.objects) {
    if (!entry.drawable) continue;
    const ShadeTable* table = entry.object->shadeTable;
    for (int32_t i = 0; i < job.directions.count; i += EntriesPerLine) {
      __builtin_prefetch(table + i);
    }
  }
}

// Makes the tests for a request, in order, up to and including test last, and stops at the
// first that finds one (stopCheck). One thread at a time, holding job.checking.
void MakeChecks(Job& job, int32_t last) {
  const std::vector<Check>& checks = *job.checks;
  PassStatistics* statistics = GatheringPassStatistics();
  int64_t planeVoxels = 0;
  for (int32_t made = job.passedChecks.load(std::memory_order_relaxed); made <= last; ++made) {
    const Check& check = checks[made];
    const ObjectEntry& entry = (*job.objects)[check.object];
    if (job.renderer.requestProbe) job.renderer.requestProbe(*entry.object, check.plane);
    if (RedrawFlags.load(std::memory_order_relaxed) != 0) {
      job.stopCheck = made;
      job.stopped.store(true, std::memory_order_release);
      break;
    }
    if (check.plane < 0 && entry.drawable) MarkDrawnIds(&job.renderer.frame, *entry.object);
    if (check.plane >= 0) planeVoxels += entry.projection.slices[check.plane].count;
    job.passedChecks.store(made + 1, std::memory_order_release);
  }
  if (statistics) AddStatistic(statistics->planeVoxels, planeVoxels);
}

// Whether test c found no request: 1, 0 when it found one, -1 when the seat is lost (see
// WaitInRun). The tests are made in their order by whichever thread needs one first, a couple
// ahead of it, so that no thread waits for another's drawing to get on. The time spent waiting
// for another thread's tests is taken off the chunk's time.
int PassedCheck(Job& job, int chunk, int32_t c) {
  constexpr int32_t ChecksAhead = 2;
  const int32_t last = static_cast<int32_t>(job.checks->size()) - 1;
  while (job.passedChecks.load(std::memory_order_acquire) <= c) {
    // Once a test has found a request, passedChecks no longer moves; the value read above may
    // be older than that.
    if (job.stopped.load(std::memory_order_acquire)) {
      return job.passedChecks.load(std::memory_order_acquire) > c ? 1 : 0;
    }
    if (job.checking.TryTake()) {
      if (!job.stopped.load(std::memory_order_relaxed)) {
        MakeChecks(job, std::min(c + ChecksAhead, last));
      }
      job.checking.Release();
      continue;
    }
    const Clock::time_point start = Clock::now();
    if (!job.checking.WaitUntilFree()) return -1;
    job.seconds[chunk] -= std::chrono::duration<double>(Clock::now() - start).count();
  }
  return 1;
}

// Draws the planes within the chunk's rows, each once the test for a request before it found
// none, with the walks and room of the seat. False when the seat is lost.
bool DrawPlanes(Job& job, int seat, int chunk) {
  const std::vector<Check>& checks = *job.checks;
  const int32_t checkCount = static_cast<int32_t>(checks.size());
  // Statistics are summed here and added once: atomics shared by the threads at every plane
  // would slow the walks they measure.
  PassStatistics* statistics = GatheringPassStatistics();
  int64_t walkNanos = 0, walkedVoxels = 0, drawnAnchors = 0;
  const auto addStatistics = [&] {
    if (!statistics) return;
    AddStatistic(statistics->walkNanos, walkNanos);
    AddStatistic(statistics->walkedVoxels, walkedVoxels);
    AddStatistic(statistics->drawnAnchors, drawnAnchors);
  };
  for (int32_t c = 0; c < checkCount; ++c) {
    const int passed = PassedCheck(job, chunk, c);
    if (passed <= 0) {
      addStatistics();
      return passed == 0;
    }
    const Check& check = checks[c];
    if (check.plane < 0) continue;
    const ObjectProjection& projection = (*job.objects)[check.object].projection;
    const PlaneWalk& walk = job.walks[seat][check.object];
    const RowRange rows{job.rows[chunk], job.rows[chunk + 1], projection.target.splat.height};
    const VoxelSlice& slice = projection.slices[check.plane];
    AnchorBounds& bounds = job.bounds[seat][check.object];
    // Even one chunk passes over the rows of voxels beyond the buffer (a view zoomed in).
    const int64_t walkStart = statistics ? SteadyNanos() : 0;
    const int32_t count = WalkPlaneRows(walk, slice, rows, job.scratch[seat], bounds);
    if (statistics) {
      walkNanos += SteadyNanos() - walkStart;
      walkedVoxels += VoxelsWalkedForRows(walk, slice, rows);
      drawnAnchors += count;
    }
    projection.draw(projection.target, job.scratch[seat], count, rows.bottom, rows.top);
  }
  addStatistics();
  return true;
}

// Counts the time from its making to its end as the making of copies, when statistics are
// gathered.
class CopyTimer {
 public:
  CopyTimer() : statistics_(GatheringPassStatistics()), start_(statistics_ ? SteadyNanos() : 0) {}
  ~CopyTimer() {
    if (statistics_) AddStatistic(statistics_->copyNanos, SteadyNanos() - start_);
  }
  CopyTimer(const CopyTimer&) = delete;
  CopyTimer& operator=(const CopyTimer&) = delete;

 private:
  PassStatistics* statistics_;
  int64_t start_;
};

// On the drawing thread, after every chunk is drawn: the coverage of what was drawn, the
// result, and the conversion's plan, tables and window.
void FinishProjection(Job& job) {
  const std::vector<Check>& checks = *job.checks;
  for (size_t o = 0; o < job.objects->size(); ++o) {
    AnchorBounds bounds;
    for (int b = 0; b < job.threads; ++b) bounds = BoundsUnion(bounds, job.bounds[b][o]);
    CoverAnchors(&job.renderer.frame, job.renderer.size, bounds,
                 (*job.objects)[o].projection.target.splat);
  }
  if (job.stopCheck >= 0) {
    const Check& check = checks[job.stopCheck];
    const ObjectEntry& entry = (*job.objects)[check.object];
    const int result = check.plane < 0 ? 1 : AbandonedResult(check.plane, entry.object->sizeZ);
    if (result == 1 && entry.sceneIndex == 0) {
      job.result = 1;
      return;
    }
  }
  job.plan = PlanConversion(job.renderer, job.background);
  BeginPassPresentation(job.renderer, *job.rect, &job.plan, job.presentation);
  job.window = PresentationWindow(*job.presentation);
  TakeConversionTables(job.renderer, &job.tables);
  const CopyTimer timer;
  CopyFlatTables(job.renderer, &job.tables);
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ClearChunk(Job& job, int32_t chunk) {
  const Clock::time_point start = Clock::now();
  ClearFrameRows(job.renderer.frame, job.renderer.size, job.rows[chunk], job.rows[chunk + 1],
                 job.clearWhole);
  job.seconds[chunk] += SecondsSince(start);
}

// Whether the helpers wait for the conversion and share it, when it took about seconds of
// late: only when it is longer than about two of their wake-ups. Helpers mostly sleep at its
// gate while the drawing thread finishes the projection; woken for a shorter conversion they
// would come to find it done, and the drawing thread would pay for waking them twice (at the
// gate and at the end of the pass), while helpers that leave after their drawing cost nothing
// more.
bool ShareConversion(double seconds) {
  const double least = leastChunkSeconds.load(std::memory_order_relaxed);
  return !(least > 0.0) || seconds > 2.0 * HelperWakeUpSeconds();
}

// Notes the conversion's time, half the old and half the new as the rows' times.
void NoteConversionTime(Job& job) {
  double seconds = 0.0;
  for (int c = 0; c < job.chunks; ++c) seconds += job.conversionSeconds[c];
  *job.conversionLately = 0.5 * *job.conversionLately + 0.5 * seconds;
}

// What every thread of the pass does, at the seat it was given: it takes whatever items of each
// stage are left, and waits only for the items of others that its next stage needs. A thread
// that comes late finds the items taken and leaves; a helper whose wait found the pass over
// leaves at once.
void WorkOnPass(void* context, int seat) {
  Job& job = *static_cast<Job*>(context);
  for (int32_t share; (share = job.shading.Take(seat)) >= 0; job.shading.Finish()) {
    ComputeShadeShare(job, share);
  }
  // Each chunk is cleared by the thread that draws it, just before: no thread waits for the
  // clear of another's rows, and the rows are in the drawer's cache.
  bool shaded = false;
  bool walksMade = false;
  for (int32_t chunk; (chunk = job.draw.Take(seat)) >= 0; job.draw.Finish()) {
    if (job.clear) ClearChunk(job, chunk);
    // The pass cannot end while this chunk is unfinished, so a wait within it never finds
    // the pass over; should it, the context is gone and nothing more may be touched.
    if (!shaded) {
      if (!job.shading.WaitUntilFinished()) return;
      shaded = true;
    }
    if (!walksMade) {
      {
        const CopyTimer timer;
        MakeOwnWalks(job, seat);
      }
      WarmShadeTables(job);
      walksMade = true;
    }
    const Clock::time_point start = Clock::now();
    if (!DrawPlanes(job, seat, chunk)) return;
    job.seconds[chunk] += SecondsSince(start);
  }
  if (seat == 0) {
    (void)job.draw.WaitUntilFinished();
    FinishProjection(job);
    job.converting.Open();
  } else if (!job.shareConversion || !job.converting.WaitUntilOpen()) {
    return;
  }
  if (job.result != 0) return;

  for (int32_t chunk; (chunk = job.convert.Take(seat)) >= 0; job.convert.Finish()) {
    const Clock::time_point start = Clock::now();
    ConvertRows(job.renderer, job.plan, job.rows[chunk], job.rows[chunk + 1], job.tables,
                job.window);
    const double seconds = SecondsSince(start);
    job.seconds[chunk] += seconds;
    job.conversionSeconds[chunk] = seconds;
  }
}

}  // namespace

void SetLeastChunkWork(double seconds) {
  leastChunkSeconds.store(seconds, std::memory_order_relaxed);
}

int SharedPassThreads(Renderer& renderer, const PassPlan& plan, int threads) {
  if (threads <= 1) return 1;
  return std::min(threads, ChunksForWork(LearntRows(renderer, plan.keepBuffer),
                                         TileRowsOf(renderer), threads * ChunksPerThread));
}

int RunBandedPass(Renderer& renderer, const ViewState& view, int32_t count, const RECTL& rect,
                  const PassPlan& plan, const ShadeWork& shade, uint32_t background, int threads) {
  const bool clear = plan.setUpBuffers;
  Job job(renderer, std::clamp(threads, 1, MaxRenderThreads));
  job.clear = clear;
  if (clear) job.clearWhole = BeginClear(&renderer.frame, renderer.size);
  job.shade = &shade;
  if (shade.count > 0) {
    job.directions = TakeDirectionColumns();
    job.computeShade = ChooseShadeRangeComputer();
  }
  const size_t largestPlane = ListProjection(renderer, view, count, plan);
  job.objects = &renderer.bands.objects;
  job.checks = &renderer.bands.checks;
  // The rows are split before the clear forgets what the last pass covered.
  job.guess = renderer.bands.guess;
  job.learnt = &LearntRows(renderer, plan.keepBuffer);
  job.conversionLately =
      plan.keepBuffer ? &renderer.bands.keptConversionSeconds : &renderer.bands.conversionSeconds;
  job.shareConversion = ShareConversion(*job.conversionLately);
  SplitRows(job);
  MakeAnchorRoom(job, largestPlane);
  MakeWalkRoom(job);
  if (clear) EndClear(&renderer.frame, renderer.size);
  job.rect = &rect;
  job.background = background;
  PassPresentation presentation;
  job.presentation = &presentation;

  if (job.shade->count > 0) {
    job.shadeShares = std::clamp(job.directions.count / ShadeStep, 1, job.chunks);
  } else {
    job.shadeShares = 0;
  }
  job.shading.Reset(job.shadeShares, job.threads);
  job.draw.Reset(job.chunks, job.threads);
  job.convert.Reset(job.chunks, job.threads);

  RunShared(job.threads, WorkOnPass, &job);
  // Also on one thread: a pass kept on the drawing thread for its little work learns when the
  // work grows.
  if (threads > 1) NoteBandTimes(job.learnt, job.guess, job.split, job.chunks, job.seconds);
  if (job.result == 0) NoteConversionTime(job);

  if (job.result != 0) return 1;
  NoteConversion(renderer, background);
  FinishPassPresentation(renderer, rect, job.plan, &presentation);
  return 0;
}
