// The pieces the area and the line pattern share: the relief picture of
// the picture kind, the file slots of the dialog, its side panel with the
// profile preview, the OK check and the replay's file names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

// The picture kind's OK without its relief file.
constexpr int16_t kMsgPatternNoReliefFile = 3464;

struct TInsertRelief;
struct TPopupFrame;

// The picture kind's file before it computes: false with the file-name
// message when it is missing or holds less than 2 bytes.
bool PatternPictureFileExists(const std::string& fileName);
// The relief picture loaded for stamping, with its size box; false with the
// file-name message when it cannot be read.
bool LoadPatternPicture(const std::string& fileName, TInsertRelief& insert, TVectorRecord& low,
                        TVectorRecord& high);

// A stored file name into the dialog's slot of its kind (nullptr: the kind
// keeps no file): a relief picture's resolved in the project folder when
// resolveRelief, a profile curve's always.
void TakePatternFileSlot(const std::string& fileName, bool picture, bool resolveRelief, std::string* slot);
// The title of a file: its name without folder and extension.
std::string PatternFileTitle(const std::string& name);

// The side panel of the pattern dialogs: closed for a kind without a file,
// else opened at row 1, shaded and showing the profile curve (none for a
// picture).
void ShowPatternSidePanel(TPopupFrame& panel, bool& open, bool withFile, const std::string& curve);
void ClosePatternSidePanel(TPopupFrame& panel, bool& open);
// The kind row of the picture kind: the relief file asked; an empty answer
// keeps the old one.
void AskPatternReliefFile(std::string& reliefFile);
// The profile row: a profile curve chosen into slot, previewed in the panel.
void ChoosePatternProfile(std::string& slot, const TPopupFrame& panel, int curveKind);
// The OK check of a kind with a file: 0 when it exists (2 bytes or more),
// else the message of the missing relief file or profile curve.
int16_t CheckPatternFile(const std::string& name, bool picture);
// The OK row: accepted for message 0, else the message shown and the dialog
// kept open.
TGeneratorOk PatternOkAfterCheck(int16_t message);
// The replay of a stored pattern: its file name resolved in the project
// folder (a relief file for the picture kind, else a profile curve) before
// compute runs.
void ReplayPatternOperation(int32_t n, uint8_t mode, std::string& fileName, bool picture,
                            const std::function<void()>& compute);
