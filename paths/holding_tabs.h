// Holding tabs: short bridges of material left standing on a cut contour.
// Over a stretch as long as the tab width plus the tool diameter the tool
// runs higher by the tab height (3D points at depth D - H, D the plunge
// depth), so that a bridge of the tab width remains.
//
// Settings in parameter block 0: float 125 tab width, float 129 tab height,
// byte 133 method (1-4, 0 taken as 1):
//   1 the tab ends at the picked point (the contour restarts there)
//   2 the tab is the contour's own last stretch
//   3 every contour of the layer gets a tab at its end (no pick)
//   4 a narrow closed outline beside the stretch centred at the pick
// Contours inside path blocks are worked with their block's tool; a block
// taken out for a pick goes back whole (see path_block_list.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"

constexpr size_t kTabWidthAt = 125, kTabHeightAt = 129, kTabMethodAt = 133;

struct TTabSettings {
  float width = 1.0f;
  float height = 0.2f;
  uint8_t method = 1;
};
void LoadTabSettings(TTabSettings& s);
void StoreTabSettings(const TTabSettings& s);

// The working values of one tool.
struct TTabValues {
  float depth = 0;        // D, the plunge depth
  float tipRadius = 0;    // t
  float angle = 0;        // flank angle, degrees
  float cutRadius = 0;    // cutting radius at depth
  float width = 0;        // W
  float height = 0;       // H
  float length = 0;       // L = W + 2t
};

// The first failing check in a message box (tip radius, depth against the
// height, change station); true when none failed.
bool CheckTabTool(const TToolRecord& tool, float height);
// Fills the values; true when the tool allows tabs (station set, D >= H,
// t >= 0.01).
bool PrepareTabValues(const TToolRecord& tool, float width, float height, TTabValues& v);
// The contour is longer than 5 L (else message 2361) and closed (else
// message 1508); both messages may show.
bool CheckTabContour(const std::vector<TVectorRecord>& contour, float length);
// The foot of the perpendicular from (px, py) on the segment ending at
// record i (clamped to its ends); false for a segment without length.
bool FindTabAttachPoint(const std::vector<TVectorRecord>& contour, int32_t i, double px, double py, double& fx,
                        double& fy);

// True when the path with its tab passes over the tab's raised stretch
// elsewhere below its top (a contour running back over itself): the tab
// would be cut through (message 7841 with 7404 is the caller's).
bool TabCutByPathElsewhere(const std::vector<TVectorRecord>& path, float depth);

// The methods on one contour (records of one contour, its start first).
// refused is set when a 3D point lies on the stretch (message 2362 is the
// caller's): the path is then given without the tab.
void BuildTabAtPickedPoint(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                           const TTabValues& v, std::vector<TVectorRecord>& out, bool& refused);
void BuildTabAtContourEnd(const std::vector<TVectorRecord>& contour, const TTabValues& v,
                          std::vector<TVectorRecord>& out, bool& refused);
// The tab outline beside the stretch centred at F (method 4): the narrow
// closed outline's records; the stretch itself in stretch.
void BuildTabOutline(const std::vector<TVectorRecord>& contour, int32_t i, double fx, double fy,
                     const TTabValues& v, std::vector<TVectorRecord>& stretch, std::vector<TVectorRecord>& out);
// A path with a lead move (lead_moves.h): it runs round a closed loop that
// begins and ends on the lead's attach point, after the lead-in and before
// the lead-out. from and to are the loop's first and last point; false for
// a closed contour or a path without such a loop.
bool FindLeadLoop(const std::vector<TVectorRecord>& path, int32_t& from, int32_t& to);
// The same on the count records at path.
bool FindLeadLoop(const TVectorRecord* path, size_t count, int32_t& from, int32_t& to);
// Method 1 on such a path (method 2: i = to, F its point): the stretch
// ending at F, on the segment ending at record i inside the loop, raised in
// place, the tool coming down at F after it; the lead stays as it was.
enum TLeadLoopTab : uint8_t {
  kLeadLoopTabBuilt = 0,
  kLeadLoopTabOverLead = 1,  // the stretch would reach back over the lead's attach point
  kLeadLoopTabOn3D = 2,      // a 3D point lies on the stretch (message 2362 is the caller's)
  kLeadLoopTabOffLoop = 3,   // F lies on the lead, not on the loop
  kLeadLoopTabOnLeadRamp = 4,  // the lead's ramp or arc runs through the stretch below its top
  kLeadLoopTabCutElsewhere = 5,  // the path passes over the stretch elsewhere at depth
};
TLeadLoopTab BuildTabOnLeadLoop(const std::vector<TVectorRecord>& path, int32_t from, int32_t to, int32_t i,
                                double fx, double fy, const TTabValues& v, std::vector<TVectorRecord>& out);

// What method 3 over a whole layer left without tab.
struct TLayerTabsResult {
  int32_t on3D = 0;        // a 3D point on the stretch (message 2362)
  int32_t shortLoops = 0;  // a lead's loop shorter than the stretch: the tab would reach over the lead
  int32_t onLead = 0;      // the lead's ramp or arc runs through the stretch below its top
  int32_t cutElsewhere = 0;  // the path passes over the stretch elsewhere at depth
  int32_t unreadable = 0;  // contours whose passes are not read back from the top down
  bool stopped = false;    // Esc while passes were cut again: out is incomplete
};
// Method 3 over a whole layer's records: every contour gets a tab at its
// end, with the tool of its block (or layerTool outside blocks); the block
// counts are renewed. On a path with a lead the tab ends where its loop
// ends, before the lead-out. A contour already cut in passes (in a block
// with the passes mark, or in a layer without blocks: contours of 3D points
// starting at one point, deeper each; see passed_contours.h) gets its tab
// on the one-depth path read back from its passes, with the tool at their
// deepest level, and each pass is cut again in its place: the tab stands on
// every pass below its top, as when set before the passes. Contours left
// without tab stay as they were.
TLayerTabsResult InsertTabsInLayerRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                                          const TToolRecord& layerTool, float width, float height);
// The same, returning the number of contours refused for a 3D point on the
// stretch.
int32_t InsertTabsInRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out,
                            const TToolRecord& layerTool, float width, float height);

// Method 3 on a layer file, rewritten in one step; each kind of contour
// left without tab is told once (2362; 7403 and 7404; 7400 and 7401). After
// Esc the layer stays as it was.
void InsertTabsInLayer(const std::string& layer, const TToolRecord& layerTool, const TTabSettings& s);

// The command (2D flag 1: layers of path blocks only) and its two entries.
void RunHoldingTabsCommand(int flag2D);
void RunHoldingTabs();
void RunHoldingTabs2D();
