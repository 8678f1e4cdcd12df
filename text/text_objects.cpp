// The question whether the text objects take part in a whole-drawing transform.
#include "text/text_objects.h"

#include <cstdint>
#include <string>

#include "frame/messages.h"
#include "model/undo.h"
#include "text/text_conversion.h"
#include "ui/common_dialogs.h"

namespace {

constexpr int16_t kTitleMessage = 2885;
constexpr int16_t kQuestionMessage = 512;
constexpr int16_t kTextsMessage = 348;
constexpr int16_t kConvertCaption = 4005;
constexpr int16_t kKeepCaption = 4006;
constexpr int16_t kCancelCaption = 1493;

constexpr int16_t kAnswerConvert = 1;
constexpr int16_t kAnswerKeep = 2;
constexpr int16_t kAnswerCancel = 3;

}  // namespace

bool AskIncludeTexts() {
  const std::string text = GetMessageText(kQuestionMessage, -39) + "\r\n(" + GetMessageText(kTextsMessage, -39) + ")?";
  int16_t answer = 0;
  AskWithPictureButtons(GetMessageText(kTitleMessage, -19), text, GetMessageText(kConvertCaption, -16),
                        "TextInGrafik", GetMessageText(kKeepCaption, -16), "OK", GetMessageText(kCancelCaption, -20),
                        "Abbruch", kAnswerKeep, kAnswerCancel, answer);
  if (answer == kAnswerConvert) {
    // The texts become vectors of their layers; lines that could not be
    // converted stay text objects and move with the drawing. The strokes go
    // into the lines' own layers, not only the current one, so the conversion
    // is an undo step of its own over every layer and the job.
    TakeUndoSnapshot(kUndoLayersAndTexts);
    ConvertAllTextLinesToLayers(true);
    return true;
  }
  return answer == kAnswerKeep;
}
