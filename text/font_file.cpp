// Vector fonts (".HZE") and the single font cache.
//
// Sections: file helpers (glyph data, record encoding, whole-file saves);
// the fonts kept during a text run; the cache (loading, widths, storing
// glyphs, header and kerning table); reading glyph code; the current font
// file name.
#include "text/font_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "frame/byte_values.h"
#include "frame/checked_files.h"
#include "frame/file_copy.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "view/curves_to_lines.h"
#include "text/kerning.h"

TFontHeader FontHeader{};
std::vector<uint8_t> GlyphCodeBuffer;
bool GlyphBufferPresent = false;
std::unique_ptr<TKerningTables> KerningTables;
std::string CachedFontName;
int32_t FontGlyphCodeLimit = 0;

namespace {

constexpr const char* kDefaultFontName = "G1500010.HZE";
constexpr double kDefaultHeaderValue = 180900000.0;
constexpr int kRecordsPerBlock = 200;

void SetShortString(uint8_t* field, int maxLength, const char* text) {
  const size_t n = std::min<size_t>(std::strlen(text), static_cast<size_t>(maxLength));
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text, n);
}

int32_t CodeSizeWord() { return FontHeader.glyphs[kGlyphTableEntries - 1].start; }

void EnsureKerningTables() {
  if (!KerningTables) KerningTables = std::make_unique<TKerningTables>();
  for (int ch = kFirstGlyphCode; ch <= 256; ++ch) {
    KerningTables->classes[ch - kFirstGlyphCode] = static_cast<uint8_t>(GetCharacterClass(ch));
  }
}

// Glyph code and pair table of the header image's font from file (positioned
// behind the header) whose whole size is fileSize bytes.
void LoadGlyphData(plat::TPasFile& file, int64_t fileSize) {
  const int32_t n = CodeSizeWord();
  const int64_t available = fileSize - kFontHeaderSize;
  FontGlyphCodeLimit = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(n, available), 0, INT32_MAX));
  if (FontGlyphCodeLimit > kGlyphBufferSize) {
    GlyphCodeBuffer.clear();
    GlyphCodeBuffer.shrink_to_fit();
    GlyphBufferPresent = false;
  } else {
    GlyphCodeBuffer.assign(kGlyphBufferSize, 0);
    GlyphBufferPresent = true;
    if (FontGlyphCodeLimit > 0) {
      const uint16_t got = ReadBlockChecked(file, GlyphCodeBuffer.data(), static_cast<uint16_t>(FontGlyphCodeLimit));
      // Whatever could not be read is no glyph code.
      FontGlyphCodeLimit = got;
    }
  }
  LoadKerningTable(file);
}

void CreateEmptyFontFile() {
  BuildDefaultFontHeader();
  SaveWholeFileBytes(CachedFontName, &FontHeader, kFontHeaderSize);
  EnsureKerningTables();
  KerningTables->inUse = 0;
  FontGlyphCodeLimit = 0;
}

// The fonts a text run switched away from, the most recently left last.
struct TKeptFont {
  std::string name;
  TFontHeader header;
  std::vector<uint8_t> glyphCode;
  bool glyphBufferPresent = false;
  std::unique_ptr<TKerningTables> kerning;
  int32_t glyphCodeLimit = 0;
};
struct TFontKeeping {
  bool on = false;
  std::vector<TKeptFont> fonts;
};
TFontKeeping& Keeping() {
  static TFontKeeping keeping;
  return keeping;
}

// The loaded font put aside, when fonts are kept and one is loaded.
void KeepLoadedFont() {
  TFontKeeping& k = Keeping();
  if (!k.on || CachedFontName.empty()) return;
  if (k.fonts.size() >= size_t(kKeptFonts)) k.fonts.erase(k.fonts.begin());
  TKeptFont kept;
  kept.name = CachedFontName;
  kept.header = FontHeader;
  kept.glyphCode = std::move(GlyphCodeBuffer);
  kept.glyphBufferPresent = GlyphBufferPresent;
  kept.kerning = std::move(KerningTables);
  kept.glyphCodeLimit = FontGlyphCodeLimit;
  k.fonts.push_back(std::move(kept));
  GlyphCodeBuffer.clear();
  GlyphBufferPresent = false;
}

// The kept font of that name made the loaded one; false when none is kept.
bool TakeKeptFont(const std::string& name) {
  TFontKeeping& k = Keeping();
  for (auto it = k.fonts.begin(); it != k.fonts.end(); ++it) {
    if (it->name != name) continue;
    CachedFontName = it->name;
    FontHeader = it->header;
    GlyphCodeBuffer = std::move(it->glyphCode);
    GlyphBufferPresent = it->glyphBufferPresent;
    KerningTables = std::move(it->kerning);
    FontGlyphCodeLimit = it->glyphCodeLimit;
    k.fonts.erase(it);
    return true;
  }
  return false;
}

void DropKeptFonts() { Keeping().fonts.clear(); }

// The file the cached font is read from: the program folder's, else the
// font shipped beside the executable (a program folder that could not take
// a copy of it, read-only).
namespace {
std::string CachedFontFile() {
  if (plat::FileExists(CachedFontName)) return CachedFontName;
  const std::string shipped = plat::ShippedFile(CachedFontName);
  return plat::FileExists(shipped) ? shipped : CachedFontName;
}
}  // namespace

// Reads header, glyph code and pair table of the file of the cached name.
// False, with the cache untouched, when the file holds no whole header.
bool ReadFontFromFile() {
  const std::string file = CachedFontFile();
  const int64_t size = plat::FileSizeBytes(file);
  if (size < kFontHeaderSize) return false;
  plat::TPasFile f;
  AssignFileChecked(f, file);
  ResetFileChecked(f, 1, 0);
  TFontHeader header{};
  if (ReadBlockChecked(f, &header, kFontHeaderSize) != kFontHeaderSize) {
    CloseFileChecked(f);
    return false;
  }
  FontHeader = header;
  LoadGlyphData(f, size);
  CloseFileChecked(f);
  return true;
}

int OperationSize(uint8_t code) {
  switch (code) {
    case 8: case 9: return 7;
    case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: case 128: return 5;
    case 13: return 13;
    default: return (code >= 119 && code <= 127) ? 9 : 0;
  }
}

// The record type a float operation stands for (119 .. 127).
constexpr uint8_t kFloatOpTypes[9] = {26, 25, 18, 17, 16, 15, 14, 11, 10};

int16_t ReadInt16(const uint8_t* p) { return ValueAt<int16_t>(p); }
uint16_t ReadUint16(const uint8_t* p) { return ValueAt<uint16_t>(p); }
float ReadFloat(const uint8_t* p) { return ValueAt<float>(p); }

bool IsFiniteValue(float v) { return std::isfinite(v); }

// Appends the glyph code of one record to out; nothing for a record the
// format cannot hold (unknown types, values that are no numbers, and type
// 128 unless withLayers).
void EncodeRecord(const TVectorRecord& r, bool withLayers, std::vector<uint8_t>& out) {
  auto put = [&out](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  if (r.type == kRecArc) {
    if (!IsFiniteValue(r.x) || !IsFiniteValue(r.y) || !IsFiniteValue(r.z)) return;
    out.push_back(13);
    put(&r.x, 4);
    put(&r.y, 4);
    put(&r.z, 4);
    return;
  }
  if (r.type == kRecLayer) {
    if (!withLayers || !IsFiniteValue(r.x) || !IsFiniteValue(r.y)) return;
    const auto hundredths = [](float v) {
      return static_cast<int16_t>(std::clamp(std::nearbyint(double(v) * 100.0), -32768.0, 32767.0));
    };
    const int16_t x = hundredths(r.x), y = hundredths(r.y);
    out.push_back(128);
    put(&x, 2);
    put(&y, 2);
    return;
  }
  for (int i = 0; i < 9; ++i) {
    if (kFloatOpTypes[i] != r.type) continue;
    if (!IsFiniteValue(r.x) || !IsFiniteValue(r.y)) return;
    out.push_back(static_cast<uint8_t>(119 + i));
    put(&r.x, 4);
    put(&r.y, 4);
    return;
  }
}

bool IsUnsaidInGlyphCode(uint8_t type) {
  return type == kRecArcCentre || type == kRecEllipseRadii || type == kRecEllipticArc;
}

// Encodes the records of recordFileName into out; false when the file
// cannot be read.
bool EncodeRecordFileBytes(const std::string& recordFileName, bool withLayers, std::vector<uint8_t>& out) {
  plat::TPasFile in;
  AssignFileChecked(in, recordFileName);
  ResetFileChecked(in, sizeof(TVectorRecord), 0);
  if (in.state != plat::kFileInput && in.state != plat::kFileInOut) return false;
  std::vector<TVectorRecord> records;
  TVectorRecord block[kRecordsPerBlock];
  for (;;) {
    const uint16_t got = ReadBlockChecked(in, block, kRecordsPerBlock);
    records.insert(records.end(), block, block + got);
    if (got < kRecordsPerBlock) break;
  }
  CloseFileChecked(in);
  // Curves the glyph code has no operation for (ellipses, arcs about a
  // centre) go in as the points they are drawn along, not dropped.
  if (std::any_of(records.begin(), records.end(), [](const TVectorRecord& r) { return IsUnsaidInGlyphCode(r.type); }))
    records = DrawingRecordsAsLines(records);
  for (const TVectorRecord& r : records) EncodeRecord(r, withLayers, out);
  return true;
}

// Encodes the records of recordFileName into target in 2048-byte buffers.
// False when a write fell short.
bool EncodeRecordFile(const std::string& recordFileName, plat::TPasFile& target, bool withLayers, int32_t& written) {
  std::vector<uint8_t> code;
  if (!EncodeRecordFileBytes(recordFileName, withLayers, code)) return false;
  for (size_t at = 0; at < code.size(); at += kGlyphCodeChunk) {
    const uint16_t n = uint16_t(std::min<size_t>(kGlyphCodeChunk, code.size() - at));
    const uint16_t put = WriteBlockChecked(target, code.data() + at, n);
    written += put;
    if (put != n) return false;
  }
  return true;
}

// The whole font file as it is on the disk; false when it cannot be read.
bool ReadWholeFontFile(const std::string& fontName, std::vector<uint8_t>& bytes) {
  const int64_t size = plat::FileSizeBytes(fontName);
  if (size < 0 || size > INT32_MAX) return false;
  bytes.assign(size_t(size), 0);
  return size == 0 || ReadFileBytes(fontName, bytes.data(), int32_t(size));
}

// Rewrites the font with count bytes put at offset (the file grown where
// they reach past its end), through a whole-file save: the font is the whole
// old one until it is the whole new one, a failure is told once in words.
bool SaveFontFilePatched(const std::string& fontName, int64_t offset, const void* patch, size_t count) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFontFile(fontName, bytes) || offset < 0) return false;
  if (bytes.size() < size_t(offset) + count) bytes.resize(size_t(offset) + count, 0);
  std::memcpy(bytes.data() + offset, patch, count);
  return SaveWholeFileBytes(fontName, bytes.data(), bytes.size());
}

std::string FontBackupName(const std::string& fontName) {
  const size_t dot = fontName.find(".HZE");
  return dot == std::string::npos ? std::string("BAK") : fontName.substr(0, dot + 1) + "BAK";
}

}  // namespace

// --- the cache ------------------------------------------------------------------------

bool GetGlyphCodeRange(int ch, int32_t& start, int32_t& length) {
  if (ch < kFirstGlyphCode || ch > 255) return false;
  const int32_t s = GlyphStart(ch), e = GlyphStart(ch + 1);
  if (s < 0 || e <= s || e > FontGlyphCodeLimit) return false;
  start = s;
  length = e - s;
  return true;
}

bool IsGlyphTableSound() {
  if (GlyphStart(kFirstGlyphCode) < 0) return false;
  for (int ch = kFirstGlyphCode; ch < 256; ++ch) {
    if (GlyphStart(ch + 1) < GlyphStart(ch)) return false;
  }
  return CodeSizeWord() <= FontGlyphCodeLimit;
}

void BeginFontKeeping() {
  DropKeptFonts();
  Keeping().on = true;
}

void EndFontKeeping() {
  Keeping().on = false;
  DropKeptFonts();
}

void InitFontCache() {
  FreeLoadedFont();
  FontGlyphCodeLimit = 0;
}

void BuildDefaultFontHeader(TFontHeader& header) {
  std::memset(&header, 0, sizeof header);
  SetShortString(header.makerTag, 7, "Mar-vek");
  DoubleToReal48(kDefaultHeaderValue, header.value8);
  header.byte14 = 1;
  SetShortString(header.fontName, 32, "KeinName");
  DoubleToReal48(1.0 / kDefaultHeaderValue, header.value1655);
}

void BuildDefaultFontHeader() { BuildDefaultFontHeader(FontHeader); }

void ResetFontHeader() {
  CachedFontName.clear();
  BuildDefaultFontHeader();
}

void LoadFontFile(const std::string& path) {
  std::string folder, extension, name;
  SplitPathParts(path, folder, extension, name, 255, 255, 255);
  name += extension;
  if (name.empty()) name = kDefaultFontName;
  if (name == CachedFontName) return;
  KeepLoadedFont();
  if (TakeKeptFont(name.substr(0, 12))) return;
  CachedFontName = name.substr(0, 12);
  if (plat::FileExists(CachedFontFile())) {
    // A file too short for a header holds no font: nothing is loaded and
    // the file is left for the user to look at.
    if (!ReadFontFromFile()) {
      CachedFontName.clear();
      HandleMissingFontFile();
    }
    return;
  }
  const size_t dot = CachedFontName.rfind('.');
  if (dot != std::string::npos && CachedFontName.compare(dot, std::string::npos, ".HZE") == 0) {
    CreateEmptyFontFile();
  } else {
    HandleMissingFontFile();
    CachedFontName.clear();
  }
}

void ReloadCurrentFont() {
  if (CachedFontName.empty()) {
    HandleMissingFontFile();
    return;
  }
  if (!ReadFontFromFile()) {
    CachedFontName.clear();
    HandleMissingFontFile();
  }
}

void FreeLoadedFont() {
  DropKeptFonts();
  GlyphCodeBuffer.clear();
  GlyphCodeBuffer.shrink_to_fit();
  GlyphBufferPresent = false;
  KerningTables.reset();
  CachedFontName.clear();
}

bool HasGlyph(int ch) {
  int32_t start = 0, length = 0;
  return GetGlyphCodeRange(ch, start, length);
}

double GetGlyphWidth(int ch) {
  if (ch < kFirstGlyphCode || ch > 256) return 0.0;
  return FontHeader.glyphs[ch - kFirstGlyphCode].width / 100.0;
}

void SetGlyphWidth(int ch, double width) {
  if (CachedFontName.empty()) {
    HandleMissingFontFile();
    return;
  }
  if (ch < kFirstGlyphCode || ch > 256 || !std::isfinite(width)) return;
  FontHeader.glyphs[ch - kFirstGlyphCode].width =
      static_cast<uint16_t>(std::clamp(std::nearbyint(width * 100.0), 0.0, 65535.0));
  SaveFontFilePatched(CachedFontName, 0, &FontHeader, kFontHeaderSize);
}

void DecodeGlyphToVectorFile(const std::string& fileName, int ch) {
  plat::TPasFile out;
  AssignFileChecked(out, fileName);
  RewriteFileChecked(out, sizeof(TVectorRecord));
  if (CachedFontName.empty()) {
    HandleMissingFontFile();
    CloseFileChecked(out);
    return;
  }
  TGlyphCodeStream stream;
  if (OpenGlyphCodeStream(stream, ch)) {
    TVectorRecord block[kRecordsPerBlock];
    uint16_t waiting = 0;
    TGlyphOp op;
    while (ReadGlyphOp(stream, op)) {
      TVectorRecord& r = block[waiting++];
      r.type = op.code;
      r.x = op.x;
      r.y = op.y;
      r.z = 0.0f;
      if (op.code == 8 || op.code == 9 || op.code == 13) {
        r.type = kRecArc;
        r.z = op.z;
      } else if (op.code >= 119 && op.code <= 127) {
        r.type = kFloatOpTypes[op.code - 119];
      }
      if (waiting == kRecordsPerBlock) {
        WriteBlockChecked(out, block, waiting);
        waiting = 0;
      }
    }
    if (waiting > 0) WriteBlockChecked(out, block, waiting);
    CloseGlyphCodeStream(stream);
  }
  CloseFileChecked(out);
}

void AppendGlyphCode(const std::string& recordFileName, plat::TPasFile& target, int ch, int32_t& written) {
  if (ch < kFirstGlyphCode) return;
  EncodeRecordFile(recordFileName, target, false, written);
}

void StoreGlyphFromVectorFile(const std::string& recordFileName, int ch) {
  StoreGlyphFromVectorFileChecked(recordFileName, ch);
}

bool StoreGlyphFromVectorFileChecked(const std::string& recordFileName, int ch) {
  if (CachedFontName.empty() || ch < kFirstGlyphCode || ch > 255) {
    HandleMissingFontFile();
    return false;
  }
  // The copy below trusts the start table; a damaged font is not rewritten.
  if (!IsGlyphTableSound()) {
    ErrorCode = 4300;
    return false;
  }
  const std::string fontName = CachedFontName;
  std::vector<uint8_t> old, code;
  if (!ReadWholeFontFile(fontName, old) || old.size() < size_t(kFontHeaderSize)) {
    ErrorCode = 4301;
    return false;
  }
  TFontHeader header = FontHeader;
  const int32_t oldStart = GlyphStart(ch), oldEnd = GlyphStart(ch + 1), oldSize = CodeSizeWord();
  // The start table was checked against the font as loaded; the file may
  // have changed since.
  if (oldStart < 0 || oldStart > oldEnd || oldEnd > oldSize ||
      size_t(kFontHeaderSize) + size_t(oldSize) > old.size()) {
    ErrorCode = 4300;
    return false;
  }
  if (!EncodeRecordFileBytes(recordFileName, true, code)) return false;
  const int32_t m = int32_t(code.size());
  const int32_t d = m - (oldEnd - oldStart);
  for (int k = ch + 1; k <= 256; ++k) header.glyphs[k - kFirstGlyphCode].start += d;
  // Header, the code before the glyph, the glyph, the code after it (none
  // behind 255) and the pair table in use.
  const uint8_t* oldCode = old.data() + kFontHeaderSize;
  std::vector<uint8_t> font(reinterpret_cast<const uint8_t*>(&header),
                            reinterpret_cast<const uint8_t*>(&header) + kFontHeaderSize);
  font.insert(font.end(), oldCode, oldCode + oldStart);
  font.insert(font.end(), code.begin(), code.end());
  if (ch != 255) font.insert(font.end(), oldCode + oldEnd, oldCode + oldSize);
  if (KerningTables && KerningTables->inUse == 1)
    font.insert(font.end(), KerningTables->pairs, KerningTables->pairs + kKerningPairTableSize);
  // The font before the change stays beside it as ".BAK" where the disk
  // allows; the font itself is replaced only whole.
  const std::string backupName = FontBackupName(fontName);
  if (plat::FileExists(backupName)) plat::DeleteFileByName(backupName);
  if (plat::CopyFileByName(fontName, backupName) != 0) plat::DeleteFileByName(backupName);
  const bool saved = SaveWholeFileBytes(fontName, font.data(), font.size());
  ReloadCurrentFont();
  return saved;
}

bool ReadFontFileHeader(const std::string& fileName, TFontHeader& header, int64_t& size) {
  size = plat::FileSizeBytes(fileName);
  if (size < kFontHeaderSize) return false;
  return ReadFileBytes(fileName, &header, kFontHeaderSize);
}

bool IsFontHeaderSound(const TFontHeader& header, int64_t fileSize) {
  if (header.glyphs[0].start < 0) return false;
  for (int i = 0; i + 1 < kGlyphTableEntries; ++i)
    if (header.glyphs[i + 1].start < header.glyphs[i].start) return false;
  return int64_t{header.glyphs[kGlyphTableEntries - 1].start} <= fileSize - kFontHeaderSize;
}

bool WriteFontHeaderOver(const std::string& fileName, const TFontHeader& header) {
  if (plat::FileSizeBytes(fileName) < kFontHeaderSize) return false;
  return SaveFontFilePatched(fileName, 0, &header, kFontHeaderSize);
}

std::string GetFontBackupName(const std::string& fontName) { return FontBackupName(fontName); }

void LoadKerningTable(plat::TPasFile& file) {
  EnsureKerningTables();
  const int32_t n = CodeSizeWord();
  const int64_t size = plat::FileSize(file);
  plat::IoResult();
  if (n >= 0 && size >= int64_t{kFontHeaderSize} + n + kKerningPairTableSize) {
    plat::Seek(file, int64_t{kFontHeaderSize} + n);
    if (plat::IoResult() == 0 &&
        ReadBlockChecked(file, KerningTables->pairs, kKerningPairTableSize) == kKerningPairTableSize) {
      KerningTables->inUse = 1;
      return;
    }
  }
  std::memset(KerningTables->pairs, 0, sizeof KerningTables->pairs);
  KerningTables->inUse = 0;
}

void SaveKerningTable() {
  if (!KerningTables || KerningTables->inUse != 1 || CachedFontName.empty()) return;
  // Only behind a glyph code the file really holds.
  const int32_t n = CodeSizeWord();
  if (n < 0 || n != FontGlyphCodeLimit) return;
  SaveFontFilePatched(CachedFontName, int64_t{kFontHeaderSize} + n, KerningTables->pairs, kKerningPairTableSize);
}

// --- reading glyph code -----------------------------------------------------------------

bool OpenGlyphCodeStream(TGlyphCodeStream& stream, int ch) {
  int32_t start = 0, length = 0;
  if (!GetGlyphCodeRange(ch, start, length)) return false;
  stream.position = start;
  stream.end = int64_t{start} + length;
  stream.length = stream.at = 0;
  stream.fileOpen = false;
  if (GlyphBufferPresent) {
    stream.memory = GlyphCodeBuffer.data();
    return true;
  }
  if (CachedFontName.empty()) {
    HandleMissingFontFile();
    return false;
  }
  stream.memory = nullptr;
  AssignFileChecked(stream.file, CachedFontName);
  ResetFileChecked(stream.file, 1, 0);
  if (stream.file.state != plat::kFileInput && stream.file.state != plat::kFileInOut) return false;
  stream.fileOpen = true;
  plat::Seek(stream.file, int64_t{kFontHeaderSize} + start);
  if (plat::IoResult() != 0) {
    CloseGlyphCodeStream(stream);
    return false;
  }
  return true;
}

void CloseGlyphCodeStream(TGlyphCodeStream& stream) {
  if (stream.fileOpen) CloseFileChecked(stream.file);
  stream.fileOpen = false;
}

namespace {

// Makes need bytes available at stream.at: the rest of the chunk moves to
// the front and the next chunk completes it.
bool EnsureBytes(TGlyphCodeStream& s, int need) {
  if (s.length - s.at >= need) return true;
  const int32_t rest = s.length - s.at;
  std::memmove(s.chunk, s.chunk + s.at, static_cast<size_t>(rest));
  s.length = rest;
  s.at = 0;
  const int32_t want = static_cast<int32_t>(std::min<int64_t>(kGlyphCodeChunk - rest, s.end - s.position));
  if (want > 0) {
    int32_t got = 0;
    if (s.memory != nullptr) {
      std::memcpy(s.chunk + rest, s.memory + s.position, static_cast<size_t>(want));
      got = want;
    } else if (s.fileOpen) {
      got = ReadBlockChecked(s.file, s.chunk + rest, static_cast<uint16_t>(want));
    }
    s.position += got;
    s.length += got;
  }
  return s.length - s.at >= need;
}

}  // namespace

bool ReadGlyphOp(TGlyphCodeStream& s, TGlyphOp& op) {
  if (!EnsureBytes(s, 1)) return false;
  const uint8_t code = s.chunk[s.at];
  const int size = OperationSize(code);
  if (size == 0 || !EnsureBytes(s, size)) return false;
  const uint8_t* p = s.chunk + s.at + 1;
  s.at += size;
  op = TGlyphOp{};
  op.code = code;
  constexpr double kDegreeHundredths = kPi / 18000.0;
  if (code == 8 || code == 9) {
    op.x = static_cast<float>(ReadUint16(p) / 100.0);
    op.y = static_cast<float>(ReadUint16(p + 2) * kDegreeHundredths);
    op.z = static_cast<float>(ReadUint16(p + 4) * kDegreeHundredths * (code == 9 ? -1.0 : 1.0));
  } else if (code == 13) {
    op.x = ReadFloat(p);
    op.y = ReadFloat(p + 4);
    op.z = ReadFloat(p + 8);
  } else if (code >= 119 && code <= 127) {
    op.x = ReadFloat(p);
    op.y = ReadFloat(p + 4);
  } else {
    op.x = static_cast<float>(ReadInt16(p) / 100.0);
    op.y = static_cast<float>(ReadInt16(p + 2) / 100.0);
  }
  return true;
}

// --- the current font file name ----------------------------------------------------------------

std::string CurrentFontFileName;

void SetCurrentFontFileName(const std::string& path) {
  std::string folder, extension, name;
  SplitPathParts(path, folder, extension, name, 255, 255, 255);
  CurrentFontFileName = (name + extension).substr(0, 12);
  if (!CurrentFontFileName.empty() && TestFileExists(CurrentFontFileName) == 0) {
    CurrentFontFileName.clear();
    HandleMissingFontFile();
  }
}

void GetCurrentFontFileName(std::string& name) { name = CurrentFontFileName; }

void HandleMissingFontFile() {}
