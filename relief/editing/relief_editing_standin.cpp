// TEMPORARY STAND-IN: see relief_editing_standin.h.
#include "relief/editing/relief_editing_standin.h"

#include "frame/not_yet_available.h"
#include "ui/spin_value.h"

void ShowFrameExportMenu() { ShowNotYetAvailable(); }
void ShowReliefVolumeReport() { ShowNotYetAvailable(); }
void ShowReliefRowProfile() { ShowNotYetAvailable(); }
void ShowReliefPointEditMenu() { ShowNotYetAvailable(); }
void EditReliefBetweenTwoPoints() { ShowNotYetAvailable(); }
void ShowReliefFourPointMenu() { ShowNotYetAvailable(); }
void InterpolateReliefArea() { ShowNotYetAvailable(); }
void ShowReliefPointMenu() { ShowNotYetAvailable(); }
void ShowReliefRasterMenu() { ShowNotYetAvailable(); }
void ShowReliefMirrorRotateMenu() { ShowNotYetAvailable(); }
void ShowReliefLayoutMenu() { ShowNotYetAvailable(); }
void ShowReliefScaleMenu() { ShowNotYetAvailable(); }
void ShowReliefFilterMenu() { ShowNotYetAvailable(); }
void ShowReliefZCorrectionMenu() { ShowNotYetAvailable(); }
void ImportPcxAsRelief() { ShowNotYetAvailable(); }
void EditReliefLimits() { ShowNotYetAvailable(); }
void ExportReliefAsPicture() { ShowNotYetAvailable(); }
void ExtractReliefPart() { ShowNotYetAvailable(); }
void SaveReliefInsideContours() { ShowNotYetAvailable(); }
void ApplyReliefDemouldingSlope() { ShowNotYetAvailable(); }
void RunReliefDifference() { ShowNotYetAvailable(); }
void EditReliefBorder() { ShowNotYetAvailable(); }
void EditReliefHeightRange() { ShowNotYetAvailable(); }
void RunReliefTiltScaleDialog() { ShowNotYetAvailable(); }
void ImportPictureAsRelief() { ShowNotYetAvailable(); }
void MakeColourTableFromBitmap() { ShowNotYetAvailable(); }

void InputValueOrPickHeight(const std::string& prompt, float& value, int row, int) {
  uint8_t exitCode = 0;
  AskSpinValue(prompt, row, value, -9999.0f, 9999.0f, 0.1f, exitCode);
}
