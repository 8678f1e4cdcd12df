/*
 * Keeps the lines of a text job in its file and lays paragraphs out again after a change. A
 * paragraph is not stored: it is recognised from the positions of neighbouring lines, so it has to
 * be found before a line of it is rewritten. ApplyTextLineChange does this, writes the changed
 * line, passes the changed field on where the paragraph mode asks for it and recomputes positions
 * from the paragraph's first line down. Lines are numbered from 1, and their count comes from the
 * shared TextJobHead.
 */
#include "text/text_paragraphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/math_constants.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "platform/files.h"
#include "text/text_line_marks.h"

TTextEditorState TextEditor;

void ComputeNextLinePosition(const TTextParams& previous, const TTextParams& next, float& x, float& y) {
  double step = next.height;
  if (previous.height > step) step += (double(previous.height) - step) * 0.3;
  const double px = previous.x, py = previous.y;
  double nx = px, ny = py;
  // Zero or more counts in tenths of the step; a negative spacing is an extra distance below one
  // full step. Heights 5 and then 3 give a step of 3 + 0.6 = 3.6, so spacing 15 goes down 5.4 and
  // spacing -2 goes down 5.6.
  const double spacing = next.lineSpacing;
  if (spacing >= 0) ny = py - step * spacing / 10.0;
  else ny = py - step + spacing;
  if (previous.angle != 0) {
    const double a = double(previous.angle) * kPi / 180.0;
    const double dx = nx - px, dy = ny - py;
    nx = px + dx * std::cos(a) - dy * std::sin(a);
    ny = py + dx * std::sin(a) + dy * std::cos(a);
  }
  // The results are stored last because ApplyTextLineChange passes the x and y of next itself as
  // the outputs.
  x = float(nx);
  y = float(ny);
}

bool IsFollowingTextLine(const TTextParams& previous, const TTextParams& next) {
  if (previous.radius != 0 || next.radius != 0) return false;
  if (previous.alignment != next.alignment || previous.direction != next.direction) return false;
  float x = 0, y = 0;
  ComputeNextLinePosition(previous, next, x, y);
  return std::fabs(double(next.x) - x) <= 0.002 && std::fabs(double(next.y) - y) <= 0.002;
}

void FindTextParagraph(int16_t n, bool useParagraphs, int16_t& first, int16_t& last) {
  first = n;
  last = n;
  if (!useParagraphs) return;
  const int16_t count = TextJobHead.lineCount;
  if (n < 1 || n > count) return;
  TTextParams here{}, other{};
  ReadTextLine(n, here);
  // edge is the line accepted last, so each candidate is tested against its direct neighbour and
  // not against line n. In both loops the upper line is the one passed as previous.
  TTextParams edge = here;
  while (first > 1) {
    ReadTextLine(int16_t(first - 1), other);
    if (!IsFollowingTextLine(other, edge)) break;
    edge = other;
    --first;
  }
  edge = here;
  while (last < count) {
    ReadTextLine(int16_t(last + 1), other);
    if (!IsFollowingTextLine(edge, other)) break;
    edge = other;
    ++last;
  }
}

void CopyTextParamField(TTextParams& t, const TTextParams& s, uint8_t kind) {
  switch (kind) {
    case kChangeDirection: t.direction = s.direction; break;
    case kChangeCapitals: t.capitals = s.capitals; break;
    case kChangeFont: std::memcpy(t.fontName, s.fontName, sizeof t.fontName); break;
    case kChangeAlignment: t.alignment = s.alignment; break;
    case kChangeLayer: t.layer = s.layer; break;
    case kChangeWidthKind:
      // 'B' takes over the text width, 'V' the width factor and 'T' both; a value the letter does
      // not use keeps what the target had.
      t.kind = s.kind;
      if (s.kind == 'B' || s.kind == 'T') t.textWidth = s.textWidth;
      if (s.kind == 'V' || s.kind == 'T') t.widthFactor = s.widthFactor;
      break;
    case kChangeLineSpacing: t.lineSpacing = s.lineSpacing; break;
    case kChangeWidthFactor: t.widthFactor = s.widthFactor; break;
    case kChangeWidth: t.textWidth = s.textWidth; break;
    case kChangeSpacing: t.spacing = s.spacing; break;
    case kChangeRadius: t.radius = s.radius; break;
    case kChangeHeight: t.height = s.height; break;
    case kChangeSlant: t.slant = s.slant; break;
    case kChangeAngle: t.angle = s.angle; break;
    default: break;
  }
}

void ReadTextLine(int16_t n, TTextParams& params) { LoadTextLineParams(n, params); }

void WriteTextLine(int16_t n, const TTextParams& params) {
  if (n < 1) return;
  TTextParams p = params;
  RepairTextParams(p);
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
  if (!IsOpen(f)) return;
  const int64_t at = kTextJobHeadBytes + int64_t(n - 1) * kTextLineBytes;
  const int64_t size = GetFileSizeChecked(f);
  // A file shorter than the head gets the head in memory first, so that the
  // line never lands in front of it.
  if (size < kTextJobHeadBytes) {
    plat::Seek(f, 0);
    if (CheckIoResult() == 0) WriteBlockChecked(f, &TextJobHead, kTextJobHeadBytes);
  }
  // This is where the file ends once the head is in it, and so where the filling with empty
  // records starts.
  const int64_t now = std::max<int64_t>(size, kTextJobHeadBytes);
  if (now < at) {
    // The lines between the end of the file and line n are empty records.
    static const uint8_t zeros[kTextLineBytes] = {};
    plat::Seek(f, now);
    for (int64_t pos = now; pos < at && CheckIoResult() == 0; pos += kTextLineBytes)
      WriteBlockChecked(f, zeros, uint16_t(std::min<int64_t>(kTextLineBytes, at - pos)));
  }
  plat::Seek(f, at);
  // The placement is written only if the file ended before the end of record n. For a record that
  // was already complete the stored placement stays, since only the parameter bytes in front of it
  // are replaced.
  if (CheckIoResult() == 0 && WriteBlockChecked(f, &p, kTextParamsBytes) == kTextParamsBytes &&
      std::max(now, at) < at + kTextLineBytes) {
    TTextPlacement empty;
    ClearTextPlacement(empty);
    WriteBlockChecked(f, &empty, kTextPlacementBytes);
  }
  CloseFileChecked(f);
}

void CutTextJobBehindCount() {
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  if (!TestPlainFileExists(kTextJobFileName)) return;
  ResetFileChecked(f, 1, 2);
  if (!IsOpen(f)) return;
  // A negative count is taken as 0, which leaves the head alone in the file.
  const int64_t end = kTextJobHeadBytes + int64_t(std::max<int16_t>(int16_t(TextJobHead.lineCount), 0)) * kTextLineBytes;
  if (GetFileSizeChecked(f) > end) {
    plat::Seek(f, end);
    if (CheckIoResult() == 0) plat::Truncate(f);
  }
  CloseFileChecked(f);
}

void ApplyTextLineChange(int16_t n, const TTextParams& changed, uint8_t kind) {
  const bool paragraphs = TextEditor.paragraphMode == 1;
  // Line spacing and height move the lines below, so these two lay the paragraph out again even
  // with paragraph mode off; the field itself then changes on line n only.
  const bool use = kind == kChangeLineSpacing || kind == kChangeHeight || paragraphs;
  int16_t first = n, last = n;
  FindTextParagraph(n, use, first, last);
  EraseTextLineRange(first, last);
  DrawTextLine(CurrentTextParams, 0, TextEraseColour());
  WriteTextLine(n, changed);
  TTextParams before{}, line{};
  ReadTextLine(first, before);
  if (paragraphs && first != n) {
    CopyTextParamField(before, changed, kind);
    WriteTextLine(first, before);
  }
  for (int16_t k = int16_t(first + 1); k <= last; ++k) {
    ReadTextLine(k, line);
    if (paragraphs || k == n) CopyTextParamField(line, changed, kind);
    ComputeNextLinePosition(before, line, line.x, line.y);
    WriteTextLine(k, line);
    before = line;
  }
  CurrentTextLineNumber = n;
  ReadTextLine(n, CurrentTextParams);
  DrawTextLineRange(first, last, TextLineColour(CurrentTextParams));
  ShowTextLineFrame(n);
  MoveTextPositionMarker(CurrentTextParams.x, CurrentTextParams.y);
}
