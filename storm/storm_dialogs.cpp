/*
 * Predicts what the dialogs show and store, and holds the running program against it. Opening a
 * dialog sets the model's modal state, which decides the window that later lookups search for. For
 * the lighting dialog it also fills the model's field texts, and closing with OK turns those texts
 * into the model's settings.
 */
#include "storm/storm_dialogs.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "platform/win/win.h"
#include "resources/resources.h"

namespace {

constexpr ULONG BrightnessField = 100;
constexpr ULONG ColourField = 101;
constexpr size_t FieldReadLimit = 80;  // what the dialog reads of a field

// The fields' first texts: the brightness with "%.3f", the colour in hexadecimal.
std::string BrightnessText(float brightness) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(brightness));
  return text;
}

std::string ColourText(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(colour));
  return text;
}

// The dialog's rules for OK: the first 80 characters of each field read as a number (the
// last value read stays when it is not one), then brought into range.
void StoreAsOkWould(StormModel& model) {
  const std::string brightness = model.brightnessText.substr(0, FieldReadLimit);
  if (std::optional<float> value = ScanBrightness(brightness.c_str())) {
    model.scratchBrightness = *value;
  }
  // The negated comparison also catches NaN, which would pass a plain "less than" test. The limits
  // change the scratch value itself, so an unreadable text after 900 gives 255, not 900.
  if (!(model.scratchBrightness > 0.001f)) model.scratchBrightness = 0.001f;
  if (model.scratchBrightness > 255.0f) model.scratchBrightness = 255.0f;
  model.brightness = model.scratchBrightness;
  const std::string colour = model.colourText.substr(0, FieldReadLimit);
  if (std::optional<int32_t> value = ScanColour(colour.c_str())) model.scratchColour = *value;
  if (model.scratchColour <= 1) model.scratchColour = 1;
  // Too large a colour is replaced, not cut to the limit: 0x1000000 becomes 0x101010, while 0 and
  // negative values become 1.
  if (model.scratchColour > 0xFFFFFF) model.scratchColour = 0x101010;
  model.colour = static_cast<uint32_t>(model.scratchColour);
}

}  // namespace

HWND OpenStormDialog(StormContext& context) {
  // Every state but lightingDialog looks for the product dialog, so model.modal must be set first.
  const ULONG id =
      context.model.modal == StormModal::lightingDialog ? ID_LIGHTING_DIALOG : ID_PRODUCT_DIALOG;
  return context.host().findWindow(HostWindowKind::dialog, id);
}

namespace {

std::string FieldText(HWND dialog, ULONG id) {
  char text[128] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

}  // namespace

bool ExpectStormDialog(StormContext& context, StormModal modal) {
  StormModel& model = context.model;
  model.modal = modal;
  HWND dialog = OpenStormDialog(context);
  if (!dialog || !WinIsWindowVisible(dialog)) {
    return context.fail(modal == StormModal::lightingDialog
                            ? "the lighting dialog did not open"
                            : "the product information did not open");
  }
  if (modal == StormModal::productDialog) {
    if (FieldText(dialog, 264) != "1.00.3")
      return context.fail("the product information shows no version");
    return true;
  }
  // Brightness 1 gives "1.000" and colour 0x00807060 gives "807060". These texts are also what OK
  // reads if nothing is typed.
  model.brightnessText = BrightnessText(model.brightness);
  model.colourText = ColourText(model.colour);
  if (FieldText(dialog, BrightnessField) != model.brightnessText ||
      FieldText(dialog, ColourField) != model.colourText) {
    return context.fail("the lighting dialog opened with \"" + FieldText(dialog, BrightnessField) +
                        "\" and \"" + FieldText(dialog, ColourField) + "\" instead of \"" +
                        model.brightnessText + "\" and \"" + model.colourText + "\"");
  }
  return true;
}

bool SettleStormDialog(StormContext& context, bool pressedOk) {
  StormModel& model = context.model;
  // Still open: the model keeps its state and texts for the next event.
  if (OpenStormDialog(context)) return true;
  // Must come before the reset below, which clears the modal state tested here.
  if (model.modal == StormModal::lightingDialog && pressedOk) StoreAsOkWould(model);
  model.modal = StormModal::none;
  ++context.tally.dialogsClosed;
  return true;
}
