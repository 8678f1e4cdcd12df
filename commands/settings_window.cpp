// The settings window and its pages.
//
// Sections: block access and field builders; the journal lines; page 0
// (screen); page 1 (switches); page 2 (layout) and the layer count; page 4
// (text defaults); the display options form; the tab window.
#include "commands/settings_window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/layer_selection.h"
#include "commands/main_screen.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "platform/files.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/tab_window.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

// Shows the stored settings as input forms and carries the answers back. Most editors copy
// parameter blocks into a local TBlocks, build fields from byte offsets, run the form, and then
// change the copy together with the matching globals before StoreBlocks writes both out. The text
// page works on TextJobHead in memory instead. RunSettingsDialog drives the pages: the selected
// tab decides which form runs, then the tab window takes over until it yields another tab or a
// negative one. The compensation page is reached only through this hook, which may stay null.
void (*CompensationSettingsPageHook)(uint8_t pageFlag, int mode) = nullptr;

namespace {
namespace settings_fields {

using TFields = TInputField[kInputFieldEntries];

constexpr int16_t kMsgWindowTitle = 287;
constexpr int16_t kMsgLayersHoldData = 626;
// Combined by OR with the field count in the byte handed to RunPage, so the low bits say how many
// fields are in use. A page that gains a field needs its count raised as well, for example 14 |
// pageFlag on the screen page.
constexpr uint8_t kPageFlag = kFormEndsOnOutsideClick;
constexpr int kCaptionLength = 29;
constexpr float kLeastGridStep = 0.0001f;

// --- block access and field builders ------------------------------------------------------------

struct TBlocks {
  uint8_t b0[kSettingsBlock0Size] = {};
  uint8_t b3[kSettingsBlock3Size] = {};
  uint8_t b71[kSettingsBlock71Size] = {};
  void Read() {
    GetParamBlock(0, b0, sizeof b0);
    GetParamBlock(3, b3, sizeof b3);
    GetParamBlock(71, b71, sizeof b71);
  }
};

// Copies bytes instead of casting the pointer because values sit at odd offsets such as 27 and 53,
// where a direct float access would be misaligned. T fixes how many bytes are taken, so it has to
// match the type used by Put at that offset.
template <typename T>
T Get(const uint8_t* block, int at) {
  T v;
  std::memcpy(&v, block + at, sizeof v);
  return v;
}
template <typename T>
void Put(uint8_t* block, int at, T v) {
  std::memcpy(block + at, &v, sizeof v);
}

// Writes the blocks into the settings and the settings file.
void StoreBlocks(const TBlocks& b, bool with71) {
  PutParamBlock(0, b.b0, sizeof b.b0);
  PutParamBlock(3, b.b3, sizeof b.b3);
  if (with71) PutParamBlock(71, b.b71, sizeof b.b71);
  SaveParamFileSafely();
}

std::string Caption(int16_t message, int length = kCaptionLength) { return GetMessageText(message, int16_t(-length)); }

// A stored number shown within the field's limits (a settings file may hold
// anything).
float Within(double v, float low, float high) {
  if (!std::isfinite(v)) return low;
  return float(std::clamp(v, double(low), double(high)));
}

TInputField Integer(int16_t message, double value, float low, float high, uint8_t width) {
  TInputField f;
  f.caption = Caption(message);
  f.kind = 'I';
  f.width = width;
  f.lowerLimit = low;
  f.upperLimit = high;
  f.value = Within(value, low, high);
  return f;
}

TInputField Real(int16_t message, double value, float low, float high, uint8_t decimals = 3) {
  TInputField f = MessageRealField(message, Within(value, low, high), low, high);
  f.caption = Caption(message);
  f.decimals = decimals;
  return f;
}

TInputField YesNo(int16_t message, bool on) {
  TInputField f;
  f.caption = Caption(message);
  f.kind = 'B';
  f.width = 5;
  f.lowerLimit = 0;
  f.upperLimit = 1;
  f.value = on ? 1.0f : 0.0f;
  return f;
}

// A choice field: option is 1-based; options are message numbers or texts.
TInputField Choice(int16_t message, int option, std::initializer_list<std::string> options) {
  TInputField f;
  f.caption = Caption(message);
  f.kind = 'A';
  f.width = 8;
  f.lowerLimit = 1;
  f.upperLimit = float(options.size());
  f.value = float(std::clamp<int>(option, 1, int(options.size())));
  NewFieldChoiceList(f.choiceList);
  int i = 1;
  for (const std::string& text : options) SetFieldChoiceOption(*f.choiceList, i++, text);
  return f;
}

// Walks the whole array, used entries or not, and clears each pointer after the delete so that no
// field is left with a dangling list.
void FreeChoiceLists(TFields& fields) {
  for (TInputField& f : fields) {
    delete f.choiceList;
    f.choiceList = nullptr;
  }
}

// Runs the form and frees the choice lists before returning. Callers may therefore still read
// values, limits and the result entry of the fields, but no longer the choice lists.
uint8_t RunPage(int16_t title, TFields& fields, uint8_t count) {
  uint8_t exitCode = 3;
  const uint8_t code = EditInputForm(GetMessageText(title, -kCaptionLength), fields, count, 0, 0, exitCode);
  FreeChoiceLists(fields);
  return code;
}

// The answer counts only when the form did not return 3 and the result entry, which the form
// shares with the fields in the same array, has width 1. Call it on the same array that went
// through RunPage.
bool Accepted(uint8_t code, const TFields& fields) { return code != 3 && fields[kInputResultEntry].width == 1; }

// Clamps to the field's own limits before rounding, so the result fits the byte or word it is
// stored in. The previous value is returned only for a non-finite entry and must be in the field's
// units: a choice stored from 0 passes stored + 1 and takes 1 off the result.
int Whole(const TInputField& f, int previous) {
  if (!std::isfinite(f.value)) return previous;
  return int(std::lround(std::clamp(double(f.value), double(f.lowerLimit), double(f.upperLimit))));
}
bool Yes(const TInputField& f) { return f.value == 1.0f; }
void SetBit(uint8_t& byte, int bit, bool on) { byte = on ? uint8_t(byte | (1u << bit)) : uint8_t(byte & ~(1u << bit)); }
bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }

std::string LayerFileOf(int n) { return plat::CurrentFolder() + "Layer" + std::to_string(n) + ".TMP"; }

}  // namespace settings_fields
}  // namespace

// The words are 16-bit patterns: 0xFFFF has every bit set, 0x3333 repeats two set and two clear
// bits, 0x7070 three set and five clear. Any other stored value keeps the pattern in force.
uint16_t LinePatternWord(uint8_t stored, uint16_t current) {
  using namespace settings_fields;
  switch (stored) {
    case 0: return 0xFFFF;
    case 1: return 0x3333;
    case 2: return 0x7070;
    default: return current;
  }
}

// Rounds and clamps while still a double, because converting an out-of-range double to an integer
// is undefined. Examples: 250 gives 1000, 1500.4 gives 1500, and a NaN or infinity gives 1000.
int32_t StoredFastDrawLimit(double value) {
  using namespace settings_fields;
  if (!std::isfinite(value)) return 1000;
  return int32_t(std::clamp(std::nearbyint(value), 1000.0, double(kFastDrawLimitMax)));
}

// --- the journal lines ----------------------------------------------------------------------------

void LogScreenSettings() {
  using namespace settings_fields;
  TBlocks b;
  b.Read();
  auto cut = [](std::string s) { return s.substr(0, std::min<size_t>(s.size(), 80)); };
  WriteJournalLine(9800, cut("EPar KA=" + std::to_string(b.b3[8]) + " SA=" + std::to_string(b.b3[9]) +
                             " EX=" + FormatThreeDecimals(Get<float>(b.b3, 0)) +
                             " EY=" + FormatThreeDecimals(Get<float>(b.b3, 4)) +
                             " CK=" + FormatThreeDecimals(Get<float>(b.b3, 53))));
  WriteJournalLine(9801, cut("EPar FR=" + FormatThreeDecimals(float(b.b3[57])) +
                             " FL=" + std::to_string(Get<uint16_t>(b.b3, 58)) +
                             " KT=" + FormatThreeDecimals(Get<float>(b.b0, 27))));
}

void LogSwitchSettings() {
  using namespace settings_fields;
  TBlocks b;
  b.Read();
  auto bit = [&](int byte, int n) { return std::to_string(Bit(b.b0[byte], n)); };
  WriteJournalLine(9802, "FPar LF=" + bit(100, 3) + " FS=" + bit(101, 2) + " FK=" + bit(101, 3) +
                             " KF=" + bit(101, 4));
}

// --- page 0: screen and drawing aids --------------------------------------------------------------

void EditScreenSettings(uint8_t& linePattern, uint8_t pageFlag, bool& screenChanged) {
  using namespace settings_fields;
  TBlocks b;
  b.Read();
  uint8_t* b3 = b.b3;
  TFields f;
  // The arc sampler caps the points per radian at ArcStepAngle.
  const float arcMax = std::clamp(std::floor(ArcStepAngle), 3.0f, 99.0f);
  f[0] = Integer(201, b3[8], 3, arcMax, 2);
  f[1] = Integer(202, b3[9], 2, 80, 2);
  f[2] = Choice(288, b3[52], {"   White", "White-Ln", "   LGray", "   Black"});
  f[3] = Real(586, Get<float>(b3, 0), 0, 100);
  f[4] = Real(587, Get<float>(b3, 4), 0, 100);
  f[5] = Real(438, Get<float>(b3, 53), 0, 99.99f);
  f[6] = Integer(416, b3[57], 0, 50, 3);
  f[7] = Integer(427, Get<int16_t>(b3, 58), -1, float(HighestLayer), 3);
  f[8] = Real(314, Get<float>(b.b0, 27), 0, 1);
  f[9] = Choice(627, b3[62] + 1, {Caption(2940, 8), Caption(2941, 8), Caption(3206, 8)});
  f[10] = Choice(2001, b3[13], {Caption(363, 8), Caption(2002, 8), Caption(364, 8)});
  f[11] = YesNo(1013, b3[82] == 1);
  f[12] = YesNo(1014, b3[83] == 1);
  f[13] = YesNo(2840, b3[84] == 1);
  const uint8_t code = RunPage(kMsgWindowTitle, f, uint8_t(14 | pageFlag));
  const bool store = Accepted(code, f);
  // The fields hold the stored values again after a cancel, so the working
  // values are set the same way in both cases.
  b3[8] = uint8_t(Whole(f[0], b3[8]));
  b3[9] = uint8_t(Whole(f[1], b3[9]));
  ArcResolutionWord = b3[8];
  ArcResolution = b3[9];
  SetArcPointLimits(ArcResolution);
  // Compared with the old byte before that byte is overwritten; swapping the two steps would hide
  // the change from the caller.
  const uint8_t scheme = uint8_t(Whole(f[2], b3[52]));
  if (scheme != b3[52]) screenChanged = true;
  b3[52] = scheme;
  for (int i = 0; i < 2; ++i) {
    const float kept = Get<float>(b3, 4 * i);
    // The field accepts 0, but a grid step must stay positive, so an entry of 0 becomes 0.0001.
    // The two steps are floats at offsets 0 and 4, hence 4 * i.
    const float step = std::max(TakenFieldValue(f[3 + i], kept), kLeastGridStep);
    if (step != kept) screenChanged = true;
    Put<float>(b3, 4 * i, step);
    (i == 0 ? TrackGridX : TrackGridY) = step;
  }
  CursorCircleRadius = TakenFieldValue(f[5], Get<float>(b3, 53));
  Put<float>(b3, 53, CursorCircleRadius);
  // The pixel radius follows from the radius just taken and the current view scale: 2.5 at a scale
  // of 4 gives 10. It is clamped to the 16-bit range before the cast, and set before
  // BuildCursorCircle is called.
  CursorCircleRadiusPx =
      uint16_t(std::clamp<double>(std::nearbyint(double(CursorCircleRadius) * ViewScaleX), 0, 65535));
  BuildCursorCircle();
  b3[57] = uint8_t(Whole(f[6], b3[57]));
  SnapRadius = b3[57];
  SnapLayerSelector = int16_t(Whole(f[7], Get<int16_t>(b3, 58)));
  Put<int16_t>(b3, 58, SnapLayerSelector);
  Put<float>(b.b0, 27, TakenFieldValue(f[8], Get<float>(b.b0, 27)));
  // The display switches in force, with the marking and start-point bits
  // the block keeps for itself.
  b3[10] = uint8_t((b3[10] & (16 | 32)) | (DisplayFlags & ~(16 | 32)));
  // Tests the byte merged just above, so the decision follows the display switches in force: view
  // kind 5 falls back to 2 when bit 1 is off.
  if (ViewKind == 5 && !(b3[10] & 2)) ViewKind = 2;
  // Stored from 0 but shown from 1, so 1 is added for the fallback and taken off the answer:
  // option 3 is stored as 2. The caller receives the stored form, which LinePatternWord expects.
  b3[62] = uint8_t(Whole(f[9], b3[62] + 1) - 1);
  linePattern = b3[62];
  b3[13] = uint8_t(Whole(f[10], b3[13]));
  SignalLevel = b3[13];
  b3[82] = Yes(f[11]);
  b3[83] = Yes(f[12]);
  b3[84] = Yes(f[13]);
  CheckToolRecords = b3[82];
  Check3DPoints = b3[83];
  HandlesSwitch = b3[84];
  if (!store) return;
  StoreBlocks(b, false);
  InitScreenPalette();
  LogScreenSettings();
}

// --- page 1: switches -----------------------------------------------------------------------------

bool EditSwitchSettings(uint8_t pageFlag) {
  using namespace settings_fields;
  TBlocks b;
  b.Read();
  uint8_t& byte100 = b.b0[100];
  uint8_t& byte101 = b.b0[101];
  TFields f;
  f[0] = YesNo(1084, Bit(byte100, 3));
  f[1] = YesNo(1099, Bit(byte101, 2));
  f[2] = YesNo(1100, Bit(byte101, 3));
  f[3] = YesNo(1853, Bit(byte101, 4));
  f[4] = YesNo(2329, Bit(byte100, 2));
  f[5] = Real(2884, Get<int32_t>(b.b0, 96), 1000, float(kFastDrawLimitMax), 0);
  f[6] = Choice(3136, b.b3[103] + 1, {Caption(269, 8), Caption(3137, 8), Caption(3138, 8)});
  f[7] = Choice(3212, b.b3[106] + 1, {Caption(3884, 8), Caption(3885, 8), Caption(3886, 8)});
  const uint8_t code = RunPage(1086, f, uint8_t(8 | pageFlag));
  // Unlike the other pages, this one looks only at the return code: with any code but 3 the fields
  // are stored, whatever the result entry holds.
  if (code == 3) return false;
  SetBit(byte100, 3, Yes(f[0]));
  SetBit(byte101, 2, Yes(f[1]));
  SetBit(byte101, 3, Yes(f[2]));
  SetBit(byte101, 4, Yes(f[3]));
  SetBit(byte100, 2, Yes(f[4]));
  // Clears bit 0 and bits 4 to 7 of the byte and leaves bits 1 to 3, two of which were set from
  // the form just above.
  byte100 &= uint8_t(~(1u | 0xF0u));
  FastDrawLimit = StoredFastDrawLimit(std::isfinite(f[5].value) ? f[5].value : Get<int32_t>(b.b0, 96));
  Put<int32_t>(b.b0, 96, FastDrawLimit);
  b.b3[103] = uint8_t(Whole(f[6], b.b3[103] + 1) - 1);
  b.b3[106] = uint8_t(Whole(f[7], b.b3[106] + 1) - 1);
  // Measured against the value in force, not the stored one, and before the next line replaces it.
  // This is what the caller gets back.
  const bool changed = b.b3[103] != PointDisplayOn;
  PointDisplayOn = b.b3[103];
  AnimationsOn = b.b3[106];
  StoreBlocks(b, false);
  LogSwitchSettings();
  return changed;
}

// --- page 2: layout and the layer count -----------------------------------------------------------

bool CheckLayerCountChange(int newCount) {
  using namespace settings_fields;
  const int h = HighestLayer;
  if (newCount > h) {
    if (newCount - 1 > h) {
      HighestLayer = uint8_t(std::min(newCount - 1, kMaxLayerNumber));
      for (int n = h + 1; n <= HighestLayer; ++n)
        if (!TestPlainFileExists(LayerFileOf(n))) CreateEmptyFile(LayerFileOf(n));
      // Works on a fresh copy so that only the count changes in block 3. A caller holding an older
      // copy must put the count into it too, or storing that copy would bring the old number back.
      uint8_t b3[kSettingsBlock3Size] = {};
      GetParamBlock(3, b3, sizeof b3);
      Put<int16_t>(b3, 60, int16_t(HighestLayer + 1));
      PutParamBlock(3, b3, sizeof b3);
    }
    return true;
  }
  // All files are checked before the first is deleted, so a refusal leaves every layer file in
  // place.
  for (int n = std::max(newCount, 0); n <= h; ++n)
    if (GetFileByteSizeQuiet(LayerFileOf(n)) > 0) return false;
  for (int n = std::max(newCount, 0); n <= h; ++n) DeleteFileIfExists(LayerFileOf(n));
  return true;
}

bool EditLayoutSettings() {
  using namespace settings_fields;
  TBlocks b;
  b.Read();
  uint8_t* b3 = b.b3;
  const int16_t count = Get<int16_t>(b3, 60);
  TFields f;
  f[0] = Integer(624, count, 16, 51, 2);
  f[1] = Choice(2226, b3[63], {"    Text", "    ICON", "Txt+ICON"});
  f[2] = YesNo(2577, b3[85] != 0);
  f[3] = YesNo(2578, b3[86] != 0);
  f[4] = YesNo(2792, Bit(b.b0[103], 0));
  f[5] = YesNo(2795, b.b0[104] != 0);
  f[6] = YesNo(2886, b3[88] != 0);
  f[7] = Integer(3112, Get<int16_t>(b3, 101), 0, 100, 3);
  f[8] = YesNo(3158, Get<int16_t>(b3, 104) == 1);
  f[9] = YesNo(3480, Get<int16_t>(b3, 107) == 1);
  f[10] = YesNo(377, b.b71[5] != 0);
  const uint8_t code = RunPage(625, f, uint8_t(11 | kPageFlag));
  if (!Accepted(code, f)) return false;
  const int newCount = Whole(f[0], count);
  // Comes before any change to the copy or the other globals, so a refused count drops the whole
  // form, including its other fields.
  if (!CheckLayerCountChange(newCount)) {
    ShowErrorText(GetMessageLine(kMsgLayersHoldData));
    return false;
  }
  HighestLayer = uint8_t(std::clamp(newCount - 1, 0, kMaxLayerNumber));
  if (CurrentLayer >= HighestLayer) {
    CurrentLayer = 0;
    Put<int16_t>(b3, 89, 0);
  }
  Put<int16_t>(b3, 60, int16_t(newCount));
  bool result = newCount != count;
  const uint8_t style = uint8_t(Whole(f[1], b3[63]));
  b3[63] = style;
  if (style != MenuBarStyle) {
    MenuBarStyle = style;
    result = true;
  }
  // Has to be worked out before the two bytes are overwritten; only a change in one of them lays
  // the screen out again.
  const bool layoutChanged = b3[85] != Yes(f[2]) || b3[86] != Yes(f[3]);
  b3[85] = Yes(f[2]);
  b3[86] = Yes(f[3]);
  SetBit(b.b0[103], 0, Yes(f[4]));
  b.b0[104] = Yes(f[5]);
  b3[88] = Yes(f[6]);
  Put<int16_t>(b3, 101, int16_t(Whole(f[7], Get<int16_t>(b3, 101))));
  Put<int16_t>(b3, 104, int16_t(Yes(f[8])));
  Put<int16_t>(b3, 107, int16_t(Yes(f[9])));
  b.b71[5] = Yes(f[10]);
  StoreBlocks(b, true);
  if (layoutChanged) {
    LayOutScreen();
    result = true;
  }
  return result;
}

// --- page 4: text defaults ------------------------------------------------------------------------

void EditTextDefaults(bool& changed) {
  using namespace settings_fields;
  TTextJobHead& h = TextJobHead;  // the head in memory
  ValidateTextNumberField(h);
  // The head is a packed record: its floats are copied by offset.
  struct TRange { size_t offset; int16_t caption; float low, high, scale; };
  // Each row ties a float in the head to its caption, its limits and a scale. Limits are in shown
  // units: a wordSpaceFactor of 0.5 appears as 50, and the limit of 10000 stands for a stored 100.
  static constexpr TRange kRanges[9] = {
      {offsetof(TTextJobHead, largerPercent), 340, 10, 1000, 1},
      {offsetof(TTextJobHead, smallerPercent), 341, 10, 1000, 1},
      {offsetof(TTextJobHead, raisePercent), 342, -100, 100, 1},
      {offsetof(TTextJobHead, lowerPercent), 343, -100, 100, 1},
      {offsetof(TTextJobHead, widenPercent), 344, 10, 1000, 1},
      {offsetof(TTextJobHead, italicSlant), 345, -45, 45, 1},
      {offsetof(TTextJobHead, spacingPercent), 346, 10, 300, 1},
      {offsetof(TTextJobHead, verticalSlant), 347, -45, 45, 1},
      {offsetof(TTextJobHead, wordSpaceFactor), 1512, 0, 10000, 100},
  };
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&h);
  TFields f;
  for (int i = 0; i < 9; ++i)
    f[i] = Real(kRanges[i].caption, double(Get<float>(bytes, int(kRanges[i].offset))) * kRanges[i].scale,
                kRanges[i].low, kRanges[i].high);
  f[9] = Integer(1909, h.numberField, -99999, 99999, 8);
  const uint8_t code = RunPage(339, f, uint8_t(10 | kPageFlag));
  if (!Accepted(code, f)) return;
  for (int i = 0; i < 9; ++i) {
    const int at = int(kRanges[i].offset);
    // The fallback is scaled like the field, so both are in shown units before the division. An
    // entry of 75 in the last row is stored as 0.75.
    const float shown = Get<float>(bytes, at) * kRanges[i].scale;
    Put<float>(bytes, at, float(double(TakenFieldValue(f[i], shown)) / kRanges[i].scale));
  }
  h.numberField = Whole(f[9], h.numberField);
  WriteTextJobHead(h, h.lineCount);
  changed = true;
  LogTextParameters();
}

// --- the display options form ---------------------------------------------------------------------

void EditDisplayOptions() {
  using namespace settings_fields;
  TBlocks b;
  b.Read();
  uint8_t* b3 = b.b3;
  TFields f;
  f[0] = YesNo(2577, b3[85] != 0);
  f[1] = Integer(3112, Get<int16_t>(b3, 101), 0, 100, 3);
  f[2] = Real(314, Get<float>(b.b0, 27), 0, 1);
  f[3] = YesNo(2886, b3[88] != 0);
  f[4] = Choice(3212, b3[106] + 1, {Caption(3884, 8), Caption(3885, 8), Caption(3886, 8)});
  const uint8_t code = RunPage(kMsgWindowTitle, f, 5);
  if (!Accepted(code, f)) return;
  const bool rulersChanged = b3[85] != Yes(f[0]);
  b3[85] = Yes(f[0]);
  Put<int16_t>(b3, 101, int16_t(Whole(f[1], Get<int16_t>(b3, 101))));
  Put<float>(b.b0, 27, TakenFieldValue(f[2], Get<float>(b.b0, 27)));
  b3[88] = Yes(f[3]);
  b3[106] = uint8_t(Whole(f[4], b3[106] + 1) - 1);
  AnimationsOn = b3[106];
  StoreBlocks(b, false);
  if (rulersChanged) {
    LayOutScreen();
    if (RepaintHook) RepaintHook();
  }
}

// --- the tab window -------------------------------------------------------------------------------

void RunSettingsDialog() {
  using namespace settings_fields;
  EraseMouseCursor();
  const uint8_t keptCursorMode = CursorMode;
  CursorMode = 4;
  PollMouseCursor();
  TTabWindow window;
  window.Title = GetMessageText(kMsgWindowTitle, -kCaptionLength);
  // Screen, drawing switches, layout, compensation, text, layers.
  const int16_t tabs[kTabCount] = {5980, 738, 817, 5981, 819, 820};
  for (int i = 0; i < kTabCount; ++i) window.TabCaptions[i] = GetMessageText(tabs[i], -kTabCaptionMax);
  OpenTabWindow(window);
  // Forms of the pages end on a redraw request so that the window can draw
  // itself again; the flag is given back on leaving, so that later forms
  // keep their input over a redraw.
  const uint8_t keptFormFlags = SettingsWindowFlags;
  SettingsWindowFlags |= 1;
  // 255 means the screen page has not run, since that page returns only 0 to 2; the dash pattern
  // is then left alone at the end.
  uint8_t linePattern = 255;
  bool screenChanged = false, textChanged = false;
  do {
    switch (window.SelectedTab) {
      case 0: EditScreenSettings(linePattern, kPageFlag, screenChanged); break;
      case 1: EditSwitchSettings(kPageFlag); break;
      case 2: EditLayoutSettings(); break;
      case 3:
        if (CompensationSettingsPageHook) CompensationSettingsPageHook(kPageFlag, 0);
        break;
      case 4: EditTextDefaults(textChanged); break;
      case 5: OpenLayerPanel(2, LayerVisible); break;
      default: break;
    }
    // Leaves the loop, not the function, so the flags, the tab window and the cursor mode are
    // still put back below.
    if (CloseRequested) break;
    if (RedrawRequested()) {
      // A redraw state above this one ends the dialog and is left standing. Otherwise the window
      // is closed and opened again with its tab kept, the request is cleared, and the loop runs
      // the same page once more without passing through RunTabWindow.
      if (RedrawState > kRedrawAfterRebuild) break;
      const int8_t selected = window.SelectedTab;
      CloseTabWindow(window);
      OpenTabWindow(window);
      window.SelectedTab = selected;
      RedrawState = 0;
    } else {
      RunTabWindow(window);
    }
  } while (window.SelectedTab >= 0);
  SettingsWindowFlags = keptFormFlags;
  CloseTabWindow(window);
  if (linePattern != 255) DashPattern = LinePatternWord(linePattern, DashPattern);
  CursorMode = keptCursorMode;
  if (RepaintHook) RepaintHook();
  CommandWord = 0;
}
