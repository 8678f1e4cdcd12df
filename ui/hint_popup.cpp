// The hint popup of the help system.
#include "ui/hint_popup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "ui/help_texts.h"
#include "ui/panels.h"
#include "ui/pictures.h"

namespace {
constexpr int kHintLinesMax = 40;
constexpr int kHintMinWidth = 208;
}  // namespace

// On true the popup is still open and frame describes it for the caller; both false returns come
// before frame is written.
bool ShowHintPopup(int n, TPopupFrame& frame) {
  std::string head;
  std::vector<std::string> lines;
  if (!ReadHelpTopic(n, head, lines) || lines.empty()) return false;
  const int areaHeight = DrawingArea.y2 - DrawingArea.y1;
  // A text row takes 14 pixels and four rows are kept free: an area 300 high gives 21 - 4 = 17
  // lines, one 700 high gives 46, cut to 40.
  const int maxLines = std::clamp(areaHeight / 14 - 4, 1, kHintLinesMax);
  bool leftOut = false;
  const std::vector<std::string> shown = HintPopupLines(lines, maxLines, leftOut);
  if (shown.empty()) return false;
  if (CursorShown) EraseMouseCursor();
  const std::string title = "'" + HelpTopicTitle(head) + "'";
  int width = std::max(MeasureTextWidth(title) + 48, kHintMinWidth);
  for (const std::string& line : shown) {
    // line[0] is valid because HintPopupLines stops at the first empty line. A "%" line counts 8
    // pixels per character without its marker.
    if (line[0] == '%') width = std::max(width, int(line.size() - 1) * 8);
    else width = std::max(width, MeasureTextWidth(line[0] == '!' ? line.substr(1) : line));
  }
  // The message that the topic goes on needs a row of its own.
  int count = int(shown.size()) + (leftOut ? 1 : 0);
  // Long lines must not make the popup wider than the drawing area; the floor of 16 keeps the
  // width positive in a tiny window.
  width = std::min(width, std::max(DrawingArea.x2 - DrawingArea.x1 - 8, 16));
  const int rows = count + 1;  // the title first
  const int popupWidth = width + 16, height = 14 * rows + 13;
  const int left = std::max(MouseX - popupWidth, 0);
  int top = MouseY + 32;
  // Without room below the mouse the popup goes above it, but not past the window's top edge.
  if (top + height > DrawingArea.y2) top = std::max(MouseY - height - 32, 0);
  frame = TPopupFrame{};
  frame.left = int16_t(left);
  frame.top = int16_t(top);
  frame.right = int16_t(left + popupWidth);
  frame.bottom = int16_t(top + height);
  frame.lines = int16_t(LinesForHeight(height + 1));
  OpenPopupFrame(frame);
  FillColorRect(frame.left, frame.top, frame.right, frame.bottom, plat::Rgb(255, 255, 225));
  // Drawn before the texts so that they lie on top of the picture.
  if (popupWidth > 107 && height > 70) {
    DrawProgramTablePicture(frame.left, frame.top, frame.right, 5, 60, 97, 2.8f, "_MarvekG.BMP", frame.bottom);
  }
  SetPenColor(274);
  DrawFrameRect(frame.left, frame.top, frame.right, frame.bottom);
  int y = frame.top + 8;
  DrawTextInSetFont(frame.left + 8, y, title);
  for (const std::string& line : shown) {
    // The title took the first row, so each line steps down before it is drawn.
    y += 14;
    if (line[0] == '!') {
      SetPenColor(12);
      DrawTextInSetFont(frame.left + 8, y, line.substr(1));
      SetPenColor(274);
    } else if (line[0] == '%') {
      DrawScreenText(frame.left + 8, y, line.substr(1));
    } else {
      DrawTextInSetFont(frame.left + 8, y, line);
    }
  }
  if (leftOut) {
    SetPenColor(12);
    DrawTextSized(frame.left + 8, y + 18, GetMessageText(kHintMoreMessage, -39), 12, 6);
    SetPenColor(274);
  }
  frame.lines = int16_t(std::max<int>(frame.lines, 1));
  return true;
}
