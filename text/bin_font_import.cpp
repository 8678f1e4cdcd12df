// ".BIN" character sets read into ".HZE" fonts.
#include "text/bin_font_import.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/font_import_common.h"
#include "text/font_pass_hooks.h"
#include "ui/prompt_line.h"
#include "view/character_cells.h"

namespace {

constexpr int kBinLastPlace = 255;
constexpr int kBinFirstVariantLast = 63;
// These places never give a glyph, whatever the offset table holds for them. The test runs on the
// place and not on the character code, so variant 1, which reads places 0 .. 31 only, is not
// touched by it.
constexpr int kBinExcludedPlaces[] = {34, 35, 60, 62, 94};
constexpr float kBinMaxSamplesPerRadian = 56.0f;
// Start value of the extent search in AlignBinGlyph. A smallest x still equal to it afterwards
// means that no point was counted.
constexpr double kBinNoExtent = 100.0;
constexpr int64_t kBinMaxFileBytes = 16 << 20;
constexpr int16_t kBinPromptColour = 12;

// Sign and magnitude, not two's complement: bit 13 only flips the sign of the low 13 bits. The
// bytes 1, 0 give 128 units, about 0.213; 65, 0 give 8320, where bit 13 is set and 128 remains, so
// about -0.213.
float BinPointValue(uint8_t first, uint8_t second) {
  int v = (first & 127) * 128 + (second & 127);
  if (v & 8192) v = -(v & 8191);
  return float(v) * kBinPointUnit;
}

// Bit 6 of the first byte is the sign and the other 20 bits are the magnitude. The largest
// magnitude, 1048575, is about 361.5 degrees, so a full turn fits into one arc. The result is in
// radians, as the arc records need it.
double BinAngleValue(const uint8_t* c) {
  const int magnitude = (c[0] & 63) * 16384 + (c[1] & 127) * 128 + (c[2] & 127);
  const double degrees = (c[0] & 64 ? -magnitude : magnitude) * kBinAngleUnitDegrees;
  return degrees * kPi / 180.0;
}

}  // namespace

// Walks the command bytes of one place and turns them into records. A missing glyph gives an empty
// list; one cut short keeps the records decoded up to the cut. The coordinates are still those of
// the file, so AlignBinGlyph has to follow before a width is known.
std::vector<TVectorRecord> DecodeBinGlyph(const std::vector<uint8_t>& file, int position, float& blankWidth) {
  std::vector<TVectorRecord> records;
  blankWidth = 0.0f;
  if (position < 0 || position > kBinLastPlace) return records;
  if (std::find(std::begin(kBinExcludedPlaces), std::end(kBinExcludedPlaces), position) != std::end(kBinExcludedPlaces))
    return records;
  const size_t entry = size_t(kBinOffsetTable + 4 * position);
  if (entry + 4 > file.size()) return records;
  int32_t offset = 0;
  std::memcpy(&offset, &file[entry], 4);
  // The size is compared as a signed 64-bit number: for a file shorter than the header the right
  // side is negative, and the unsigned subtraction would wrap to a huge limit instead.
  if (offset <= 0 || int64_t(offset) >= int64_t(file.size()) - kBinHeaderSize) return records;
  const size_t from = size_t(kBinHeaderSize) + size_t(offset);
  const size_t to = std::min(file.size(), from + kBinMaxGlyphBytes);
  for (size_t at = from; at < to;) {
    const uint8_t command = file[at++];
    // Counted after the command byte was taken, so it is the number of data bytes still readable.
    // Each command checks it before it touches its data.
    const size_t left = to - at;
    switch (command) {
      case 'M': case 'D':
        if (left < 4) return records;
        records.push_back({uint8_t(command == 'M' ? kRecContourStart : kRecLinePoint),
                           BinPointValue(file[at], file[at + 1]), BinPointValue(file[at + 2], file[at + 3]), 0.0f});
        at += 4;
        break;
      case 'W': {
        if (left < 9) return records;
        const uint8_t* c = &file[at];
        // The radius has no sign bit and uses all 21 bits. It comes last in the file but goes
        // first into the record, before start angle and sweep.
        const int radius = (c[6] & 127) * 16384 + (c[7] & 127) * 128 + (c[8] & 127);
        records.push_back({kRecArc, float(radius) * kBinRadiusUnit, float(BinAngleValue(c)), float(BinAngleValue(c + 3))});
        at += 9;
        break;
      }
      case 'E':
        if (left >= 2) blankWidth = std::max(0.0f, BinPointValue(file[at], file[at + 1]));
        return records;
      case 'N':
        break;
      default:
        // Only the one byte is skipped and decoding goes on with the next, so a wrong byte costs a
        // message but not the rest of the glyph.
        if (command < 128) {
          ShowPromptLine(1, GetMessageText(int16_t(kMsgBinUnknownCommand), -39) + "  \"" + char(command) + "\"",
                         kBinPromptColour, 0);
          PlayDingOrBeep();
        }
        break;
    }
  }
  return records;
}

// Finds the x range by following the pen through the records, then moves the glyph by the smallest
// x. The range has to be complete before the first record is changed.
double AlignBinGlyph(std::vector<TVectorRecord>& records) {
  double smallest = kBinNoExtent, largest = -kBinNoExtent;
  auto count = [&](double x) {
    if (!std::isfinite(x)) return;
    smallest = std::min(smallest, x);
    largest = std::max(largest, x);
  };
  const double perRadian = std::min(ArcPointsPerRadian, kBinMaxSamplesPerRadian);
  // The pen position. An arc record holds no centre or start point, so the position must be
  // carried from record to record to place it.
  double cx = 0, cy = 0;
  bool moved = false;
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) {
      cx = r.x;
      cy = r.y;
      // A move alone leaves no ink. Its x is counted only when a line or an arc starts from it, so
      // a last move without drawing does not widen the glyph.
      moved = true;
    } else if (r.type == kRecLinePoint) {
      if (moved) count(cx);
      moved = false;
      count(r.x);
      cx = r.x;
      cy = r.y;
    } else if (r.type == kRecArc) {
      if (moved) count(cx);
      moved = false;
      const double radius = r.x, start = r.y, sweep = r.z;
      // The pen stands on the arc at the start angle; going back by the radius from there gives
      // the centre.
      const double mx = cx - radius * std::cos(start), my = cy - radius * std::sin(start);
      // The arc is sampled, not solved for its extremes. A quarter turn at 56 points per radian
      // gives 87.96 steps, so k runs from 1 to 86 and the end point is counted after the loop.
      const double steps = std::fabs(sweep * perRadian);
      if (steps <= 2) {
        count(mx + radius * std::cos(start + sweep / 2));
      } else {
        const int n = int(std::min(steps, 1e6));
        for (int k = 1; k < n; ++k) count(mx + radius * std::cos(start + sweep * k / steps));
      }
      cx = mx + radius * std::cos(start + sweep);
      cy = my + radius * std::sin(start + sweep);
      count(cx);
    }
  }
  // With nothing counted, largest is still -100, and the width below becomes 0 instead of
  // negative.
  if (smallest == kBinNoExtent) smallest = 0;
  const double width = std::max(0.0, largest - smallest);
  for (TVectorRecord& r : records) {
    // Arc records are left out because their x is a radius; an arc moves along with the pen
    // position before it.
    if (r.type == kRecContourStart || r.type == kRecLinePoint) r.x = float(r.x - smallest);
  }
  return width;
}

// Each code goes through DecodeBinGlyph and AlignBinGlyph, and its records are then written as
// font operations. The name is changed only after the new font is finished, so on failure the
// caller keeps the old one.
bool ConvertBinFontFile(uint8_t variant, std::string& name) {
  const int last = variant == 1 ? kBinFirstVariantLast : kBinLastPlace;
  std::vector<uint8_t> file;
  if (!plat::ReadWholeFile(name, file, kBinMaxFileBytes)) {
    ShowMessageNumber(kMsgFontCannotOpen);
    return false;
  }
  const std::string target = plat::CurrentFolder() + ImportedFontBaseName(name) + ".HZE";
  TFontImportWriter w;
  ResetFontHeader();
  w.header = FontHeader;
  if (!BeginFontImport(w, target)) {
    ShowFontImportWriteFailure(w.save);
    return false;
  }
  if (FontPassProgressStartHook != nullptr) FontPassProgressStartHook(last - kFirstGlyphCode);
  for (int k = kFirstGlyphCode; k <= kImportedLastCode; ++k) w.header.glyphs[k - kFirstGlyphCode].start = 0;
  for (int k = kFirstGlyphCode; k <= last; ++k) {
    if (FontPassProgressStepHook != nullptr) FontPassProgressStepHook(k - kFirstGlyphCode);
    // Taken before the glyph's operations are written, so it marks where they begin. A code
    // without a glyph gets a start too, with nothing written after it.
    w.header.glyphs[k - kFirstGlyphCode].start = w.total;
    float blank = 0.0f;
    std::vector<TVectorRecord> records = DecodeBinGlyph(file, variant == 1 ? k - kFirstGlyphCode : k, blank);
    const double width = AlignBinGlyph(records);
    for (const TVectorRecord& r : records) {
      if (r.type == kRecArc) {
        const float v[3] = {r.x, r.y, r.z};
        PutFloatOp(w, 13, v, 3);
      } else {
        const float v[2] = {r.x, r.y};
        PutFloatOp(w, r.type == kRecContourStart ? 126 : 127, v, 2);
      }
    }
    // The blank has no strokes to measure, so its advance comes from the "E" command; the other
    // codes use the measured width.
    const double advance = k == kFirstGlyphCode ? blank : width;
    // Stored in hundredths in 16 bits: a width of 6.237 becomes 624, and larger values stop at
    // 65535.
    w.header.glyphs[k - kFirstGlyphCode].width = uint16_t(std::clamp(std::nearbyint(advance * 100.0), 0.0, 65535.0));
  }
  // Codes that were not converted start at the end of the data. With variant 0 that is entry 256
  // alone, with variant 1 entries 64 .. 256.
  for (int k = last + 1; k <= 256; ++k) w.header.glyphs[k - kFirstGlyphCode].start = w.total;
  if (!FinishFontImport(w, true)) {
    ShowFontImportWriteFailure(w.save);
    return false;
  }
  name = target;
  SetCurrentFontFileName(target);
  FreeLoadedFont();
  LoadFontFile(target);
  return true;
}
