// The milling trace. Sections: settings and timing; the playback (tool
// outline, moves, keys); the menu.
#include "relief/machining/milling_trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/record_checks.h"
#include "platform/window.h"
#include "relief/core/relief_palette_windows.h"
#include "relief/machining/relief_view_menus.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "view/wide_lines.h"

// Plays a path file as a moving tool outline that leaves its track in the graphic window.
// RunMillingTraceMenu edits the stored settings and starts RunMillingTrace, which picks the tool,
// draws the background, loads the records as lines and hands them one by one to PlayRecord,
// looking at the keys after each. TTraceRun carries position, feed, depth, colour and outline
// between records. The outline is drawn in XOR mode, so a second drawing at the same place removes
// it, and the drawing order relies on that. TraceWaitedMs sums the waits of all runs and is not
// reset here.
double TraceWaitedMs = 0;

namespace {

constexpr int16_t kMsgTitle = 3360;
constexpr int16_t kMsgFactor = 3353;
constexpr int16_t kMsgThinTrack = 3354;
constexpr int16_t kMsgWideTrack = 3355;
constexpr int16_t kMsgRapidsJumped = 3356;
constexpr int16_t kMsgRapidsShown = 3357;
constexpr int16_t kMsgRelief = 697;
constexpr int16_t kMsgYes = 100;
constexpr int16_t kMsgNo = 101;
constexpr int16_t kMsgReliefMode = 1901;
constexpr int16_t kMsgLighting = 1037;
constexpr int16_t kMsgPalette = 1087;
constexpr int16_t kMsgTraceOk = 2040;
constexpr int16_t kMsgLayerTool = 1782;
constexpr int16_t kMsgFileTool = 1257;
constexpr int16_t kMsgNothingToPlay = 42;
constexpr int16_t kReliefModeTexts[7] = {1051, 1043, 270, 1052, 1053, 1054, 3149};
constexpr int kOutlineColour = 14;
constexpr int kRapidColour = 7;
constexpr int kFirstRecordsChecked = 500;
constexpr int kPanelWidth = 168;
constexpr uint8_t kKeyEsc = 27;

// The value is copied by memcpy because an offset in a byte block need not be aligned for an
// int16_t.
int16_t GetSetting(const uint8_t* block, int offset) {
  int16_t v;
  std::memcpy(&v, block + offset, 2);
  return v;
}
void PutSetting(uint8_t* block, int offset, int16_t v) { std::memcpy(block + offset, &v, 2); }

}  // namespace

// --- settings and timing -----------------------------------------------------------------

void LoadTraceSettings(TTraceSettings& s) {
  std::vector<uint8_t> b(kParamBlockSizes[kTraceSettingsBlock]);
  GetParamBlock(kTraceSettingsBlock, b.data(), uint16_t(b.size()));
  s.wideTrack = GetSetting(b.data(), kTraceOffsetWideTrack) == 1;
  s.showRapids = GetSetting(b.data(), kTraceOffsetShowRapids) == 1;
  s.withRelief = GetSetting(b.data(), kTraceOffsetWithRelief) == 1;
  s.reliefMode = std::clamp<int16_t>(GetSetting(b.data(), kTraceOffsetReliefMode), 0, 5);
  s.lighting = GetSetting(b.data(), kTraceOffsetLighting) == 1;
}

void StoreTraceSettings(const TTraceSettings& s) {
  std::vector<uint8_t> b(kParamBlockSizes[kTraceSettingsBlock]);
  // The block is read first, so that bytes other than these five settings are written back
  // unchanged.
  GetParamBlock(kTraceSettingsBlock, b.data(), uint16_t(b.size()));
  PutSetting(b.data(), kTraceOffsetWideTrack, s.wideTrack);
  PutSetting(b.data(), kTraceOffsetShowRapids, s.showRapids);
  PutSetting(b.data(), kTraceOffsetWithRelief, s.withRelief);
  PutSetting(b.data(), kTraceOffsetReliefMode, s.reliefMode);
  PutSetting(b.data(), kTraceOffsetLighting, s.lighting);
  PutParamBlock(kTraceSettingsBlock, b.data(), uint16_t(b.size()));
}

// The length covered in a tenth of a second, in the units that TraceWaitMs uses: speed 3 gives a
// step of 5, and a length of 5 at speed 3 gives 100 ms, as long as neither limit applies.
double TraceStepLength(double speed) { return std::max(speed, double(kTraceMinSpeed)) * 0.1 / 0.06; }

double TraceWaitMs(double speed, double length) {
  return std::min(length / std::max(speed, double(kTraceMinSpeed)) * 0.06 * 1000.0, kTraceMaxWaitMs);
}

int32_t TraceMoveParts(double distance, double speed) {
  // Distance 12 at speed 3 is 2.4 steps, cut to 2 and raised to 3 parts of 4 each, so no part is
  // longer than a step. The result is at least 1, which AnimateToolMove needs as it divides by it.
  const double count = std::trunc(distance / TraceStepLength(speed));
  // A distance that is not a number or absurdly long is one part: the file
  // is played, not trusted.
  if (!(count >= 1) || count > 1e6) return 1;
  return int32_t(count) + 1;
}

// --- the playback --------------------------------------------------------------------------

namespace {

// While a path is played, last is both the tool's position and the place where its outline stands
// on the screen; code that changes one must change the other.
struct TTraceRun {
  TVectorRecord last{kRecContourStart, 0, 0, 0};
  float feed = 0, depth = 0;
  TToolRecord tool{};
  std::vector<TVectorRecord> outline;
  int colour = 12;
  bool firstMove = true;
  bool wide = false;
  float factor = 1;
  bool stopped = false;
  TPopupFrame frame{};
};

// Drawing toggles the outline, so each removal must use the same outline and place as the drawing
// before it. The pen is left at the tool's centre.
void DrawToolOutline(const TTraceRun& run, float x, float y) {
  SetDrawColorAndMode(kXorMode, kOutlineColour);
  for (const TVectorRecord& r : run.outline) {
    if (r.type == kRecContourStart) MoveToWorldPoint(r.x + x, r.y + y);
    else LineToWorldPoint(r.x + x, r.y + y);
  }
  MoveToWorldPoint(x, y);
}

void WaitForTraceStep(double speed, double length) {
  const double t = TraceWaitMs(speed, length);
  // Very short waits are skipped and not counted, so the total holds just the delays really
  // requested.
  if (t < kTraceMinWaitMs) return;
  DelayMs(uint16_t(std::lround(t)));
  TraceWaitedMs += std::lround(t);
}

// The tool comes by value, so setting the plunge depth for this calculation does not touch the
// running tool. A radius of 2.6 at a view scale of 10 gives 26 pixels.
int PixelRadiusAtDepth(TToolRecord tool, float depth) {
  tool.plungeDepth = depth;
  return int(ComputeToolRadiusAtDepth(tool) * ViewScaleX);
}

void DrawTrackTo(const TTraceRun& run, bool wide, int colour, const TVectorRecord& from, float x, float y, float z) {
  if (wide) {
    // The whole segment gets the width that belongs to its end depth; a sloping cut changes width
    // because AnimateToolMove splits it into parts.
    DrawWideSegmentPx(from.x, from.y, x, y, PixelRadiusAtDepth(run.tool, z), colour);
  } else {
    SetDrawColorAndMode(kCopyMode, colour);
    MoveToWorldPoint(from.x, from.y);
    LineToWorldPoint(x, y);
  }
}

// Toggles the outline without removing an earlier one. At a new place this shows the tool; at its
// present place, as at a path end, it makes the tool disappear.
void PlaceTool(TTraceRun& run, uint8_t kind, float z, float x, float y) {
  MoveToWorldPoint(x, y);
  run.last = TVectorRecord{kind, x, y, z};
  DrawToolOutline(run, x, y);
}

// The outline is removed at the old place and shown at the new one, without track or delay. The
// contour start kind and z 0 make a following line point plunge first.
void JumpTool(TTraceRun& run, float x, float y) {
  DrawToolOutline(run, run.last.x, run.last.y);
  run.last = TVectorRecord{kRecContourStart, x, y, 0};
  DrawToolOutline(run, x, y);
}

void AnimateToolMove(TTraceRun& run, uint8_t kind, bool wide, int colour, double speed, float z, float x, float y) {
  // Depths below zero are taken as 0 before the distance is worked out, so the track width and the
  // travel time use the same z.
  if (z < 0) z = 0;
  const TVectorRecord from = run.last;
  const double dx = x - from.x, dy = y - from.y, dz = z - from.z;
  // The depth change counts as travel, so a plunge on the spot takes its time too.
  const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const int32_t parts = TraceMoveParts(distance, speed);
  TVectorRecord at = from;
  for (int32_t i = 1; i <= parts; ++i) {
    const double f = double(i) / parts;
    // Intermediate points are worked out from the start, not added up, and the last part takes the
    // exact target, so rounding cannot leave the tool beside its point.
    const float nx = i == parts ? x : float(from.x + dx * f);
    const float ny = i == parts ? y : float(from.y + dy * f);
    const float nz = i == parts ? z : float(from.z + dz * f);
    // The order matters: the outline is removed before the track is drawn and shown again
    // afterwards. Toggling it over a fresh track would leave its mark in the picture.
    DrawToolOutline(run, at.x, at.y);
    DrawTrackTo(run, wide, colour, at, nx, ny, nz);
    DrawToolOutline(run, nx, ny);
    WaitForTraceStep(speed, distance / parts);
    at = TVectorRecord{kind, nx, ny, nz};
  }
  run.last = TVectorRecord{kind, x, y, z};
}

void ShowTraceTool(const TTraceRun& run) {
  // All positions come from the panel frame, so OpenTracePanel must have run before. The button is
  // placed in character cells of 8 by 16 pixels.
  DrawToolPicture(run.frame.left + 8, run.frame.top + 34, run.frame.right - 8, run.frame.top + 130, 0, run.tool);
  DrawCellButton((run.frame.left + 8) / 8, (run.frame.top + 140) / 16, "Fakt:" + FormatRealText(8, 3, run.factor),
                 false, 274, 261);
}

void AskTraceFactor(float& factor) {
  uint8_t exitCode = 0;
  float value = factor;
  RunSpinValuePopup(GetMessageText(kMsgFactor, -39), ClientWidth() / 16 - 14, (MaxY + 1) / 32 - 1, false, value,
                    0.1f, 10.0f, 0.1f, 3, exitCode);
  // Other ways of leaving the popup keep the old factor. Both the menu and the '<' key during
  // playback come through here.
  if (exitCode == 2) factor = std::clamp(value, 0.1f, 10.0f);
}

// Called once after each record, so a long move plays to its end before Esc works, and a new
// factor applies from the next record on.
void CheckTraceKeys(TTraceRun& run) {
  if (CloseRequested) {
    run.stopped = true;
    return;
  }
  if (!PollKeyPressed()) return;
  const uint8_t key = ReadNextKey();
  if (key == kKeyEsc) {
    // The abort question (message 29); "Ja" sets error code 1 and notes the
    // abort in the journal.
    if (AskAbortQuestion() == 1) run.stopped = true;
  } else if (key == '<') {
    AskTraceFactor(run.factor);
    ShowTraceTool(run);
  }
}

bool IsProgramFolderName(const std::string& name) {
  std::string a = name, b = ProgramFolderName;
  while (!a.empty() && a.back() == '\\') a.pop_back();
  while (!b.empty() && b.back() == '\\') b.pop_back();
  // An empty name, or one of backslashes only, counts as the program folder, so RunMillingTrace
  // returns without a message. The casts are needed because toupper must not be given a negative
  // char.
  return a.empty() || (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
                         return std::toupper(uint8_t(p)) == std::toupper(uint8_t(q));
                       }));
}

void OpenTracePanel(TTraceRun& run, int16_t caption) {
  run.frame = TPopupFrame{};
  // The panel hangs at the right edge of the drawing area: with the edge at 1000 it starts at 832,
  // and its 10 lines make it 160 pixels high.
  run.frame.right = int16_t(std::min<int>(DrawingArea.x2, MaxX));
  run.frame.left = int16_t(std::max(0, run.frame.right - kPanelWidth));
  run.frame.top = int16_t(std::max<int>(DrawingArea.y1, 0));
  run.frame.lines = 10;
  run.frame.bottom = int16_t(run.frame.top + 16 * run.frame.lines);
  OpenPopupFrame(run.frame);
  DrawGreyDialogPanel(run.frame.left, run.frame.top, run.frame.right, GetMessageText(caption, -39), run.frame.bottom);
}

void PlayRecord(TTraceRun& run, const TVectorRecord& r, bool showRapids) {
  // The speed is fixed before the record is looked at, so a feed record takes effect with the
  // record after it.
  const double speed = double(run.feed) * run.factor;
  switch (r.type) {
    case kRecPathEnd:
      // The second drawing at the present place removes the outline. The next contour start then
      // has nothing to remove, which is why firstMove is set again.
      PlaceTool(run, kRecContourStart, run.last.z, run.last.x, run.last.y);
      run.firstMove = true;
      break;
    case kRecLinePoint:
      // After a contour start the tool first goes straight down to the path depth on the spot,
      // then along the line. A 3D point has no such step and is approached directly at its own z.
      if (run.last.type == kRecContourStart)
        AnimateToolMove(run, kRecLinePoint, run.wide, run.colour, speed, run.depth, run.last.x, run.last.y);
      AnimateToolMove(run, kRecLinePoint, run.wide, run.colour, speed, run.depth, r.x, r.y);
      break;
    case kRec3DPoint:
      AnimateToolMove(run, kRec3DPoint, run.wide, run.colour, speed, r.z, r.x, r.y);
      break;
    case kRecContourStart:
    case kRecAltContourStart:
      // The first start of a path just shows the tool. Later ones run there as a thin line at
      // rapid speed, without the user's factor, or jump.
      if (run.firstMove) {
        run.firstMove = false;
        PlaceTool(run, kRecContourStart, 0, r.x, r.y);
      } else if (showRapids) {
        AnimateToolMove(run, kRecContourStart, false, kRapidColour, kTraceRapidSpeed, 0, r.x, r.y);
      } else {
        JumpTool(run, r.x, r.y);
      }
      break;
    case kRecLayer:
      // The layer number is brought into 0..HighestLayer before it is used to look up a colour.
      run.colour = MapLayerToColorIndex(std::clamp<int32_t>(int32_t(r.x), 0, HighestLayer));
      break;
    case 150: case 152: case 153: case 154: case 155:
      ReadToolHeaderRecord(r, run.tool);
      break;
    case kRecToolColour:
      ReadToolHeaderRecord(r, run.tool);
      run.colour = GetRecordColorIndex(r);
      break;
    case kRecToolFeed:
      ReadToolHeaderRecord(r, run.tool);
      run.feed = r.x;
      run.depth = r.y;
      break;
    case 157:
      ReadToolHeaderRecord(r, run.tool);
      // The new outline must not replace one still on the screen, as the old shape could then no
      // longer be removed; the path end before a tool change has already taken it off.
      run.outline = BuildToolOutline(run.tool);
      ShowTraceTool(run);
      break;
    default: break;
  }
}

void AddToolCircle(std::vector<TVectorRecord>& out, double r) {
  for (int i = 0; i <= 18; ++i) {
    // The step is 20 degrees in radians, so 18 steps make a full turn and point 18 falls on point
    // 0 to close the circle. The first point is a contour start, so no line leads to it from the
    // circle before.
    const double a = i * 0.34906585;
    out.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(r * std::cos(a)),
                                float(r * std::sin(a)), 0});
  }
}

}  // namespace

std::vector<TVectorRecord> BuildToolOutline(TToolRecord& tool) {
  std::vector<TVectorRecord> out;
  const double r = ComputeToolRadiusAtDepth(tool);
  // The shank circle is left out when it matches the cutting circle, because two equal circles in
  // XOR mode would cancel each other and the tool would be invisible.
  if (tool.shankRadius > 0 && std::fabs(tool.shankRadius - r) > 1e-6) AddToolCircle(out, tool.shankRadius);
  AddToolCircle(out, r);
  return out;
}

void RunMillingTrace(const std::string& fileName, int colour, bool wideTrack, bool showRapids, bool lighting,
                     int16_t reliefMode, bool withRelief, float factor) {
  if (IsProgramFolderName(fileName)) return;
  // A layer without a whole path record has nothing to play: said, and not
  // taken for a failing disk.
  if (GetFileByteSizeQuiet(fileName) < int64_t(kVectorRecordSize)) {
    ShowMessageNumber(kMsgNothingToPlay);
    return;
  }
  TTraceRun run;
  run.colour = colour;
  run.wide = wideTrack;
  run.factor = factor;
  // A file with tool records sets feed, depth and outline while it plays; any other file needs the
  // current layer's tool, which is checked before the window is changed.
  const bool layerTool = !CheckFileHasToolRecords(fileName);
  if (layerTool) {
    if (!IsCurrentToolUsable()) {
      ShowErrorText(CurrentToolFaultText());
      return;
    }
    ReadToolRecord(run.tool, CurrentLayer);
    run.feed = run.tool.feedXY;
    run.depth = -std::fabs(run.tool.plungeDepth);
    run.outline = BuildToolOutline(run.tool);
  }
  // The background comes before the panel and the tool, since drawing it later would cover them
  // and break the pairing of the XOR outlines.
  if (withRelief) RunPathFileVolumePreview(fileName, lighting, reliefMode);
  else ClearGraphicWindow();
  // Arcs and curves are played along the line points on them, as the
  // machine cuts them: neither as a chord nor as a move to the record's x, y.
  TVectorArray records;
  // A failed load may leave part of the records behind; they are freed, and the null test below
  // then reports error 4.
  if (!LoadRecordsAsLines(fileName, records)) FreeRecordArray(records);
  if (records.records == nullptr) {
    ErrorCode = 4;
    return;
  }
  SetFillBrush(kBrushDiagonalCross, colour);
  OpenTracePanel(run, layerTool ? kMsgLayerTool : kMsgFileTool);
  // For a file with its own tools the panel picture waits until record 157 completes the first
  // tool.
  if (layerTool) ShowTraceTool(run);
  for (int32_t i = 0; i < records.count && !run.stopped; ++i) {
    PlayRecord(run, records.records[i], showRapids);
    CheckTraceKeys(run);
  }
  FreeRecordArray(records);
  ClosePopupFrame(run.frame);
  // The last outline may have left the XOR mode on, which would spoil later drawing.
  SetRopCopy();
  // An error code already set is kept; an abort supplies 1 only where there is none.
  if (run.stopped && ErrorCode < 1) ErrorCode = 1;
  plat::TranscriptLine("trace|waited|" + std::to_string(std::llround(TraceWaitedMs)));
}

// --- the menu ---------------------------------------------------------------------------------

namespace {

std::string OnOff(int16_t caption, int16_t v) {
  return GetMessageText(caption, -39) + ": " + GetMessageText(v == 1 ? kMsgYes : kMsgNo, -39);
}

}  // namespace

void RunMillingTraceMenu(const std::string& fileName) {
  TTraceSettings s;
  LoadTraceSettings(s);
  float factor = 1.0f;
  // The height is taken once, so the menu reopens at the same place after each choice, even if the
  // mouse has moved.
  const int16_t menuY = int16_t(MouseY - kPopupLiftAboveMouse);
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(DrawingArea.x2);
    list.y = menuY;
    list.title = GetMessageText(kMsgTitle, -39);
    // The captions show current values and are rebuilt on each turn. Their order fixes the result
    // numbers, entry 0 giving result 1, so captions, names and switch cases must be changed
    // together.
    const std::string captions[8] = {
        GetMessageText(s.wideTrack == 1 ? kMsgWideTrack : kMsgThinTrack, -39),
        GetMessageText(s.showRapids == 1 ? kMsgRapidsShown : kMsgRapidsJumped, -39),
        GetMessageText(kMsgFactor, -39) + ": " + FormatRealText(0, 3, factor),
        OnOff(kMsgRelief, s.withRelief),
        GetMessageText(kMsgReliefMode, -39) + ": " + GetMessageText(kReliefModeTexts[s.reliefMode], -39),
        OnOff(kMsgLighting, s.lighting),
        GetMessageText(kMsgPalette, -39),
        GetMessageText(kMsgTraceOk, -39)};
    const char* names[8] = {"FrSpur", "_FSLEERWEGE", "_FSVORSCHUB", "Relief", "RasterCut", "RenderLicht",
                            "PaletteAusw", "OK"};
    for (int i = 0; i < 8; ++i) {
      list.captions[i] = captions[i];
      list.names[i] = names[i];
      list.states[i] = 1;
    }
    ShowPopupMenu(list);
    // Leaving the menu this way drops the changes, since settings are stored only with entry 8.
    // The factor is not stored at all and starts at 1 each time.
    if (list.result < 1 || list.result > 8 || CloseRequested) return;
    switch (list.result) {
      case 1: s.wideTrack = int16_t(1 - s.wideTrack); break;
      case 2: s.showRapids = int16_t(1 - s.showRapids); break;
      case 3: AskTraceFactor(factor); break;
      case 4: s.withRelief = int16_t(1 - s.withRelief); break;
      // Steps downwards through the modes and wraps from 0 to 5, which keeps the value in the
      // range that LoadTraceSettings allows.
      case 5: s.reliefMode = int16_t(s.reliefMode == 0 ? 5 : s.reliefMode - 1); break;
      case 6: s.lighting = int16_t(1 - s.lighting); break;
      case 7: ChooseReliefPalette(RedrawFileView, ViewKind); break;
      case 8:
        StoreTraceSettings(s);
        RunMillingTrace(fileName, 12, s.wideTrack == 1, s.showRapids == 1, s.lighting == 1, s.reliefMode,
                        s.withRelief == 1, factor);
        return;
    }
  }
}
