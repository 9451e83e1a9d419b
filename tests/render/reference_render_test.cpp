// The optimised render pass against the plain reference of tests/render/reference_render_fixture:
// both are driven through the same sequences of passes, view changes, re-shades, resizes,
// abandonments and repaints, and every pixel of the real headless render window must equal the
// reference's after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/pass/banded_pass.h"
#include "render/pass/pass_presentation.h"
#include "render/pass/pass_workers.h"
#include "render/pass/render_pass.h"
#include "render/projection/projection.h"
#include "render/vector_way.h"
#include "scene/scene_list.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"
#include "tests/render/reference_render_fixture.h"
#include "tests/render/render_fixture.h"

namespace {

// The sanitizer builds run fewer random sequences: the same kinds of steps, in less time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint32_t SequenceShare = 6;
#else
constexpr uint32_t SequenceShare = 1;
#endif

// ---------------------------------------------------------------------------------------------
// The probe of the real projection: records every test of RedrawFlags and lets a request
// arrive just before the chosen one.

std::vector<RequestCheck> realChecks;
int32_t arriveAtCheck = -1;

void RecordCheck(const VoxelObject& object, int32_t plane) {
  if (int32_t(realChecks.size()) == arriveAtCheck) RedrawFlags.store(RF_REPAINT);
  realChecks.push_back({&object, plane});
}

// ---------------------------------------------------------------------------------------------
// Scenes.

// Hand-built objects of random voxels, made from a seed.
struct HandBuiltScene {
  ViewState view{Vec3{0, 0, 0}, Vec3{201, 201, 201}};
  std::vector<std::unique_ptr<HandBuiltObject>> objects;
  Vec3 pivot{0, 0, 0};
};

std::unique_ptr<HandBuiltScene> MakeScene(uint32_t seed, bool oddObjects) {
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto scene = std::make_unique<HandBuiltScene>();
  const int objectCount = uniform(1, 4);
  const int directions = DirectionCount();
  float extent = 0;
  for (int i = 0; i < objectCount; ++i) {
    const int32_t sizeX = uniform(4, 60), sizeY = uniform(4, 60), sizeZ = uniform(1, 14);
    int32_t id = 100 + int32_t(seed % 50) * 3 + i;
    int32_t kind = 2;
    int32_t wideX = sizeX;
    if (oddObjects && i == 1) {
      // Kind 1 is shaded but never projected; id 300 has no registered table and a width of
      // 1100 does not fit the projection's tables: neither is drawn.
      const int odd = uniform(0, 3);
      if (odd == 0) kind = 1;
      if (odd == 1) id = 300;
      if (odd == 2) wideX = 1100;
    }
    const int32_t colour = uniform(0, 0xFFFFFF);
    auto built = std::make_unique<HandBuiltObject>(id, colour, wideX, sizeY, sizeZ);
    VoxelObject& object = built->object();
    // A table of its own before any re-shade: some directions hidden, the rest coloured.
    for (int n = 0; n < directions; ++n) {
      object.shadeTable[n] = uniform(0, 5) == 0 ? -1 : uniform(0, 0xFFFFFF);
    }
    for (int32_t k = 0; k < sizeZ; ++k) {
      if (uniform(0, 3) == 0) continue;  // an absent list
      for (int16_t y = 0; y < sizeY; ++y) {
        if (uniform(0, 2) != 0) continue;
        for (int16_t x = 0; x < sizeX; ++x) {
          if (uniform(0, 2) == 0) continue;
          const int16_t normal = static_cast<int16_t>(uniform(0, directions - 1));
          built->AddFull(k, x, y, normal);
          if (x % 4 == 0 && y % 4 == 0) built->AddQuarter(k, x, y, normal);
        }
      }
    }
    // The point that the turn and spin steps turn the object about.
    object.centre = Vec3{sizeX / 2.0f, sizeY / 2.0f, sizeZ / 2.0f};
    // Objects side by side and overlapping, some in front of others.
    const float ox = float(uniform(-20, 20)), oy = float(uniform(-20, 20)),
                oz = float(uniform(-6, 6));
    object.model = MatTranslate(Vec3{ox, oy, oz});
    extent = std::max(extent, float(std::max(sizeX, sizeY)));
    AddToScene(&scene->view.scene, &object, kind);
    scene->objects.push_back(std::move(built));
  }
  scene->pivot = Vec3{extent / 2, extent / 2, 0};
  return scene;
}

// The start-up clock, built once per test program.
ViewState& StartupView() {
  static const bool built = [] {
    NormaliseConfiguredLight();
    BuildDirectionTable(32);
    BuildStartupScene();
    RedrawFlags.store(0);
    return true;
  }();
  (void)built;
  return TheViewState;
}

// The view turned by the angles (degrees, about x, then y, then z), zoomed, with the pivot at
// the centre of the rectangle moved by (dx, dy).
Mat4 ComposedView(Vec3 pivot, const RECTL& rect, float ax, float ay, float az, float zoom, float dx,
                  float dy) {
  Mat4 view = MatMultiply(MatMultiply(MatRotateX(ax * DegToRad), MatRotateY(ay * DegToRad)),
                          MatRotateZ(az * DegToRad));
  view = MatMultiply(view, MatScale(Vec3{zoom, zoom, zoom}));
  const Vec3 image = TransformPoint(view, pivot);
  const Vec3 centre{rect.xRight / 2.0f + dx, rect.yTop / 2.0f + dy, 0};
  return MatMultiply(view, MatTranslate(VecSub(centre, image)));
}

// ---------------------------------------------------------------------------------------------
// Whether the rigs made from now on keep the picture in the window's surface alone.
bool RigsKeepPictureInWindowOnly = false;

// The rig: one real render window and the reference, driven by commands.
//
//   size W H                 resize the window
//   view AX AY AZ ZOOM DX DY  the view turned by the angles (degrees), zoomed, and with the
//                            pivot at the window's centre moved by (DX, DY)
//   pass FLAGS [@N|@pending] a render pass with the flags (hex) and the level the drawing
//                            thread derives from them; a request arrives before the
//                            N-th test of RedrawFlags, or is pending on entry
//   light X Y Z | lamp B | bg RRGGBB   the configuration the next passes read
//   repaint                  the repaint-only cycle's presentation (a full pass of the last
//                            scene where the window is the only copy and cannot be repainted)
//   scribble RRGGBB          something else draws over the whole window and says so
//   empty                    a pass over an empty scene
//   turn SLOT DEG | spin SLOT DEG      the object's model turned about its centre (z or y)
class Rig {
 public:
  Rig(ViewState& view, Vec3 pivot, int32_t width, int32_t height)
      : view_(view), pivot_(pivot), window_(renderer_, width, height) {
    renderer_.surface.windowOnly = RigsKeepPictureInWindowOnly;
    reference_.window.Resize(width, height);
    RedrawFlags.store(0);
    reference_.AdoptTables(view.scene);
    renderer_.requestProbe = RecordCheck;
  }
  ~Rig() {
    renderer_.requestProbe = nullptr;
    RedrawFlags.store(0);
  }

  // Runs the commands; returns false (after reporting) at the first difference.
  bool Run(const std::vector<std::string>& commands, const std::string& name) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const std::string failure = Step(commands[i]);
      if (!failure.empty()) {
        std::ostringstream context;
        for (size_t j = (i > 12 ? i - 12 : 0); j <= i; ++j) context << "\n  " << commands[j];
        ADD_FAILURE() << name << ", step " << i << " \"" << commands[i] << "\": " << failure
                      << "\n last steps:" << context.str();
        return false;
      }
    }
    return true;
  }

  int passes() const { return passes_; }
  // Passes that showed nothing new (result 1), and passes that showed a picture cut short.
  int abandoned() const { return abandoned_; }
  int partial() const { return partial_; }
  ReferenceRenderer& reference() { return reference_; }
  HeadlessRenderWindow& window() { return window_; }
  Renderer& renderer() { return renderer_; }

  std::string Step(const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    if (verb == "size") {
      int32_t w, h;
      in >> w >> h;
      window_.Resize(w, h);
      reference_.window.Resize(w, h);
    } else if (verb == "view") {
      float ax, ay, az, zoom, dx, dy;
      in >> ax >> ay >> az >> zoom >> dx >> dy;
      SetView(ax, ay, az, zoom, dx, dy);
    } else if (verb == "pass" || verb == "empty") {
      uint32_t flags = 0x17;
      if (verb == "pass") in >> std::hex >> flags >> std::dec;
      ReferenceRequest request;
      std::string at;
      if (in >> at) {
        if (at == "@pending") {
          request.when = ReferenceRequest::When::beforePass;
        } else {
          request.when = ReferenceRequest::When::atCheck;
          request.check = std::stoi(at.substr(1));
        }
      }
      return Pass(verb == "empty" ? emptyView_ : view_, flags, request);
    } else if (verb == "light") {
      float x, y, z;
      in >> x >> y >> z;
      const Vec3 unit = VecNormalise(Vec3{x, y, z});
      SetLightDirection(unit.x, unit.y, unit.z);
    } else if (verb == "lamp") {
      float b;
      in >> b;
      StoreLampBrightness(b);
    } else if (verb == "bg") {
      uint32_t colour;
      in >> std::hex >> colour;
      StoreBackgroundColour(colour);
    } else if (verb == "repaint") {
      // As the repaint-only cycle: what cannot be shown again from what is kept takes a pass.
      if (!PresentLastPicture(renderer_)) return Pass(*lastPassView_, 0x17, ReferenceRequest{});
      reference_.Repaint();
    } else if (verb == "scribble") {
      uint32_t colour;
      in >> std::hex >> colour;
      window_.Scribble(colour);
      NoteWindowOverdrawn();
      reference_.window.Fill(RECTL{0, 0, reference_.window.width, reference_.window.height},
                             colour);
    } else if (verb == "turn" || verb == "spin") {
      int slot;
      float degrees;
      in >> slot >> degrees;
      std::lock_guard<std::mutex> guard(ViewLock());
      VoxelObject* object = view_.scene.items[slot];
      const Mat4 turn =
          verb == "turn" ? MatRotateZ(degrees * DegToRad) : MatRotateY(degrees * DegToRad);
      object->model = MatMultiply(MatMultiply(MatTranslate(VecNegate(object->centre)), turn),
                                  MatTranslate(object->centre));
    } else {
      return "unknown command";
    }
    return CompareWindow(window_.window(), reference_.window);
  }

 private:
  void SetView(float ax, float ay, float az, float zoom, float dx, float dy) {
    const Mat4 view = ComposedView(pivot_, window_.Rect(), ax, ay, az, zoom, dx, dy);
    std::lock_guard<std::mutex> guard(ViewLock());
    view_.viewMatrix = view;
  }

  std::string Pass(ViewState& view, uint32_t flags, const ReferenceRequest& request) {
    ++passes_;
    lastPassView_ = &view;
    // What the drawing thread derives from the snapshot of the request word.
    const int refine = flags != 0 && !(flags & (RF_FULL_DETAIL | RF_KEEP_BUFFER)) ? 1 : 0;
    const RECTL rect = window_.Rect();
    const ReferenceLighting lighting{CopyLightDirection(), LoadLampBrightness(),
                                     LoadBackgroundColour()};
    // The reference first: it takes its copies of tables it has not seen before the
    // renderer's shade step changes them.
    const int expected = reference_.Pass(view, rect, flags, refine, lighting, request);
    if (expected == 1)
      ++abandoned_;
    else if (reference_.RequestSeen())
      ++partial_;

    realChecks.clear();
    arriveAtCheck = request.when == ReferenceRequest::When::atCheck ? request.check : -1;
    RedrawFlags.store(request.when == ReferenceRequest::When::beforePass ? RF_REPAINT : 0);
    const int actual = DirectPass(renderer_, view, rect, flags, refine != 0);
    RedrawFlags.store(0);
    arriveAtCheck = -1;

    if (actual != expected) {
      return "RenderPass returned " + std::to_string(actual) + ", the reference " +
             std::to_string(expected);
    }
    if (realChecks != reference_.Checks()) {
      return "the projection tested for requests " + std::to_string(realChecks.size()) +
             " times, the reference " + std::to_string(reference_.Checks().size());
    }
    // The tables too: an entry that no pixel shows must still be right.
    const int32_t count = std::min(view.scene.count.load(), SceneCapacity);
    for (int32_t i = 0; i < count; ++i) {
      const VoxelObject* object = view.scene.items[i];
      const std::vector<int32_t>* table = object ? reference_.TableOf(object->shadeTable) : nullptr;
      if (!table) continue;
      for (int n = 0; n < DirectionCount(); ++n) {
        if (object->shadeTable[n] != (*table)[n]) {
          return "shade table of slot " + std::to_string(i) + " differs at entry " +
                 std::to_string(n) + ": " + std::to_string(object->shadeTable[n]) + ", expected " +
                 std::to_string((*table)[n]);
        }
      }
    }
    return CompareWindow(window_.window(), reference_.window);
  }

  ViewState& view_;
  ViewState emptyView_{Vec3{0, 0, 0}, Vec3{201, 201, 201}};
  ViewState* lastPassView_ = &view_;  // the scene of the last pass, which a repaint may redraw
  Vec3 pivot_;
  // Every sequence starts as a fresh program does, whatever earlier tests left.
  Renderer renderer_;
  HeadlessRenderWindow window_;
  ReferenceRenderer reference_;
  int passes_ = 0;
  int abandoned_ = 0;
  int partial_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Random sequences.

struct SizeRange {
  std::vector<int32_t> widths;
  std::vector<int32_t> heights;
};

// Sizes around the 32-pixel steps of the buffer, and a few around and beyond 1280 rows.
const SizeRange SmallSizes{
    {1, 2, 5, 30, 31, 32, 33, 40, 63, 64, 65, 95, 96, 100, 127, 128, 129, 150, 191, 223},
    {1,  3,  30,  31,  32,  33,  47,   62,   63,   64,   90,   95,
     96, 97, 120, 159, 160, 200, 1246, 1247, 1279, 1280, 1281, 1300}};
const SizeRange ClockSizes{{120, 200, 255, 256, 300, 401, 480, 511, 512, 640},
                           {100, 150, 240, 255, 256, 300, 383, 384, 480, 1290}};

std::vector<std::string> RandomSequence(uint32_t seed, int steps, const SizeRange& sizes, int slots,
                                        float viewRange) {
  std::mt19937 random(seed * 2654435761u + 17);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto real = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  auto pick = [&](const std::vector<int32_t>& v) { return v[uniform(0, int(v.size()) - 1)]; };
  std::vector<std::string> commands;
  char line[128];
  auto emit = [&](const char* format, auto... args) {
    // A command without arguments is its format itself, with no format step.
    if constexpr (sizeof...(args) == 0) {
      commands.push_back(format);
    } else {
      std::snprintf(line, sizeof line, format, args...);
      commands.push_back(line);
    }
  };
  auto request = [&]() -> std::string {
    const int r = uniform(0, 9);
    if (r == 0) return " @pending";
    if (r <= 3) return " @" + std::to_string(uniform(0, 40));
    return "";
  };
  const float zooms[] = {0.25f, 0.5f, 0.9f, 0.98f, 0.995f, 1.0f, 1.0f, 1.01f, 1.5f, 2.0f, 3.7f};
  int32_t width = pick(sizes.widths), height = pick(sizes.heights);
  emit("size %d %d", width, height);
  emit("view %d %d %d %g %d %d", uniform(-40, 40), uniform(-40, 40), uniform(-180, 180), 1.0, 0, 0);
  emit("pass 17");
  while (int(commands.size()) < steps) {
    switch (uniform(0, 15)) {
      case 0:
      case 1:
        emit("pass 17%s", request().c_str());
        break;
      case 2:
      case 3:
      case 4: {  // a tool drag step and its full-detail follow-up
        const float range = viewRange * (uniform(0, 5) == 0 ? 4.0f : 1.0f);
        emit("view %d %d %d %g %d %d", uniform(-180, 180), uniform(-180, 180), uniform(-180, 180),
             double(zooms[uniform(0, 10)]), int(real(-range, range)), int(real(-range, range)));
        emit("pass %s%s", uniform(0, 1) ? "07" : "03", request().c_str());
        if (uniform(0, 3) != 0) emit("pass 00%s", request().c_str());
        break;
      }
      case 5:
      case 6: {  // a light change: kept buffer, new tables
        const char* flags[] = {"26", "36", "37", "27"};
        emit("light %g %g %g", double(real(-1, 1)), double(real(-1, 1)), double(real(0.05f, 1)));
        emit("pass %s%s", flags[uniform(0, 3)], request().c_str());
        break;
      }
      case 7:
        emit("lamp %g", double(uniform(0, 6) == 0 ? -0.5f : real(0, 2.5f)));
        emit("pass %s", uniform(0, 1) ? "26" : "07");
        break;
      case 8:
        emit("bg %06x", uniform(0, 2) == 0 ? 0 : uniform(0, 0xFFFFFF));
        emit("pass %s", uniform(0, 2) == 0 ? "26" : uniform(0, 1) ? "17" : "03");
        break;
      case 9:
      case 10:
        if (uniform(0, 2) == 0) {
          // Smaller and back before the next pass: the window keeps its size but not its pixels.
          emit("size %d %d", uniform(0, width), uniform(0, height));
        } else {
          width = pick(sizes.widths);
          height = pick(sizes.heights);
        }
        emit("size %d %d", width, height);
        if (uniform(0, 4) != 0) {
          const char* flags[] = {"26", "17", "00", "03"};
          emit("pass %s%s", flags[uniform(0, 3)], request().c_str());
        }
        break;
      case 11:
        emit("repaint");
        break;
      case 12:
        if (uniform(0, 2) == 0) {
          emit("scribble %06x", uniform(0, 0xFFFFFF));
        } else {
          emit("empty");
        }
        break;
      case 13:
        emit("%s %d %d", uniform(0, 1) ? "turn" : "spin", uniform(0, slots - 1),
             uniform(-180, 180));
        emit("pass 17");
        break;
      case 14:
        emit("pass %s%s", uniform(0, 1) ? "00" : "01", request().c_str());
        break;
      default:
        emit("pass 17 @%d", uniform(0, 60));
        break;
    }
  }
  return commands;
}

// How the renderer runs: which vector way, on how many threads, and whether the window's
// surface is the picture's only copy.
struct RenderWay {
  VectorWay way;
  int threads;
  bool windowOnly = false;
};

std::string WayName(const testing::TestParamInfo<RenderWay>& info) {
  return std::string(VectorWayName(info.param.way)) + "On" + std::to_string(info.param.threads) +
         "Threads" + (info.param.windowOnly ? "WindowOnly" : "");
}

class ReferenceRenderTest : public testing::TestWithParam<RenderWay> {
 protected:
  static void SetUpTestSuite() {
    NormaliseConfiguredLight();
    BuildDirectionTable(32);
  }
  void SetUp() override {
    if (!ForceVectorWay(GetParam().way)) {
      GTEST_SKIP() << "this machine has no " << VectorWayName(GetParam().way) << " way";
    }
    SetRenderThreads(GetParam().threads);
    RigsKeepPictureInWindowOnly = GetParam().windowOnly;
    // Every pass on all the threads, however little its work.
    SetLeastChunkWork(0.0);
    SetLightDirection(0.3f, 0.4f, 0.866f);
    StoreLampBrightness(1.0f);
    StoreBackgroundColour(0x807060);
  }
  void TearDown() override {
    StopForcingVectorWay();
    RigsKeepPictureInWindowOnly = false;
    SetRenderThreads(1);
    SetLeastChunkWork(DefaultLeastChunkSeconds);
    StoreLampBrightness(1.0f);
    StoreBackgroundColour(0x807060);
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, ReferenceRenderTest,
                         testing::Values(RenderWay{VectorWay::Avx512, 1},
                                         RenderWay{VectorWay::Avx2, 1},
                                         RenderWay{VectorWay::Plain, 1},
                                         RenderWay{VectorWay::Avx512, 2},
                                         RenderWay{VectorWay::Avx512, 4},
                                         RenderWay{VectorWay::Avx512, 7},
                                         RenderWay{VectorWay::Avx2, 2},
                                         RenderWay{VectorWay::Avx2, 3},
                                         RenderWay{VectorWay::Avx2, 4},
                                         RenderWay{VectorWay::Plain, 3},
                                         RenderWay{VectorWay::Avx512, 1, true},
                                         RenderWay{VectorWay::Avx2, 1, true},
                                         RenderWay{VectorWay::Plain, 1, true},
                                         RenderWay{VectorWay::Avx512, 2, true},
                                         RenderWay{VectorWay::Avx512, 4, true},
                                         RenderWay{VectorWay::Avx512, 7, true},
                                         RenderWay{VectorWay::Avx2, 2, true},
                                         RenderWay{VectorWay::Avx2, 3, true},
                                         RenderWay{VectorWay::Avx2, 4, true},
                                         RenderWay{VectorWay::Plain, 3, true}),
                         WayName);

// ---------------------------------------------------------------------------------------------
// Hand-picked sequences on hand-built scenes.

struct HandPicked {
  const char* name;
  uint32_t sceneSeed;
  std::vector<std::string> commands;
};

const std::vector<HandPicked>& HandPickedSequences() {
  static const std::vector<HandPicked> sequences = {
      {"full passes moving over the edges",
       1,
       {"size 60 50", "view 0 0 0 1 0 0", "pass 17", "view 0 0 0 1 20 10", "pass 17",
        "view 0 0 0 1 -40 -30", "pass 17", "view 0 0 0 1 60 60", "pass 17", "view 0 0 0 1 200 0",
        "pass 17", "view 0 0 0 1 0 0", "pass 17"}},
      {"drag with previews and follow-ups",
       2,
       {"size 100 80", "view 10 20 0 1 0 0", "pass 17", "view 15 25 5 1 3 0", "pass 07",
        "view 20 30 10 1 6 0", "pass 07", "pass 00", "view 20 30 10 2 6 0", "pass 03", "pass 00",
        "view 20 30 10 0.5 -30 -20", "pass 03", "pass 00"}},
      {"re-shades with new light, lamp and background", 3, {"size 90 70", "view 30 -20 0 1.5 0 0",
                                                            "pass 17",    "light 1 0 0.2",
                                                            "pass 26",    "light 0 -1 0.3",
                                                            "pass 36",    "lamp 2.5",
                                                            "pass 26",    "lamp 0",
                                                            "pass 26",    "lamp -0.5",
                                                            "pass 26",    "lamp 1",
                                                            "bg 203040",  "pass 26",
                                                            "pass 17",    "bg 000000",
                                                            "pass 03",    "pass 00"}},
      {"resizes across the buffer steps",
       4,
       {"size 30 30", "view 0 0 0 1 0 0", "pass 17", "size 31 31",   "pass 17", "size 30 30",
        "pass 17",    "size 63 95",       "pass 17", "size 64 96",   "pass 17", "size 65 97",
        "pass 17",    "size 1 1",         "pass 17", "size 200 150", "pass 17", "size 100 100",
        "pass 17",    "size 110 105",     "pass 17", "size 100 100", "pass 17"}},
      {"resize with a kept buffer",
       5,
       {"size 100 100", "view 0 0 0 1 0 0", "pass 17", "size 110 105", "pass 26", "size 200 150",
        "pass 26", "size 40 40", "light 0 1 1", "pass 36", "size 41 41", "pass 26"}},
      {"taller than 1280 rows and back",
       6,
       {"size 50 1300",
        "view 0 0 0 1 0 600",
        "pass 17",
        "view 0 0 0 1 0 620",
        "pass 17",
        "size 50 1400",
        "pass 17",
        "scribble 00ff00",
        "pass 17",
        "size 50 1281",
        "pass 26",
        "size 50 1280",
        "pass 17",
        "size 50 1281",
        "pass 03",
        "pass 00",
        "size 70 1279",
        "pass 17",
        "size 70 1247",
        "pass 17",
        "size 70 1246",
        "pass 17",
        "size 40 3000",
        "view 0 0 0 1 0 1480",
        "pass 17",
        "pass 17 @pending",
        "repaint",
        "size 40 8192",
        "view 0 0 0 1 0 4070",
        "pass 17"}},
      {"abandoned passes",
       7,
       {"size 80 80", "view 0 0 0 1 0 0", "pass 17", "view 0 0 0 1 10 5", "pass 17 @pending",
        "pass 17 @0", "pass 17 @1", "pass 17 @2", "pass 17 @3", "pass 17 @5", "pass 17 @9",
        "pass 17 @14", "pass 07 @2", "pass 00", "pass 17 @30", "pass 17"}},
      {"abandoned passes with a resize, then repaints",
       8,
       {"size 120 90", "view 0 0 0 1 0 0", "pass 17", "size 20 20", "pass 17 @pending", "repaint",
        "size 120 90", "pass 17 @pending", "repaint", "pass 17", "size 300 200", "pass 17 @0",
        "repaint", "size 121 91", "pass 17 @pending", "repaint", "pass 26", "repaint"}},
      {"abandoned pass followed by a kept buffer",
       9,
       {"size 80 60", "view 0 0 0 1 0 0", "pass 17", "view 0 0 0 1 5 5", "pass 17 @1", "pass 26",
        "pass 17 @2", "light 1 1 1", "pass 26", "pass 17"}},
      {"empty scene and overdrawn windows",
       10,
       {"size 60 60", "view 0 0 0 1 0 0", "pass 17", "empty", "pass 17", "scribble 123456",
        "pass 03", "pass 00", "empty", "bg 00ff00", "pass 26", "repaint", "pass 17"}},
      {"kept buffer on the first pass",
       11,
       {"size 64 64", "view 0 0 0 1 0 0", "pass 26", "pass 17", "pass 26"}},
      {"window shrunk and grown back between passes",
       13,
       {"size 100 100", "view 0 0 0 1 0 0", "pass 17", "size 50 40", "size 100 100", "pass 17",
        "size 100 30", "size 100 100", "pass 03", "pass 00", "size 10 100", "size 100 100",
        "pass 26"}},
      {"black background, window shrunk and grown back",
       14,
       {"bg 000000", "size 100 100", "view 0 0 0 1 0 0", "pass 17", "size 100 60", "size 100 100",
        "pass 26", "size 99 100", "size 100 100", "pass 00", "bg 807060", "pass 17"}},
      {"extreme zooms and pans",
       15,
       {"size 70 60",
        "view 0 0 0 1 0 0",
        "pass 17",
        "view 0 0 0 1e9 0 0",
        "pass 17",
        "view 0 0 0 3e9 0 0",
        "pass 17",
        "view 10 20 30 2e10 0 0",
        "pass 07",
        "pass 00",
        "view 0 0 0 1e-9 0 0",
        "pass 17",
        "view 0 0 0 0 0 0",
        "pass 17",
        "pass 26",
        "view 0 0 0 1 1e12 -1e12",
        "pass 17",
        "view 0 0 0 1 -3e9 0",
        "pass 03",
        "pass 00",
        "view 0 0 0 1 0 0",
        "pass 17"}},
      {"buffers of another shape but the same byte size",
       16,
       // 32 x 1120 and 384 x 96 frame buffers take the same bytes, and so do the 544 x 32 and
       // 32 x 576 pictures: no reallocation tells the shapes apart.
       {"size 20 1100",     "view 0 0 0 1 0 -500",
        "pass 17",          "size 360 70",
        "view 0 0 0 1 0 0", "pass 17",
        "size 20 1100",     "pass 26",
        "pass 17",          "size 520 20",
        "pass 17",          "size 20 560",
        "pass 17 @pending", "repaint",
        "size 520 20",      "pass 17 @pending",
        "repaint",          "pass 03",
        "size 20 560",      "pass 26",
        "repaint"}},
      {"very wide windows",
       17,
       {"size 8192 40", "view 0 0 0 1 -4000 0", "pass 17", "view 0 0 0 1 4070 0", "pass 17",
        "size 8191 33", "pass 03", "pass 00", "size 8192 40", "pass 26"}},
      {"one-pixel splats and large zoom",
       12,
       {"size 100 100", "view 0 0 0 0.5 0 0", "pass 17", "view 0 0 0 0.98 0 0", "pass 17",
        "view 0 0 0 0.995 0 0", "pass 17", "view 0 0 0 3.7 -10 -10", "pass 17",
        "view 45 45 45 5 0 0", "pass 07", "pass 00"}},
  };
  return sequences;
}

TEST_P(ReferenceRenderTest, HandPickedSequencesOnHandBuiltScenesMatchTheReference) {
  int passes = 0, abandoned = 0, partial = 0;
  for (const HandPicked& sequence : HandPickedSequences()) {
    for (bool odd : {false, true}) {
      auto scene = MakeScene(sequence.sceneSeed, odd);
      Rig rig(scene->view, scene->pivot, 60, 50);
      rig.Run(sequence.commands, std::string(sequence.name) + (odd ? " (odd objects)" : ""));
      passes += rig.passes();
      abandoned += rig.abandoned();
      partial += rig.partial();
    }
  }
  std::printf(
      "hand-picked sequences on hand-built scenes: %d passes compared (%d abandoned, %d cut "
      "short)\n",
      passes, abandoned, partial);
}

TEST_P(ReferenceRenderTest, RandomSequencesOnHandBuiltScenesMatchTheReference) {
  int passes = 0, failures = 0, abandoned = 0, partial = 0;
  for (uint32_t seed = 1; seed <= 120 / SequenceShare && failures < 3; ++seed) {
    auto scene = MakeScene(seed * 7919u, seed % 3 == 0);
    const int32_t slots = scene->view.scene.count.load();
    Rig rig(scene->view, scene->pivot, 60, 50);
    if (!rig.Run(RandomSequence(seed, 70, SmallSizes, slots, 60.0f),
                 "random sequence " + std::to_string(seed))) {
      ++failures;
    }
    passes += rig.passes();
    abandoned += rig.abandoned();
    partial += rig.partial();
  }
  std::printf(
      "random sequences on hand-built scenes: %d passes compared (%d abandoned, %d cut "
      "short)\n",
      passes, abandoned, partial);
}

// ---------------------------------------------------------------------------------------------
// The start-up clock.

TEST_P(ReferenceRenderTest, HandPickedSequencesOnTheClockMatchTheReference) {
  ViewState& view = StartupView();
  const std::vector<std::string> commands = {"size 400 300",
                                             "view 15 -15 0 1 0 0",
                                             "pass 17",
                                             "pass 17",
                                             "turn 2 -90",
                                             "turn 3 30",
                                             "pass 17",
                                             "spin 1 45",
                                             "pass 17",
                                             "view 25 -10 5 1 0 0",
                                             "pass 07",
                                             "pass 00",
                                             "view 25 -10 5 1.6 40 -30",
                                             "pass 03",
                                             "pass 00",
                                             "light 0.6 0.6 0.5",
                                             "pass 26",
                                             "lamp 1.8",
                                             "pass 36",
                                             "bg 102030",
                                             "pass 17",
                                             "size 256 240",
                                             "pass 17",
                                             "size 255 239",
                                             "pass 17",
                                             "size 640 480",
                                             "pass 26",
                                             "view 60 70 0 0.5 0 0",
                                             "pass 07 @3",
                                             "pass 07 @9",
                                             "pass 00 @1",
                                             "pass 00",
                                             "view 180 0 0 1 300 0",
                                             "pass 17",
                                             "view 0 0 0 2 0 0",
                                             "pass 17 @pending",
                                             "repaint",
                                             "size 300 1300",
                                             "view 0 0 0 2 0 500",
                                             "pass 17",
                                             "view 0 0 0 2 0 540",
                                             "pass 03",
                                             "pass 00",
                                             "size 640 480",
                                             "pass 17 @2",
                                             "repaint",
                                             "pass 17 @60",
                                             "pass 17",
                                             "empty",
                                             "pass 17"};
  Rig rig(view, view.pivot, 100, 100);
  rig.Run(commands, "clock");
  std::printf(
      "hand-picked sequence on the clock: %d passes compared (%d abandoned, %d cut short)\n",
      rig.passes(), rig.abandoned(), rig.partial());
}

TEST_P(ReferenceRenderTest, RandomSequencesOnTheClockMatchTheReference) {
  ViewState& view = StartupView();
  int passes = 0, failures = 0, abandoned = 0, partial = 0;
  for (uint32_t seed = 1; seed <= 16 / SequenceShare + 1 && failures < 2; ++seed) {
    Rig rig(view, view.pivot, 100, 100);
    if (!rig.Run(RandomSequence(1000 + seed, 60, ClockSizes, 4, 250.0f),
                 "random clock sequence " + std::to_string(seed))) {
      ++failures;
    }
    passes += rig.passes();
    abandoned += rig.abandoned();
    partial += rig.partial();
  }
  // Later tests see the clock as it was built.
  for (VoxelObject& object : StartupObjects) object.model = MatIdentity();
  std::printf("random sequences on the clock: %d passes compared (%d abandoned, %d cut short)\n",
              passes, abandoned, partial);
}

// ---------------------------------------------------------------------------------------------
// A request from another thread at a moment of its own: the window must show what the
// reference shows for one of the points at which the request can have been seen.

TEST_P(ReferenceRenderTest, RequestFromAnotherThreadShowsAPictureOfTheReference) {
  auto scene = MakeScene(4242, false);
  Rig rig(scene->view, scene->pivot, 70, 60);
  ASSERT_TRUE(rig.Run({"view 10 10 0 1 0 0", "pass 17"}, "start"));
  std::mt19937 random(99);
  rig.renderer().requestProbe = nullptr;
  int matched = 0, abandoned = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const RECTL rect = rig.window().Rect();
    scene->view.viewMatrix = ComposedView(scene->pivot, rect, float(trial * 7 % 50),
                                          float(trial * 3 % 40), float(trial), 1.0f, 0, 0);
    const uint32_t flags = trial % 3 == 0 ? 0x07 : 0x17;
    const int refine = flags == 0x07 ? 1 : 0;
    const int delay = std::uniform_int_distribution<int>(0, 400)(random);
    std::atomic<bool> started{false};
    RedrawFlags.store(0);
    std::thread requester([&] {
      started.store(true);
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
      while (std::chrono::steady_clock::now() < until) {
      }
      RedrawFlags.fetch_or(RF_REPAINT);
    });
    while (!started.load()) {
    }
    const int actual = DirectPass(rig.renderer(), scene->view, rect, flags, refine != 0);
    requester.join();
    RedrawFlags.store(0);

    const ReferenceLighting lighting{CopyLightDirection(), LoadLampBrightness(),
                                     LoadBackgroundColour()};
    // Every point at which the request can have been noticed, and none.
    bool found = false;
    for (int check = -1; check < 200 && !found; ++check) {
      ReferenceRenderer candidate = rig.reference();
      ReferenceRequest request;
      if (check >= 0) {
        request.when = ReferenceRequest::When::atCheck;
        request.check = check;
      }
      const int expected = candidate.Pass(scene->view, rect, flags, refine, lighting, request);
      if (check >= 0 && int(candidate.Checks().size()) <= check) break;
      if (expected == actual && CompareWindow(rig.window().window(), candidate.window).empty()) {
        found = true;
        abandoned += check >= 0;
        rig.reference() = candidate;
      }
    }
    ASSERT_TRUE(found) << "trial " << trial << ": no point of arrival explains the picture";
    ++matched;
  }
  std::printf("requests from another thread: %d passes matched, %d of them abandoned\n", matched,
              abandoned);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Review: the render pass beside the window thread and the start-up worker. Run under
// ThreadSanitizer, these show that a pass reads nothing that those threads write without the
// drawing thread's locks: the worker registers the shade tables of objects it is still building,
// the clock rewrites model matrices under the view lock, and requests arrive at any time.

TEST_P(ReferenceRenderTest, PassesBesideObjectBuildsClockAndRequestsShareNothingUnlocked) {
  auto scene = MakeScene(777, false);
  auto renderer = std::make_unique<Renderer>();
  HeadlessRenderWindow window(*renderer, 90, 70);
  scene->view.viewMatrix = ComposedView(scene->pivot, window.Rect(), 20, 10, 0, 1, 0, 0);
  std::atomic<bool> stop{false};
  // Objects built and dropped as the start-up worker does, with ids no pass draws.
  std::thread builder([&] {
    for (int i = 0; !stop.load(); ++i) {
      VoxelObject built(200 + i % 40, 0x123456, 8, 8, 2);
    }
  });
  // The clock turning the first object under the view lock.
  std::thread clock([&] {
    VoxelObject* object = scene->view.scene.items[0];
    for (int i = 0; !stop.load(); ++i) {
      std::lock_guard<std::mutex> guard(ViewLock());
      object->model = MatMultiply(MatRotateZ(i * 0.01), MatTranslate(Vec3{1, 2, 0}));
    }
  });
  // Requests now and then.
  std::thread requester([&] {
    for (int i = 0; !stop.load(); ++i) {
      if (i % 64 == 0) RedrawFlags.fetch_or(RF_REPAINT);
      std::this_thread::yield();
    }
  });
  int shown = 0;
  for (int pass = 0; pass < 300; ++pass) {
    RedrawFlags.store(0);
    shown += DirectPass(*renderer, scene->view, window.Rect(), pass % 5 == 4 ? 0x26 : 0x17,
                        pass % 3 == 0) == 0;
  }
  stop.store(true);
  builder.join();
  clock.join();
  requester.join();
  RedrawFlags.store(0);
  EXPECT_GT(shown, 0);
}

// The splat of an enormous zoom is wider and higher than any buffer, not a wrapped-around
// negative size (which left pixels outside the recorded coverage, so that the next clear
// missed them).
TEST(RenderReview, SplatOfAnEnormousZoomCoversEveryBufferWithoutOverflow) {
  for (float zoom : {1e9f, 3e9f, 1e12f, 1e30f}) {
    const SplatSize splat =
        ComputeSplatSize(Vec3{zoom, 0, 0}, Vec3{0, zoom, 0}, Vec3{0, 0, zoom}, 4.0f);
    EXPECT_FALSE(splat.onePixel);
    EXPECT_GE(splat.width, 1 << 29) << zoom;
    EXPECT_GE(splat.height, 1 << 29) << zoom;
    // Anchor + size stays within int32 for every anchor left of or below the buffer's edge.
    EXPECT_LE(int64_t{splat.width} + INT32_MAX / 3, INT32_MAX) << zoom;
  }
}

}  // namespace
