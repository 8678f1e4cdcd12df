// The profile curve menu (command 699, "Polylinienmenü"): profile curves made
// from standard shapes or drawn by hand in a prepared frame, kept in the
// project folder "PROJECT\", and the drawing's frame contour "RAHMEN.TMP".
//
//   entry 1 "GRENZEN"  the profile panel: a standard profile (diagonal,
//                      radius, radius E, radius and height, parabola, curve)
//                      built into "VekAR2.TMP" and saved to the project
//                      folder, or "PolyDraw": a frame with guide lines for
//                      drawing a profile by hand
//   entry 2 "IMPORT"   a profile from the project folder into the vector
//                      store, the view and guide lines fitted to it
//   entry 3 "EXPGRAFI" the marked curve saved as a profile (checked, thinned,
//                      offered the move to the origin)
//   entry 4 "IMPORT"   "RAHMEN.TMP" into the vector store (only when it has
//                      records)
//   entry 5 "EXPGRAFI" the marked closed contours become "RAHMEN.TMP":
//                      joined, turned clockwise, on a 0.001 grid
//
// The panel keeps its values in block 45 (TProfilePanelValues); the guide
// lines it sets are those of block 1, whose first state is kept in block 44
// (a copy of block 1 with its flag at byte 442) until they are given back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/profile_curve_files.h"

// Profile kinds of the panel (the shape kinds 1-7 of the profile shapes).
enum TProfilePanelKind : uint8_t {
  kPanelProfileNone = 0,
  kPanelProfileDiagonal = 1,
  kPanelProfileRadius = 2,
  kPanelProfileRadiusE = 3,
  kPanelProfileParabola = 4,
  kPanelProfileCurve = 5,
  kPanelProfileLoaded = 6,
  kPanelProfileRadiusHeight = 7,
};

constexpr int16_t kGuideCopyBlock = 44;
constexpr int kGuideCopyFlagByte = 442;
constexpr int kProfileCurvePoints = 50;  // Bezier steps of the parabola and curve profiles
constexpr const char* kProfileScratchFile = "VekAR2.TMP";
constexpr const char* kFrameContourFile = "RAHMEN.TMP";
constexpr float kGuideLineTolerance = 0.001f;
constexpr float kOriginTolerance = 0.001f;
constexpr double kFrameGrid = 0.001;

// The profile of the panel values' kind into points (a type-11 start, then
// type 10; nothing for kinds 0 and 6).
void BuildProfilePoints(const TProfilePanelValues& values, std::vector<TVectorRecord>& points, int curvePoints);
// Enters v into a guide-line list (kGuideLineSlots places) unless one of
// its entries lies within 0.001: walks while fewer than 51 entries were
// seen and the entry is above -10000; the first free entry among the first
// 50 takes v. True when v was entered.
bool AddGuideLineValue(float* list, float v);
// Block 1 saved into block 44 unless block 44 already holds a copy.
void SaveGuideLinesOnce();
// Gives back the guide lines kept in block 44 and the layout area of block 3;
// the vector store is emptied and the view redrawn on the layout area.
void RestoreGuideLinesAndView();
// The layout area around the frame x1..x2, y1..y2 widened by a tenth of
// its size, and guide lines at its four edges (block 1 kept in block 44
// first).
void SetFrameGuideLinesAndView(float x1, float y1, float x2, float y2);

// The commands and the panel.
void RunProfileCurveMenu();
// mode 0 with the "PolyDraw" button, 1 with the load button, 2 with neither.
void RunProfileGeneratorPanel(int mode);
void SetUpProfileDrawingFrame();
// The forms of the standard profiles: true when accepted (the panel values
// then hold the kind and the form's values).
bool EnterDiagonalProfile(TProfilePanelValues& values, uint8_t kind);
bool EnterRadiusHeightProfile(TProfilePanelValues& values);
bool EnterParabolaProfile(TProfilePanelValues& values);
bool EnterBezierProfile(TProfilePanelValues& values);
// The save dialog in the project folder; the file copied there without its
// path header records. False (and the kind 0) without a name.
bool SaveProfileToProject(const std::string& file, TProfilePanelValues& values);
void SaveSelectionAsProfile(const std::string& file);
void FitViewToLoadedProfile();
void MakeFrameFromSelection();
// Closed contours of types 10 and 11 only (the frame contour rule).
bool FrameContoursAreClosed(const std::vector<TVectorRecord>& records);
