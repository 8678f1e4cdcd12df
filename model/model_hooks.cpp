// The model's doors to the screen and the user; the defaults draw nothing
// and answer "go on".
#include "model/model_hooks.h"

TModelUiDoor ModelUiDoor = {
    .showPrompt = [](int16_t, const std::string&, int16_t, int16_t) {},
    .checkEscape = []() -> uint8_t { return 0; },
    .askPictureButtons = [](const std::string&, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&, const std::string&, const std::string&, int16_t,
                            int16_t, int16_t&) {},
    .clearPromptStrip = [] {},
    .restoreGraphicArea = [] {},
    .redrawLayerButton = [] {},
};
// A view scale of 0 gives TakePathBlockAtPoint a tolerance of 0 mm, so it finds no block.
TModelViewDoor ModelViewDoor = {
    .beep = [](int32_t) {},
    .waitMouseRelease = [] {},
    .drawVectorFile = [](const std::string&, int, int, uint8_t) {},
    .drawVectorRecord = [](const TVectorRecord&) {},
    .viewScale = []() -> float { return 0.0f; },
    .drawSquareMark = [](int, float, float) {},
    .waitForInput = [](uint32_t) {},
    .saveLayoutArea = [] {},
    .flushDrawnRecords = [] {},
    .redrawFileInView = [](const std::string&, const TExtentsPair&, uint8_t) {},
};
// Clearing the name keeps a font left in the caller's string from passing as a choice.
TModelTextDoor ModelTextDoor = {
    .chooseFontFile = [](std::string& fontFileName, const std::string&) { fontFileName.clear(); },
    .placeTextLine = [](const TTextJobHead&, TTextParams&, TTextPlacement&) { return false; },
    .convertTextLine = [](const TTextJobHead&, TTextParams&, TTextPlacement&, uint16_t) {},
    .textLineGlyphExtent = [](const TTextJobHead&, TTextParams&, TTextPlacement&, TExtentsPair&) { return false; },
};
void (*ResetTransformSettingsHook)() = [] {};
void (*ResetLayerToolRecordsHook)() = [] {};
