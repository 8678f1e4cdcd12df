// The order of the contours of a vector file: the sort menu (shortest
// travel, nesting, moves by hand, reversal) and the engines behind it.
//
// A contour is a type-11 record and the records up to the next one. Records
// before the first contour start (a file head) stay at the head of the file
// in every ordering. Every engine leaves the file as it was on an error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "paths/contour_order.h"

// The quiet error word of the file layer (0 = no error).
uint16_t GetProgramStateWord();
void ClearProgramStateWord();

// Command 645: the sort menu of the current layer.
void ShowSortMenu();

// Candidate files of the five shortest-travel strategies (1..5).
std::string BuildSortCandidateName(int strategy);
// Reorders the file in place by the best of five strategies; the file's own
// order stays when its travel is not larger. Error code: the quiet error word
// of the table (1103 fewer than 4 records), 1 on Esc.
void SortContoursShortestTravel(const std::string& file);
// The order strategy 1..5 takes the entries in (indices into entries).
// useIndex: sorts and a grid instead of the repeated selection over all
// entries; both give the same order. False on Esc.
bool PlanSortStrategy(const std::vector<TContourEntry>& entries, const TExtentsPair& extent, int strategy,
                      bool useIndex, std::vector<int32_t>& order);
// The travel of an order: from each contour's end to the next one's start.
double MeasureOrderTravel(const std::vector<TContourEntry>& entries, const std::vector<int32_t>& order);
// The travel of a file's own order: from the record before each start to it.
double MeasureFileTravel(const std::vector<TVectorRecord>& records);
// Writes the candidate file of one strategy for the records (the head, then
// the contours in the strategy's order); travel receives its travel. False
// on Esc or a failed write.
bool WriteSortCandidate(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                        const TExtentsPair& extent, int strategy, bool useIndex, double& travel);
// Path layer file 10 ordered behind its tool header, with path layer file n
// as the obstacles of the links.
void SortPathLayerFile(int n, int16_t colour, float tolerance);

// Mode 0: every contour after the contours it encloses, the open paths
// first. Mode 1: the closed contours level by level from the outside, each
// level one chain (pen-up marks at z -10000), then the open paths.
void SortContoursByNesting(const std::string& file, const std::string& second, int mode);
// The parent (the nearest enclosing contour, -1 none) of each closed contour
// of records, by the crossings of the horizontal line through its middle.
// False on Esc.
bool FindContourParents(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                        std::vector<int32_t>& parents);

// The contours from the last to the first (error 101 above 65,535 contours).
void ReverseContourOrder(const std::string& file);
// Asks for a contour of the current layer and moves it to the front (1) or
// the end of the layer.
void MovePickedContourToFrontOrEnd(int toFront);
// Asks for a contour of the file and moves it one place later (1) or earlier.
void MoveContourOnePlace(const std::string& file, int later);
// The same for the contour holding record index picked (no question).
void MoveContourAtRecord(const std::string& file, int32_t picked, int later);
// A small square and the running number 1, 2, ... at every contour start of
// the file (the sort menu, the relief operation order).
void DrawNumberedContourStarts(const std::string& file);
