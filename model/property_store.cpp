// The object property store; see property_store.h. Sections: whole-text
// helpers; object numbers; the store (reads, rewrites, the merge); parsing;
// relief copies; contours.
#include "model/property_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/line_split.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "model/record_walk.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "model/vector_records.h"
#include "frame/progress_bar.h"

// Keeps one property line per numbered object in a text store, where a line of "#" and six digits
// is followed by that object's line, and ties objects to drawings by coding the number into the z
// of a contour start. Reads go to the file, or to lines kept in memory while a hold is on.
// Rewrites build the whole text anew and end in SavePropertyFileWhole, which marks the held lines
// stale. The text parsers take values off the front of a property line. The contour functions walk
// vector files block by block to classify contours, to number them and give them properties, or to
// set marks in their z.
const TPropertyKindName PropertyKindNames[kPropertyKindCount] = {
    {-999, "BOHRUN"}, {-998, "SPIRBO"}, {-997, "SENKUN"}, {-996, "TASCHE"}, {-995, "SCHR\x8EG"},
    {-994, "SPIEGF"}, {-993, "RANDFL"}, {-992, "STRECK"}, {-991, "LINIEA"}, {-990, "RELIEF"},
    {-989, "ELLIPS"}, {-988, "VERLAU"}, {-987, "KOZYLI"}, {-986, "LINVER"}, {-985, "SURFA2"},
    {-984, "GITTER"}, {-983, "LINGRA"}, {-982, "SURFA3"}, {-981, "RMAUER"}, {-980, "SURFAS"},
    {-979, "SAND__"}, {-978, "ORNPKT"}, {-977, "STREKA"}, {-976, "RSSKAL"}, {-975, "KONTUR"},
    {-974, "EINF\x9AG"}, {-973, "FLAE3D"}, {-972, "POLYRA"}, {-971, "SURFAR"}, {-970, "POLYLA"},
    {-969, "KORDEL"}, {-968, "BALLFL"}, {-967, "LINE3D"}, {-966, "RKETTE"}, {-965, "MUSTFL"},
    {-964, "RWEAVE"}, {-963, "RSCHNE"}, {-962, "HAMMER"}, {-961, "RWEAS1"}, {-960, "MUSTLI"},
    {-959, "LEITKU"}, {-958, "SCULPT"}, {-957, "STREUF"},
};

// --- whole-text helpers ----------------------------------------------------------------------
namespace {

// Reads the whole file; false when it cannot be opened or read completely.
bool ReadWholeFile(const std::string& name, std::string& bytes) {
  bytes.clear();
  if (!TestPlainFileExists(name)) return false;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  // A failed open shows in the state of the file record, so it is tested before any size or read
  // call.
  if (f.state != plat::kFileInput && f.state != plat::kFileInOut) return false;
  const int32_t size = GetFileSizeChecked(f);
  bytes.resize(size > 0 ? size : 0);
  int32_t got = size > 0 ? ReadBlockLongChecked(f, bytes.data(), size) : 0;
  CloseFileChecked(f);
  // An empty file counts as read completely: size and got are both 0. A short read gives false, so
  // that a rewrite does not build a new store from half of the old one.
  return got == size;
}

// The object number of an object line, -1 when the line is none.
int32_t ObjectNumberOfLine(const std::string& line) {
  if (line.size() < 2 || line[0] != '#') return -1;
  // Just the six characters after "#" are parsed: "#000042" gives 42, and anything behind them is
  // ignored. A header whose digits do not parse gives -1 and so counts as an ordinary line.
  std::string digits = line.substr(1, 6);
  int16_t code = 0;
  int32_t n = ParseIntegerValue(digits, code);
  return code == 0 ? n : -1;
}

// The held lines of the store (HoldPropertyStoreLines): the first line of
// each object number (-1: of none). Every rewrite here drops them.
struct THeldStore {
  // held says that a caller wants reads served from memory; current says that lines and firstLine
  // match the file. A rewrite clears current alone, so the hold goes on and the next read loads
  // the new text.
  bool held = false, current = false;
  std::vector<std::string> lines;
  std::unordered_map<int32_t, size_t> firstLine;
};
THeldStore gHeldStore;

// The held lines, read when dropped; null when the store cannot be read
// (the caller then reads it as without a hold).
const THeldStore* CurrentHeldStore() {
  THeldStore& h = gHeldStore;
  if (h.current) return &h;
  h.lines.clear();
  h.firstLine.clear();
  if (TestPlainFileExists(kPropertyStoreName)) {
    std::string text;
    if (!ReadWholeFile(kPropertyStoreName, text)) return nullptr;
    h.lines = SplitTextLines(text);
    // emplace keeps the first entry of a key, so when a number occurs twice its first header wins,
    // just as in the direct search of ReadObjectPropertyLine.
    for (size_t i = 0; i < h.lines.size(); ++i) h.firstLine.emplace(ObjectNumberOfLine(h.lines[i]), i);
  }
  // Set also when there is no store file: the held store is then empty and reads find nothing
  // without asking the disk again.
  h.current = true;
  return &h;
}

// Rewrites the store through its backup: the lines of each object named in
// changes (numbers distinct) are replaced by its lines, or dropped when they
// are none; objects the store does not hold yet are appended in that order.
void RewriteStoreObjects(const std::vector<std::pair<int32_t, const TPropertyLines*>>& changes) {
  const bool hadStore = TestPlainFileExists(kPropertyStoreName);
  std::string old;
  if (hadStore) {
    // The store stays as it is when it cannot be read whole, or when its
    // copy "EIGENSCH.BAK" cannot be made.
    if (!ReadWholeFile(kPropertyStoreName, old)) return;
    if (const int result = plat::CopyFileByName(kPropertyStoreName, kPropertyBackupName)) {
      // Told by the command loop as a failed write, with its cause.
      LastIoFailure = result;
      ErrorCode = 1011;
      return;
    }
  }
  // Maps an object number to its index in changes, so one pass over the old lines serves any
  // number of changes; found, by the same index, tells which of them met their object.
  std::unordered_map<int32_t, size_t> changeOf;
  for (size_t k = 0; k < changes.size(); ++k) changeOf.emplace(changes[k].first, k);
  std::vector<bool> found(changes.size(), false);
  const auto put = [](std::string& out, const std::string& objectLine, const TPropertyLines& lines) {
    out += objectLine + "\r\n";
    if (!lines.line.empty()) out += lines.line + "\r\n";
  };
  std::string out;
  std::vector<std::string> lines = SplitTextLines(old);
  // With the store "#000001", "LINIEA a", "#000002", "KONTUR b" and changes for 1 ("RELIEF c") and
  // 3 ("TASCHE d"), the first header is kept with its new line, object 2 is copied as it is, and
  // "#000003" with "TASCHE d" is appended after the loop.
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto change = changeOf.find(ObjectNumberOfLine(lines[i]));
    if (change != changeOf.end() && !found[change->second]) {
      found[change->second] = true;
      // The old header line is reused as it stands. A null replacement writes nothing, and since
      // the lines up to the next header are skipped in either case, the object is gone.
      if (const TPropertyLines* replacement = changes[change->second].second) put(out, lines[i], *replacement);
      while (i + 1 < lines.size() && ObjectNumberOfLine(lines[i + 1]) < 0) ++i;
      continue;
    }
    out += lines[i] + "\r\n";
  }
  for (size_t k = 0; k < changes.size(); ++k) {
    // Dropping an object that the store does not hold needs no action; the changes left over here
    // are new objects.
    if (found[k] || changes[k].second == nullptr) continue;
    std::string objectLine;
    BuildObjectNumberLine(changes[k].first, objectLine, 255);
    put(out, objectLine, *changes[k].second);
  }
  SavePropertyFileWhole(kPropertyStoreName, out);
}

void RewriteStore(int32_t n, const TPropertyLines* replacement) { RewriteStoreObjects({{n, replacement}}); }

}  // namespace

// --- object numbers ----------------------------------------------------------------------------
void EncodeObjectNumberInZ(int32_t n, float& z) {
  // Object 5 becomes z = -1005. Numbers of 0 or less leave z untouched, so the caller's old value
  // survives.
  if (n > 0) z = -static_cast<float>(n + 1000);
}

// Undoes EncodeObjectNumberInZ: z = -1005 gives -(-1005 + 1000) = 5. Values from -1000 upward give
// 0 or less and so -1, which keeps ordinary heights and the marks -1, -2 and -4 of
// MarkContourStarts apart from object numbers.
int32_t DecodeObjectNumberFromZ(float z) {
  if (!std::isfinite(z)) return -1;
  // The rounded number must lie in range: z = -32999.6 would give 32000.
  const double n = std::nearbyint(-(static_cast<double>(z) + 1000.0));
  if (n > 0 && n <= kHighestObjectNumber) return static_cast<int32_t>(n);
  return -1;
}

// Pads to six digits, 42 to "000042", and puts a minus sign before the padding. ObjectNumberOfLine
// reads back six characters, so a stored number must not need more.
std::string FormatObjectNumber(int32_t n) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
  return n < 0 ? "-" + s : s;
}

// A negative maxLength means no limit.
void BuildObjectNumberLine(int32_t n, std::string& out, int maxLength) {
  out = "#" + FormatObjectNumber(n);
  if (maxLength >= 0 && static_cast<int>(out.size()) > maxLength) out.resize(maxLength);
}

// --- the store ----------------------------------------------------------------------------------
void CreateEmptyPropertyStore() { SavePropertyFileWhole(kPropertyStoreName, std::string()); }

bool SavePropertyFileWhole(const std::string& name, const std::string& bytes) {
  gHeldStore.current = false;  // held lines are read again after any rewrite
  // A work file beside the drawing: written aside ("EIGENSCH.$$$", no user's
  // file, not offered at start) and put in place in one step, nothing forced
  // onto the disk. A failure keeps the old file and leaves its code.
  TWholeFileSave save;
  save.durable = false;
  if (!BeginWholeFileSave(save, name, ReplaceFileExtension(name, ".$$$"))) return false;
  // Empty bytes skip the put but still finish the save, which is how CreateEmptyPropertyStore gets
  // its empty file.
  if (!bytes.empty() && !PutWholeFileBytes(save, bytes.data(), uint32_t(bytes.size()))) return false;
  return FinishWholeFileSave(save, true);
}

// Gives the highest number in the store plus one; gaps are not filled, so 1, 2 and 7 lead to 8. A
// missing store is created on the way. The result is not checked against kHighestObjectNumber:
// callers must do that before they use it.
int32_t GetNextObjectNumber() {
  if (!TestPlainFileExists(kPropertyStoreName)) {
    CreateEmptyPropertyStore();
    return 1;
  }
  std::string text;
  if (!ReadWholeFile(kPropertyStoreName, text)) return 1;
  int32_t highest = 0;
  for (const std::string& line : SplitTextLines(text)) {
    int32_t n = ObjectNumberOfLine(line);
    if (n > highest) highest = n;
  }
  return highest + 1;
}

bool RequireFreeObjectNumber() {
  if (GetNextObjectNumber() <= kHighestObjectNumber) return true;
  ShowErrorText(GetMessageText(kMsgNoObjectNumberLeft, -39));
  return false;
}

void ClearPropertyLines(TPropertyLines& buffer) { buffer.line.clear(); }

void HoldPropertyStoreLines() {
  gHeldStore.held = true;
  gHeldStore.current = false;
}

void ReleasePropertyStoreLines() {
  gHeldStore = THeldStore{};
}

// Only the outermost hold takes and releases the lines. A nested one finds held already set, keeps
// mine_ false and leaves the lines to the outer one when it ends.
TPropertyStoreHold::TPropertyStoreHold() : mine_(!gHeldStore.held) {
  if (mine_) HoldPropertyStoreLines();
}

TPropertyStoreHold::~TPropertyStoreHold() {
  if (mine_) ReleasePropertyStoreLines();
}

// An empty buffer afterwards means no such object, an object without a line, or a store that could
// not be read. Under a hold the header is looked up by number; if the held lines cannot be loaded,
// the file is searched directly as without a hold.
void ReadObjectPropertyLine(int32_t n, TPropertyLines& buffer) {
  ClearPropertyLines(buffer);
  if (gHeldStore.held) {
    if (const THeldStore* h = CurrentHeldStore()) {
      const auto found = h->firstLine.find(n);
      if (found == h->firstLine.end()) return;
      const size_t i = found->second;
      // The line after the header belongs to the object unless it is a header itself, as with two
      // objects in a row of which the first has no properties. Further lines before the next
      // header are not read.
      if (i + 1 < h->lines.size() && ObjectNumberOfLine(h->lines[i + 1]) < 0)
        buffer.line = h->lines[i + 1].substr(0, kPropertyLineMax);
      return;
    }
  }
  std::string text;
  if (!TestPlainFileExists(kPropertyStoreName)) return;
  if (!ReadWholeFile(kPropertyStoreName, text)) return;
  std::vector<std::string> lines = SplitTextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (ObjectNumberOfLine(lines[i]) != n) continue;
    if (i + 1 < lines.size() && ObjectNumberOfLine(lines[i + 1]) < 0) {
      buffer.line = lines[i + 1].substr(0, kPropertyLineMax);
    }
    return;
  }
}

// Compares exactly the first six bytes, so each keyword in PropertyKindNames must be six bytes
// long; an escaped byte such as \x8E counts as one. All codes in the table are negative, which
// leaves 0 free to mean no known kind.
TPropertyKind PropertyKindOfLine(const std::string& line) {
  if (line.size() < 6) return 0;
  for (const TPropertyKindName& kind : PropertyKindNames) {
    if (line.compare(0, 6, kind.keyword) == 0) return kind.code;
  }
  return 0;
}

const char* PropertyKindKeyword(TPropertyKind kind) {
  for (const TPropertyKindName& k : PropertyKindNames) {
    if (k.code == kind) return k.keyword;
  }
  return "";
}

TPropertyKind GetObjectPropertyKind(int32_t n) {
  TPropertyLines buffer;
  ReadObjectPropertyLine(n, buffer);
  return PropertyKindOfLine(buffer.line);
}

// Fills an empty buffer or replaces a line that begins with the same key. A line of another key
// stays as it is, so changing an object's kind takes a cleared buffer.
void SetPropertyLine(TPropertyLines& buffer, const std::string& key, const std::string& value) {
  if (!buffer.line.empty() && buffer.line.compare(0, key.size(), key) != 0) return;
  buffer.line = (key + " " + value).substr(0, kPropertyLineMax);
}

// An empty buffer keeps the object's header in the store without a property line, so its number
// stays taken; DeleteObjectProperties removes the header too.
void WriteObjectProperties(int32_t n, const TPropertyLines& buffer) {
  TPropertyLines cut{buffer.line.substr(0, kPropertyLineMax)};
  RewriteStore(n, &cut);
}

void DeleteObjectProperties(int32_t n) { RewriteStore(n, nullptr); }

TPropertyMerge::TPropertyMerge() {
  std::string text;
  if (!TestPlainFileExists(kPropertyStoreName) || !ReadWholeFile(kPropertyStoreName, text)) return;
  const std::vector<std::string> lines = SplitTextLines(text);
  std::unordered_set<int32_t> seen;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t n = ObjectNumberOfLine(lines[i]);
    if (n < 0) continue;
    // Raised for repeated headers and for objects without a line as well, so that highest_ covers
    // every number in the store, not only those in withLine_.
    highest_ = std::max(highest_, n);
    // The first lines of a number are its object's, as a read finds them.
    if (seen.insert(n).second && i + 1 < lines.size() && ObjectNumberOfLine(lines[i + 1]) < 0 &&
        !lines[i + 1].empty())
      withLine_.insert(n);
  }
}

// Collects in memory only; the store changes in Write. A second Put of the same number replaces
// the text but keeps its first place in objects_, which gives RewriteStoreObjects the distinct
// numbers it requires and fixes the order in which new objects are appended.
void TPropertyMerge::Put(int32_t n, const std::string& line) {
  TPropertyLines cut{line.substr(0, kPropertyLineMax)};
  highest_ = std::max(highest_, n);
  if (cut.line.empty()) withLine_.erase(n);
  else withLine_.insert(n);
  const auto [at, added] = indexOf_.emplace(n, objects_.size());
  if (added) objects_.emplace_back(n, std::move(cut));
  else objects_[at->second].second = std::move(cut);
}

void TPropertyMerge::Write() {
  // With nothing put, the store and its backup are left untouched.
  if (objects_.empty()) return;
  std::vector<std::pair<int32_t, const TPropertyLines*>> changes;
  changes.reserve(objects_.size());
  // The pointers refer into objects_, which must not grow or change until the rewrite is done.
  for (const auto& [n, lines] : objects_) changes.emplace_back(n, &lines);
  RewriteStoreObjects(changes);
}

void StoreReliefPropertyText(int32_t n, const std::string& text) {
  TPropertyLines buffer;
  SetPropertyLine(buffer, "RELIEF", text);
  WriteObjectProperties(n, buffer);
}

// --- parsing ---------------------------------------------------------------------------------------
void GetPropertyField(const std::string& line, const std::string& key, std::string& out, int maxLength) {
  out.clear();
  if (line.compare(0, key.size(), key) != 0) return;
  out = line.substr(key.size());
  if (maxLength >= 0 && static_cast<int>(out.size()) > maxLength) out.resize(maxLength);
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }

// Skips to the first number character, takes the whole run and leaves text behind it: "a12.5 b7"
// returns 12.5 and leaves " b7". Without a number character the result is 0 and text is unchanged.
// A run that does not parse also gives 0 but has been taken out, so later fields keep their
// places.
float TakeNextNumberFromText(std::string& text, int maxLength) {
  size_t start = 0;
  while (start < text.size() && !IsNumberChar(text[start])) ++start;
  if (start >= text.size()) return 0;
  size_t end = start;
  while (end < text.size() && IsNumberChar(text[end])) ++end;
  std::string run = text.substr(start, end - start);
  text = text.substr(end);
  if (maxLength >= 0 && static_cast<int>(text.size()) > maxLength) text.resize(maxLength);
  int16_t code = 0;
  float value = ParseRealValue(run, code);
  if (code != 0 || !std::isfinite(value)) return 0;
  return value;
}

// Rounds first, then tests the range: 254.6 gives 255, while 300 gives 0 rather than a wrapped
// value. The number is taken out of text either way.
uint8_t TakeNextByteFromText(std::string& text, int maxLength) {
  double v = std::nearbyint(TakeNextNumberFromText(text, maxLength));
  return (v >= 0 && v <= 255) ? static_cast<uint8_t>(v) : 0;
}

// Keeps rounded values from -32766 to 32766; anything beyond gives 0 instead of overflowing the
// cast.
int16_t TakeNextIntegerFromText(std::string& text, int maxLength) {
  double v = std::nearbyint(TakeNextNumberFromText(text, maxLength));
  return std::fabs(v) < 32767 ? static_cast<int16_t>(v) : 0;
}

// Takes a word up to the next blank, or a quoted one up to its closing quote, so quoted words may
// hold blanks: "\"two words\" 7" gives "two words" and leaves " 7". Without a closing quote the
// rest of the text is the word. If text holds only blanks, out is empty and text stays as it was.
void TakeNextWordFromText(std::string& text, int maxLength, std::string& out) {
  out.clear();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  if (start >= text.size()) return;
  size_t end;
  size_t rest;
  if (text[start] == '"') {
    ++start;
    end = text.find('"', start);
    if (end == std::string::npos) end = text.size();
    rest = end < text.size() ? end + 1 : end;
  } else {
    end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    rest = end < text.size() ? end + 1 : end;
  }
  // An empty quoted word ("") is taken out too, or the next word would read it again.
  out = text.substr(start, end - start);
  text = text.substr(rest);
  if (maxLength >= 0 && static_cast<int>(text.size()) > maxLength) text.resize(maxLength);
}

std::string QuotePropertyText(const std::string& text) { return "\"" + text + "\""; }

// --- relief copies -----------------------------------------------------------------------------------
std::string BuildObjectReliefName(int32_t n) {
  std::string layer0 = BuildLayerFileName(0);
  // Gets the folder by cutting the ten characters of "Layer0.TMP" off the name of layer 0, so this
  // literal must stay as long as the file name that BuildLayerFileName gives. For object 42 the
  // file is "RO000042.TMR" in that folder.
  std::string folder = layer0.substr(0, layer0.size() - std::string("Layer0.TMP").size());
  return folder + "RO" + FormatObjectNumber(n) + ".TMR";
}

void StoreObjectReliefCopy(int32_t n) {
  if (n <= 0) return;
  const std::string copy = BuildObjectReliefName(n);
  if (TestPlainFileExists(kObjectReliefWorkName)) {
    RenameFileReplacing(kObjectReliefWorkName, copy);
  } else {
    // Without a work file the object has no relief now; an older copy under its number would
    // otherwise be taken for its own.
    DeleteFileIfExists(copy);
  }
}

// --- contours ----------------------------------------------------------------------------------------
namespace {

// State of one pass over a vector file: the contour under way, from its start to its last end
// point, and the classes gathered from the contours before it. Positions are record indexes, -1
// while there is none.
struct TContourWalk {
  TVectorRecord start{};
  TVectorRecord last{};
  int64_t startPos = -1;
  int64_t lastPos = -1;
  bool lastOnCurve = false;  // last is where an arc or a curve through points ends
  int result = 0;
  int32_t* number = nullptr;
};

// Called when the next start arrives and once after the last record, and adds the class of the
// contour just ended to result. Stretches without an end point, or begun by a pen-up line point
// instead of a contour start record, add nothing.
void FinishContourClass(TContourWalk& w) {
  if (w.startPos < 0 || w.start.type != kRecContourStart || w.lastPos < 0 || w.last.type != kRecLinePoint ||
      w.lastPos < w.startPos) {
    return;
  }
  // A single point is a start followed directly by one line point at the very same place.
  // lastOnCurve must be excluded: a full circle from (10,10) back to (10,10) is also one record
  // after the start, yet it is a closed contour.
  if (!w.lastOnCurve && w.lastPos == w.startPos + 1 && w.last.x == w.start.x && w.last.y == w.start.y) {
    int32_t n = DecodeObjectNumberFromZ(w.start.z);
    if (n > 0) *w.number = n;
    w.result |= kClassSinglePoint;
    return;
  }
  const bool closed = std::fabs(w.last.x - w.start.x) < 0.001f && std::fabs(w.last.y - w.start.y) < 0.001f;
  w.result |= closed ? kClassClosed : kClassOpen;
  // The number is taken only while the classes so far are closed alone or open alone. Among such
  // contours, the last one that carries a mark or an object number decides.
  if (w.result == kClassClosed || w.result == kClassOpen) {
    const float z = w.start.z;
    if (z == -4.0f || z == -2.0f || z == -1.0f) {
      *w.number = static_cast<int32_t>(z);
    } else {
      int32_t n = DecodeObjectNumberFromZ(z);
      if (n > 0) *w.number = n;
    }
  }
}

}  // namespace

// Returns the classes of all contours or-ed together, 0 when the file cannot be opened, and sets
// number to a mark, an object number or 0. With mode 1 a 3D point counts as an end point like a
// line point; in other modes it clears the classes gathered so far.
int ClassifyContoursInFile(const std::string& name, int mode, int32_t& number) {
  number = 0;
  TContourWalk w;
  w.number = &number;
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return 0;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int64_t pos = 0;
  int32_t got = 0;
  bool stop = false;
  TEndTracker ends;  // where arcs and curves through points end: no record holds it
  do {
    got = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
    for (int32_t i = 0; i < got && !stop; ++i, ++pos) {
      TVectorRecord r;
      memcpy(&r, buffer.bytes.data() + i * kVectorRecordSize, sizeof r);
      // Must see each record before the branches below: they take the end of an arc or of a curve
      // through points from this tracker.
      TrackRecordEnd(ends, r);
      if (r.type == kRecContourStart || (r.type == kRecLinePoint && r.z <= kPenUpZ)) {
        FinishContourClass(w);
        w.start = r;
        w.startPos = pos;
        w.lastPos = -1;
      } else if (r.type == kRecLinePoint || (r.type == kRec3DPoint && mode == 1) || r.type == kRecBezierEnd ||
                 r.type == kRecCurvePieceEnd) {
        // A Bezier segment or curve piece ends at its end record.
        w.last = r;
        // FinishContourClass accepts only a line point as the end, so the end of a Bezier segment
        // or curve piece is given that type.
        w.last.type = kRecLinePoint;
        w.lastPos = pos;
        w.lastOnCurve = false;
      } else if ((r.type == kRecArc || r.type == kRecEllipticArc || r.type == kRecSplineStartEnd) &&
                 ends.walker.current.type != kRecEmpty && w.startPos >= 0) {
        w.last = ends.walker.current;
        w.last.type = kRecLinePoint;
        w.lastPos = pos;
        w.lastOnCurve = true;
      } else if (r.type == kRec3DPoint) {
        w.result = 0;
      }
      if (w.result == 3) stop = true;
    }
  } while (got == kSlotBlockRecords && !stop);
  // No further start follows the last contour, so it is closed off here. After a stop the answer
  // is already settled.
  if (!stop) FinishContourClass(w);
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
  return w.result;
}

// Judges by the first block alone: 1 for at least four records with no more than one contour
// start, 2 for exactly two records with fewer than two starts, otherwise 0, so three records give
// 0 as well. The first byte of a record is its type.
int IsSingleContourFile(const std::string& name) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return 0;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t got = 0;
  ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
  int starts = 0;
  for (int32_t i = 0; i < got; ++i) {
    if (buffer.bytes[i * kVectorRecordSize] == kRecContourStart) ++starts;
  }
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
  if (got >= 4 && starts <= 1) return 1;
  if (got == 2 && starts < 2) return 2;
  return 0;
}

// Gives each contour in the file the same property line, each under an object number of its own. A
// contour that already carries a number keeps it and has its stored line replaced; others get a
// new number, written into the z of their start.
void AssignPropertiesToContours(const std::string& name, const std::string& key, const std::string& value,
                                bool keepReliefCopy) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 2);
  if (slot == 0) return;
  const int32_t total = DataFileSlotSize(slot);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t contours = 0;
  int32_t nextNumber = -1;
  int32_t position = 0;
  bool aborted = false;
  int32_t got = 0;
  do {
    SeekDataFileSlot(slot, position);
    got = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
    for (int32_t i = 0; i < got && !aborted; ++i) {
      TVectorRecord r;
      uint8_t* at = buffer.bytes.data() + i * kVectorRecordSize;
      memcpy(&r, at, sizeof r);
      if (r.type == kRecContourStart) {
        ++contours;
        if (contours == 10) StartProgressBar(total);
        if (contours >= 10) UpdateProgressBar(position + i);
        int32_t n = DecodeObjectNumberFromZ(r.z);
        if (n < 0) {
          // The store is searched for its highest number once, at the first contour without one;
          // after that counting up is enough, as each new number is stored before the next is
          // needed.
          nextNumber = nextNumber < 0 ? GetNextObjectNumber() : nextNumber + 1;
          // A number beyond the highest could not be read back: the contour
          // would lose its property. The assignment stops here.
          if (nextNumber > kHighestObjectNumber) {
            ShowErrorText(GetMessageText(kMsgNoObjectNumberLeft, -39));
            aborted = true;
            break;
          }
          n = nextNumber;
          float z = r.z;
          EncodeObjectNumberInZ(n, z);
          r.z = z;
          memcpy(at, &r, sizeof r);
        }
        TPropertyLines lines;
        SetPropertyLine(lines, key, value);
        WriteObjectProperties(n, lines);
        if (keepReliefCopy) StoreObjectReliefCopy(n);
      }
      if (ModelUiDoor.checkEscape() != 0) aborted = true;
    }
    // The block goes back to where it was read, even after an abort: the contours numbered so far
    // already have entries in the store, and without their z the drawing would not refer to them.
    SeekDataFileSlot(slot, position);
    int32_t put = 0;
    WriteDataFileSlot(slot, buffer, got, put);
    position += got;
  } while (got == kSlotBlockRecords && !aborted);
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
}

// Writes a mark into the z of each contour start of name: modes 1, 2 and 4 set -1, -2 and -4, mode
// 3 sets 0. An object number held in that z is overwritten. Modes 1 and 2 first require that the
// vector store holds closed contours only. With any other mode no mark is written, but the drawing
// and the final flush still take place.
void MarkContourStarts(const std::string& name, int mode) {
  if (!StoreHoldsData || CountFileRecords(kVectorStoreName) == 0) {
    ShowMessageNumber(82);
    return;
  }
  if (mode == 1 || mode == 2) {
    int32_t number = 0;
    if (ClassifyContoursInFile(kVectorStoreName, 0, number) != kClassClosed) {
      ShowErrorText(GetMessageText(1395, -39));
      return;
    }
  }
  ModelViewDoor.drawVectorFile(name, 13, 12, 0);
  const bool known = mode >= 1 && mode <= 4;
  const float mark = mode == 1 ? -1.0f : mode == 2 ? -2.0f : mode == 4 ? -4.0f : 0.0f;
  int slot = 0;
  if (known) OpenDataFileSlot(name, 1, slot, 2);
  if (slot != 0) {
    TRecordBuffer buffer;
    AllocRecordBuffer(1, buffer, 1);
    int32_t position = 0, read = 0;
    do {
      SeekDataFileSlot(slot, position);
      read = 0;
      ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
      for (int32_t i = 0; i < read; ++i) {
        uint8_t* record = buffer.bytes.data() + size_t(i) * kVectorRecordSize;
        // Offset 9 is the z that ClassifyContoursInFile later reads as a mark; the rest of the
        // record stays as it was.
        if (record[0] == kRecContourStart) memcpy(record + 9, &mark, 4);
      }
      if (read > 0) {
        SeekDataFileSlot(slot, position);
        int32_t written = 0;
        WriteDataFileSlot(slot, buffer, read, written);
        if (written != read) break;
      }
      position += read;
    } while (read == kSlotBlockRecords);
    AllocRecordBuffer(1, buffer, 0);
    CloseDataFileSlot(slot);
  }
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
}
