// ".LZ1" character sets read into a new ".HZE" font.
#include "text/lz1_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/font_pass_hooks.h"
#include "text/glyph_spline.h"

// These four belong together and describe the file read last. ExtractLz1Glyph relies on them, so
// its path must be that of the last ReadLz1CharacterTable call.
TLz1Entry Lz1Table[kLz1MaxEntries] = {};
int32_t Lz1EntryCount = 0;
int64_t Lz1RecordsOffset = 0;
int64_t Lz1RecordsInFile = 0;

namespace {

constexpr int kLz1SplineResolution = 10;
constexpr int kLastImportedCode = 255;
constexpr uint16_t kBlankWidth = 300;
constexpr size_t kMaxFontBaseName = 8;

void ClearLz1Table() {
  std::memset(Lz1Table, 0, sizeof Lz1Table);
  Lz1EntryCount = 0;
  Lz1RecordsOffset = 0;
  Lz1RecordsInFile = 0;
}

// The record size of 1 makes block reads and seeks on this file count bytes, whereas the work
// glyph file is counted in whole vector records.
bool OpenForReading(plat::TPasFile& f, const std::string& path) {
  AssignFileChecked(f, path);
  ResetFileChecked(f, 1, 0);
  return f.state == plat::kFileInput || f.state == plat::kFileInOut;
}

void RewriteEmptyWorkGlyph() {
  plat::TPasFile f;
  AssignFileChecked(f, kWorkGlyphFile);
  RewriteFileChecked(f, sizeof(TVectorRecord));
  CloseFileChecked(f);
}

// The record as it stands in the font's outlines; false to leave it out.
bool MapLz1Record(TVectorRecord& r) {
  switch (r.type) {
    case kRecLinePoint: case kRecContourStart: break;
    case kRecBezierControl1: r.type = kRecSplinePoint; break;
    case kRecBezierControl2: r.type = kRecSplineStartEnd; break;
    default:
      ShowMessageNumber(kMsgLz1RecordType);
      return false;
  }
  return std::isfinite(r.x) && std::isfinite(r.y);
}

// When a code occurs twice in the table, the first entry wins.
const TLz1Entry* FindLz1Entry(int code) {
  for (int32_t i = 0; i < Lz1EntryCount; ++i) {
    if (Lz1Table[i].code == code) return &Lz1Table[i];
  }
  return nullptr;
}

}  // namespace

bool ReadLz1CharacterTable(const std::string& path) {
  // Clearing first means that each failing return leaves an empty table and not the one of an
  // earlier file.
  ClearLz1Table();
  if (path.empty() || !plat::FileExists(path)) return false;
  plat::TPasFile f;
  if (!OpenForReading(f, path)) return false;
  const int64_t size = plat::FileSize(f);
  int32_t count = 0;
  if (ReadBlockChecked(f, &count, sizeof count) != sizeof count) {
    CloseFileChecked(f);
    return false;
  }
  // The records lie behind the table the file says it has, however much of
  // it is read.
  const int64_t fileEntries = std::max<int64_t>(count, 0);
  // The 64-bit product keeps a huge count from overflowing. A count of 300 puts the records at 4 +
  // 20 x 300 = 6004, although only 256 entries are read.
  Lz1RecordsOffset = 4 + int64_t{kLz1EntrySize} * fileEntries;
  Lz1RecordsInFile = std::max<int64_t>(size - Lz1RecordsOffset, 0) / int64_t{sizeof(TVectorRecord)};
  const int64_t held = std::max<int64_t>(size - 4, 0) / kLz1EntrySize;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>({fileEntries, held, kLz1MaxEntries}));
  if (n > 0) {
    const uint16_t bytes = static_cast<uint16_t>(n * kLz1EntrySize);
    // The division drops an entry that was read only in part.
    Lz1EntryCount = ReadBlockChecked(f, Lz1Table, bytes) / kLz1EntrySize;
  }
  CloseFileChecked(f);
  return true;
}

void ExtractLz1Glyph(const std::string& path, int code) {
  plat::TPasFile out;
  AssignFileChecked(out, kWorkGlyphFile);
  // The work file is emptied before the lookup, so a character without an entry or records does
  // not keep the outline of the one before.
  RewriteFileChecked(out, sizeof(TVectorRecord));
  const TLz1Entry* entry = code >= kFirstGlyphCode ? FindLz1Entry(code) : nullptr;
  int64_t first = 0, count = 0;
  if (entry != nullptr && entry->recordCount > 0 && entry->firstRecord >= 1) {
    first = entry->firstRecord;
    // With 100 records in the file, an entry of 20 records from number 95 is cut to 100 - 94 = 6.
    // One that starts past the end gets a count of 0 or less, and nothing is read.
    count = std::min<int64_t>(entry->recordCount, Lz1RecordsInFile - (first - 1));
  }
  plat::TPasFile in;
  if (count > 0 && OpenForReading(in, path)) {
    plat::Seek(in, Lz1RecordsOffset + int64_t{sizeof(TVectorRecord)} * (first - 1));
    if (plat::IoResult() == 0) {
      TVectorRecord chunk[kLz1ChunkRecords];
      TVectorRecord kept[kLz1ChunkRecords];
      while (count > 0) {
        const int want = static_cast<int>(std::min<int64_t>(count, kLz1ChunkRecords));
        const uint16_t bytes = static_cast<uint16_t>(want * sizeof(TVectorRecord));
        const int got = ReadBlockChecked(in, chunk, bytes) / static_cast<int>(sizeof(TVectorRecord));
        uint16_t keep = 0;
        for (int i = 0; i < got; ++i) {
          TVectorRecord r = chunk[i];
          // Kept records are packed together, so a chunk may be written shorter than it was read,
          // or not at all.
          if (MapLz1Record(r)) kept[keep++] = r;
        }
        if (keep > 0) WriteBlockChecked(out, kept, keep);
        // A short read means the file gave out early; without this exit the loop would go on
        // asking for records that do not come.
        if (got < want) break;
        count -= want;
      }
    }
    CloseFileChecked(in);
  }
  CloseFileChecked(out);
}

double ComputeGlyphMaxX() {
  // The negative start only marks that nothing was counted; an empty outline and one lying wholly
  // left of 0 both return 0.
  double maxX = -100.0;
  auto count = [&maxX](double x) {
    if (std::isfinite(x)) maxX = std::max(maxX, x);
  };
  plat::TPasFile in;
  AssignFileChecked(in, kWorkGlyphFile);
  ResetFileChecked(in, sizeof(TVectorRecord), 0);
  if (in.state == plat::kFileInput || in.state == plat::kFileInOut) {
    TGlyphSpline spline;
    InitGlyphSpline(spline, kLz1SplineResolution, false);
    TVectorRecord current{kRecContourStart, 0.0f, 0.0f, 0.0f};
    // A move draws nothing by itself, so its x counts only once a line leaves from it. A stray
    // move far to the right does not widen the glyph.
    bool pendingMove = false;
    TVectorRecord block[kLz1ChunkRecords];
    for (;;) {
      const uint16_t got = ReadBlockChecked(in, block, kLz1ChunkRecords);
      for (uint16_t i = 0; i < got; ++i) {
        const TVectorRecord& r = block[i];
        switch (r.type) {
          case kRecContourStart:
            current = r;
            pendingMove = true;
            break;
          case kRecLinePoint:
            if (pendingMove) count(current.x);
            count(r.x);
            current = r;
            pendingMove = false;
            break;
          case kRecSplineStartEnd:
          case kRecSplinePoint:
            AddGlyphSplineRecord(spline, r, current);
            // The sampled points are measured, not r.x, because a curve can reach beyond the
            // points that define it.
            for (int32_t k = 0; k < spline.pointCount; ++k) count(spline.points[k].x);
            break;
          default:
            break;
        }
      }
      // An outline that fills its last block exactly takes one more, empty read to end the loop.
      if (got < kLz1ChunkRecords) break;
    }
    CloseFileChecked(in);
  }
  return maxX < 0.0 ? 0.0 : maxX;
}

void ImportLz1CharacterSet(TFontEditorState& state) {
  // A copy is needed because state.name is replaced by the new font's name at the end.
  const std::string source = state.name;
  if (!ReadLz1CharacterTable(source)) {
    ShowMessageNumber(kMsgLz1Missing);
    return;
  }
  std::string folder, extension, base;
  SplitPathParts(source, folder, extension, base, 255, 255, 255);
  // The font cache holds names of at most 12 characters.
  const std::string fontName = base.substr(0, kMaxFontBaseName) + ".HZE";
  const std::string target = plat::ProgramFolder() + fontName;
  // A source that is itself the target would be erased before it is read.
  if (plat::HostPathOf(source) == plat::HostPathOf(target)) {
    ShowMessageNumber(kMsgFontNotWritten);
    return;
  }
  ResetFontHeader();
  TFontHeader header = FontHeader;

  // The new font is written aside and takes the place of an old font of that
  // name only when it is whole: a failed import keeps the old font.
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, target)) return;
  LastIoFailure = 0;
  // This first header only holds the place, as widths and starts are known only after the glyphs
  // are appended; it is written again at offset 0 after the loop.
  bool ok = PutWholeFileBytes(save, &header, kFontHeaderSize);
  int32_t written = 0;
  if (FontPassPromptHook != nullptr) FontPassPromptHook("Read " + source);
  if (FontPassProgressStartHook != nullptr) FontPassProgressStartHook(kLastImportedCode - kFirstGlyphCode + 1);
  for (int c = kFirstGlyphCode; c <= kLastImportedCode && ok; ++c) {
    if (FontPassProgressStepHook != nullptr) FontPassProgressStepHook(c - kFirstGlyphCode);
    ExtractLz1Glyph(source, c);
    const double maxX = ComputeGlyphMaxX();
    AppendGlyphCode(kWorkGlyphFile, save.file, c, written);
    // A write that fell short leaves the file behind the counter.
    ok = plat::FileSize(save.file) == int64_t{kFontHeaderSize} + written;
    TGlyphEntry& entry = header.glyphs[c - kFirstGlyphCode];
    // The width is 100 times the largest x, rounded and held within 16 bits: 6.254 gives 625. The
    // first code gets a fixed width instead of one measured from its outline.
    entry.width = c == kFirstGlyphCode
                      ? kBlankWidth
                      : static_cast<uint16_t>(std::clamp(std::nearbyint(100.0 * maxX), 0.0, 65535.0));
    // The end of one glyph is the start of the next, so glyphs needs one entry beyond the last
    // code to close it.
    header.glyphs[c + 1 - kFirstGlyphCode].start = written;
  }
  ok = ok && PutWholeFileBytesAt(save, 0, &header, kFontHeaderSize);
  // A shortfall found only by the size check has set no failed step, so a nonzero result is stored
  // here for it.
  if (!ok && save.failedStep == kSaveStepNone) WholeFileWriteResult = LastIoFailure != 0 ? LastIoFailure : 101;
  // Done on success and failure alike, so the outline of the last character does not stay behind
  // in the work file.
  RewriteEmptyWorkGlyph();
  if (!FinishWholeFileSave(save, ok)) {
    if (save.failedStep != kSaveStepNone) ShowWholeFileSaveFailure(save);
    else ShowMessageNumber(kMsgFontNotWritten);
    return;
  }
  // The editor state changes only from here on, after the new file has taken its place, so a
  // failed import leaves name and valid as they were.
  state.name = fontName;
  state.valid = 1;
  SetCurrentFontFileName(fontName);
  LoadFontFile(fontName);
}
