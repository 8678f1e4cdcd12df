// The path blocks of a layer file as a list, and taking one block out and
// putting it back. Shared by holding tabs, lead moves, the path list editor
// and the clearing commands that work on the blocks of a layer.
//
// A block (see path_blocks.h) begins with the header types 1, 5, 6, 7, 150
// and ends at the first type-9 record after its twelve header records. A
// header whose block meets the next header or the file's end before any
// type-9 record is an open block: it runs up to the next header (or the end)
// and has no closing record. Records outside blocks are drawing records.
//
// Every reader here takes the file whole, checks each span against the
// records it read and never trusts the count in a type-1 record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr int kPathBlockHeaderRecords = 12;
// The work file of a block taken out of its layer (its body, no header).
constexpr const char kPathBlockWorkFile[] = "VekAR3.TMP";

struct TPathBlockSpan {
  int32_t first = 0;     // index of the type-1 header record
  int32_t closing = -1;  // index of the type-9 closing record; -1 for an open block
  int32_t end = 0;       // one past the block's last record
};

// Writes the records as the file in one step (a temporary beside it renamed
// over it); false, the file as it was, when that failed.
bool SaveVectorRecordsWhole(const std::string& name, const std::vector<TVectorRecord>& records);
// True when the file holds a path block header anywhere (not only in its
// first records): picks in such a layer work inside the blocks.
bool FileHasPathBlocks(const std::string& file);
// The blocks of the records, in file order.
std::vector<TPathBlockSpan> FindPathBlocks(const std::vector<TVectorRecord>& records);
// The tool of a block from its header records (the defaults in the colour
// of colourIndex where a record is missing).
void ReadBlockTool(const std::vector<TVectorRecord>& records, const TPathBlockSpan& span, TToolRecord& tool,
                   int16_t colourIndex);
// The extents of the point records (types 10, 11, 12) of a range; false
// when there is none.
bool PointExtents(const TVectorRecord* records, size_t count, TExtentsPair& extents);

// A block taken out of its layer: the twelve header records (the layer's
// own, carrying the tool), its body in kPathBlockWorkFile.
struct TExtractedPathBlock {
  TVectorRecord header[kPathBlockHeaderRecords] = {};
  uint8_t found = 0;
};
// Finds the block whose paths pass nearest to the point (within the pick
// distance of the view), copies its header into block and every record
// between header and closing record into kPathBlockWorkFile (written anew).
// flags 4 removes the block from the file; 2 draws it in colour 12, 8 in
// the current pen colour.
void ExtractPathBlockNearPoint(const std::string& file, const TPointRecord& point, int flags,
                               TExtractedPathBlock& block);
// Puts a taken block back at the end of the file: its header, the records
// left in kPathBlockWorkFile, then the extra records (the worked contour),
// and a closing record; the header's count and extents are renewed (the
// extents grow to hold every point of the block). False when the write
// failed (message 8 shown).
bool WriteBackPathBlock(const std::string& file, const TExtractedPathBlock& block,
                        const std::vector<TVectorRecord>& extra);

// The pick loop of the commands that work one contour at a time (tabs, lead
// moves): each picked point takes the nearest contour into the vector store
// (out of its path block when the layer has blocks, the block's tool read
// from its header and checked by toolUsable), work turns it into the worked
// contour (false: left unchanged), the result goes back into its block or
// the layer and is drawn by draw (true when worked). The first pick takes the
// undo snapshot; a pick without a point ends the loop. A contour with arcs
// or curves is worked as the line points along them (the store holding
// those while work runs); left unworked it goes back as it was picked. A pick on a contour
// already cut in depth passes (in a block with the passes mark, or in a
// plain layer: a contour of 3D points with deeper copies starting where it
// starts) works its one-depth path (passed_contours.h), with the tool at
// the passes' deepest level, and cuts its passes again in their place: the
// tab or lead lies on every pass. Passes that cannot be read back (levels
// not from the top down) are refused with passesRefusal, the block as it
// was.
using TPickedContourWork = std::function<bool(const TPointRecord& pick, const std::vector<TVectorRecord>& contour,
                                              const TToolRecord& tool, std::vector<TVectorRecord>& worked)>;
void WorkPickedPathContours(const std::string& layer, bool blocks, int16_t promptMessage, TToolRecord& tool,
                            const std::function<bool(const TToolRecord&)>& toolUsable, const TPickedContourWork& work,
                            const std::function<void(const std::vector<TVectorRecord>&, bool)>& draw,
                            const std::string& passesRefusal);
// True when the header records carry the passes mark (the y of the type-155
// record above 0).
bool HasPassesMark(const TVectorRecord (&header)[kPathBlockHeaderRecords]);
// True when a block of the file carries the passes mark.
bool FileHasPassesBlock(const std::string& file);

// Copies one block (first header record through its closing record, or to
// its end when open) into target, written anew. False when the span does
// not lie in the file.
bool CopyPathBlockToFile(const std::string& file, const std::string& target, const TPathBlockSpan& span);
// Rebuilds the file with the block replaced by every record of replacement
// (an empty name deletes the block), through a whole-file save.
bool ReplacePathBlock(const std::string& file, const std::string& replacement, const TPathBlockSpan& span);
// Rewrites the file with its blocks in the given order (indices into
// FindPathBlocks of the file). Records outside blocks stay ahead of the
// blocks, in their order; blocks the order leaves out follow it in file
// order. False, and the file unchanged, when order is not a permutation of
// some of the blocks or the rewrite would change the number of blocks.
bool RewritePathBlocksInOrder(const std::string& file, const std::vector<int32_t>& order);
