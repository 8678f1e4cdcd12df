// The font preview of the chooser.
#include "text/font_preview.h"

#include "frame/window_draw.h"
#include "text/font_index_rebuild.h"

namespace {
constexpr size_t kSampleMax = 30;
// "ABC", A-umlaut, "abc", o-umlaut, "123", u-umlaut, "!&?", sharp s.
constexpr char kBuiltInSample[] = "ABC\x8E" "abc\x94" "123\x81" "!&?\xE1";
}  // namespace

std::string MakeFontPreviewSample(const std::string& sample) {
  const std::string cut = sample.substr(0, kSampleMax);
  return cut.empty() ? std::string(kBuiltInSample) : cut;
}

// The sample is drawn once glyphs can be rendered.
void DrawFontPreview(const TBox& box, const std::string& fileName, [[maybe_unused]] const std::string& sample) {
  SetRopCopy();
  FillColorRect(box.x1, box.y1, box.x2, box.y2, GetColorRef(261));
  SetPenColor(8);
  DrawFrameRect(box.x1, box.y1, box.x2 + 1, box.y2 + 1);
  if (fileName.empty()) return;
  SetPenColor(274);
  DrawScreenText(box.x1 + 8, box.y1 + 8, ReadFontNameFromFile(fileName));
}
