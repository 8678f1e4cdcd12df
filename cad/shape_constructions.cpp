// Rectangles, regular polygons, stars, the shape popup and the slot; see
// shape_constructions.h.
#include "cad/shape_constructions.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "cad/arc_builder.h"
#include "cad/construction_frame.h"
#include "cad/extent_frame.h"
#include "cad/shape_generators.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace {

// Builds closed shapes from cursor positions or typed numbers and writes them as contours to the
// construction target. A drawing command runs entry loops whose step callback keeps an xor preview
// under the cursor, takes the preview off, settles the final size and hands the corners to a
// writer. The Construction state ties this together: it carries the typed text, the event that
// ended a loop, the last point and the contour start. The typed text has to be cleared before each
// new entry, or the numbers of the one before would be parsed again. Shapes from the generators
// arrive as finished records and skip the corner writers.
constexpr int16_t kMsgFirstCorner = 6;
constexpr int16_t kMsgCentrePoint = 1134;  // the first point of the shapes drawn round their centre
constexpr int16_t kMsgSecondCorner = 7;
constexpr int16_t kMsgSizeOrOffset = 22;
constexpr int16_t kMsgCountRotation = 33;
constexpr int16_t kMsgInnerRadius = 60;
constexpr int16_t kMsgOuterRadius = 61;
constexpr int16_t kMsgShapes = 1305;
constexpr int16_t kShapePopupLift = 32;
// Smaller sizes make no shape.
constexpr double kSmallestShape = 0.00005;
constexpr uint8_t kNumberEditEnter = 2;
constexpr uint8_t kNumberEditEsc = 3;
constexpr int kNumberEditMode = 2;

double Distance(const TPointRecord& a, const TPointRecord& b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The sign is ignored, so a rectangle may be drawn towards any side and a negative typed radius
// passes. NaN and infinity fail.
bool UsableSize(double v) { return std::isfinite(v) && std::fabs(v) >= kSmallestShape; }

// Drawing the same picture twice in this mode restores the pixels. Callers must therefore erase
// with exactly the values they drew with, and change them only between the two calls.
void Xor() {
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, BandColor);
}

void InPaper() {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, PaperColor);
}

// --- pictures ------------------------------------------------------------------------------

void DrawRectangleFrame(const TPointRecord& p1, const TPointRecord& p2) {
  MoveToWorldPoint(p1.x, p1.y);
  LineToWorldPoint(p2.x, p1.y);
  LineToWorldPoint(p2.x, p2.y);
  LineToWorldPoint(p1.x, p2.y);
  LineToWorldPoint(p1.x, p1.y);
}

// The angle is in radians. The sum is formed in double and rounded to float once, at the end.
TPointRecord PolarPoint(const TPointRecord& c, double r, double a) {
  return TPointRecord{kRecLinePoint, float(c.x + r * std::cos(a)), float(c.y + r * std::sin(a))};
}

void DrawPolygonPicture(const TPointRecord& c, int n, double a, double r) {
  const double step = 2.0 * kPi / n;
  const TPointRecord first = PolarPoint(c, r, a);
  MoveToWorldPoint(first.x, first.y);
  for (int k = 1; k <= n; ++k) {
    // The last line ends on the stored first point; recomputing it at a full turn could round to
    // another pixel and leave the outline open.
    const TPointRecord p = k == n ? first : PolarPoint(c, r, a + k * step);
    LineToWorldPoint(p.x, p.y);
  }
}

// Alternates 2n points, half a corner step apart: even ones at r2, odd ones at r1. For n = 5 that
// is ten points every 36 degrees, beginning with an r2 point at angle a.
void DrawStarPicture(const TPointRecord& c, int n, double a, double r1, double r2) {
  const double step = kPi / n;
  const TPointRecord first = PolarPoint(c, r2, a);
  MoveToWorldPoint(first.x, first.y);
  for (int k = 1; k <= 2 * n; ++k) {
    const TPointRecord p = k == 2 * n ? first : PolarPoint(c, k % 2 ? r1 : r2, a + k * step);
    LineToWorldPoint(p.x, p.y);
  }
}

// --- writing ---------------------------------------------------------------------------------

// The contour start of a new shape: no closing test against the contour
// before it; it becomes the run's contour start.
void WriteShapeStart(const TPointRecord& p) {
  TConstructionState& s = Construction;
  // Has to happen before the write, which would otherwise still see the start of the previous
  // contour.
  s.contourStart.type = 0;
  WriteConstructionPointZ(kRecContourStart, p.x, p.y, 0.0f);
  s.contourStart = TPointRecord{kRecContourStart, p.x, p.y};
  // Zero-based index of the record just written: with 20 records before, the count is now 21 and
  // the index 20.
  s.startIndex = CountTargetRecords() - 1;
  s.lastPoint = s.contourStart;
}

// Draws from lastPoint to p and then moves lastPoint on, so WriteShapeStart must have set it for
// the first corner.
void WriteShapePoint(const TPointRecord& p) {
  TConstructionState& s = Construction;
  const TPointRecord q{kRecLinePoint, p.x, p.y};
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, s.layerColour);
  DrawSegment(s.lastPoint, q);
  WriteConstructionPoint(q);
  s.lastPoint = q;
}

// The points of a closed outline: start, the others, and the start again.
void WriteClosedOutline(const std::vector<TPointRecord>& corners) {
  if (corners.empty()) return;
  WriteShapeStart(corners.front());
  for (size_t i = 1; i < corners.size(); ++i) WriteShapePoint(corners[i]);
  // Repeating the first corner closes the outline: four rectangle corners become five records.
  WriteShapePoint(corners.front());
}

// --- entry ------------------------------------------------------------------------------------

// One entry loop with the prompt; step runs after every editor step.
template <typename TStep>
void RunEntry(int16_t prompt, TStep step) {
  uint8_t menuState = 0;
  BeginEntryLoop(ConstructionPrompt(prompt), menuState);
  bool done = false;
  while (!done) {
    // The body runs at least once, and step also runs in the round that ends the entry. The caller
    // thus finds the preview at the last cursor position, on cancel too.
    done = EntryLoopStep(menuState);
    step();
  }
}

// The centre of a polygon or star: true when entered; it becomes the last
// point and is marked.
bool AskShapeCentre(TPointRecord& c) {
  TConstructionState& s = Construction;
  s.typedText.clear();
  RunEntry(kMsgCentrePoint, [] {});
  if (s.event == kEventCancel) return false;
  ResolveConstructionPoint(c);
  c.type = kRecLinePoint;
  s.lastPoint = c;
  MarkEnteredPoint(c);
  return true;
}

// Corner count and rotation typed in the prompt line until accepted; false
// when the field is left with Esc.
bool AskCountAndRotation(int& n, double& rotation) {
  TConstructionState& s = Construction;
  s.typedText.clear();
  ShowInputPrompt(ConstructionPrompt(kMsgCountRotation));
  WaitForMouseRelease();
  for (;;) {
    uint8_t exitCode = 0;
    EditTextField(PromptInputColumn, kPromptRow, PromptWidth, kNumberEditMode, s.typedText, 261, 274, exitCode);
    // The close request is tested as well, so that the loop cannot hold up the end of the program.
    if (exitCode == kNumberEditEsc || CloseRequested) return false;
    if (exitCode != kNumberEditEnter) continue;
    const int count = ParseTypedNumbers(0);
    const double first = count >= 1 ? TypedNumber(1) : 0.0;
    // The rotation may be left out and is then 0: typing just 6 asks for six corners, unrotated.
    const double second = count >= 2 ? TypedNumber(2) : 0.0;
    if (AcceptShapeCount(count, first, second)) {
      // A fractional count is rounded, so 5.6 would make 6 corners; the range was tested on the
      // number as typed.
      n = int(std::lround(first));
      rotation = second;
      return true;
    }
    // The typed text is kept, so the user can correct it in the next round.
    BeepSignal(0);
  }
}

}  // namespace

// --- plain geometry ----------------------------------------------------------------------------

double PolygonStartAngle(int kind, int n, double rotationDegrees) {
  const double step = 2.0 * kPi / n;
  double a = rotationDegrees * kDegree;
  // Turns the polygon so that at rotation 0 a side, not a corner, is centred on the direction of
  // -90 degrees. For n = 4 this adds (90 - 180) / 2 = -45, with corners at -45, 45, 135 and 225
  // degrees.
  if (kind == kPolygonSideOut || kind == kPolygonSideIn) a += (step - kPi) / 2.0;
  return a;
}

// For the two inner kinds the entered value is the distance from the centre to a side, so the
// corners lie further out: 10 for a hexagon gives 10 / cos(30 degrees) = 11.547. This needs n of
// at least 3, since the cosine vanishes at n = 2.
double PolygonCircumradius(int kind, int n, double entered) {
  if (kind == kPolygonCornerIn || kind == kPolygonSideIn) return entered / std::cos(kPi / n);
  return entered;
}

// The rotation may be negative but must stay inside a full turn: -359.5 passes, 360 does not.
bool AcceptShapeCount(int numberCount, double n, double rotation) {
  if (numberCount < 1 || !std::isfinite(n) || !std::isfinite(rotation)) return false;
  return n >= kShapeCountMin && n <= kShapeCountMax && std::fabs(rotation) < 360.0;
}

// --- writers -------------------------------------------------------------------------------------

void WriteRectangle(const TPointRecord& p1, const TPointRecord& p2) {
  WriteClosedOutline({TPointRecord{kRecContourStart, p1.x, p1.y}, TPointRecord{kRecLinePoint, p2.x, p1.y},
                      TPointRecord{kRecLinePoint, p2.x, p2.y}, TPointRecord{kRecLinePoint, p1.x, p2.y}});
  // The outline ended with a line point at p1; the place stays the same and only the type becomes
  // a contour start.
  Construction.lastPoint = TPointRecord{kRecContourStart, p1.x, p1.y};
}

void WriteRegularPolygon(const TPointRecord& centre, int n, double startAngle, double radius) {
  std::vector<TPointRecord> corners;
  const double step = 2.0 * kPi / n;
  // Each angle is computed from k and not by adding up steps, so rounding errors do not accumulate
  // round the polygon.
  for (int k = 0; k < n; ++k) corners.push_back(PolarPoint(centre, radius, startAngle + k * step));
  WriteClosedOutline(corners);
}

// Uses the same radius order as DrawStarPicture, so the written star matches the preview. The
// outline has 2n + 1 records with the closing point.
void WriteStar(const TPointRecord& centre, int n, double startAngle, double r1, double r2) {
  std::vector<TPointRecord> points;
  const double step = kPi / n;
  for (int k = 0; k < 2 * n; ++k) points.push_back(PolarPoint(centre, k % 2 ? r1 : r2, startAngle + k * step));
  WriteClosedOutline(points);
}

// The first record becomes the contour start whatever its type; the others keep theirs, so arc
// records survive. The z values are written as 0 and no closing point is added, so the records
// must bring their own. An empty list writes nothing.
void WriteShapeRecords(const std::vector<TVectorRecord>& records) {
  if (records.empty()) return;
  TConstructionState& s = Construction;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (i == 0) {
      WriteShapeStart(TPointRecord{kRecContourStart, r.x, r.y});
    } else {
      WriteConstructionPointZ(r.type, r.x, r.y, 0.0f);
      s.lastPoint = TPointRecord{r.type, r.x, r.y};
    }
    EraseMouseCursor();
    SetDrawColorAndMode(kCopyMode, s.layerColour);
    DrawVectorRecord(TVectorRecord{r.type, r.x, r.y, 0.0f});
  }
}

// --- constructions ---------------------------------------------------------------------------------

void DrawRectangle(int kind) {
  TConstructionState& s = Construction;
  const bool centred = kind == kRectCentreCorner || kind == kRectCentreSize;
  s.typedText.clear();
  RunEntry(centred ? kMsgCentrePoint : kMsgFirstCorner, [] {});
  if (s.event == kEventCancel) return;
  TPointRecord first{kRecLinePoint, 0.0f, 0.0f};
  ResolveConstructionPoint(first);
  TPointRecord c = first, p1 = first, p2 = first;
  if (centred) {
    s.lastPoint = TPointRecord{kRecLinePoint, c.x, c.y};
    MarkEnteredPoint(c);
    // Centred kinds hold the cursor as one corner and mirror it about the centre: centre (50, 40)
    // and cursor (70, 50) give the opposite corner (30, 30).
    p1 = CursorPoint;
    p2 = TPointRecord{kRecLinePoint, 2 * c.x - p1.x, 2 * c.y - p1.y};
  }
  s.typedText.clear();
  WaitForMouseRelease();
  Xor();
  // Drawn before the loop, because the step callback begins by erasing the frame that is already
  // there.
  DrawRectangleFrame(p1, p2);
  TPointRecord shownCursor = CursorPoint;
  RunEntry(kind == kRectCentreSize || kind == kRectCornerOffset ? kMsgSizeOrOffset : kMsgSecondCorner, [&] {
    // Without movement the frame stays up untouched, which avoids erasing and redrawing it in
    // every round.
    if (!PointsDiffer(CursorPoint, shownCursor)) return;
    shownCursor = CursorPoint;
    Xor();
    DrawRectangleFrame(p1, p2);
    if (centred) {
      p1 = TPointRecord{kRecLinePoint, CursorPoint.x, CursorPoint.y};
      p2 = TPointRecord{kRecLinePoint, 2 * c.x - p1.x, 2 * c.y - p1.y};
      ShowTopBarText("dx=" + FormatThreeDecimals(double(p1.x) - p2.x) + " dy=" + FormatThreeDecimals(double(p1.y) - p2.y));
    } else {
      p2 = TPointRecord{kRecLinePoint, CursorPoint.x, CursorPoint.y};
      ShowTopBarText("dx=" + FormatThreeDecimals(double(p2.x) - p1.x) + " dy=" + FormatThreeDecimals(double(p2.y) - p1.y));
    }
    Xor();
    DrawRectangleFrame(p1, p2);
  });
  // The preview goes; a cancel leaves nothing behind.
  if (s.event == kEventCancel) {
    InPaper();
    DrawRectangleFrame(p1, p2);
    return;
  }
  Xor();
  DrawRectangleFrame(p1, p2);
  // Typed input counts only with both numbers; with fewer the cursor decides.
  if (ParseTypedNumbers(2) == 2) {
    const double a = TypedNumber(1), b = TypedNumber(2);
    switch (kind) {
      case kRectCentreCorner:
        p1 = TPointRecord{kRecLinePoint, float(a), float(b)};
        p2 = TPointRecord{kRecLinePoint, float(2.0 * c.x - a), float(2.0 * c.y - b)};
        break;
      case kRectCentreSize:
        // Half of each size goes to either side: centre (50, 40) with 30 and 20 typed gives (35,
        // 30) and (65, 50).
        p1 = TPointRecord{kRecLinePoint, float(c.x - a / 2.0), float(c.y - b / 2.0)};
        p2 = TPointRecord{kRecLinePoint, float(c.x + a / 2.0), float(c.y + b / 2.0)};
        break;
      // Signed offsets from the first corner; a negative one puts the second corner on the other
      // side.
      case kRectCornerOffset: p2 = TPointRecord{kRecLinePoint, float(p1.x + a), float(p1.y + b)}; break;
      default: p2 = TPointRecord{kRecLinePoint, float(a), float(b)}; break;
    }
  } else {
    TPointRecord q{kRecLinePoint, 0.0f, 0.0f};
    TakeCursorPoint(q);
    if (centred) {
      p1 = q;
      p2 = TPointRecord{kRecLinePoint, 2 * c.x - q.x, 2 * c.y - q.y};
    } else {
      p2 = q;
    }
  }
  // Both sides need a usable length, so a rectangle flattened to a line writes nothing.
  if (!UsableSize(double(p2.x) - p1.x) || !UsableSize(double(p2.y) - p1.y)) return;
  WriteRectangle(p1, p2);
}

// Asks for the centre, then count and rotation, then the radius; a cancel at any of these writes
// nothing. The preview and the written polygon share the start angle and the radius conversion.
void DrawRegularPolygon(int kind) {
  TConstructionState& s = Construction;
  TPointRecord c{};
  if (!AskShapeCentre(c)) return;
  int n = 0;
  double rotation = 0.0;
  if (!AskCountAndRotation(n, rotation)) return;
  const double a = PolygonStartAngle(kind, n, rotation);
  const int16_t prompt = kind == kPolygonCornerOut || kind == kPolygonSideOut ? kMsgOuterRadius : kMsgInnerRadius;
  s.typedText.clear();
  double r = 0.0;
  // NaN stands for no cursor shown yet, so the first round draws the preview even though the mouse
  // has not moved.
  TPointRecord shownCursor{0, NAN, NAN};
  bool drawn = false;
  RunEntry(prompt, [&] {
    if (!std::isnan(shownCursor.x) && !PointsDiffer(CursorPoint, shownCursor)) return;
    shownCursor = CursorPoint;
    Xor();
    // Erases with the old r, which is replaced only further down.
    if (drawn) DrawPolygonPicture(c, n, a, r);
    const double entered = Distance(c, CursorPoint);
    ShowTopBarText("R=" + FormatThreeDecimals(entered));
    // The top bar shows the distance as entered, while the picture needs the distance to the
    // corners.
    r = PolygonCircumradius(kind, n, entered);
    Xor();
    DrawPolygonPicture(c, n, a, r);
    drawn = true;
  });
  if (drawn) {
    if (s.event == kEventCancel) InPaper();
    else Xor();
    DrawPolygonPicture(c, n, a, r);
  }
  if (s.event == kEventCancel) return;
  // A typed radius takes the same conversion as the cursor distance; without one the radius of the
  // last preview stands.
  if (ParseTypedNumbers(1) == 1) r = PolygonCircumradius(kind, n, TypedNumber(1));
  if (!UsableSize(r)) return;
  WriteRegularPolygon(c, n, a, std::fabs(r));
}

// Two radius entries follow the centre and the count: r1 for the odd points with a guide circle,
// then r2 for the even points with the star itself. Nothing requires r1 to be the smaller one.
void DrawStar() {
  TConstructionState& s = Construction;
  TPointRecord c{};
  if (!AskShapeCentre(c)) return;
  int n = 0;
  double rotation = 0.0;
  if (!AskCountAndRotation(n, rotation)) return;
  const double a = rotation * kDegree;
  // The first radius with a guide circle that follows the cursor.
  s.typedText.clear();
  double r1 = 0.0;
  bool circleShown = false;
  auto showCircle = [&](double r) {
    // The circle's start point is put into the first slot of the buffer, so an empty buffer shows
    // no circle.
    if (s.pointBuffer.empty()) return;
    s.pointBuffer[0] = TPointRecord{kRecContourStart, float(c.x + r), c.y};
    BuildArcPoints(kArcPreviewForm, r * s.previewFactor, 2.0 * kPi, 0.0, r, r);
    Xor();
    DrawPointBuffer();
    circleShown = true;
  };
  auto removeCircle = [&] {
    if (circleShown) ErasePointBuffer();
    circleShown = false;
  };
  TPointRecord shownCursor{0, NAN, NAN};
  RunEntry(kMsgInnerRadius, [&] {
    if (!std::isnan(shownCursor.x) && !PointsDiffer(CursorPoint, shownCursor)) return;
    shownCursor = CursorPoint;
    removeCircle();
    r1 = Distance(c, CursorPoint);
    ShowTopBarText("R=" + FormatThreeDecimals(r1));
    showCircle(r1);
  });
  if (s.event != kEventConfirm) {
    removeCircle();
    return;
  }
  if (ParseTypedNumbers(1) == 1) {
    // The circle is redrawn at the typed size, because it stays on screen as a guide during the
    // second entry.
    removeCircle();
    r1 = TypedNumber(1);
    showCircle(r1);
  }
  // Keeps the click that confirmed the first radius from confirming the second one too.
  WaitForMouseRelease();
  // The second radius with the star itself.
  s.typedText.clear();
  double r2 = 0.0;
  bool drawn = false;
  // Reset so that the star appears at once in the new loop.
  shownCursor = TPointRecord{0, NAN, NAN};
  RunEntry(kMsgOuterRadius, [&] {
    if (!std::isnan(shownCursor.x) && !PointsDiffer(CursorPoint, shownCursor)) return;
    shownCursor = CursorPoint;
    Xor();
    if (drawn) DrawStarPicture(c, n, a, r1, r2);
    r2 = Distance(c, CursorPoint);
    ShowTopBarText("R=" + FormatThreeDecimals(r2));
    Xor();
    DrawStarPicture(c, n, a, r1, r2);
    drawn = true;
  });
  removeCircle();
  if (drawn) {
    if (s.event == kEventCancel) InPaper();
    else Xor();
    DrawStarPicture(c, n, a, r1, r2);
  }
  if (s.event == kEventCancel) return;
  if (ParseTypedNumbers(1) == 1) r2 = TypedNumber(1);
  // Only r2 needs a usable size. With r1 at 0 the odd points meet in the centre.
  if (!std::isfinite(r1) || !UsableSize(r2)) return;
  WriteStar(c, n, a, r1, r2);
}

// Kind 5 is the rhombus and 6 the ellipse; the corner rectangles have their own range. Other kinds
// leave the list empty, and nothing is written.
void WriteGeneratedShape(int kind) {
  std::vector<TVectorRecord> records;
  if (kind >= kRectCornerArc && kind <= kRectCornerNotch) EnterCornerRectangle(kind, records);
  else if (kind == 5) EnterEllipseOrRhombus(kBoxRhombus, records);
  else if (kind == 6) EnterEllipseOrRhombus(kBoxEllipse, records);
  WriteShapeRecords(records);
}

void DrawSlot() {
  std::vector<TVectorRecord> records;
  ChooseSlotKind(records);
  WriteShapeRecords(records);
}

// The position of an entry in the table decides what is drawn, so moving an entry means changing
// the dispatch at the end as well.
void ChooseShape() {
  struct TShapeEntry {
    int16_t caption;
    const char* icon;
    int16_t length;
  };
  static constexpr TShapeEntry kEntries[] = {
      {491, "ViEckUmkr", 19},     {492, "ViGruUmkr", 19},      {493, "ViEckInkr", 19},
      {494, "ViGruInkr", 19},     {495, "Stern", 19},          {103, "RECHTEMD", 19},
      {2747, "_REckRAussen", 29}, {2748, "_REckRInnen", 29},   {2749, "_RECKSCHRAEGE", 29},
      {2793, "_RECKINNENECK", 29}, {2794, "_RERaute", 29},     {1279, "_REEllipse", 20},
  };
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kShapePopupLift);
  list.title = ConstructionPrompt(kMsgShapes);
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    list.captions[i] = GetMessageText(kEntries[i].caption, int16_t(-kEntries[i].length));
    list.names[i] = kEntries[i].icon;
  }
  list.result = 1;
  ShowPopupMenu(list);
  const int chosen = list.result;
  // Leaves when the popup returns no entry of the table.
  if (chosen < 1 || chosen > int(std::size(kEntries))) return;
  WaitForMouseRelease();
  // Entries 1 to 4 serve directly as polygon kinds. From entry 7 on, 6 is subtracted: entry 11
  // becomes kind 5, the rhombus, and entry 12 kind 6, the ellipse.
  if (chosen <= 4) DrawRegularPolygon(chosen);
  else if (chosen == 5) DrawStar();
  else if (chosen == 6) AppendExtentFrameToLayer();
  else WriteGeneratedShape(chosen - 6);
}
