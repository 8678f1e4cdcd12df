// Tool block sorting, tool lines and the laser tool; see tool_block_sort.h.
#include "paths/tool_block_sort.h"

#include <algorithm>
#include <numeric>
#include <cmath>
#include <cstdio>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "model/vector_store.h"
#include "paths/path_block_list.h"
#include "paths/tool_table.h"
#include "ui/popup_list.h"

namespace {

// Reorders the tool blocks of a path file by rewriting the whole record list, and fills or prints
// single tool records. The sort reads all records, finds the block spans, reads one tool record
// per block and turns these into an index order, by which the blocks are copied behind the leading
// records. The tool list and the span list run in parallel, so one index serves both. The popup's
// line number is itself the sort key, and 0 means no sort.
constexpr int16_t kMsgNoToolsSort = 2625, kMsgOneToolSort = 2626;
constexpr int16_t kMsgAttentionSort = 5700, kMsgStationSort = 1608, kMsgSameStationSort = 1496, kMsgOtherSizesSort = 1497;
constexpr int16_t kMsgSortTitleSort = 5704;
constexpr int16_t kMsgHeading1Sort = 2619, kMsgHeading2Sort = 2620, kMsgHeading3Sort = 2621;

// The value a key sorts by (the name sorts apart).
double KeyValueSort(const TToolRecord& t, int key) {
  switch (key) {
    case kSortStationUp:
    case kSortStationDown: return t.changeStation;
    case kSortShankRadius: return t.shankRadius;
    case kSortTipRadius: return t.tipRadius;
    case kSortBallRadius: return t.ballRadius;
    case kSortAngle: return t.angle;
    case kSortClearance: return t.clearanceHeight;
    case kSortPlungeDepth: return t.plungeDepth;
    case kSortFeedXY: return t.feedXY;
    case kSortFeedZ: return t.feedZ;
    case kSortSpindle: return t.spindleSpeed;
    case kSortToolLife: return t.toolLifePath;
    // The name and reverse keys, and unknown numbers, end here. With an equal value for every tool
    // the stable sort leaves the file's order as it is.
    default: return 0;
  }
}

// No number sorts last.
bool LessSort(double a, double b) {
  // Two values that are both no number compare as equal this way. A plain < would not give
  // stable_sort the consistent order it requires.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// A value that is not finite prints as zero. The width pads with spaces on the left: 2 with width
// 6 and 3 decimals gives " 2.000".
std::string FixedSort(double v, int width, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, std::isfinite(v) ? v : 0.0);
  return text;
}

}  // namespace

std::vector<size_t> ToolBlockOrder(const std::vector<TToolRecord>& tools, int key) {
  std::vector<size_t> order(tools.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Turns the blocks round by position alone, without looking at tool values.
  if (key == kSortReverse) {
    std::reverse(order.begin(), order.end());
    return order;
  }
  // Ties keep the file's order: the blocks of one tool are cut as the user
  // laid them out (roughing before finishing, the inside before the
  // cut-out that frees the part), not turned round.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (key == kSortName) return ToolNameText(tools[a]) < ToolNameText(tools[b]);
    const double va = KeyValueSort(tools[a], key), vb = KeyValueSort(tools[b], key);
    // Descending order swaps the operands instead of reversing the result, so tools with equal
    // stations still keep their file order.
    return key == kSortStationDown ? LessSort(vb, va) : LessSort(va, vb);
  });
  return order;
}

// Compares each pair of tools once. Differing shank radius, feeds or names do not count as a
// conflict.
std::vector<int16_t> ConflictingStations(const std::vector<TToolRecord>& tools) {
  std::vector<int16_t> stations;
  for (size_t i = 0; i < tools.size(); ++i)
    for (size_t j = i + 1; j < tools.size(); ++j) {
      const TToolRecord& a = tools[i];
      const TToolRecord& b = tools[j];
      if (a.changeStation != b.changeStation) continue;
      if (a.tipRadius == b.tipRadius && a.angle == b.angle && a.ballRadius == b.ballRadius) continue;
      if (std::find(stations.begin(), stations.end(), a.changeStation) == stations.end())
        stations.push_back(a.changeStation);
    }
  return stations;
}

bool SortToolBlocks(const std::string& file, int key) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return false;
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(records);
  // The code below relies on at least one block when it takes blocks.front().
  if (blocks.size() < 2) {
    ShowMessageNumber(blocks.empty() ? kMsgNoToolsSort : kMsgOneToolSort);
    return false;
  }
  std::vector<TToolRecord> tools(blocks.size());
  for (size_t k = 0; k < blocks.size(); ++k) ReadBlockTool(records, blocks[k], tools[k], MapLayerToColorIndex(int32_t(k)));
  // The warnings do not stop the run; the blocks are sorted afterwards in any case.
  for (int16_t station : ConflictingStations(tools))
    ShowTitledMessage(GetMessageLine(kMsgAttentionSort) + "\r\n" + GetMessageLine(kMsgStationSort) + " " +
                      std::to_string(station) + "\r\n" + GetMessageLine(kMsgSameStationSort) + "\r\n" +
                      GetMessageLine(kMsgOtherSizesSort));
  // A tool block reaches up to the next block's header.
  std::vector<TVectorRecord> out(records.begin(), records.begin() + blocks.front().first);
  out.reserve(records.size());
  for (size_t k : ToolBlockOrder(tools, key)) {
    // k is the block's place in the old file, so its end comes from its old neighbour, not from
    // the next one in sorted order. With headers at 3, 10 and 25 in 40 records, block 1 copies
    // records 10 to 24 and block 2 copies 25 to 39.
    const size_t end = k + 1 < blocks.size() ? size_t(blocks[k + 1].first) : records.size();
    out.insert(out.end(), records.begin() + blocks[k].first, records.begin() + long(end));
  }
  if (!SaveVectorRecordsWhole(file, out)) {
    ShowMessageNumber(8);
    return false;
  }
  return true;
}

int ChooseToolListSortKey() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 48);
  list.title = GetMessageLine(kMsgSortTitleSort);
  list.keyboardChoice = 1;
  static const TPopupEntry kEntries[] = {
      {2623, "_WZTYPAUSW"}, {2624, "_WZTYPAUSW"}, {5703, "WerkzNam"}, {2901, "WERKZSNR"}, {2902, "WerkzFrS"},
      {2903, "WerkzFrK"},   {2904, "WerkzFWi"},   {2905, "WerkzOff"}, {2906, "WerkzFEt"}, {2907, "WerkzVXY"},
      {2908, "WerkzEVZ"},   {2909, "WerkzSpd"},   {2910, "WerkzStZ"}, {1502, "SchiebeXY"},
  };
  SetPopupEntries(list, kEntries);
  // The list is given this local array, so it has to live until ShowPopupMenu returns.
  std::string help[kPopupHelpLines];
  help[0] = GetMessageLine(kMsgHeading1Sort);
  help[1] = GetMessageLine(kMsgHeading2Sort);
  help[2] = GetMessageLine(kMsgHeading3Sort);
  list.helpLines = help;
  ShowPopupMenu(list);
  return list.result >= 1 && list.result <= kSortReverse ? list.result : 0;
}

void SortToolBlocksOfFile(const std::string& file) {
  const int key = ChooseToolListSortKey();
  if (key > 0) SortToolBlocks(file, key);
}

std::string FormatToolLine(const TToolRecord& t) {
  std::string line = "T" + std::to_string(t.changeStation) + " FrS=" + FixedSort(t.tipRadius, 5, 3);
  if (t.ballRadius > 0) {
    std::string ball = FixedSort(t.ballRadius, 0, 3);
    while (!ball.empty() && ball.back() == '0') ball.pop_back();
    // The point stops the loop above, so zeros before it survive: "1.500" becomes "1.5", and
    // "10.000" becomes "10." and then "10".
    if (!ball.empty() && ball.back() == '.') ball.pop_back();
    line += " FrK=" + ball;
  }
  std::string name = ToolNameText(t);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return line + " FWi=" + FixedSort(t.angle, 5, 3) + " SnR=" + FixedSort(t.shankRadius, 5, 3) +
         " FEt=" + FixedSort(t.plungeDepth, 6, 3) + "  " + name;
}

void MakeLaserToolRecord(TToolRecord& tool, int32_t slot, float beamWidth) {
  // The defaults come first because the assignments below replace only some of the fields.
  SetToolRecordDefaults(tool, MapLayerToColorIndex(slot));
  tool.version = kToolRecordVersion;
  SetToolNameText(tool, "Laser");
  tool.plungeDepth = 0;
  // The record holds radii, so a beam 0.2 wide gives 0.1 for both tip and shank.
  tool.tipRadius = beamWidth / 2;
  tool.shankRadius = beamWidth / 2;
  tool.feedXY = 1;
  tool.feedZ = 1;
  tool.changeStation = 1;
}
