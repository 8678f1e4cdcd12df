// One input of the path-block services over a hostile layer file, shared by
// the libFuzzer target and the corpus replay test. Input bytes:
//   0      bits 0-3: the sort key (1-14; others sort by station), bit 4:
//          reverse the listed order instead of the sort
//   1-4    pick x (float), 5-8 pick y (float)
//   9-     the layer file "FUZZ.TMP" (a cut last record is left over)
// What must hold, whatever the file (lying type-1 counts, headers without
// closing records, no-number values): the list holds at most 199 entries,
// in file order, each span inside the file; a block taken out for a pick
// and put back leaves every other record and comes back closed with its
// count; a reorder and a sort keep every record (as a multiset); the tabs
// on every contour keep every record that is not a point, in order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "model/vector_store.h"
#include "paths/holding_tabs.h"
#include "paths/path_block_list.h"
#include "paths/path_list_editor.h"
#include "paths/tool_block_sort.h"
#include "paths/tool_table.h"
#include "view/view_transform.h"

namespace fuzzinput {

struct TPathBlockRun {
  bool sound = true;
  const char* fault = "";
  size_t records = 0;  // records of the file read
  size_t listed = 0;   // entries of the path list
  bool extracted = false;
};

inline std::vector<std::string> SortedRecordBytes(const std::vector<TVectorRecord>& records) {
  std::vector<std::string> out;
  out.reserve(records.size());
  for (const TVectorRecord& r : records) out.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
  std::sort(out.begin(), out.end());
  return out;
}

inline TPathBlockRun PathBlockInput(const uint8_t* data, size_t size) {
  TPathBlockRun run;
  if (size < 9) return run;
  auto fail = [&](const char* why) {
    run.sound = false;
    run.fault = why;
    return run;
  };
  TPointRecord pick{10, 0, 0};
  std::memcpy(&pick.x, data + 1, 4);
  std::memcpy(&pick.y, data + 5, 4);
  const std::string file = "FUZZ.TMP";
  WriteInput(file, data + 9, size - 9);
  std::vector<TVectorRecord> in;
  ReadVectorRecords(file, -1, in);
  run.records = in.size();
  ViewScaleX = 1.0f;  // a pick reaches 20 mm

  // The list.
  std::vector<TPathListEntry> entries;
  BuildPathList(file, entries, false);
  run.listed = entries.size();
  if (entries.size() > size_t(kPathListMost)) return fail("more entries than the list holds");
  int32_t lastEnd = 0;
  for (const TPathListEntry& e : entries) {
    if (e.span.first < lastEnd || e.span.end <= e.span.first || size_t(e.span.end) > in.size())
      return fail("an entry's span leaves the file or overlaps the one before");
    if (e.span.closing >= 0 && (e.span.closing != e.span.end - 1 || in[size_t(e.span.closing)].type != kRecPathEnd))
      return fail("a closing record that is none");
    lastEnd = e.span.end;
  }

  // A block taken out at the pick and put back unchanged.
  TExtractedPathBlock block;
  ExtractPathBlockNearPoint(file, pick, 4, block);
  run.extracted = block.found != 0;
  if (block.found) {
    std::vector<TVectorRecord> rest;
    ReadVectorRecords(file, -1, rest);
    if (!WriteBackPathBlock(file, block, {})) return fail("the block could not be put back");
    std::vector<TVectorRecord> after;
    ReadVectorRecords(file, -1, after);
    if (after.size() < rest.size() + kPathBlockHeaderRecords + 1 ||
        (!rest.empty() && std::memcmp(after.data(), rest.data(), rest.size() * sizeof(TVectorRecord)) != 0))
      return fail("the records beside the block changed");
    if (after.back().type != kRecPathEnd) return fail("the block came back without its closing record");
    const size_t first = rest.size();
    if (GetRecordZInt(after[first]) != int32_t(after.size() - first)) return fail("the block's count is wrong");
    if (after.size() != in.size() && after.size() != in.size() + 1)
      return fail("the block lost or gained records");
    in = after;
  }

  // A reorder or a sort keeps every record.
  const std::vector<std::string> before = SortedRecordBytes(in);
  BuildPathList(file, entries, false);
  if (data[0] & 16) {
    std::vector<int32_t> order(entries.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = int32_t(order.size() - 1 - k);
    RewritePathsInListOrder(file, entries, order);
  } else {
    SortToolBlocks(file, data[0] & 15);
  }
  std::vector<TVectorRecord> moved;
  ReadVectorRecords(file, -1, moved);
  if (SortedRecordBytes(moved) != before) return fail("a reorder lost or changed records");

  // Tabs on every contour: the records that are not points stay, in order.
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  tool.tipRadius = 1;
  tool.plungeDepth = 2;
  tool.changeStation = 1;
  std::vector<TVectorRecord> tabbed;
  InsertTabsInRecords(moved, tabbed, tool, 1.0f, 0.2f);
  std::vector<uint8_t> kept, came;
  for (const TVectorRecord& r : moved)
    if (!IsContourPointType(r.type) && r.type != kRecContourStart) kept.push_back(r.type);
  for (const TVectorRecord& r : tabbed)
    if (!IsContourPointType(r.type) && r.type != kRecContourStart) came.push_back(r.type);
  if (kept != came) return fail("the tabs lost or added records that are not points");
  return run;
}

}  // namespace fuzzinput
