// The font-wide transformation.
#include "text/font_transform.h"

#include <cmath>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "text/font_file.h"
#include "text/glyph_normalisation.h"
#include "text/glyph_view.h"
#include "ui/input_form.h"

namespace {

// Scales and shifts the glyphs of a whole font and puts the rewritten file in the old one's place.
// TransformFont asks for the values, and ApplyFontTransform makes the backup before anything is
// changed. Each glyph then passes through one work file: decoded from the loaded font, transformed
// there and encoded onto the end of the new font. Normalising comes after the new font has been
// loaded, so it works on the transformed glyphs.
constexpr int kTransformProgressSteps = 224;
constexpr int16_t kNormaliseRow = 1;
constexpr int32_t kMsgNoFontBackup = 4301;

// Writes the transformed glyphs of the loaded font beside it and puts the
// copy in its place whole; the pair table in use stays behind the glyph code.
bool RewriteTransformedFont(const TFontTransform& v, TFontEditorState& state) {
  const std::string fontName = CachedFontName;
  // This copy collects the new start offsets; FontHeader takes them over only once the save has
  // succeeded.
  TFontHeader header = FontHeader;
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, fontName)) return false;
  LastIoFailure = 0;
  // Holds the header's place for now, since the start offsets are complete only after the last
  // glyph.
  bool ok = PutWholeFileBytes(save, &header, kFontHeaderSize);
  int32_t written = 0;
  StartProgressBar(kTransformProgressSteps);
  for (int c = kFirstGlyphCode; c <= 255 && ok; ++c) {
    if (HasGlyph(c)) {
      UpdateProgressBar(c - kFirstGlyphCode);
      state.code = uint16_t(c);
      DecodeGlyphToVectorFile(kGlyphWorkFile, c);
      TransformGlyphRecords(kGlyphWorkFile, v.offset, v.factor);
      AppendGlyphCode(kGlyphWorkFile, save.file, c, written);
      // The file's length must match the byte counter, so a write that fell short ends the loop.
      ok = plat::FileSize(save.file) == int64_t{kFontHeaderSize} + written;
    }
    // Set for missing codes too, which gives them length zero: if code 32 takes 40 bytes and 33 is
    // missing, entries 1 and 2 both start at 40.
    header.glyphs[c + 1 - kFirstGlyphCode].start = written;
  }
  if (ok && KerningTables && KerningTables->inUse == 1)
    ok = WriteBlockChecked(save.file, KerningTables->pairs, kKerningPairTableSize) == kKerningPairTableSize;
  ok = ok && PutWholeFileBytesAt(save, 0, &header, kFontHeaderSize);
  // Glyph and pair table writes bypass the save's own steps, so their failure is passed on here
  // for the message.
  if (!ok && save.failedStep == kSaveStepNone) WholeFileWriteResult = LastIoFailure != 0 ? LastIoFailure : 101;
  if (!FinishWholeFileSave(save, ok)) {
    ShowWholeFileSaveFailure(save);
    return false;
  }
  FontHeader = header;
  return true;
}

}  // namespace

bool BackupFontFile(const std::string& fontName) {
  const std::string backup = MakeBackupName(fontName);
  DeleteFileIfExists(backup);
  return plat::CopyFileByName(fontName, backup) == 0;
}

void TransformGlyphRecords(const std::string& fileName, double offset, double factor) {
  std::vector<TVectorRecord> records = ReadGlyphRecords(fileName);
  for (TVectorRecord& r : records) {
    if (MovesWithGlyph(r.type)) {
      r.x = float(factor * r.x);
      // The offset is added before scaling and so counts in old glyph units: y 4 with offset 2 and
      // factor 1.5 becomes 9.
      r.y = float(factor * (r.y + offset));
    } else if (r.type == kRecArc) {
      // An arc's x is its radius, which scales but must not shift.
      r.x = float(factor * r.x);
    }
  }
  WriteGlyphRecords(fileName, records);
}

bool AskFontTransform(TFontTransform& values) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kMsgTransformOffset, -39);
  fields[0].value = values.offset;
  fields[0].upperLimit = 10.0f;
  fields[0].lowerLimit = -10.0f;
  fields[0].kind = 'S';
  fields[0].width = 8;
  fields[0].decimals = 3;
  fields[1].caption = GetMessageText(kMsgTransformFactor, -39);
  fields[1].value = values.factor;
  fields[1].upperLimit = 10.0f;
  fields[1].lowerLimit = 0.1f;
  fields[1].kind = 'S';
  fields[1].width = 8;
  fields[1].decimals = 3;
  fields[2].caption = GetMessageText(kMsgTransformNormalise, -39);
  fields[2].value = values.normalise ? 1.0f : 0.0f;
  fields[2].upperLimit = 1.0f;
  fields[2].lowerLimit = 0.0f;
  fields[2].kind = 'B';
  fields[2].width = 5;
  fields[2].decimals = 0;
  if (RunInputForm(GetMessageText(kMsgTransformTitle, -39), fields, 3) == 3) return false;
  // Taken over only after acceptance, so a cancelled form leaves the caller's values as they were.
  values.offset = fields[0].value;
  values.factor = fields[1].value;
  values.normalise = fields[2].value != 0.0f;
  return true;
}

void ApplyFontTransform(TFontEditorState& state, const TFontTransform& v) {
  const bool moves = v.factor != 1.0f || v.offset != 0.0f;
  if (!moves && !v.normalise) return;
  LoadFontFile(state.name);
  if (CachedFontName.empty()) return;
  // Without a backup the font is not touched.
  if (!BackupFontFile(CachedFontName)) {
    ShowMessageNumber(kMsgNoFontBackup);
    return;
  }
  if (moves) {
    if (!RewriteTransformedFont(v, state)) return;
    ReloadCurrentFont();
  }
  if (v.normalise) NormalizeFontGlyphs(kNormaliseRow, state);
  // The next load reads the file again.
  SetCurrentFontFileName("");
  FreeLoadedFont();
  LoadFontFile(state.name);
}

void TransformFont(TFontEditorState& state) {
  if (!CheckFontSelected(state)) return;
  // The defaults are factor 1, offset 0 and normalising on, so accepting them unchanged only
  // normalises the font.
  TFontTransform values;
  if (!AskFontTransform(values)) return;
  ApplyFontTransform(state, values);
  ShowGlyphEditView(state);
}
