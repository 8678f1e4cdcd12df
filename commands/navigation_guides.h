// The navigation guides ("Navigation"): a beginner is led through a job step
// by step. A panel shows the current step's help topic and the guide's
// picture; a popup list beside it has one entry per step plus "next", "back"
// and "end". The entry of the current step runs its command and moves on;
// entries of other steps do nothing. The guide and its step are kept from
// call to call, so that the user can work in the normal menus and come back.
// Block 0 byte 103 bit 2 switches the navigation on; "end" in the guide
// chooser switches it off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPopupFrame;

// 0 none (the chooser is shown), 1 "Schild", 2 "Frontplatte", 3 "Sign",
// 4 "Stempel", 5 "PaintObjekt".
extern uint8_t CurrentGuide;
extern int8_t GuideStep;  // current step of the current guide, 0 first

// Bits of the offered-guides byte.
constexpr uint8_t kOfferSchild = 1;
constexpr uint8_t kOfferFrontplatte = 2;
constexpr uint8_t kOfferSign = 4;
constexpr uint8_t kOfferStempel = 8;
constexpr uint8_t kOfferPaintObjekt = 32;

// A module window that leads the user its own way (the text and sign
// window, the raster menu, the relief work guide) forgets the current guide
// when the menus open it: the next navigation shows the chooser again. The
// step is kept. A guide's own step that opens such a window keeps its guide.
void ForgetCurrentGuide();

// Runs the navigation: without force nothing while it is switched off
// (force switches it on); the chooser lists the offered guides while no
// guide is current.
void RunNavigation(bool force, uint8_t offeredGuides);

// The five guides.
void RunSchildGuide();
void RunFrontplatteGuide();
void RunSignGuide();
void RunStempelGuide();
void RunPaintObjektGuide();

// Opens the guide panel (its screen kept in frame) with the title, the help
// topic's lines from text column textColumn and the grey picture at the
// bottom right within pictureWidth x pictureHeight; the caller closes frame.
void ShowNavigationPanel(int16_t titleMessage, int textColumn, int16_t helpTopic, int pictureHeight,
                         int pictureWidth, const std::string& pictureFile, TPopupFrame& frame);

// The help topics the panels show: the chooser's, then every guide step's
// (in table order, repeats included).
std::vector<int16_t> NavigationHelpTopics();

// When entry (1-based) is below bound and is the current step's entry
// (GuideStep + 1), the guide moves to the next step.
void AdvanceGuideStep(int entry, int bound);

// Bracket a step that opens another module window: the main screen laid
// aside (icon bar mode 2, grid steps 0 and grid snapping off, the store in
// the current layer, menu bar off, no icon panel, no layer bar or rulers)
// and brought back (grid steps and snapping as they were, side menu, menu
// bar, layout of the settings; redrawMode bit 0 redraws the current view,
// else the layout area).
void EnterGuideScreen();
void LeaveGuideScreen(uint8_t redrawMode);

// The commands of the subsystems above this one that the guide steps run.
// app/ sets GuideServiceHook at start; the default runs nothing and
// answers 0.
enum class TGuideService : uint8_t {
  kConfirmClearWork,  // answer: 0 or 3 not confirmed
  kLayoutLimits,
  kToolSelection,
  kGuideLines,
  kTextSignWindow,
  kDirectMilling,
  kObjectMilling,     // the object milling menu of the drilling step
  kMilling2D,         // the 2D milling dispatcher once with the code
  kRaster,            // the raster commands with the code
  kToolPathPreview,
  kProjection,        // the projection command loop with the code
  kRelief,            // the relief command loop with the code
  kFreeLoadedFont,
  kFreePointMarkers,
};
extern int (*GuideServiceHook)(TGuideService service, int code);
