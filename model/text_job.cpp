// The text job file "HS01.TMP": its head, its lines and the passes over it.
//
// Sections: record helpers; the job head; one line; passes over the whole
// job; text objects of the drawing; per-layer statistics.
#include "model/text_job.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/model_hooks.h"
#include "model/text_placement_bounds.h"
#include "model/vector_records.h"

TTextJobHead TextJobHead{};
TTextParams CurrentTextParams{};
TTextPlacement CurrentTextPlacement{};
int16_t CurrentTextLineNumber = 1;
int32_t TextJobCountAboveLimit = 0;

std::string TextJobLimitText(int32_t count, int16_t whatWasDone, int32_t done) {
  if (done < 0) done = std::clamp<int32_t>(TextJobHead.lineCount, 0, kMaxTextLines);
  return GetMessageLine(kMsgTextJobCount) + " " + std::to_string(count) + "\r\n" + GetMessageLine(kMsgTextJobLimit) +
         "\r\n" + GetMessageLine(whatWasDone) + " " + std::to_string(done);
}

namespace {

constexpr float kRealLimit = 10000.0f;

// A job head's count as far as lines may be walked.
int32_t WalkableCount(const TTextJobHead& head) { return std::clamp<int32_t>(head.lineCount, 0, kMaxTextLines); }

int64_t LineStart(int32_t index) { return kTextJobHeadBytes + int64_t(index) * kTextLineBytes; }

// Infinities, NaN and the largest finite magnitudes: the exponent all ones
// but possibly its lowest bit.
bool IsNotFinite(float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return ((bits >> 24) & 0x7F) == 0x7F;
}

// Sets `v` to `to` and counts one.
template <typename T>
void Replace(T& v, T to, int32_t& count) {
  v = to;
  ++count;
}

// The rule every real of a line passes first: 0 when not finite or above 10000 in magnitude.
void ZeroWild(float& v, int32_t& count) {
  if (IsNotFinite(v) || std::fabs(v) > kRealLimit) Replace(v, 0.0f, count);
}

bool IsAlignmentCode(uint8_t a) {
  switch (a) {
    case kAlignLeftBottom: case kAlignCentreBottom: case kAlignRightBottom:
    case kAlignLeftMiddle: case kAlignCentreMiddle: case kAlignRightMiddle:
    case kAlignLeftTop: case kAlignCentreTop: case kAlignRightTop:
      return true;
    default:
      return false;
  }
}

// Applies the repair rules of a line in their order; the number of single
// repairs. The record is packed: fields are taken and put back by value.
int32_t RepairTextParamsCounted(TTextParams& p) {
  int32_t n = 0;
  auto wild = [&](float v) {
    if (IsNotFinite(v) || std::fabs(v) > kRealLimit) {
      ++n;
      return 0.0f;
    }
    return v;
  };
  auto set = [&](bool replace, float v, float to) {
    if (!replace) return v;
    ++n;
    return to;
  };
  if (p.text[0] > kTextMaxChars) Replace(p.text[0], uint8_t(0), n);
  p.x = wild(p.x);
  p.y = wild(p.y);
  if (p.fontName[0] > 12) Replace(p.fontName[0], uint8_t(12), n);
  auto angle = [&] {
    const float a = wild(p.angle);
    p.angle = set(std::fabs(a) > 360, a, 0.0f);
  };
  angle();
  if (p.capitals != 'G' && p.capitals != 'K') Replace(p.capitals, uint8_t('K'), n);
  const float height = wild(p.height);
  p.height = set(height < 0.005f || height > 9999.99f, height, 10.0f);
  const float widthFactor = wild(p.widthFactor);
  p.widthFactor = set(std::fabs(widthFactor) < 0.001f, widthFactor, 1.0f);
  const float textWidth = wild(p.textWidth);
  p.textWidth = set(std::fabs(textWidth) < 0.001f, textWidth, 1.0f);
  if (p.kind != 'B' && p.kind != 'T' && p.kind != 'V') Replace(p.kind, uint8_t('V'), n);
  const float slant = wild(p.slant);
  p.slant = set(std::fabs(slant) > 50, slant, 0.0f);
  const float spacing = wild(p.spacing);
  p.spacing = set(spacing < 0, spacing, 2.5f);
  if (!IsAlignmentCode(p.alignment)) Replace(p.alignment, kAlignCentreBottom, n);
  const float radius = wild(p.radius);
  p.radius = set(radius != 0 && std::fabs(radius) < 1, radius, 0.0f);
  angle();
  if (p.direction != 'N' && p.direction != 'P') Replace(p.direction, uint8_t('P'), n);
  // A negative line spacing is a gap in mm and stays; only values no line
  // can use are replaced (zeroed, then the default: two repairs).
  const float lineSpacing = p.lineSpacing;
  if (IsNotFinite(lineSpacing) || std::fabs(lineSpacing) > kRealLimit) {
    p.lineSpacing = 15.0f;
    n += 2;
  }
  if (p.layer > 50) {
    p.layer = 0;
    ++n;
  }
  return n;
}

// The drawing's layout area, margins and switches as the head keeps them.
void CopyLayoutIntoHead(TTextJobHead& head, bool withSwitches) {
  head.layoutArea = LayoutArea;
  const uint8_t* details = reinterpret_cast<const uint8_t*>(&LayoutDetails);
  memcpy(&head.marginLeft, details + 1, 16);
  if (withSwitches) head.layoutSwitches = std::min<uint8_t>(details[0], 7);
}

void EmptyNote(TFileNote& note) { memset(&note, 0, sizeof note); }

}  // namespace

// --- the job head ---------------------------------------------------------------------

int32_t TextLineFileOffset(int16_t index) {
  const int32_t last = int32_t(TextJobHead.lineCount) + 1;
  int32_t i = index;
  if (i > last) {
    std::string text = "Fehler: TextZeile #" + std::to_string(i) + "!";
    if (text.size() > 40) text.resize(40);
    ShowTitledMessage(text);
    WriteJournalLine(0, text);
    i = last;
  }
  if (i <= 0) return 0;
  return std::min<int32_t>(i, kMaxTextLines) * kTextLineBytes;
}

void ReadOrCreateTextJobHead(TTextJobHead& head) {
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
  int32_t size = IsOpen(f) ? GetFileSizeChecked(f) : 0;
  if (size >= kTextJobHeadBytes && ReadBlockChecked(f, &head, kTextJobHeadBytes) == kTextJobHeadBytes) {
    CloseFileChecked(f);
    return;
  }
  if (IsOpen(f)) CloseFileChecked(f);
  // Too short for a head: a fresh one. It holds no lines, whatever line the
  // text editor was on.
  InitTextJobHead(head);
  head.lineCount = 0;
  TFileRec w;
  AssignFileChecked(w, kTextJobFileName);
  ResetFileChecked(w, 1, 2);
  if (!IsOpen(w)) return;
  plat::Seek(w, 0);
  if (CheckIoResult() == 0) WriteBlockChecked(w, &head, kTextJobHeadBytes);
  CloseFileChecked(w);
}

void ReloadTextJobHead() { ReadOrCreateTextJobHead(TextJobHead); }

void SetTextJobFormattingDefaults(TTextJobHead& head) {
  head.largerPercent = 150;
  head.smallerPercent = 75;
  head.raisePercent = 50;
  head.lowerPercent = 50;
  head.widenPercent = 150;
  head.italicSlant = 10;
  head.wordSpaceFactor = 1.0f;
  head.unusedPercent = 110;
  head.spacingPercent = 150;
  head.verticalSlant = 10;
  head.numberField = 1;
  head.objectDistance = 3.0f;
}

void InitTextJobHead(TTextJobHead& head) {
  CopyLayoutIntoHead(head, false);
  head.layoutSwitches = 7;
  head.lineCount = 0;
  SetTextJobFormattingDefaults(head);
  head.propertyPos = 0;
  head.propertyEnd = 0;
  memset(head.spareSections, 0, sizeof head.spareSections);
  head.formatVersion = 8;
  EmptyNote(head.note);
  ClearFileNote();
  CurrentTextLineNumber = 1;
}

void ClearFileNote() {
  EmptyNote(TextJobHead.note);
  WriteTextJobHead(TextJobHead, CurrentTextLineNumber);
}

void WriteTextJobHead(TTextJobHead& head, int16_t n) {
  if (n > head.lineCount) head.lineCount = n;
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
  if (!IsOpen(f)) return;
  plat::Seek(f, 0);
  if (CheckIoResult() == 0) WriteBlockChecked(f, &head, kTextJobHeadBytes);
  CloseFileChecked(f);
}

void ResetTextJobFile() {
  ReloadTextJobHead();
  CopyLayoutIntoHead(TextJobHead, false);
  CurrentTextLineNumber = 0;
  TextJobHead.lineCount = 0;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  RewriteFileChecked(f, 1);
  if (IsOpen(f)) {
    WriteBlockChecked(f, &TextJobHead, kTextJobHeadBytes);
    CloseFileChecked(f);
  }
  CurrentTextLineNumber = 1;
  CreateEmptyFile("VekAR2.TMP");
  MakeDefaultTextParams(CurrentTextParams);
  ClearTextPlacement(CurrentTextPlacement);
}

// --- one line -----------------------------------------------------------------------------

void MakeDefaultTextParams(TTextParams& params) {
  GetParamBlock(38, &params, sizeof params);
  params.text[0] = 1;
  params.text[1] = 'X';
  if (IsTextLineEmptyOrInvalid(params)) {
    ResetTextParamBlock();
    GetParamBlock(38, &params, sizeof params);
  }
  TTextJobHead layout{};
  CopyLayoutIntoHead(layout, false);
  const double x0 = layout.layoutArea.minCorner.x, y0 = layout.layoutArea.minCorner.y;
  const double x1 = layout.layoutArea.maxCorner.x, y1 = layout.layoutArea.maxCorner.y;
  const double x = (x0 + x1) / 2;
  const double y = y0 + (100.0 - layout.marginTop) / 100.0 * (y1 - y0) - 10;
  // A layout a float cannot hold puts the line at the origin.
  params.x = std::fabs(x) <= kRealLimit ? float(x) : 0.0f;
  params.y = std::fabs(y) <= kRealLimit ? float(y) : 0.0f;
  params.text[0] = 0;
  params.layer = CurrentLayer;
}

void LoadTextLineDefaults() {
  GetParamBlock(38, &CurrentTextParams, sizeof CurrentTextParams);
  if (IsTextLineInvalid(CurrentTextParams)) ResetTextParamBlock();
}

void ReadTextLineParams(TFileRec& file, int16_t n, TTextParams& params) {
  bool read = false;
  if (n >= 1 && n <= TextJobHead.lineCount && IsOpen(file)) {
    const int64_t at = kTextJobHeadBytes + int64_t(TextLineFileOffset(int16_t(n - 1)));
    if (GetFileSizeChecked(file) >= at + kTextParamsBytes) {
      plat::Seek(file, at);
      read = CheckIoResult() == 0 && ReadBlockChecked(file, &params, kTextParamsBytes) == kTextParamsBytes;
    }
  }
  if (!read) MakeDefaultTextParams(params);
  RepairTextParams(params);
}

void LoadTextLineParams(int16_t n, TTextParams& params) {
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  if (TestPlainFileExists(kTextJobFileName)) ResetFileChecked(f, 1, 0);
  ReadTextLineParams(f, n, params);
  if (IsOpen(f)) CloseFileChecked(f);
}

void LoadCurrentTextLine(int16_t n) {
  ReloadTextJobHead();
  if (n < 1) n = 1;
  CurrentTextLineNumber = n;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 2);
  if (!IsOpen(f)) {
    MakeDefaultTextParams(CurrentTextParams);
    ClearTextPlacement(CurrentTextPlacement);
    return;
  }
  TTextLine line;
  if (n <= TextJobHead.lineCount) {
    memset(&line, 0, sizeof line);
    plat::Seek(f, LineStart(n - 1));
    // A record cut after its parameters is a line with a zero placement,
    // never one to be overwritten.
    if (CheckIoResult() == 0 && ReadBlockChecked(f, &line, kTextLineBytes) >= kTextParamsBytes) {
      RepairTextParams(line.params);
      CurrentTextParams = line.params;
      CurrentTextPlacement = line.placement;
      CloseFileChecked(f);
      return;
    }
  }
  MakeDefaultTextParams(CurrentTextParams);
  ClearTextPlacement(CurrentTextPlacement);
  line.params = CurrentTextParams;
  line.placement = CurrentTextPlacement;
  const int64_t place = kTextJobHeadBytes + int64_t(TextLineFileOffset(int16_t(n - 1)));
  // Bytes up to the line's place that the file lacks are zeros: lines without
  // text. A piece of a record too short to be a line is zeroed too, so that
  // the padding never makes a line of it.
  int64_t size = GetFileSizeChecked(f);
  if (size < place) {
    const int64_t tail = (size - kTextJobHeadBytes) % kTextLineBytes;
    if (size > kTextJobHeadBytes && tail < kTextParamsBytes) size -= tail;
    plat::Seek(f, size);
    static const uint8_t zeros[kTextLineBytes] = {};
    while (size < place && CheckIoResult() == 0) {
      const uint16_t piece = uint16_t(std::min<int64_t>(place - size, kTextLineBytes));
      if (WriteBlockChecked(f, zeros, piece) != piece) break;
      size += piece;
    }
  }
  if (size >= place) {
    plat::Seek(f, place);
    if (CheckIoResult() == 0) WriteBlockChecked(f, &line, kTextLineBytes);
  }
  CloseFileChecked(f);
}

void RepairTextParams(TTextParams& params) { RepairTextParamsCounted(params); }

bool IsTextLineInvalid(const TTextParams& p) {
  // Comparisons are written so that NaN fails them.
  auto within = [](float v, float limit) { return std::fabs(v) <= limit; };
  if (p.text[0] > kTextMaxChars) return true;
  if (!within(p.x, kRealLimit) || !within(p.y, kRealLimit) || !within(p.angle, 360)) return true;
  if (!(p.height <= kRealLimit) || p.height < 0.01f) return true;
  if (!within(p.widthFactor, kRealLimit) || std::fabs(p.widthFactor) < 0.01f) return true;
  if (!within(p.textWidth, kRealLimit) || std::fabs(p.textWidth) < 0.001f) return true;
  if (p.kind != 'B' && p.kind != 'T' && p.kind != 'V') return true;
  if (!within(p.slant, 50) || !within(p.spacing, kRealLimit)) return true;
  if (!within(p.radius, kRealLimit)) return true;
  return p.radius != 0 && std::fabs(p.radius) < 1;
}

bool IsTextLineEmptyOrInvalid(const TTextParams& params) {
  return params.text[0] == 0 || IsTextLineInvalid(params);
}

bool IsTextLineNonEmpty(uint8_t* text) {
  const bool any = text[0] != 0;
  if (text[0] > kTextMaxChars) text[0] = kTextMaxChars;
  return any;
}

void ClearTextPlacement(TTextPlacement& placement) { memset(&placement, 0, sizeof placement); }

void ValidateTextNumberField(TTextJobHead& head) {
  const int32_t n = head.numberField;
  if (n == 0 || n > 100000 || n < -100000) head.numberField = 1;
}

namespace {
// The head's formatting percentages that 0 leaves unset.
constexpr size_t kUnsetTextFormatting[] = {
    offsetof(TTextJobHead, largerPercent), offsetof(TTextJobHead, smallerPercent),
    offsetof(TTextJobHead, raisePercent),  offsetof(TTextJobHead, lowerPercent),
    offsetof(TTextJobHead, widenPercent),  offsetof(TTextJobHead, italicSlant),
    offsetof(TTextJobHead, unusedPercent), offsetof(TTextJobHead, spacingPercent),
};
}  // namespace

int32_t FillUnsetTextFormatting(TTextJobHead& head) {
  TTextJobHead defaults{};
  SetTextJobFormattingDefaults(defaults);
  int32_t filled = 0;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&head);
  const uint8_t* byDefault = reinterpret_cast<const uint8_t*>(&defaults);
  for (const size_t at : kUnsetTextFormatting) {
    assert(at + 4 <= size_t(kTextJobHeadBytes));
    float v;
    memcpy(&v, bytes + at, 4);
    if (v != 0.0f) continue;
    memcpy(bytes + at, byDefault + at, 4);
    ++filled;
  }
  return filled;
}

bool HasTextLines() {
  if (!TestPlainFileExists(kTextJobFileName)) return false;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 0);
  if (!IsOpen(f)) return false;
  const bool more = GetFileSizeChecked(f) > kTextJobHeadBytes;
  CloseFileChecked(f);
  return more;
}

int16_t CountTextLines(int16_t layer) {
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 0);
  if (!IsOpen(f)) return 0;
  int16_t count = 0;
  if (GetFileSizeChecked(f) >= kTextJobHeadBytes &&
      ReadBlockChecked(f, &TextJobHead, kTextJobHeadBytes) == kTextJobHeadBytes) {
    const int32_t lines = WalkableCount(TextJobHead);
    TTextLine line;
    for (int32_t i = 0; i < lines; ++i) {
      memset(&line, 0, sizeof line);
      if (ReadBlockChecked(f, &line, kTextLineBytes) < kTextParamsBytes) break;
      if (line.params.text[0] != 0 && (layer == -1 || line.params.layer == uint16_t(layer))) ++count;
    }
  }
  CloseFileChecked(f);
  return count;
}

uint16_t TextLineLayer(const uint8_t* line) {
  uint16_t layer;
  memcpy(&layer, line + offsetof(TTextParams, layer), 2);
  return layer;
}

void VisitTextLines(const std::function<bool(uint8_t* line)>& visit) {
  if (!TestPlainFileExists(kTextJobFileName)) return;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 0);
  if (!IsOpen(f)) return;
  if (ReadBlockChecked(f, &TextJobHead, kTextJobHeadBytes) == kTextJobHeadBytes) {
    uint8_t line[kTextLineBytes];
    const int32_t count = WalkableCount(TextJobHead);
    for (int32_t n = 0; n < count; ++n) {
      if (ReadBlockChecked(f, line, kTextLineBytes) != kTextLineBytes || !visit(line)) break;
    }
  }
  CloseFileChecked(f);
}

// --- passes over the whole job --------------------------------------------------------------

int32_t CheckTextJobFile() {
  int32_t repairs = 0;
  TTextJobHead head;
  ReadOrCreateTextJobHead(head);
  const int32_t unsetFilled = FillUnsetTextFormatting(head);
  int32_t headRepairs = 0;
  // The head is packed: its reals are read and written by offset.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&head);
  auto real = [&](int at, auto rule) {
    float v;
    memcpy(&v, bytes + at, 4);
    rule(v);
    memcpy(bytes + at, &v, 4);
  };
  for (int at : {1, 5, 10, 14, 18, 22, 26, 30}) real(at, [&](float& v) { ZeroWild(v, headRepairs); });
  // A negative count means nothing; one above the limit keeps the lines
  // that fit, as far as the file holds them (a last line cut behind its
  // parameters counts: it is written back whole below).
  TextJobCountAboveLimit = 0;
  if (head.lineCount < 0) {
    head.lineCount = 0;
    ++headRepairs;
  } else if (head.lineCount > kMaxTextLines) {
    TextJobCountAboveLimit = head.lineCount;
    const int64_t body = std::max<int64_t>(GetFileByteSize(kTextJobFileName) - kTextJobHeadBytes, 0);
    const int64_t held = body / kTextLineBytes + (body % kTextLineBytes >= kTextParamsBytes ? 1 : 0);
    head.lineCount = int16_t(std::min<int64_t>(held, kMaxTextLines));
    ++headRepairs;
  }
  for (int at : {37, 41, 45, 49, 53, 57, 65, 69})
    real(at, [&](float& v) {
      if (IsNotFinite(v) || v < 1 || v > 1000) Replace(v, 100.0f, headRepairs);
    });
  real(61, [&](float& v) {
    if (IsNotFinite(v) || v < 0 || v > 100) Replace(v, 1.0f, headRepairs);
  });
  real(73, [&](float& v) {
    ZeroWild(v, headRepairs);
    if (std::fabs(v) > 45) Replace(v, 0.0f, headRepairs);
  });
  for (int k = 0; k < 4; ++k) {
    int32_t v = head.sectionPos[k];
    if (v < 0) {
      head.sectionPos[k] = 9999999;
      ++headRepairs;
    }
  }
  {
    const int32_t v = head.numberField;
    if (v == 0 || v > 999999 || v < -999999) {
      head.numberField = 1;
      ++headRepairs;
    }
  }
  if (headRepairs > 0 || unsetFilled > 0) WriteTextJobHead(head, 0);
  repairs += headRepairs;
  TextJobHead = head;

  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 2);
  if (!IsOpen(f)) return repairs;
  const int32_t count = WalkableCount(head);
  for (int32_t i = 0; i < count; ++i) {
    TTextLine line;
    memset(&line, 0, sizeof line);
    plat::Seek(f, LineStart(i));
    if (CheckIoResult() != 0) break;
    const uint16_t got = ReadBlockChecked(f, &line, kTextLineBytes);
    if (got < kTextParamsBytes) break;  // no more lines held
    const int32_t lineRepairs = RepairTextParamsCounted(line.params);
    if (lineRepairs == 0) continue;
    plat::Seek(f, LineStart(i));
    // A record cut after its parameters is written back whole, its placement zero.
    if (CheckIoResult() != 0 || WriteBlockChecked(f, &line, kTextLineBytes) != kTextLineBytes) break;
    repairs += lineRepairs;
  }
  CloseFileChecked(f);
  return repairs;
}

namespace {

// Sets the text of the lines `pick` chooses; the count stays.
template <typename Pick>
void SetTextOfLines(Pick pick, uint8_t length) {
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
  if (!IsOpen(f)) return;
  TTextJobHead head;
  if (GetFileSizeChecked(f) >= kTextJobHeadBytes && ReadBlockChecked(f, &head, kTextJobHeadBytes) == kTextJobHeadBytes) {
    const int32_t count = WalkableCount(head);
    for (int32_t i = 0; i < count; ++i) {
      TTextParams params;
      plat::Seek(f, LineStart(i));
      if (CheckIoResult() != 0) break;
      if (ReadBlockChecked(f, &params, kTextParamsBytes) < kTextParamsBytes) break;
      if (!pick(params)) continue;
      params.text[0] = length;
      params.text[1] = ' ';
      plat::Seek(f, LineStart(i));
      if (CheckIoResult() != 0 || WriteBlockChecked(f, &params, kTextParamsBytes) != kTextParamsBytes) break;
    }
  }
  CloseFileChecked(f);
}

// The copy behind CopyNonEmptyTextLines; `whole` false when the copy could not be written whole.
bool CopyNonEmptyLines(const std::string& source, const std::string& target, bool& whole) {
  whole = false;
  TFileRec out;
  AssignFileChecked(out, target);
  RewriteFileChecked(out, 1);
  if (!IsOpen(out)) return false;
  TFileRec in;
  AssignFileChecked(in, source);
  if (TestPlainFileExists(source)) ResetFileChecked(in, 1, 0);
  TTextJobHead head;
  if (!IsOpen(in) || ReadBlockChecked(in, &head, kTextJobHeadBytes) != kTextJobHeadBytes) {
    // Without a whole head there is nothing to copy.
    if (IsOpen(in)) CloseFileChecked(in);
    CloseFileChecked(out);
    return false;
  }
  bool ok = WriteBlockChecked(out, &head, kTextJobHeadBytes) == kTextJobHeadBytes;
  const int32_t count = WalkableCount(head);
  int16_t written = 0;
  for (int32_t i = 0; i < count && ok; ++i) {
    TTextLine line;
    const uint16_t got = ReadBlockChecked(in, &line, kTextLineBytes);
    if (got < kTextParamsBytes) break;
    if (!IsTextLineNonEmpty(line.params.text)) continue;
    if (got < kTextLineBytes) ClearTextPlacement(line.placement);
    ok = WriteBlockChecked(out, &line, kTextLineBytes) == kTextLineBytes;
    ++written;
  }
  CloseFileChecked(in);
  CurrentTextLineNumber = 1;
  const bool changed = written != head.lineCount;
  head.lineCount = written;
  plat::Seek(out, 0);
  ok = ok && CheckIoResult() == 0 && WriteBlockChecked(out, &head, kTextJobHeadBytes) == kTextJobHeadBytes;
  CloseFileChecked(out);
  whole = ok && ErrorCode == 0;
  return changed;
}

}  // namespace

void BlankAllTextLines() {
  SetTextOfLines([](const TTextParams&) { return true; }, 1);
}

void ClearTextLinesOfLayer(int16_t layer) {
  SetTextOfLines([layer](const TTextParams& p) { return p.layer == uint16_t(layer); }, 0);
}

void DeleteTextLinesOfLayer(int16_t layer) {
  ClearTextLinesOfLayer(layer);
  CompactTextJobFile();
}

bool CopyNonEmptyTextLines(const std::string& source, const std::string& target) {
  bool whole;
  return CopyNonEmptyLines(source, target, whole) && whole;
}

bool CompactTextJobFile() {
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  bool whole;
  const bool changed = CopyNonEmptyLines(kTextJobFileName, kTextCopyFileName, whole);
  if (whole) {
    RenameFileReplacing(kTextCopyFileName, kTextJobFileName);
  } else {
    // A copy cut short would lose lines: the job stays as it was.
    DeleteFileIfExists(kTextCopyFileName);
  }
  if (ErrorCode == 0) ErrorCode = before;
  return whole && changed;
}

void LogTextParameters() {
  auto value = [](double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    std::string s = buffer;
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    TrimLeadingBlanks(s);
    return s;
  };
  auto cut = [](std::string s) {
    if (s.size() > 80) s.resize(80);
    return s;
  };
  const TTextJobHead& h = TextJobHead;
  WriteJournalLine(9805, cut("SPar Gr=" + value(h.largerPercent) + " Kl=" + value(h.smallerPercent) +
                             " Ho=" + value(h.raisePercent) + " Ti=" + value(h.lowerPercent) +
                             " Ve=" + value(h.widenPercent)));
  WriteJournalLine(9806, cut("SPar Ne=" + value(h.italicSlant) + " Sp=" + value(h.spacingPercent) +
                             " Sv=" + value(h.verticalSlant) + " Wa=" + value(double(h.wordSpaceFactor) * 100) +
                             " Nr=" + value(h.numberField)));
}

// --- text objects of the drawing ------------------------------------------------------

namespace {

constexpr int kEscPollLines = 7;  // Esc is polled after every 7th line

// A corner that a float extent can hold.
bool FitsExtent(double v) { return std::isfinite(v) && std::fabs(v) < 1e30; }

}  // namespace

bool AnyTextObjects() {
  // A job without a whole head holds no texts; it is not given one here.
  if (!TestPlainFileExists(kTextJobFileName)) return false;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 0);
  if (f.state < plat::kFileInput) return false;
  const bool whole = GetFileSizeChecked(f) >= kTextJobHeadBytes &&
                     ReadBlockChecked(f, &TextJobHead, kTextJobHeadBytes) == kTextJobHeadBytes;
  CloseFileChecked(f);
  return whole && TextJobHead.lineCount > 0;
}

void GetTextObjectsExtent(int layer, TExtentsPair& extent) {
  ResetPointExtents(extent);
  TTextPlacementBounds box{extent.minCorner.x, extent.minCorner.y, extent.maxCorner.x, extent.maxCorner.y};
  bool boxUsed = false;
  auto widen = [&](double minX, double minY, double maxX, double maxY) {
    box.minX = std::min(box.minX, minX);
    box.minY = std::min(box.minY, minY);
    box.maxX = std::max(box.maxX, maxX);
    box.maxY = std::max(box.maxY, maxY);
    boxUsed = true;
  };
  int32_t visited = 0;
  VisitTextLines([&](uint8_t* line) {
    // A line the check would reject (a position that is no number) is left
    // out rather than placed somewhere else.
    TTextParams params;
    memcpy(&params, line, sizeof params);
    if (IsTextLineNonEmpty(params.text) && !IsTextLineEmptyOrInvalid(params) &&
        (layer < 0 || TextLineLayer(line) == layer)) {
      TTextPlacement placement{};
      if (ModelTextDoor.placeTextLine(TextJobHead, params, placement)) {
        // A line on a circle counts by its glyphs (a band is far wider than
        // the few letters on it); without them, by its band, arcs included.
        TExtentsPair glyphs;
        TTextPlacementBounds lineBox;
        if (params.radius != 0.0f && ModelTextDoor.textLineGlyphExtent(TextJobHead, params, placement, glyphs)) {
          // Lines with no glyph (no font, no drawable character) count for nothing.
          if (glyphs.minCorner.type != 0 && glyphs.minCorner.x <= glyphs.maxCorner.x &&
              glyphs.minCorner.y <= glyphs.maxCorner.y && FitsExtent(glyphs.minCorner.x) &&
              FitsExtent(glyphs.minCorner.y) && FitsExtent(glyphs.maxCorner.x) && FitsExtent(glyphs.maxCorner.y))
            widen(glyphs.minCorner.x, glyphs.minCorner.y, glyphs.maxCorner.x, glyphs.maxCorner.y);
        } else if (GetTextPlacementBounds(placement, lineBox)) {
          widen(lineBox.minX, lineBox.minY, lineBox.maxX, lineBox.maxY);
        }
      }
    }
    ++visited;
    return visited % kEscPollLines != 0 || ModelUiDoor.checkEscape() == 0;
  });
  if (boxUsed) {
    extent.minCorner.x = float(box.minX);
    extent.minCorner.y = float(box.minY);
    extent.maxCorner.x = float(box.maxX);
    extent.maxCorner.y = float(box.maxY);
  }
}

void TransformTextObjects(int layer, double px, double py, double vx, double vy, int kind) {
  if (!TestPlainFileExists(kTextJobFileName)) return;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 2);
  if (f.state < plat::kFileInput) return;
  if (GetFileSizeChecked(f) < kTextJobHeadBytes) {
    CloseFileChecked(f);
    return;
  }
  uint8_t head[kTextJobHeadBytes];
  int16_t count = 0;
  if (ReadBlockChecked(f, head, kTextJobHeadBytes) == kTextJobHeadBytes) memcpy(&count, head + 35, 2);
  uint8_t line[kTextLineBytes];
  for (int32_t b = 1; b <= count; ++b) {
    const int64_t at = kTextJobHeadBytes + int64_t(kTextLineBytes) * (b - 1);
    plat::Seek(f, at);
    if (CheckIoResult() != 0) break;
    // A job shorter than its head says ends with the last whole line.
    if (ReadBlockChecked(f, line, kTextLineBytes) != kTextLineBytes) break;
    if (IsTextLineNonEmpty(line + offsetof(TTextParams, text)) && (layer < 0 || TextLineLayer(line) == layer)) {
      TTextParams p;
      memcpy(&p, line, sizeof p);
      double x = p.x, y = p.y, h = p.height;
      if (kind == kTextShift) {
        x += vx;
        y += vy;
      } else if (kind == kTextScale) {
        x = px + vx * (x - px);
        y = py + vy * (y - py);
        h *= vx;
      }
      // A value that a float cannot hold leaves the line where it was.
      if (FitsExtent(x) && FitsExtent(y) && FitsExtent(h)) {
        p.x = float(x);
        p.y = float(y);
        p.height = float(h);
        memcpy(line, &p, sizeof p);
        // The placement is computed again from the parameters when the
        // line is next drawn; a cleared placement says so.
        if (kind == kTextShift || kind == kTextScale) memset(line + kTextParamsBytes, 0, kTextPlacementBytes);
      }
    }
    plat::Seek(f, at);
    if (CheckIoResult() != 0 || WriteBlockChecked(f, line, kTextLineBytes) != kTextLineBytes) break;
    if (b % kEscPollLines == 0 && ModelUiDoor.checkEscape() != 0) break;
  }
  CloseFileChecked(f);
}

// --- per-layer statistics -------------------------------------------------------------

void CountTextPerLayer(TTextLayerStats& stats) {
  stats = TTextLayerStats{};
  VisitTextLines([&](uint8_t* line) {
    if (!IsTextLineNonEmpty(line + offsetof(TTextParams, text))) return true;
    const uint16_t layer = TextLineLayer(line);
    if (layer >= kTextStatLayers) return true;
    TTextLayerEntry& e = stats.layers[layer];
    ++e.lines;
    const uint8_t* text = line + offsetof(TTextParams, text);
    for (int i = 1; i <= text[0]; ++i) e.characters += text[i] > 32;
    return true;
  });
}
