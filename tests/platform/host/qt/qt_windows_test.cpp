// What a person sees of the windows the services describe: widgets made, titled and placed,
// the menu bar with its mnemonics, and the windows' pixels exactly as drawn.
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

using QtWindows = QtHostTest;

TEST_F(QtWindows, AFrameIsATopLevelWindowTitledAndPlacedAsTheServicesSay) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(WinSetWindowText(frame, "Quorb"));
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 100, 50, 400, 300, SWP_MOVE | SWP_SIZE));
  pump();
  const auto shown = QtShown(host(), frame);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->topLevel);
  EXPECT_TRUE(shown->visible);
  EXPECT_EQ(shown->title, "Quorb");
  // The services' y counts up from the bottom of the screen.
  EXPECT_EQ(shown->x, 100);
  EXPECT_EQ(shown->y, screenHeight() - 350);
  EXPECT_EQ(shown->width, 400);
  EXPECT_EQ(shown->height, 300);
  // The client fills the frame below the menu bar, whose height the services took from Qt.
  const LONG menuBar = host().metrics().menuBarHeight;
  EXPECT_GT(menuBar, 10);
  const auto inside = QtShown(host(), client);
  ASSERT_TRUE(inside.has_value());
  EXPECT_FALSE(inside->topLevel);
  EXPECT_EQ(inside->x, 0);
  EXPECT_EQ(inside->y, menuBar);
  EXPECT_EQ(inside->width, 400);
  EXPECT_EQ(inside->height, 300 - menuBar);
}

TEST_F(QtWindows, TheMenuBarShowsTheMenuWithTildeMnemonicsAndLiteralAmpersands) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  pump();
  const auto entries = QtMenuBarEntries(host(), frame);
  auto entry = [&](const std::string& path) {
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const QtMenuEntry& e) { return e.path == path; });
    return found == entries.end() ? QtMenuEntry{"(missing) " + path, "", "", "", 0} : *found;
  };
  EXPECT_EQ(entry("&View").mnemonic, "Alt+V");
  EXPECT_EQ(entry("E&xit").id, 257u);
  EXPECT_EQ(entry("E&xit").mnemonic, "Alt+X");
  EXPECT_EQ(entry("&View/&Standart/Turn &over").id, 320u);
  // "Zoom&Pan" shows its ampersand and underlines nothing.
  EXPECT_EQ(entry("&View/Zoom&&Pan").id, 341u);
  EXPECT_EQ(entry("&View/Zoom&&Pan").mnemonic, "");
  EXPECT_EQ(entry("&View/&Light/TopRight").id, 331u);
  EXPECT_EQ(entry("&Help/&Product Information").id, 263u);
  ASSERT_TRUE(QtChooseMenuItem(host(), frame, 313));
  pump();
  const auto commands = received(client, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].param1, 313);
  EXPECT_EQ(commands[0].param2, static_cast<MPARAM>(CMDSRC_MENU));
}

// Draws a pattern that tells every row and column apart, from another thread.
void DrawPattern(HWND window, LONG width, LONG height) {
  std::thread drawing([=] {
    HPS ps = WinGetPS(window);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        RECTL pixel{x, y, x + 1, y + 1};
        WinFillRect(ps, &pixel, static_cast<LONG>((x * 4) << 16 | (y * 4) << 8 | ((x ^ y) & 0xFF)));
      }
    }
    WinReleasePS(ps);
  });
  drawing.join();
}

// Pixels of the grab that differ from the window's surface, counted by the surface's rows.
int DifferingFromTheSurface(Host& host, HWND window, LONG width, LONG height) {
  int grabbedWidth = 0, grabbedHeight = 0;
  const std::vector<uint32_t> grabbed = QtGrab(host, window, &grabbedWidth, &grabbedHeight);
  if (grabbedWidth != width || grabbedHeight != height) return -1;
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  std::lock_guard<std::mutex> guard(surface->mutex());
  int differing = 0;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      // The grab's first row is the surface's top row.
      if (grabbed[static_cast<size_t>(height - 1 - y) * width + x] != surface->pixel(x, y))
        ++differing;
    }
  }
  return differing;
}

TEST_F(QtWindows, AWindowShowsItsPixelsExactlyLowerLeftAlignedAndRepaintsOnlyWhatChanged) {
  const LONG width = 61, height = 47;
  HWND window = makeWindow(HWND_DESKTOP, 30, 40, width, height);
  ASSERT_NE(window, nullptr);
  DrawPattern(window, width, height);
  pump();
  // -1: the grab has another size than the window.
  EXPECT_EQ(DifferingFromTheSurface(host(), window, width, height), 0);
  // Three pixels near the bottom-left corner: only their area is painted again.
  std::thread drawing([&] {
    HPS ps = WinGetPS(window);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL few{2, 1, 5, 2};
    WinFillRect(ps, &few, 0x00FFFFFF);
    WinReleasePS(ps);
  });
  drawing.join();
  pump();
  const auto painted = QtLastPaintedArea(host(), window);
  ASSERT_TRUE(painted.has_value());
  EXPECT_EQ(*painted, (std::vector<int>{2, height - 2, 3, 1}));
  int grabbedWidth = 0, grabbedHeight = 0;
  const std::vector<uint32_t> after = QtGrab(host(), window, &grabbedWidth, &grabbedHeight);
  EXPECT_EQ(after[static_cast<size_t>(height - 2) * width + 3], 0x00FFFFFFu);
}

// A pattern in which every seed gives every pixel another value (the blue byte differs).
uint32_t PatternPixel(LONG x, LONG y, uint32_t seed) {
  return ((x * 5 + seed) & 0xFF) << 16 | ((y * 3 + seed * 7) & 0xFF) << 8 | ((x ^ y ^ seed) & 0xFF);
}

// Writes the pattern into every pixel of the window's surface, as drawing code does, and then
// tells of the told rectangles only: the rest changes without the host hearing of it.
void WriteSurface(HWND window, uint32_t seed, const std::vector<RECTL>& told) {
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  {
    std::lock_guard<std::mutex> guard(surface->mutex());
    for (int32_t y = 0; y < surface->height(); ++y) {
      for (int32_t x = 0; x < surface->width(); ++x) surface->row(y)[x] = PatternPixel(x, y, seed);
    }
  }
  for (const RECTL& rect : told) surface->notifyChanged(rect);
}

// Pixels of what the screen shows of the window that are not expected(x, y), in the
// services' coordinates; -1 when nothing could be read back at the window's size.
int ShownDiffering(Host& host, HWND window, LONG width, LONG height,
                   const std::function<uint32_t(LONG, LONG)>& expected) {
  int shownWidth = 0, shownHeight = 0;
  const std::vector<uint32_t> shown = QtShownPixels(host, window, &shownWidth, &shownHeight);
  if (shownWidth != width || shownHeight != height) return -1;
  int differing = 0;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      if (shown[static_cast<size_t>(height - 1 - y) * width + x] != expected(x, y)) ++differing;
    }
  }
  return differing;
}

bool Inside(const RECTL& rect, LONG x, LONG y) {
  return x >= rect.xLeft && x < rect.xRight && y >= rect.yBottom && y < rect.yTop;
}

// A paint of parts brings exactly those parts into what the screen shows and leaves the rest
// as the last paint left it (also between two parts apart), wherever the widget lies in its
// top level and under a child window.
TEST_F(QtWindows, APaintOfPartsBringsThemExactlyAndLeavesTheRestAsItWas) {
  enum class Place { topLevel, frameClient, underAChild };
  const struct {
    const char* name;
    Place place;
    std::vector<RECTL> parts;
  } cases[] = {
      {"a top-level window", Place::topLevel, {{7, 5, 40, 30}}},
      {"a frame's client, below the menu bar", Place::frameClient, {{7, 5, 40, 30}}},
      {"a window with a child window over the part", Place::underAChild, {{7, 5, 40, 30}}},
      {"two parts apart", Place::topLevel, {{1, 2, 9, 6}, {45, 38, 60, 46}}},
      // Bands from the bottom up, each of the same rows from the left, as a presentation
      // tells its changed tiles; a frame's client, which on an X server puts them on a native
      // window of its own.
      {"bands of parts", Place::frameClient,
       {{0, 0, 8, 8}, {24, 0, 40, 8}, {50, 0, 61, 8}, {8, 8, 16, 20}, {32, 8, 61, 20},
        {3, 30, 61, 47}}},
  };
  const LONG width = 61, height = 47;
  const RECTL childRect{20, 10, 32, 25};  // in the window, overlapping the part
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    HWND window = nullptr;
    HWND child = nullptr;
    if (each.place == Place::frameClient) {
      HWND frame = makeFrame(&window);
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, width,
                                  height + host().metrics().menuBarHeight, SWP_SIZE));
    } else {
      window = makeWindow(HWND_DESKTOP, 30, 40, width, height);
    }
    ASSERT_NE(window, nullptr);
    pump();
    RECTL rect{};
    ASSERT_TRUE(WinQueryWindowRect(window, &rect));
    ASSERT_EQ(rect.xRight, width);
    ASSERT_EQ(rect.yTop, height);
    if (each.place == Place::underAChild) {
      child = makeWindow(window, childRect.xLeft, childRect.yBottom,
                         childRect.xRight - childRect.xLeft, childRect.yTop - childRect.yBottom);
      ASSERT_NE(child, nullptr);
      pump();
      WriteSurface(child, 99, {RECTL{0, 0, childRect.xRight - childRect.xLeft,
                                     childRect.yTop - childRect.yBottom}});
    }
    auto childPixel = [&](LONG x, LONG y) {
      return PatternPixel(x - childRect.xLeft, y - childRect.yBottom, 99);
    };
    auto inParts = [&](LONG x, LONG y) {
      return std::any_of(each.parts.begin(), each.parts.end(),
                         [&](const RECTL& part) { return Inside(part, x, y); });
    };
    WriteSurface(window, 1, {RECTL{0, 0, width, height}});
    const auto first = [&](LONG x, LONG y) {
      if (child && Inside(childRect, x, y)) return childPixel(x, y);
      return PatternPixel(x, y, 1);
    };
    // On an X server a native window's first paint waits for its exposure, which comes when
    // it comes.
    pumpUntil([&] { return ShownDiffering(host(), window, width, height, first) == 0; });
    EXPECT_EQ(ShownDiffering(host(), window, width, height, first), 0);
    // Every pixel changes; the host hears of the parts only.
    WriteSurface(window, 2, each.parts);
    const auto second = [&](LONG x, LONG y) {
      if (child && Inside(childRect, x, y)) return childPixel(x, y);
      return PatternPixel(x, y, inParts(x, y) ? 2 : 1);
    };
    pumpUntil([&] { return ShownDiffering(host(), window, width, height, second) == 0; });
    EXPECT_EQ(ShownDiffering(host(), window, width, height, second), 0);
    if (child) WinDestroyWindow(child);
  }
}

TEST_F(QtWindows, AfterEveryResizeTheWindowShowsItsPixelsExactlyWhereverTheyAreKept) {
  // Narrower, wider, lower and back: every row length the surface's memory takes in turn.
  struct Size {
    LONG width, height;
  };
  const Size sizes[] = {{61, 47}, {40, 47}, {90, 30}, {90, 64}, {61, 47}};
  HWND window = makeWindow(HWND_DESKTOP, 30, 40, sizes[0].width, sizes[0].height);
  ASSERT_NE(window, nullptr);
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_TRUE(WinSetWindowPos(window, HWND_TOP, 0, 0, size.width, size.height, SWP_SIZE));
    pump();
    DrawPattern(window, size.width, size.height);
    pump();
    EXPECT_EQ(DifferingFromTheSurface(host(), window, size.width, size.height), 0);
  }
}

TEST_F(QtWindows, TheStatusLineIsAChildDialogWithItsFieldsInTheSmallFontAndTextsFromAnyThread) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 600, 400, SWP_MOVE | SWP_SIZE));
  HWND status = WinLoadDlg(client, client, nullptr, 0, 600, nullptr);
  ASSERT_NE(status, nullptr);
  // Texts set from other threads reach the widgets; a burst shows its last text.
  std::thread writer([&] {
    for (int i = 0; i <= 100; ++i) WinSetDlgItemText(status, 603, std::to_string(i).c_str());
    WinSetDlgItemText(status, 601, "12:34:56");
  });
  writer.join();
  pump();
  const auto field = QtShown(host(), WinWindowFromID(status, 603));
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->text, "100");
  EXPECT_EQ(QtShown(host(), WinWindowFromID(status, 601))->text, "12:34:56");
  // Its dialog units come from the small font's real metrics, so the field holds a line.
  const HostFontMetrics small = host().fontMetrics("8.Helv");
  EXPECT_EQ(field->fontHeight, small.height);
  EXPECT_GE(field->height, small.height);
  const auto dialog = QtShown(host(), status);
  ASSERT_TRUE(dialog.has_value());
  EXPECT_FALSE(dialog->topLevel);
  EXPECT_TRUE(dialog->visible);
}

TEST_F(QtWindows, TheInnerFramesScrollBarsAreShownInTheStripsTheServicesLeaveOut) {
  HWND client = nullptr;
  makeFrame(&client);
  const ULONG flags = 0x10C0;
  HWND render = nullptr;
  HWND inner = WinCreateStdWindow(client, WS_VISIBLE, &flags, "Recorded", "", 0, 0, 0, &render);
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(WinSetWindowPos(inner, HWND_TOP, 0, 20, 300, 200, SWP_MOVE | SWP_SIZE));
  pump();
  const LONG bar = host().metrics().scrollBarWidth;
  const auto shown = QtShown(host(), render);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->x, 0);
  EXPECT_EQ(shown->y, 0);
  EXPECT_EQ(shown->width, 300 - bar);
  EXPECT_EQ(shown->height, 200 - bar);
  // The inner frame sits 20 pixels above the bottom of its parent.
  const auto frame = QtShown(host(), inner);
  RECTL parent{};
  ASSERT_TRUE(WinQueryWindowRect(client, &parent));
  EXPECT_EQ(frame->y, parent.yTop - 220);
}

}  // namespace
