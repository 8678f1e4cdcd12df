// Sign layout files; see sign_layout_files.h.
#include "text/sign_layout_files.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "ui/file_dialogs.h"

namespace {

// Turns sign set layouts into file bytes and back. The builders put a length byte and magic word
// before a packed record and its table entries; a sheet adds a layout kind before that body and a
// raw piece of the parameter block behind it. Reading goes the other way in two passes: the check
// functions measure the body and test its values, and then the take functions copy it into the
// block and the shared state. The save functions combine the stored block with the tables in
// SignSetState, so a layout can be saved once its table exists.
constexpr const char* kSignMagicColumns = "MARVEK_S";
constexpr const char* kSignMagicMatrix = "MARVEK_K";
constexpr const char* kSignMagicSheet = "MARVEK_M";
constexpr int kSignKindBytes = 2;
// The largest file of any kind: a sheet over a column body of 4000 signs.
constexpr size_t kLargestSignLayoutFile = kSignMagicBytes + kSignKindBytes + kSignColumnRecordBytes +
                                          size_t(kSignMaxSigns) * sizeof(TSignColumnEntry) + kSignSheetTailBytes;

void AppendSignBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

// The length byte and the eight characters make up the kSignMagicBytes (9) bytes after which the
// parser looks for the body or the sheet's layout kind.
void AppendSignMagic(std::string& out, const char* magic) {
  out.push_back(char(8));
  out.append(magic, 8);
}

// This order is part of the file format and TakeBoard must mirror it. A change to one of them
// alone would exchange margins between saving and loading.
void CopyBoard(const TSignSetParams& p, float (&board)[6]) {
  board[0] = p.width;
  board[1] = p.height;
  board[2] = p.left;
  board[3] = p.bottom;
  board[4] = p.right;
  board[5] = p.top;
}

void TakeBoard(const float (&board)[6], TSignSetParams& p) {
  p.width = board[0];
  p.height = board[1];
  p.left = board[2];
  p.bottom = board[3];
  p.right = board[4];
  p.top = board[5];
}

// The table must hold at least as many entries as the clamped count. Three signs give 74 + 3 * 14
// = 116 bytes.
void AppendColumnBody(std::string& out, const TSignSetParams& p, const TSignColumnEntry* table) {
  TSignColumnFileRecord r;
  PackSignColumnRecord(p, r);
  AppendSignBytes(out, &r, sizeof r);
  const int n = std::clamp<int>(int32_t(p.signCount), 1, kSignMaxSigns);
  AppendSignBytes(out, table, size_t(n) * sizeof(TSignColumnEntry));
}

// Rows up to the table's size come from the table and the others are made up here. With 101 table
// entries and 120 rows, 101 are copied and 19 filled in, giving 97 + 120 * 11 = 1417 bytes.
void AppendMatrixBody(std::string& out, const TSignSetParams& p, float rowHeight, float rowGap,
                      const TSignMatrixColumn* table) {
  TSignMatrixFileRecord r;
  PackSignMatrixRecord(p, rowHeight, rowGap, r);
  AppendSignBytes(out, &r, sizeof r);
  const int rows = std::clamp<int>(int32_t(p.rows), 1, kSignMaxTextLines);
  const int inTable = std::min(rows, kSignMatrixEntries);
  AppendSignBytes(out, table, size_t(inTable) * sizeof(TSignMatrixColumn));
  // Entries beyond the table: free columns of no width, centred.
  const TSignMatrixColumn beyond{0.0f, 0, 0.0f, 0, 'Z'};
  // The filler keeps the body as long as the row count in the record promises; CheckMatrixBody
  // would refuse a shorter one, and a sheet's tail would be looked for in the wrong place.
  for (int i = inTable; i < rows; ++i) AppendSignBytes(out, &beyond, sizeof beyond);
}

// A table value the editors' rules can work with: a number no larger than
// the largest board (a weight within kSignWeightMax). Anything else, kept,
// would turn every sign the rules spread it over into no number.
bool SignLengthSound(float v) { return std::isfinite(v) && std::fabs(v) <= kSignBoardMax; }
// The bound applies on both sides of zero. isfinite comes first and turns down NaN and the
// infinities.
bool SignWeightSound(float v) { return std::isfinite(v) && std::fabs(v) <= kSignWeightMax; }

// A body checked against the bytes from `at`: its count, its length and the
// values of the entries the table takes.
struct TSignBodyCheck {
  // Starts false, so each early return of a check function already means refusal.
  bool whole = false;
  int32_t count = 0;  // n or R
  size_t end = 0;     // first byte behind the body
};

// Makes sure the record is there before reading the count from it, and bounds the count before
// using it as a factor, so the computed end cannot overflow. With at = 9 and two signs the end is
// 9 + 74 + 28 = 111.
TSignBodyCheck CheckColumnBody(const std::string& bytes, size_t at) {
  TSignBodyCheck c;
  if (bytes.size() < at + kSignColumnRecordBytes) return c;
  std::memcpy(&c.count, bytes.data() + at + offsetof(TSignColumnFileRecord, signCount), sizeof c.count);
  if (c.count < 1 || c.count > kSignMaxSigns) return c;
  c.end = at + kSignColumnRecordBytes + size_t(c.count) * sizeof(TSignColumnEntry);
  // Bytes behind the body are accepted, because in a sheet file the tail follows there.
  c.whole = bytes.size() >= c.end;
  // The flag is also the loop condition: a body that is too short is not read at all, and the
  // first bad value ends the loop.
  for (int i = 0; c.whole && i < c.count; ++i) {
    TSignColumnEntry e;
    // Copied out rather than read through a pointer, since an entry can start at any byte offset
    // in the string.
    std::memcpy(&e, bytes.data() + at + kSignColumnRecordBytes + size_t(i) * sizeof e, sizeof e);
    c.whole = SignWeightSound(e.weight) && SignLengthSound(e.height) && SignLengthSound(e.gap);
  }
  return c;
}

TSignBodyCheck CheckMatrixBody(const std::string& bytes, size_t at) {
  TSignBodyCheck c;
  if (bytes.size() < at + kSignMatrixRecordBytes) return c;
  std::memcpy(&c.count, bytes.data() + at + offsetof(TSignMatrixFileRecord, rows), sizeof c.count);
  if (c.count < 1 || c.count > kSignMaxTextLines) return c;
  // Counts every row in the file, including those the table has no room for, because a sheet's
  // tail starts behind the last of them.
  c.end = at + kSignMatrixRecordBytes + size_t(c.count) * sizeof(TSignMatrixColumn);
  c.whole = bytes.size() >= c.end;
  // The entries the table takes; those beyond it are stepped over.
  for (int i = 0; c.whole && i < std::min(c.count, kSignMatrixEntries); ++i) {
    TSignMatrixColumn e;
    std::memcpy(&e, bytes.data() + at + kSignMatrixRecordBytes + size_t(i) * sizeof e, sizeof e);
    c.whole = SignLengthSound(e.width) && SignLengthSound(e.gap);
  }
  return c;
}

// Call only after CheckColumnBody has passed for the same offset, as nothing here tests the length
// again. Entries behind the loaded count keep the values they had.
void TakeColumnBody(const std::string& bytes, size_t at, TSignSetParams& p, TSignSetState& state) {
  TSignColumnFileRecord r;
  std::memcpy(&r, bytes.data() + at, sizeof r);
  UnpackSignColumnRecord(r, p);
  if (!state.columnTable) {
    state.columnTable = std::make_unique<TSignColumnEntry[]>(kSignColumnEntries);
    state.columnTableStale = true;
  }
  // The cast makes a temporary copy: clamp takes references, and one should not be bound to a
  // field of a packed record.
  const int n = std::clamp<int>(int32_t(r.signCount), 1, kSignMaxSigns);
  std::memcpy(state.columnTable.get(), bytes.data() + at + sizeof r, size_t(n) * sizeof(TSignColumnEntry));
  state.columnTableStale = false;
}

// Needs a passed CheckMatrixBody for the same offset. The row height and gap go into the state
// because the matrix record carries them but the block does not receive them.
void TakeMatrixBody(const std::string& bytes, size_t at, TSignSetParams& p, TSignSetState& state) {
  TSignMatrixFileRecord r;
  std::memcpy(&r, bytes.data() + at, sizeof r);
  UnpackSignMatrixRecord(r, p, state.rowHeight, state.rowGap);
  if (!state.matrixTable) {
    state.matrixTable = std::make_unique<TSignMatrixColumn[]>(kSignMatrixEntries);
    state.matrixTableStale = true;
  }
  // At most the table; the rest of the section is stepped over.
  const int inTable = std::min<int>(std::clamp<int>(int32_t(r.rows), 1, kSignMaxTextLines), kSignMatrixEntries);
  std::memcpy(state.matrixTable.get(), bytes.data() + at + sizeof r, size_t(inTable) * sizeof(TSignMatrixColumn));
  state.matrixTableStale = false;
}

// The block holds a length byte followed by up to 255 characters, with no terminator needed. A
// length of zero gives an empty folder.
std::string SignFolderFromBlock() {
  uint8_t folder[256] = {};
  GetParamBlock(kSignLayoutFolderBlock, folder, sizeof folder);
  return std::string(reinterpret_cast<const char*>(folder + 1), folder[0]);
}

void StoreSignFolderInBlock(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
  if (folder.size() > 255) return;
  uint8_t block[256] = {};
  block[0] = uint8_t(folder.size());
  std::memcpy(block + 1, folder.data(), folder.size());
  PutParamBlock(kSignLayoutFolderBlock, block, sizeof block);
}

bool SaveSignLayoutBytes(const std::string& name, const std::string& bytes) {
  return SaveWholeFileBytes(name, bytes.data(), bytes.size());
}

}  // namespace

void PackSignColumnRecord(const TSignSetParams& p, TSignColumnFileRecord& r) {
  std::memset(&r, 0, sizeof r);
  CopyBoard(p, r.board);
  r.signCount = p.signCount;
  r.percent = p.percent;
  r.alignment = p.alignment;
  std::memcpy(r.font, p.font, sizeof r.font);
}

void UnpackSignColumnRecord(const TSignColumnFileRecord& r, TSignSetParams& p) {
  TakeBoard(r.board, p);
  p.signCount = r.signCount;
  p.percent = r.percent;
  p.alignment = r.alignment;
  // The length is taken from the block's field here and from the record's field when packing, so
  // both font fields must keep the same size.
  std::memcpy(p.font, r.font, sizeof p.font);
}

void PackSignMatrixRecord(const TSignSetParams& p, float rowHeight, float rowGap, TSignMatrixFileRecord& r) {
  std::memset(&r, 0, sizeof r);
  CopyBoard(p, r.board);
  r.columns = p.columns;
  r.rows = p.rows;
  r.heading = p.heading;
  r.headingGap = p.headingGap;
  r.footerGap = p.footerGap;
  r.footer = p.footer;
  r.rowHeight = rowHeight;
  r.rowGap = rowGap;
  std::memcpy(r.font, p.font, sizeof r.font);
}

void UnpackSignMatrixRecord(const TSignMatrixFileRecord& r, TSignSetParams& p, float& rowHeight, float& rowGap) {
  TakeBoard(r.board, p);
  p.columns = r.columns;
  p.rows = r.rows;
  p.heading = r.heading;
  p.headingGap = r.headingGap;
  p.footerGap = r.footerGap;
  p.footer = r.footer;
  // The body check does not look at these two values, and SanitiseSignSetParams gets only the
  // block, so a NaN or infinity from the file is replaced by zero here.
  rowHeight = std::isfinite(r.rowHeight) ? r.rowHeight : 0.0f;
  rowGap = std::isfinite(r.rowGap) ? r.rowGap : 0.0f;
  std::memcpy(p.font, r.font, sizeof p.font);
}

std::string BuildColumnSignFile(const TSignSetParams& p, const TSignColumnEntry* table) {
  assert(table != nullptr);
  std::string out;
  AppendSignMagic(out, kSignMagicColumns);
  AppendColumnBody(out, p, table);
  return out;
}

std::string BuildMatrixSignFile(const TSignSetParams& p, float rowHeight, float rowGap,
                                const TSignMatrixColumn* table) {
  assert(table != nullptr);
  std::string out;
  AppendSignMagic(out, kSignMagicMatrix);
  AppendMatrixBody(out, p, rowHeight, rowGap, table);
  return out;
}

// The table of the last layout kind must exist; SaveSheetSignFile tests that first. Any kind other
// than 0 is written as 1.
std::string BuildSheetSignFile(const TSignSetParams& p, const TSignSetState& state) {
  std::string out;
  AppendSignMagic(out, kSignMagicSheet);
  const int16_t kind = state.lastLayoutKind == 0 ? 0 : 1;
  AppendSignBytes(out, &kind, sizeof kind);
  if (kind == 0) {
    assert(state.columnTable);
    AppendColumnBody(out, p, state.columnTable.get());
  } else {
    assert(state.matrixTable);
    AppendMatrixBody(out, p, state.rowHeight, state.rowGap, state.matrixTable.get());
  }
  // Copies bytes 106 to 145 of the block as they lie in memory, which makes the field layout of
  // TSignSetParams in that range part of the file format.
  AppendSignBytes(out, reinterpret_cast<const uint8_t*>(&p) + kSignSheetTailOffset, kSignSheetTailBytes);
  return out;
}

// There are three outcomes: a foreign file returns kNone with refused false, a damaged one kNone
// with refused true, and a file that is taken returns its kind.
TSignFileRead ParseSignLayoutFile(const std::string& bytes, TSignSetParams& p, TSignSetState& state,
                                  int32_t& flags) {
  TSignFileRead read;
  if (bytes.size() < size_t(kSignMagicBytes) || uint8_t(bytes[0]) != 8) return read;
  const std::string magic = bytes.substr(1, 8);
  TSignFileKind kind = TSignFileKind::kNone;
  if (magic == kSignMagicColumns) kind = TSignFileKind::kColumns;
  else if (magic == kSignMagicMatrix) kind = TSignFileKind::kMatrix;
  else if (magic == kSignMagicSheet) kind = TSignFileKind::kSheet;
  if (kind == TSignFileKind::kNone) return read;

  // Check the whole file before anything changes.
  size_t at = kSignMagicBytes;
  int16_t layoutKind = 0;
  if (kind == TSignFileKind::kSheet) {
    if (bytes.size() < at + kSignKindBytes) {
      read.refused = true;
      return read;
    }
    std::memcpy(&layoutKind, bytes.data() + at, sizeof layoutKind);
    at += kSignKindBytes;
  }
  // In a sheet, any layout kind other than 0, even a negative one, is read as a matrix body.
  const bool columnBody = kind == TSignFileKind::kColumns || (kind == TSignFileKind::kSheet && layoutKind == 0);
  const TSignBodyCheck body = columnBody ? CheckColumnBody(bytes, at) : CheckMatrixBody(bytes, at);
  // The order matters: body.end is meaningful only once the body is known to be whole.
  if (!body.whole || (kind == TSignFileKind::kSheet && bytes.size() < body.end + kSignSheetTailBytes)) {
    read.refused = true;
    return read;
  }

  // The checks are finished at this point, and from here on the caller's data is overwritten.
  if (columnBody) TakeColumnBody(bytes, at, p, state);
  else TakeMatrixBody(bytes, at, p, state);
  if (kind == TSignFileKind::kSheet) {
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + kSignSheetTailOffset, bytes.data() + body.end,
                kSignSheetTailBytes);
    state.lastLayoutKind = layoutKind == 0 ? 0 : 1;
    // The flags are replaced, not added to. A sheet over columns gives 4 + 128 + 1 = 133, one over
    // a matrix 134.
    flags = kSignHasSheet | kSignSheetEditorNext | (columnBody ? kSignHasColumns : kSignHasMatrix);
  } else {
    flags = columnBody ? kSignHasColumns : kSignHasMatrix;
  }
  // Comes after the tail is copied, so that the sheet values from the file pass through it as well
  // as the board.
  SanitiseSignSetParams(p);
  read.kind = kind;
  return read;
}

// A missing, empty or unreadable file gives an empty string, which the parser treats as foreign
// rather than refused. The largest size is 9 + 2 + 74 + 4000 * 14 + 40 = 56125, so at most 56126
// bytes are read.
std::string ReadSignLayoutBytes(const std::string& name) {
  const int64_t size = GetFileByteSize(name);
  if (size <= 0) return std::string();
  std::string bytes(size_t(std::min<int64_t>(size, int64_t(kLargestSignLayoutFile) + 1)), '\0');
  if (!ReadFileBytes(name, bytes.data(), int32_t(bytes.size()))) return std::string();
  return bytes;
}

std::string AskSignLayoutFileName(int mode) {
  std::string name;
  RunFileDialog(SignFolderFromBlock(), kSignLayoutExtension, 0, name, mode);
  // Only a chosen name updates the folder; an empty result leaves the stored one alone.
  if (!name.empty()) StoreSignFolderInBlock(name);
  return name;
}

// Takes the parameters through ReadSignSetParams and the table from the state, so an edit held
// only in a caller's own copy of the block is not saved.
bool SaveColumnSignFile(const std::string& name) {
  if (SignSetState == nullptr || !SignSetState->columnTable) {
    ShowTitledMessage(GetMessageLine(kMsgSignNoTable));
    return false;
  }
  TSignSetParams p;
  ReadSignSetParams(p);
  return SaveSignLayoutBytes(name, BuildColumnSignFile(p, SignSetState->columnTable.get()));
}

bool SaveMatrixSignFile(const std::string& name) {
  if (SignSetState == nullptr || !SignSetState->matrixTable) {
    ShowTitledMessage(GetMessageLine(kMsgSignNoTable));
    return false;
  }
  TSignSetParams p;
  ReadSignSetParams(p);
  return SaveSignLayoutBytes(
      name, BuildMatrixSignFile(p, SignSetState->rowHeight, SignSetState->rowGap, SignSetState->matrixTable.get()));
}

bool SaveSheetSignFile(const std::string& name) {
  // Chooses the table by the same rule as BuildSheetSignFile, which keeps the assertions there
  // satisfied.
  const bool hasTable = SignSetState != nullptr && (SignSetState->lastLayoutKind == 0
                                                        ? bool(SignSetState->columnTable)
                                                        : bool(SignSetState->matrixTable));
  if (!hasTable) {
    ShowTitledMessage(GetMessageLine(kMsgSignNoTable));
    return false;
  }
  TSignSetParams p;
  ReadSignSetParams(p);
  return SaveSignLayoutBytes(name, BuildSheetSignFile(p, *SignSetState));
}
