// Tool blocks of a path file sorted by a tool value, the one-line tool
// description of NC output, and the tool record of a laser.
//
// A tool block runs from its first header record (type 1) to the record
// before the next block's first header record; the last block runs to the
// file's end. Records ahead of the first block stay at the head.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"

// Sort keys (the popup's lines).
enum TToolSortKey : int {
  kSortStationUp = 1,
  kSortStationDown = 2,
  kSortName = 3,
  kSortShankRadius = 4,
  kSortTipRadius = 5,
  kSortBallRadius = 6,
  kSortAngle = 7,
  kSortClearance = 8,
  kSortPlungeDepth = 9,
  kSortFeedXY = 10,
  kSortFeedZ = 11,
  kSortSpindle = 12,
  kSortToolLife = 13,
  kSortReverse = 14,
};

// Asks the key and sorts.
void SortToolBlocksOfFile(const std::string& file);
// The key popup at the mouse; 0 when cancelled.
int ChooseToolListSortKey();
// The sort run: fewer than two blocks give message 2625 or 2626 and leave
// the file alone; tools of different sizes at one change station are
// warned about once per station. False when the file was not rewritten.
bool SortToolBlocks(const std::string& file, int key);
// The order of blocks with these tools for a key (indices into tools).
std::vector<size_t> ToolBlockOrder(const std::vector<TToolRecord>& tools, int key);
// The stations shared by tools of different tip radius, angle or ball
// radius, each once, in the order first met.
std::vector<int16_t> ConflictingStations(const std::vector<TToolRecord>& tools);

// "T4 FrS=0.500 FWi=30.000 SnR=3.000 FEt= 2.000  V30" (FrK= after FrS when
// the tool has a ball radius).
std::string FormatToolLine(const TToolRecord& tool);
// A laser of the beam width in slot n's colour.
void MakeLaserToolRecord(TToolRecord& tool, int32_t slot, float beamWidth);
