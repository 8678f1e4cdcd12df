// The guide-curve surface ("LEITKU", kind -959, command 1820): a band
// between two picked guide curves. Cross-sections join sample k of guide 1
// to sample k of guide 2; across each the guide profile
// (guide_profile_editor.h) is stretched from guide 1 (profile x 0) to
// guide 2 (its last x), and the band is rasterised quad by quad into the work buffer, each
// cell keeping the highest height that reaches it.
//
// A point of profile point p on a section from A to C (XY length D,
// profile width W): t = p.x / W along the section, height
//   A.z + t (C.z - A.z) + p.y x m + base height,
// m = D / W with variable height on, else 1. With a Z profile contour of
// two points or more the profile is split at its apex: the left part is
// stretched from guide 1 to the section's crossing M with the Z profile
// (M.z taken from the Z profile), the right part from M to guide 2,
// unscaled; a strip whose sections do not both cross the Z profile takes
// the whole profile from guide to guide. The target height, when not 0,
// scales the band so that its highest cell reaches it.
//
// Sections: the resolution code gives n (sehr grob 50, grob 100, Standard
// 200, besser 400, fein 800, sehr fein 1600; -3 25, 3 1200, below -3 400,
// above 4 the code itself); a guide of XY length L whose L / n is below two
// relief cells takes trunc(L / (2 cells)) (at least 1) instead, n the larger
// of the two guides' counts; each guide is resampled every L / n along its
// length.
//
// The object in the operation list: guide 1 as it is; guide 2 and the Z
// profile (when given) each led by a type-10 separator of z -10001, which
// reading turns back into a contour start.
// Property line (numbers with three decimals, the name quoted):
//   LEITKU resolution target base variable mode "profile"
// Without a line: 0 0 0 1 1 "".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kGuideSurfaceKeyword = "LEITKU";
constexpr int kGuideResolutionDefault = 0;
// The profile points read from a guide profile file.
constexpr int kGuideProfilePointMax = 5000;
// The largest section count a resolution code may ask for; larger codes are
// taken as this count (the band's quads are sections x profile segments).
constexpr int kGuideSectionCountMax = 32000;
// Contour records a guide or the Z profile may hold.
constexpr int32_t kGuideContourRecordMax = 100000;

struct TGuideSurfaceParams {
  int16_t resolution = kGuideResolutionDefault;
  float targetHeight = 0;  // mm; 0: unscaled
  float baseHeight = 0;    // mm, added to every height
  int16_t variableHeight = 1;
  uint8_t mode = 1;        // combination mode, bit 7 inactive
  std::string profileName;
};

struct TGuidePoint {
  double x = 0, y = 0, z = 0;
};
using TGuidePolyline = std::vector<TGuidePoint>;

// --- the record ------------------------------------------------------------------------------
void ReadGuideSurfaceParams(int32_t n, TGuideSurfaceParams& params);
bool WriteGuideSurfaceParams(const std::string& vectorFile, const TGuideSurfaceParams& params);
// "sehr grob" .. "sehr fein", other codes as their number.
std::string ResolutionName(int code);
int GuideStepCountFromResolution(int code);
// The resolution after code in the order of the dialog row.
int NextGuideResolution(int code);

// --- contours --------------------------------------------------------------------------------
// A contour's records (its start first) as the polyline the band follows:
// the start's point, then every point after it; z as the records hold
// heights (marks, pen-up and not-a-number z count as 0).
TGuidePolyline GuidePolylineOfRecords(const std::vector<TVectorRecord>& records);
// The operation's records split at its separators into guide 1, guide 2
// and the Z profile (each beginning with a contour start; a part that is
// missing is empty).
void SplitGuideSurfaceObject(const std::vector<TVectorRecord>& object, std::vector<TVectorRecord> (&parts)[3]);
// The parts joined as the list keeps them (guide 2 and a Z profile of more
// than one record led by their separators).
std::vector<TVectorRecord> JoinGuideSurfaceObject(const std::vector<TVectorRecord> (&parts)[3]);

// --- the geometry ----------------------------------------------------------------------------
double MeasurePolylineLength(const TGuidePolyline& line);
// Samples every step along the line: its first point, a point each time the
// running length reaches the next multiple of step (z interpolated), and
// its last point when the last sample lies more than half a step from it;
// at most limit samples (limit < 2: no limit beyond the line's own).
TGuidePolyline ResamplePolylineEvenly(const TGuidePolyline& line, double step, int limit);
// The samples of both guides for the cell size (the smaller relief step).
void BuildGuideCrossSections(const TGuidePolyline& guide1, const TGuidePolyline& guide2, int resolution,
                             double cell, TGuidePolyline& samples1, TGuidePolyline& samples2);
// Segments AB and CD: true with their parameters s (on AB) and t (on CD)
// when both lie in 0 .. 1.
bool IntersectSegments2D(const TGuidePoint& a, const TGuidePoint& b, const TGuidePoint& c, const TGuidePoint& d,
                         double& s, double& t);
// The first segment of the Z profile the section from a to c crosses; the
// crossing with z interpolated along that segment.
bool FindZProfileCrossing(const TGuidePoint& a, const TGuidePoint& c, const TGuidePolyline& zProfile,
                          TGuidePoint& crossing);
// The profile split at its first type-16 point (both parts hold it), or
// where the running length first comes within 0.005 of the x extent; the
// right part shifted to start at x 0.
void SplitGuideProfileAtApex(const std::vector<TVectorRecord>& profile, std::vector<TVectorRecord>& left,
                             std::vector<TVectorRecord>& right);
// The profile points of a curve file without its parameter records (".LG1"
// and ".TMP" as 13-byte records, ".H2R" and ".PLI" as 9-byte ones); at most
// kGuideProfilePointMax; none for a file that cannot be read.
std::vector<TVectorRecord> LoadGuideProfilePoints(const std::string& name);

// --- the computation -------------------------------------------------------------------------
// The band into the grid's 16-bit rows (cells only rise). screen: draw
// each span on its screen row. False when Esc stopped it (ErrorCode 1).
bool FillGuideSurface(TReliefGrid& g, const TGuidePolyline& guide1, const TGuidePolyline& guide2,
                      const TGuidePolyline& zProfile, const std::vector<TVectorRecord>& profile,
                      const TGuideSurfaceParams& p, bool screen);
// Opens the work buffer, fills it, scales it to the target height and
// closes it with the mode; true when it was combined.
bool ComputeGuideCurveSurface(const std::vector<TVectorRecord>& guide1, const std::vector<TVectorRecord>& guide2,
                              const std::vector<TVectorRecord>& zProfile, const TGuideSurfaceParams& p,
                              bool interactive);

// --- entry and replay ------------------------------------------------------------------------
// The dialog ("Leitkurven Fläche"): rows 1 the guide profile, 2 the
// resolution, 3 variable height, 4 the base height, 5 the target height,
// the mode rows from 6 (modes 4, 5, 0, 2, 1, 8), 12 active, 13 OK. OK
// needs a profile that gives points (message 2693 otherwise).
void BuildGuideSurfacePopup(TGeneratorRun& run, const TGuideSurfaceParams& p, TPopupList& list);
// mode 0 edits the operation in the store: its line rewritten on OK, its
// contours as they are.
void GenerateGuideCurveSurface(uint8_t mode);
void ReplayGuideCurveSurface(int32_t n);
