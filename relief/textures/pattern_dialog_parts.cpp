// The pieces the area and the line pattern share.
#include "relief/textures/pattern_dialog_parts.h"

#include "frame/messages.h"
#include "model/property_store.h"
#include "platform/files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_insertion.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/relief_placement.h"
#include "ui/panels.h"

// --- the picture kind --------------------------------------------------------------------------------

bool PatternPictureFileExists(const std::string& fileName) {
  // The empty name is tested first, so the size is asked only for a real name.
  if (!fileName.empty() && plat::FileSizeBytes(fileName) >= 2) return true;
  ShowFileNameMessage(fileName);
  return false;
}

bool LoadPatternPicture(const std::string& fileName, TInsertRelief& insert, TVectorRecord& low,
                        TVectorRecord& high) {
  // The loading calls work on this copy, so the message below names the file as the caller passed
  // it.
  std::string name = fileName;
  LoadReliefIntoInsertFile(name);
  // The size box is asked before the load is known to succeed, so low and high count only when the
  // result is true.
  GetReliefFileSizeBox(name, low, high);
  if (LoadInsertRelief(name, insert)) return true;
  ShowFileNameMessage(fileName);
  return false;
}

// --- the dialog --------------------------------------------------------------------------------------

void TakePatternFileSlot(const std::string& fileName, bool picture, bool resolveRelief, std::string* slot) {
  // An empty stored name leaves the slot's old content in place instead of clearing it.
  if (fileName.empty() || slot == nullptr) return;
  std::string name = fileName;
  // A picture without resolveRelief goes into the slot exactly as stored.
  if (!picture) ResolveProjectCurveFile(name, kPropertyLineMax);
  else if (resolveRelief) ResolveProjectReliefFile(name, kPropertyLineMax);
  *slot = name;
}

std::string PatternFileTitle(const std::string& name) {
  const size_t slash = name.find_last_of("\\/:");
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  // The dot is sought after the folder is cut off, so a dot in a folder name does no harm:
  // "a.b/leaf" gives "leaf", and "oak.v2.rlf" gives "oak.v2".
  const size_t dot = title.rfind('.');
  return dot == std::string::npos ? title : title.substr(0, dot);
}

void ClosePatternSidePanel(TPopupFrame& panel, bool& open) {
  // The flag makes a second call harmless, as the frame is closed only while it is open.
  if (open) ClosePopupFrame(panel);
  open = false;
}

void ShowPatternSidePanel(TPopupFrame& panel, bool& open, bool withFile, const std::string& curve) {
  if (!withFile) {
    ClosePatternSidePanel(panel, open);
    return;
  }
  // An open panel is not opened again, only shaded anew, and the preview is drawn after the
  // shading.
  if (!open) OpenSidePanelAtRow(1, panel);
  open = true;
  DrawShadedDialogPanel(panel.left, panel.top, panel.right, "", panel.bottom);
  if (!curve.empty()) ShowProfileCurvePreview(curve, panel.left, panel.right, panel.top, panel.bottom);
}

void AskPatternReliefFile(std::string& reliefFile) {
  std::string name = reliefFile;
  AskReliefFileName(name);
  if (!name.empty()) reliefFile = name;
}

void ChoosePatternProfile(std::string& slot, const TPopupFrame& panel, int curveKind) {
  const TPreviewBox box{panel.left, panel.top, panel.right, panel.bottom};
  ChooseProfileCurve(slot, kPropertyLineMax, box, curveKind);
}

int16_t CheckPatternFile(const std::string& name, bool picture) {
  // This keeps the same 2-byte limit as PatternPictureFileExists, but only returns the number;
  // PatternOkAfterCheck shows it.
  if (!name.empty() && plat::FileSizeBytes(name) >= 2) return 0;
  return picture ? kMsgPatternNoReliefFile : kMsgNoProfileChosen;
}

TGeneratorOk PatternOkAfterCheck(int16_t message) {
  if (message == 0) return TGeneratorOk::kAccept;
  ShowMessageNumber(message);
  return TGeneratorOk::kStay;
}

// --- replay ------------------------------------------------------------------------------------------

void ReplayPatternOperation(int32_t n, uint8_t mode, std::string& fileName, bool picture,
                            const std::function<void()>& compute) {
  // The name is resolved in place, so compute sees the result only if it reads the string that
  // fileName refers to.
  ReplayGeneratorOperation(n, mode, compute, [&] {
    if (fileName.empty()) return;
    if (picture) ResolveProjectReliefFile(fileName, kPropertyLineMax);
    else ResolveProjectCurveFile(fileName, kPropertyLineMax);
  });
}
