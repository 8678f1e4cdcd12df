// The path list editor: the path blocks of the current layer file as a list.
// The operator steps through them (the current block drawn in colour 12, its
// tool in the picture panel), reorders, deletes and copies blocks, gives one
// block depth passes, changes their tools and sorts them by a tool value.
// Every change rewrites the layer file at once and the list is built again
// from it, so the list always mirrors the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "paths/path_block_list.h"

constexpr int kPathListMost = 199;  // entries listed; further blocks stay in the file

struct TPathListEntry {
  TToolRecord tool;
  TPathBlockSpan span;
  uint8_t kind = 0;        // the header's path kind code
  uint8_t depthFlag = 0;   // the block was cut in depth passes
};

// The list of the file's blocks (at most kPathListMost); draw: each block
// drawn in its colour, every contour start marked (point marker 13, or for
// a multi-head tool, change station above 1000, a cross with one square per
// head: filled in 12 where the head drills, in 15 where not).
void BuildPathList(const std::string& file, std::vector<TPathListEntry>& entries, bool draw);
// The block in colour (negative: its own), its start marks with it.
void DrawPathBlock(const std::string& file, const TPathListEntry& entry, int colour);

// Moves entry from to position to (both from 0) in the order, the entries
// between shifting by one; the index of the moved entry afterwards.
int MovePathListEntry(std::vector<int32_t>& order, int from, int to);
// Rewrites the file in the entries' order (see RewritePathBlocksInOrder);
// message 58 and the file as it was when the block count would change.
bool RewritePathsInListOrder(const std::string& file, const std::vector<TPathListEntry>& listed,
                             const std::vector<int32_t>& order);

// Deletes the current entry's block; the only block is kept (message 3911).
bool DeletePathListEntry(const std::string& file, const std::vector<TPathListEntry>& entries, int current);
// Appends the entry's block to layer n's file (not the current layer's).
bool CopyPathListEntryToLayer(const std::string& file, const TPathListEntry& entry, int16_t layer);

void RunPathListEditor();
