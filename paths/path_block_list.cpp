// The path blocks of a layer file; see path_block_list.h.
#include "paths/path_block_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/passed_contours.h"
#include "paths/tool_table.h"
#include "ui/prompt_strip.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

constexpr int kMarkColourBlocks = 12;

bool IsHeaderAtBlocks(const std::vector<TVectorRecord>& r, size_t i) {
  return i + 4 < r.size() && r[i].type == kRecMinCorner && r[i + 1].type == kRecMaxCorner &&
         r[i + 2].type == kRecPathFactor && r[i + 3].type == kRecPathLayer && r[i + 4].type == kRecTool1;
}

bool IsPointTypeBlocks(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint;
}

// Writes the records as the file in one step (temporary beside it); layer
// and work files need not outlive a crash, so nothing is forced to disk.
}  // namespace

bool SaveVectorRecordsWhole(const std::string& name, const std::vector<TVectorRecord>& records) {
  const TVectorRecord* data = records.data();
  const size_t count = records.size();
  TWholeFileSave save;
  save.durable = false;
  if (!BeginWholeFileSave(save, name, WholeFileTempName(name))) return false;
  const uint32_t bytes = uint32_t(count * kVectorRecordSize);
  if (bytes > 0 && !PutWholeFileBytes(save, data, bytes)) return false;
  return FinishWholeFileSave(save, true);
}

namespace {

bool SpanFitsBlocks(const TPathBlockSpan& s, size_t size) {
  return s.first >= 0 && s.end > s.first && size_t(s.end) <= size;
}

// Distance of the point from the nearest segment of the range's paths.
double DistanceToPathsBlocks(const TVectorRecord* r, size_t count, double px, double py) {
  double best = std::numeric_limits<double>::infinity();
  bool havePen = false;
  double x0 = 0, y0 = 0;
  for (size_t i = 0; i < count; ++i) {
    if (r[i].type == kRecContourStart) {
      x0 = r[i].x, y0 = r[i].y;
      havePen = true;
      best = std::min(best, std::hypot(px - x0, py - y0));
    } else if (IsLineOr3DPointType(r[i].type) && havePen) {
      const double d = DistancePointToSegment(px, py, x0, y0, r[i].x, r[i].y);
      if (d < best) best = d;
      x0 = r[i].x, y0 = r[i].y;
    }
  }
  return best;
}

}  // namespace

std::vector<TPathBlockSpan> FindPathBlocks(const std::vector<TVectorRecord>& records) {
  std::vector<TPathBlockSpan> blocks;
  const size_t n = records.size();
  const TVectorRecord* r = records.data();
  size_t i = 0;
  while (i < n) {
    // A header begins with a min corner: the other records are passed by their type alone.
    if (r[i].type != kRecMinCorner || !IsHeaderAtBlocks(records, i)) {
      ++i;
      continue;
    }
    TPathBlockSpan s;
    s.first = int32_t(i);
    size_t j = i + std::min<size_t>(kPathBlockHeaderRecords, n - i);
    // The body ends at the closing record, or open at the next header.
    for (; j < n; ++j) {
      const uint8_t type = r[j].type;
      if (type == kRecPathEnd || (type == kRecMinCorner && IsHeaderAtBlocks(records, j))) break;
    }
    if (j < records.size() && records[j].type == kRecPathEnd) {
      s.closing = int32_t(j);
      s.end = int32_t(j + 1);
    } else {
      s.end = int32_t(j);
    }
    blocks.push_back(s);
    i = size_t(s.end);
  }
  return blocks;
}

bool FileHasPathBlocks(const std::string& file) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(file, -1, records);
  for (size_t i = 0; i < records.size(); ++i)
    if (IsHeaderAtBlocks(records, i)) return true;
  return false;
}

void ReadBlockTool(const std::vector<TVectorRecord>& records, const TPathBlockSpan& span, TToolRecord& tool,
                   int16_t colourIndex) {
  SetToolRecordDefaults(tool, colourIndex);
  if (!SpanFitsBlocks(span, records.size())) return;
  const size_t n = std::min<size_t>(kPathBlockHeaderRecords + 1, size_t(span.end - span.first));
  ReadToolFromHeaderRecords(records.data() + span.first, int32_t(n), tool);
}

bool PointExtents(const TVectorRecord* records, size_t count, TExtentsPair& e) {
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (!IsPointTypeBlocks(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    if (!any) {
      e.minCorner = {kRecMinCorner, r.x, r.y};
      e.maxCorner = {kRecMaxCorner, r.x, r.y};
      any = true;
    }
    // Values, not references: the records are packed.
    const float x = r.x, y = r.y;
    if (x < e.minCorner.x) e.minCorner.x = x;
    if (y < e.minCorner.y) e.minCorner.y = y;
    if (x > e.maxCorner.x) e.maxCorner.x = x;
    if (y > e.maxCorner.y) e.maxCorner.y = y;
  }
  return any;
}

void ExtractPathBlockNearPoint(const std::string& file, const TPointRecord& point, int flags,
                               TExtractedPathBlock& block) {
  block.found = 0;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return;
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(records);
  double best = ViewScaleX > 0 ? kPickTolerancePixels / ViewScaleX : 0.0;
  int found = -1;
  for (size_t k = 0; k < blocks.size(); ++k) {
    const TPathBlockSpan& s = blocks[k];
    const double d = DistanceToPathsBlocks(records.data() + s.first, size_t(s.end - s.first), point.x, point.y);
    if (d < best) best = d, found = int(k);
  }
  if (found < 0) return;
  const TPathBlockSpan s = blocks[size_t(found)];
  if (s.end - s.first < kPathBlockHeaderRecords) return;
  std::memcpy(block.header, records.data() + s.first, sizeof block.header);
  const size_t bodyFirst = size_t(s.first) + kPathBlockHeaderRecords;
  const size_t bodyEnd = s.closing >= 0 ? size_t(s.closing) : size_t(s.end);
  if (!WriteVectorRecords(kPathBlockWorkFile, records.data() + bodyFirst, bodyEnd - bodyFirst, false)) {
    ShowMessageNumber(8);
    return;
  }
  if (flags & (2 | 8))
    DrawVectorRecords(records.data() + s.first, size_t(s.end - s.first), kCopyMode,
                      (flags & 8) ? GetCurrentColorIndex() : kMarkColourBlocks, kDrawIgnoreColours);
  if (flags & 4) {
    records.erase(records.begin() + s.first, records.begin() + s.end);
    if (!SaveVectorRecordsWhole(file, records)) return;
  }
  block.found = 1;
}

bool WriteBackPathBlock(const std::string& file, const TExtractedPathBlock& block,
                        const std::vector<TVectorRecord>& extra) {
  std::vector<TVectorRecord> out(block.header, block.header + kPathBlockHeaderRecords);
  std::vector<TVectorRecord> body;
  ReadVectorRecords(kPathBlockWorkFile, -1, body);
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), extra.begin(), extra.end());
  TVectorRecord closing{};
  closing.type = kRecPathEnd;
  out.push_back(closing);
  // The count covers header and closing record; the extents the old ones
  // and every point the block holds now.
  SetRecordZInt(out[0], int32_t(out.size()));
  TExtentsPair e{};
  if (PointExtents(out.data() + kPathBlockHeaderRecords, out.size() - kPathBlockHeaderRecords, e)) {
    const TVectorRecord& lo = block.header[0];
    const TVectorRecord& hi = block.header[1];
    if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y) &&
        !(lo.x == 0 && lo.y == 0 && hi.x == 0 && hi.y == 0)) {
      if (lo.x < e.minCorner.x) e.minCorner.x = lo.x;
      if (lo.y < e.minCorner.y) e.minCorner.y = lo.y;
      if (hi.x > e.maxCorner.x) e.maxCorner.x = hi.x;
      if (hi.y > e.maxCorner.y) e.maxCorner.y = hi.y;
    }
    out[0].x = e.minCorner.x, out[0].y = e.minCorner.y;
    out[1].x = e.maxCorner.x, out[1].y = e.maxCorner.y, out[1].z = e.minCorner.x;
    out[3].y = e.minCorner.y;
  }
  if (!WriteVectorRecords(file, out.data(), out.size(), true)) {
    ShowMessageNumber(8);
    return false;
  }
  return true;
}

bool CopyPathBlockToFile(const std::string& file, const std::string& target, const TPathBlockSpan& span) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records) || !SpanFitsBlocks(span, records.size())) return false;
  return WriteVectorRecords(target, records.data() + span.first, size_t(span.end - span.first), false);
}

bool ReplacePathBlock(const std::string& file, const std::string& replacement, const TPathBlockSpan& span) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records) || !SpanFitsBlocks(span, records.size())) return false;
  std::vector<TVectorRecord> with;
  if (!replacement.empty() && !ReadVectorRecords(replacement, -1, with)) return false;
  std::vector<TVectorRecord> out(records.begin(), records.begin() + span.first);
  out.insert(out.end(), with.begin(), with.end());
  out.insert(out.end(), records.begin() + span.end, records.end());
  return SaveVectorRecordsWhole(file, out);
}

bool RewritePathBlocksInOrder(const std::string& file, const std::vector<int32_t>& order) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return false;
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(records);
  std::vector<bool> used(blocks.size(), false);
  for (int32_t k : order) {
    if (k < 0 || size_t(k) >= blocks.size() || used[size_t(k)]) return false;
    used[size_t(k)] = true;
  }
  std::vector<TVectorRecord> out;
  out.reserve(records.size());
  // Records outside blocks first, in their order.
  size_t at = 0;
  for (const TPathBlockSpan& s : blocks) {
    out.insert(out.end(), records.begin() + long(at), records.begin() + s.first);
    at = size_t(s.end);
  }
  out.insert(out.end(), records.begin() + long(at), records.end());
  auto append = [&](const TPathBlockSpan& s) { out.insert(out.end(), records.begin() + s.first, records.begin() + s.end); };
  for (int32_t k : order) append(blocks[size_t(k)]);
  for (size_t k = 0; k < blocks.size(); ++k)
    if (!used[k]) append(blocks[k]);
  if (out.size() != records.size() || FindPathBlocks(out).size() != blocks.size()) return false;
  return SaveVectorRecordsWhole(file, out);
}

bool HasPassesMark(const TVectorRecord (&header)[kPathBlockHeaderRecords]) {
  const TVectorRecord& kind = header[9];
  return kind.type == kRecTool6 && kind.y > 0;
}

bool FileHasPassesBlock(const std::string& file) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return false;
  for (const TPathBlockSpan& span : FindPathBlocks(records)) {
    const size_t kind = size_t(span.first) + 9;
    if (kind < records.size() && records[kind].type == kRecTool6 && records[kind].y > 0) return true;
  }
  return false;
}

namespace {

// The worked contour of a pick on a contour cut in passes (found): its
// one-depth path goes into the store, work sets the tab or lead on it with
// the tool at the passes' deepest level, and the passes are cut again.
// False, records as they were, when the tool is unusable, work refused or
// the user stopped.
bool WorkPassedContourBlocks(const TPointRecord& p, const TPassedContour& found, const TToolRecord& tool,
                             const std::function<bool(const TToolRecord&)>& toolUsable,
                             const TPickedContourWork& work, std::vector<TVectorRecord>& again) {
  TToolRecord atDepth = tool;
  atDepth.plungeDepth = float(found.depth);
  if (!toolUsable(atDepth)) return false;
  ClearVectorStore();
  if (!WriteVectorRecords(kVectorStoreName, found.path.data(), found.path.size(), false)) {
    ShowMessageNumber(8);
    return false;
  }
  std::vector<TVectorRecord> worked;
  if (!work(p, found.path, atDepth, worked) || worked.empty()) return false;
  again.clear();
  return CutPassesAgain(worked, found.passes, found.depth, again);
}

}  // namespace

void WorkPickedPathContours(const std::string& layer, bool blocks, int16_t promptMessage, TToolRecord& tool,
                            const std::function<bool(const TToolRecord&)>& toolUsable, const TPickedContourWork& work,
                            const std::function<void(const std::vector<TVectorRecord>&, bool)>& draw,
                            const std::string& passesRefusal) {
  bool snapshot = false;
  for (;;) {
    TPointRecord p{};
    PromptPoint(GetMessageLine(promptMessage), p);
    if (p.type == 0) break;
    if (p.type != 10) continue;
    if (!snapshot) {
      TakeUndoSnapshot(kUndoCurrentLayer);
      snapshot = true;
    }
    ClearVectorStore();
    uint8_t found = 0;
    TExtractedPathBlock block;
    bool usable = true;
    if (blocks) {
      TExtractedPathBlock probe;
      ExtractPathBlockNearPoint(layer, p, 0, probe);
      if (probe.found && HasPassesMark(probe.header)) {
        // A block cut in passes: the picked contour's passes are cut again
        // from their one-depth path with the tab or lead set on it.
        std::vector<TVectorRecord> body;
        TPassedContour passed;
        ReadVectorRecords(kPathBlockWorkFile, -1, body);
        const TPassedFind kind = FindPassedContour(body, p.x, p.y, passed);
        if (kind == kPassedUnreadable) {
          ShowTitledMessage(passesRefusal);
          continue;
        }
        // A contour with line points in the block was not cut in passes:
        // it is worked as it is, below.
        if (kind == kPassedFound) {
          ExtractPathBlockNearPoint(layer, p, 4, block);
          if (!block.found) continue;
          ReadToolFromHeaderRecords(block.header, kPathBlockHeaderRecords, tool);
          std::vector<TVectorRecord> again;
          const bool done = WorkPassedContourBlocks(p, passed, tool, toolUsable, work, again);
          if (done) body = ReplacePassedContour(body, passed, again);
          if (!WriteVectorRecords(kPathBlockWorkFile, body.data(), body.size(), false)) ShowMessageNumber(8);
          WriteBackPathBlock(layer, block, {});
          draw(done ? again : std::vector<TVectorRecord>{}, done);
          ClearVectorStore();
          continue;
        }
      }
      ExtractPathBlockNearPoint(layer, p, 4, block);
      if (block.found) {
        PickContourIntoStore(kPathBlockWorkFile, p, kPickBySegment | kPickRemove, found);
        ReadToolFromHeaderRecords(block.header, kPathBlockHeaderRecords, tool);
        usable = toolUsable(tool);
      }
    } else {
      // A plain layer cut in passes holds no mark: a picked contour of 3D
      // points with deeper copies starting where it starts is taken as
      // passes and cut again as a block's would be.
      PickContourIntoStore(layer, p, kPickBySegment, found);
      std::vector<TVectorRecord> records;
      TPassedContour passed;
      if (found && ReadVectorRecords(layer, -1, records) &&
          FindPassedContour(records, p.x, p.y, passed) == kPassedFound && passed.passes.size() >= 2) {
        std::vector<TVectorRecord> again;
        const bool done = WorkPassedContourBlocks(p, passed, tool, toolUsable, work, again);
        if (done && !SaveVectorRecordsWhole(layer, ReplacePassedContour(records, passed, again)))
          ShowMessageNumber(8);
        draw(done ? again : std::vector<TVectorRecord>{}, done);
        ClearVectorStore();
        continue;
      }
      ClearVectorStore();
      found = 0;
      PickContourIntoStore(layer, p, kPickBySegment | kPickRemove, found);
    }
    std::vector<TVectorRecord> picked, contour, worked;
    if (found) ReadVectorRecords(kVectorStoreName, -1, picked);
    contour = picked;
    // Tabs and leads are built on line points: a contour with arcs or
    // curves is worked along the points it is drawn and cut along (the
    // store too, where the work finds the picked segment).
    bool lines = true;
    if (HoldsCurveRecords(picked)) {
      contour = DrawingRecordsAsLines(picked);
      lines = ReplaceVectorFileWhole(kVectorStoreName, contour);
    }
    const bool done = found && usable && lines && work(p, contour, tool, worked);
    if (!done) worked = picked;  // back as it was picked, its curves kept
    if (blocks && block.found) {
      WriteBackPathBlock(layer, block, worked);
    } else if (!worked.empty() && !WriteVectorRecords(layer, worked.data(), worked.size(), true)) {
      ShowMessageNumber(8);
    }
    draw(worked, done);
    ClearVectorStore();
  }
}
