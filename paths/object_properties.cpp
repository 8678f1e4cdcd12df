// Machining properties of the marked objects; see object_properties.h.
#include "paths/object_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cad/contour_reversal.h"
#include "cad/contour_editing.h"
#include "cad/mouse_selection.h"
#include "commands/input_wait.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "paths/machining_messages.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/machining_values.h"
#include "paths/property_dialog.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/view_transform.h"

namespace {

// The two tables belong together by index. A keyword has exactly six characters, the length
// ParseMachiningLine compares, so a new entry needs a keyword of that length, its kind here and
// its number of values there.
const char* const kKeywords[4] = {"TASCHE", "BOHRUN", "SPIRBO", "SENKUN"};
const TPropertyKind kKinds[4] = {kKindPocket, kKindDrillHole, kKindSpiralHole, kKindCountersink};

bool MarkedStoreHasRecords() { return StoreHoldsData != 0 && CountFileRecords(kVectorStoreName) > 0; }

void FlushStore() { FlushVectorStoreIntoFile(GetCurrentLayerFileName()); }

// The object number of the store's first point object, 0 when none has one.
int32_t FirstPointObjectNumber(const std::vector<TVectorRecord>& records) {
  // A point object is a start followed by a line point on the same spot. The exact comparison
  // works for the points written by ContoursToPointObjects, which gives both records the same
  // values. Points without a number are passed over.
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    const TVectorRecord& a = records[i];
    const TVectorRecord& b = records[i + 1];
    if (a.type == kRecContourStart && b.type == kRecLinePoint && a.x == b.x && a.y == b.y) {
      const int32_t n = DecodeObjectNumberFromZ(a.z);
      if (n > 0) return n;
    }
  }
  return 0;
}

}  // namespace

// --- reading and writing the lines -------------------------------------------------------------

void ParseMachiningLine(const std::string& line, TPropertyKind& kind, float (&values)[4]) {
  // A line without a known keyword, an empty one included, gives kind 0 and four zeros. SPIRBO 5
  // 1.5 4 gives kKindSpiralHole and 5, 1.5, 4, 0.
  kind = 0;
  std::fill(std::begin(values), std::end(values), 0.0f);
  for (int k = 0; k < 4; ++k) {
    if (line.compare(0, 6, kKeywords[k]) != 0) continue;
    kind = kKinds[k];
    std::string rest = line.substr(std::min<size_t>(6, line.size()));
    // The values follow in the order AssignHoleProperty writes them: a radius for the drill hole;
    // radius, pitch and 4 or 2 for the spiral; depth, countersink radius, half cone angle and hole
    // radius for the countersink. TakeNextNumberFromText takes them off the front of rest one by
    // one.
    const int count = kind == kKindPocket ? 0 : kind == kKindDrillHole ? 1 : kind == kKindSpiralHole ? 3 : 4;
    for (int i = 0; i < count; ++i) values[i] = TakeNextNumberFromText(rest, kPropertyLineMax);
    return;
  }
}

void ReadMachiningProperty(float z, TPropertyKind& kind, float (&values)[4]) {
  kind = 0;
  std::fill(std::begin(values), std::end(values), 0.0f);
  const int32_t n = DecodeObjectNumberFromZ(z);
  if (n < 1) return;
  TPropertyLines lines;
  ReadObjectPropertyLine(n, lines);
  ParseMachiningLine(lines.line, kind, values);
}

std::string FormatHoleNumber(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.3f", double(v));
  return std::string(text).substr(0, 8);
}

std::string FormatSpiralNumber(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.3f", double(v));
  std::string s(text);
  // Zeros are stripped behind a decimal point alone, and the loop stops at the point: 1.500
  // becomes 1.5 and 10.000 becomes 10, not 1.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  TrimLeadingBlanks(s);
  return s;
}

// --- contours to point objects -------------------------------------------------------------------

void ContoursToPointObjects(const std::string& file) {
  // Replaces each contour in the file by a point object in the middle of the box around it:
  // corners (0,0), (4,0) and (4,2) give (2,1). finish closes the contour gathered so far and grow
  // widens its box. A start without line or 3D points behind it leaves nothing.
  const std::vector<TVectorRecord> records = ReadAllVectorRecords(file);
  std::vector<TVectorRecord> points;
  bool open = false;
  bool anyLine = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  auto finish = [&]() {
    if (open && anyLine) {
      const float cx = float((x1 + x2) / 2), cy = float((y1 + y2) / 2);
      points.push_back({kRecContourStart, cx, cy, 0.0f});
      points.push_back({kRecLinePoint, cx, cy, 0.0f});
    }
    open = false;
    anyLine = false;
  };
  auto grow = [&](const TVectorRecord& r, bool first) {
    if (first) {
      x1 = x2 = r.x;
      y1 = y2 = r.y;
    } else {
      x1 = std::min<double>(x1, r.x), y1 = std::min<double>(y1, r.y);
      x2 = std::max<double>(x2, r.x), y2 = std::max<double>(y2, r.y);
    }
  };
  for (const TVectorRecord& r : records) {
    DrawVectorRecord(r);
    if (r.type == kRecContourStart || r.type == kRecAltContourStart) {
      finish();
      open = true;
      grow(r, true);
    } else if (IsLineOr3DPointType(r.type) && open) {
      anyLine = true;
      grow(r, false);
    }
  }
  finish();
  WriteVectorRecords(file, points.data(), points.size(), false);
}

// --- the menu's actions ----------------------------------------------------------------------------

void OrientMarkedContours(int a, int b) {
  // Turned record by record: arcs and curves stay arcs and curves. A store
  // that cannot be rewritten stays as it was (message 8).
  const std::vector<TVectorRecord> oriented = OrientContoursKeepingCurves(ReadAllVectorRecords(kVectorStoreName), a == b);
  if (!RewriteFileWhole(kVectorStoreName, oriented)) return;
  DrawVectorFile(kVectorStoreName, 13, GetCurrentLayerColour(), 0);
}

// Edits the tab values alone. The whole block is read first and written back, so the other values
// in it are kept; result 3, the cancelled form, writes nothing.
void EditTabValues() {
  TMachiningValues v;
  ReadMachiningValues(v);
  TInputField fields[kInputFieldEntries];
  fields[0] = MessageRealField(kObjMsgTabCount, float(v.tabCount), 0, 4);
  fields[0].kind = 'I';
  fields[0].decimals = 0;
  fields[1] = MessageRealField(kObjMsgTabAngle, v.tabStartAngle, -180, 360);
  fields[2] = MessageRealField(kObjMsgTabWidth, v.tabWidth, 0, 100);
  fields[3] = MessageRealField(kObjMsgTabHeight, v.tabHeight, 0, 10);
  if (RunInputForm(GetMessageLine(kObjMsgTabTitle), fields, 4) == 3) return;
  v.tabCount = int16_t(std::lround(fields[0].value));
  v.tabStartAngle = fields[1].value;
  v.tabWidth = fields[2].value;
  v.tabHeight = fields[3].value;
  WriteMachiningValues(v);
}

void AssignPocketProperty() {
  if (!MarkedStoreHasRecords()) {
    ShowMessageNumber(kObjMsgMarkContours);
    return;
  }
  int32_t number = 0;
  // Compared whole, not by bit: one open contour or point object in the selection is enough to
  // refuse it.
  if (ClassifyContoursInFile(kVectorStoreName, 0, number) != kClassClosed) {
    ShowErrorText(GetMessageLine(kObjMsgOnlyClosed));
    return;
  }
  DrawVectorFile(kVectorStoreName, 13, 12, 0);
  // The keyword stands alone, as ParseMachiningLine reads no values for a pocket.
  AssignPropertiesToContours(kVectorStoreName, "TASCHE", "", false);
  FlushStore();
}

// Gives the marked objects a hole property. The dialog starts from the machining values,
// overridden by the stored property of the first numbered point object if that has the same kind.
// When confirmed, the values go back to the block, the contours become point objects and the
// property line is attached. Cancelled or not, the store is then flushed into the layer, so the
// objects return to the drawing.
void AssignHoleProperty(int kind) {
  if (!MarkedStoreHasRecords()) {
    ShowMessageNumber(kObjMsgMarkContours);
    return;
  }
  const std::vector<TVectorRecord> records = ReadAllVectorRecords(kVectorStoreName);
  if (records.size() <= 1) {
    ShowErrorText(GetMessageLine(kObjMsgOneRecord));
    FlushStore();
    return;
  }
  // Read before ContoursToPointObjects runs, which writes the points anew with z 0 and so drops
  // the number.
  const int32_t n = FirstPointObjectNumber(records);
  TPropertyKind stored = 0;
  float sv[4] = {};
  if (n > 0) {
    TPropertyLines lines;
    ReadObjectPropertyLine(n, lines);
    ParseMachiningLine(lines.line, stored, sv);
  }
  TMachiningValues b;
  ReadMachiningValues(b);
  // Property lines hold radii and half angles, the form and the machining values diameters and
  // full angles. A diameter of 6 is 3 here and 6 again in the form.
  float radius = b.holeDiameter / 2, pitch = b.spiralPitch, depth = b.counterboreDepth;
  float sinkRadius = b.countersinkDiameter / 2, halfAngle = b.countersinkAngle / 2;
  const bool spiral = kind == kHoleSpiralFirst || kind == kHoleSpiralSecond;
  if (kind == kHoleDrilling && stored == kKindDrillHole) radius = sv[0];
  if (spiral && stored == kKindSpiralHole) radius = sv[0], pitch = sv[1];
  if (kind == kHoleCountersink && stored == kKindCountersink)
    depth = sv[0], sinkRadius = sv[1], halfAngle = sv[2], radius = sv[3];
  if (kind == kHoleCountersink && halfAngle == 0) halfAngle = 45;

  TPropertyField f[kPropertyFieldsMax];
  std::string title, picture;
  uint8_t count = 0;
  if (kind == kHoleDrilling) {
    title = GetMessageLine(kObjMsgDrilling), picture = "BohrungBild", count = 1;
    f[0] = {GetMessageLine(kObjMsgHoleDiameter), 2 * radius, 999.999f, 0};
  } else if (spiral) {
    title = GetMessageLine(kind == kHoleSpiralSecond ? kObjMsgSpiralSecond : kObjMsgSpiralFirst);
    picture = "SpBohrBild", count = 2;
    f[0] = {GetMessageLine(kObjMsgHoleDiameter), 2 * radius, 999.999f, 0};
    f[1] = {GetMessageLine(kObjMsgPitch), pitch, 999.999f, 0.01f};
  } else {
    title = GetMessageLine(kObjMsgCountersink), picture = "SenkungBild", count = 4;
    f[0] = {GetMessageLine(kObjMsgCounterboreDepth), depth, 999.999f, 0};
    f[1] = {GetMessageLine(kObjMsgCountersinkDiameter), 2 * sinkRadius, 999.999f, 0.1f};
    f[2] = {GetMessageLine(kObjMsgConeAngle), 2 * halfAngle, 180, 0};
    f[3] = {GetMessageLine(kObjMsgHoleDiameter), 2 * radius, 999.999f, 0};
  }
  int16_t tool = -1, layer = int16_t(CurrentLayer);
  uint8_t result = 0;
  RunPropertyDialog(title, picture, 192, 63, tool, layer, f, count, result);
  const bool cancelled = result != kPropertyConfirmed;
  if (kind == kHoleDrilling) {
    radius = f[0].value / 2;
  } else if (spiral) {
    radius = f[0].value / 2, pitch = f[1].value;
  } else {
    depth = f[0].value, sinkRadius = f[1].value / 2, halfAngle = f[2].value / 2, radius = f[3].value / 2;
    // The countersink must be wider than the hole. With diameters 6 and 8 the radii are 3 and 4,
    // and the hole is reduced to 2.99. For a hole radius up to 0.01 the countersink is widened
    // instead, so the hole radius does not go below zero. The corrected values are used after the
    // message.
    if (sinkRadius <= radius) {
      if (radius <= 0.01f)
        sinkRadius = radius + 0.01f;
      else
        radius = sinkRadius - 0.01f;
      if (!cancelled) ShowErrorText(GetMessageLine(kObjMsgCountersinkTooSmall));
    }
  }
  if (!cancelled) {
    b.holeDiameter = 2 * radius;
    if (spiral) b.spiralPitch = pitch;
    if (kind == kHoleCountersink) {
      b.counterboreDepth = depth;
      b.countersinkDiameter = 2 * sinkRadius;
      b.countersinkAngle = 2 * halfAngle;
    }
    WriteMachiningValues(b);
    std::string keyword, text;
    if (kind == kHoleDrilling) {
      keyword = "BOHRUN", text = FormatHoleNumber(radius);
    } else if (spiral) {
      keyword = "SPIRBO";
      // The last number, 4 or 2, tells the two spiral kinds apart; RunObjectPropertyMenu reads it
      // back to mark the current entry.
      text = FormatSpiralNumber(radius) + " " + FormatSpiralNumber(pitch) + " " +
             FormatSpiralNumber(kind == kHoleSpiralFirst ? 4.0f : 2.0f);
    } else {
      keyword = "SENKUN";
      text = FormatHoleNumber(depth) + " " + FormatHoleNumber(sinkRadius) + " " + FormatHoleNumber(halfAngle) + " " +
             FormatHoleNumber(radius);
    }
    // Arcs and curves as the points they are drawn through: a circle kept
    // as an arc record has its centre in the middle of its points, not of
    // its start and end.
    if (ConvertStoreCurvesToLines()) {
      ContoursToPointObjects(kVectorStoreName);
      AssignPropertiesToContours(kVectorStoreName, keyword, text, false);
    }
  }
  FlushStore();
}

// --- the menu ------------------------------------------------------------------------------------------

void RunObjectPropertyMenu() {
  if (!EnsureMarkedObjectsInStore()) return;
  int32_t m = 0;
  // The state of the selection comes back in m: -1, -2 and -4 match the marks 1, 2 and 4 set by
  // MarkContourStarts below, 1 or more is the number of a property line, and 0 goes with no
  // machining.
  const int bits = ClassifyContoursInFile(kVectorStoreName, 0, m);
  if (bits == 0) {
    ShowErrorText(GetMessageLine(kObjMsgNotFitting));
    EnterMarkMode();
    return;
  }
  TPropertyLines lines;
  if (m >= 1) ReadObjectPropertyLine(m, lines);
  TPropertyKind kind = 0;
  float v[4] = {};
  ParseMachiningLine(lines.line, kind, v);
  const bool closed = (bits & kClassClosed) != 0;
  const bool lines14 = (bits & (kClassClosed | kClassOpen)) != 0;
  const int spiralKind = kind == kKindSpiralHole ? int(std::lround(v[2])) : 0;

  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageLine(kObjMsgMenuTitle);
  list.pictureName = "FraesEigenschaft";
  list.pictureWidth = 60;
  list.pictureHeight = 60;
  std::string help[kPopupHelpLines];
  for (int i = 0; i < 5; ++i) help[i] = GetMessageLine(int16_t(kObjMsgHelpFirst + i));
  list.helpLines = help;
  const TPopupEntry entries[] = {
      {kObjMsgInsideCutOut, "AusbrIn"}, {kObjMsgOutsideCutOut, "AusbrAu"}, {kObjMsgPocket, "Tasche"},
      {kObjMsgOnTheLine, "STUETZPNKT"}, {kObjMsgDrilling, "Bohrung"},     {kObjMsgSpiralFirst, "Spiralbohr"},
      {kObjMsgSpiralSecond, "Spiralbohr"}, {kObjMsgCountersink, "Senkung"}, {kObjMsgNoMachining, "AusbrKein"},
      {kObjMsgParameters, "Parameter"},
  };
  SetPopupEntries(list, entries);
  // 1 marks the entry that applies now, 2 one that can be chosen; 3 below is for entries the
  // selection does not fit.
  auto state = [](bool current) { return uint8_t(current ? 1 : 2); };
  list.states[0] = closed ? state(m == -1) : 3;
  list.states[1] = closed ? state(m == -2) : 3;
  list.states[2] = closed ? state(kind == kKindPocket) : 3;
  list.states[3] = lines14 ? state(m == -4) : 3;
  list.states[4] = state(kind == kKindDrillHole);
  list.states[5] = state(kind == kKindSpiralHole && spiralKind == 4);
  list.states[6] = state(kind == kKindSpiralHole && spiralKind == 2);
  list.states[7] = state(kind == kKindCountersink);
  list.states[8] = state(m == 0);
  list.states[9] = 2;
  // Called with the finished list just before it is shown. The hook gets it as const, to look at
  // the entries and states and not to change them.
  ObjectPropertyMenuHook(list);
  ShowPopupMenu(list);
  // The cut-outs and the pocket re-orient the contours, which only closed
  // ones survive: anything else is refused before the store is touched.
  auto closedOnly = [&]() {
    if (bits == kClassClosed) return true;
    ShowErrorText(GetMessageLine(kObjMsgOnlyClosed));
    return false;
  };
  switch (list.result) {
    case 1:
      if (!closedOnly()) break;
      OrientMarkedContours(1, 2);
      MarkContourStarts(kVectorStoreName, 1);
      break;
    case 2:
      if (!closedOnly()) break;
      // OrientMarkedContours looks only at whether the two numbers are equal: 1, 1 asks for the
      // other direction than the 1, 2 of the inside cut-out and the pocket.
      OrientMarkedContours(1, 1);
      MarkContourStarts(kVectorStoreName, 2);
      break;
    case 3:
      if (!closedOnly()) break;
      OrientMarkedContours(1, 2);
      AssignPocketProperty();
      break;
    case 4: MarkContourStarts(kVectorStoreName, 4); break;
    case 5: AssignHoleProperty(kHoleDrilling); break;
    case 6: AssignHoleProperty(kHoleSpiralFirst); break;
    case 7: AssignHoleProperty(kHoleSpiralSecond); break;
    case 8: AssignHoleProperty(kHoleCountersink); break;
    case 9: MarkContourStarts(kVectorStoreName, 3); break;
    case 10: EditTabValues(); break;
    default: EnterMarkMode(); break;
  }
}

// The default does nothing, so the menu can call the hook without a null test; whoever sets it
// must give a real function.
void (*ObjectPropertyMenuHook)(const TPopupList& list) = [](const TPopupList&) {};
