// The DXF reader: group pairs into vector, text and name records.
//
// Sections: the line reader and value parsing; entity kinds and skipped
// entities; records out; insert transforms; texts; entity output and
// blocks; keywords, names and entity groups; the pass over the pairs.
#include "exchange/dxf_parser.h"

#include <algorithm>
#include <memory>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/text_records.h"
#include "frame/window_draw.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "paths/line_ends.h"
#include "platform/files.h"
#include "text/digit_strings.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/graphic_window.h"

namespace {

// Table numbers stop at 65534, so this value cannot clash with a real layer, line type or style.
// It also serves as the starting value of lastLayer and lastLineType, which makes the first entity
// written put out its layer and line type records.
constexpr uint16_t kNoNumber = 0xFFFF;  // line type "by layer", layer line type "none given"
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxName = 31;
constexpr uint32_t kOutputBlockRecords = 1000;
constexpr size_t kMaxTableEntries = 0xFFFF;  // numbers 0 .. 65534; kNoNumber stays free
constexpr const char* kBinaryDxfSentinel = "AutoCAD Binary DXF";
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";  // a byte order mark some writers put first

enum TEntityKind : uint8_t {
  kNone = 0,
  kPoint = 1,
  kLine = 2,
  kCircle = 3,
  kArc = 4,
  kInsert = 5,
  kText = 6,
  kSegment = 7,
  kSolid = 8
};

// Section states of the pass.
enum TState : uint8_t {
  kStNone = 0,
  kStBlock = 1,
  kStStyle = 2,
  kStLayer = 3,
  kStLineType = 4,
  kStCodePage = 5,
  kStEntity = 6,
  kStLtScale = 7,
  kStExtMin = 8,
  kStExtMax = 9,
  kStPolyline = 10
};

// One record serves all kinds, so most fields change meaning with kind. Circles and arcs keep the
// radius in x2 and a second half-axis in y2, 0 until TransformEntity fills it. Solids keep corner
// 3 in sx, sy and corner 4 in a1, a2. Segments keep the bulge in a1. Texts keep the height in x2,
// the style number in y2, the second alignment point in sy, sz, the justification in z1, z2 and
// the slant in a2.
struct TDxfEntity {
  uint8_t kind = kNone;
  bool hasEnd = false;  // segments: the end vertex is known
  uint16_t layer = 0;
  uint16_t lineType = kNoNumber;
  std::string layerName;
  float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  float sx = 1, sy = 1, sz = 1, a1 = 0, a2 = 0;
  float tilt = 0;      // ellipses: the turn of their own x axis (radians)
  int32_t block = -1;  // INSERT
  // An index rather than the string itself, so the copies made of a block's text for each insert
  // share one entry of TParser::texts.
  int32_t text = -1;   // TEXT: index into the text strings
};

struct TDxfLayer {
  std::string name;
  uint16_t lineType = kNoNumber;
};

struct TDxfLineType {
  std::string name;
  int32_t dashCount = 0;
  float patternLength = 0;
  float dashes[12] = {};
  int dashesKept = 0;
};

// The entities are stored flat: a nested INSERT is replaced by transformed copies of the other
// block's entities while this block is being read, so the list holds no inserts.
struct TDxfBlock {
  std::string name;
  float bx = 0, by = 0, bz = 0;
  std::vector<TDxfEntity> entities;
  bool inserted = false;  // named by an INSERT somewhere
};

// Applied to a point in a fixed order: take off the block's base point bx, by, scale, turn by r
// (radians), then move to ix, iy. The defaults leave a point where it is.
struct TTransform {
  double ix = 0, iy = 0, sx = 1, sy = 1, r = 0, bx = 0, by = 0;
};

// Reads lines of at most 255 characters; the rest of a longer line is
// dropped so that codes and values keep step.
struct TLineReader {
  plat::TPasFile* file = nullptr;
  int kind = 3;
  std::vector<char> buffer = std::vector<char>(65536);
  size_t pos = 0, len = 0;
  bool ended = false;
  int64_t consumed = 0;
  int64_t lines = 0;  // lines read so far
};

// Refills the whole buffer, so the caller must have used up the old contents. A read error counts
// as the end of the file, and the end is remembered, so later calls do not touch the file again.
bool FillReader(TLineReader& r) {
  if (r.ended) return false;
  uint32_t done = 0;
  plat::BlockRead(*r.file, r.buffer.data(), uint32_t(r.buffer.size()), &done);
  if (plat::IoResult() != 0) done = 0;
  r.pos = 0;
  r.len = done;
  if (done == 0) r.ended = true;
  return done > 0;
}

// Kind 1 ends lines at a carriage return, any other kind at a line feed; the other one of the two
// characters is left out wherever it stands, so "10\r\n" gives "10". False means nothing was left
// to read. A last line without a line end still counts as a line, and an empty line returns true
// with empty text.
bool ReadDxfLine(TLineReader& r, std::string& line) {
  line.clear();
  const char end = r.kind == 1 ? '\r' : '\n';
  const char skip = r.kind == 1 ? '\n' : '\r';
  bool any = false;
  for (;;) {
    if (r.pos >= r.len && !FillReader(r)) {
      if (any) ++r.lines;
      return any;
    }
    any = true;
    const char* start = r.buffer.data() + r.pos;
    const char* stop = static_cast<const char*>(memchr(start, end, r.len - r.pos));
    const size_t n = stop ? size_t(stop - start) : r.len - r.pos;
    for (size_t i = 0; i < n && line.size() < kMaxLine; ++i)
      if (start[i] != skip) line.push_back(start[i]);
    // The count moves on by the full stretch, also when the text was cut at 255 characters.
    // Otherwise the tail of a long line would come back as the next line and codes and values
    // would change places.
    r.pos += n;
    r.consumed += int64_t(n);
    if (stop) {
      ++r.pos;
      ++r.consumed;
      ++r.lines;
      return true;
    }
  }
}

void TrimBlanks(std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && uint8_t(s[b]) <= ' ') ++b;
  while (e > b && uint8_t(s[e - 1]) <= ' ') --e;
  if (b > 0 || e < s.size()) s = s.substr(b, e - b);
}

// The whole text must be one integer: "10" and "+10" pass, "10.0", "1 0" and an empty line do not.
// The plus sign is stepped over because from_chars accepts only a minus.
bool ParseGroupCode(const std::string& s, int32_t& code) {
  if (s.empty()) return false;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, code);
  return ec == std::errc() && ptr == last;
}

// A number of the value line; anything unreadable, endless or beyond the
// float range gives 0.
double ParseValue(const std::string& s) {
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (first < last && *first == '+') ++first;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return 0;
  return v;
}

// Blocks and layers are stored and looked up through this same cut. Both sides must keep using it,
// or a name of more than 31 characters would no longer be found; names alike in their first 31
// characters count as one.
std::string CutName(const std::string& s) { return s.size() > kMaxName ? s.substr(0, kMaxName) : s; }

std::string ToUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// Brings an angle in radians into one turn from 0 up: -90 degrees becomes 270, 450 becomes 90.
// fmod keeps the sign of its argument, hence the added turn for negative remainders.
double ReduceBelowTurn(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

// The state of one pass. The keyword of a group 0 pair sets state, and the pairs that follow are
// read by that state until the next keyword or header variable. cur collects the entity being read
// and is stored or written only when the next keyword arrives, because only then are its groups
// complete.
struct TParser {
  uint8_t flags = 0;
  uint8_t error = kDxfOk;
  uint8_t state = kStNone;
  bool started = false;       // the first "0 SECTION" was met
  bool sectionNamed = true;   // false between "0 SECTION" and its "2" name
  std::string section;        // the name of the section being read
  bool sectionOpen = false;   // between "0 SECTION" and its "0 ENDSEC"
  bool inEntities = false;
  // An index into blocks, not a pointer, since that vector grows while blocks are read; -1 outside
  // a definition. While it is set, finished entities go into the block and not to the file.
  int32_t defining = -1;  // the block being defined
  TDxfEntity cur;

  std::vector<TDxfLayer> layers;
  std::unordered_map<std::string, uint16_t> layerIndex;
  std::vector<TDxfLineType> lineTypes;
  std::unordered_map<std::string, uint16_t> lineTypeIndex;
  std::vector<std::string> styles;
  std::unordered_map<std::string, uint16_t> styleIndex;
  std::vector<TDxfBlock> blocks;
  std::unordered_map<std::string, int32_t> blockIndex;
  std::vector<std::string> texts;

  // polylines
  bool closed = false;
  bool vertexSet = false;
  float offX = 0, offY = 0, offZ = 0;
  float firstX = 0, firstY = 0, prevX = 0, prevY = 0, prevBulge = 0;
  TDxfEntity lastSegment;  // layer and line type of the closing segment

  double ltScale = 1;
  double extMin[3] = {0, 0, 0}, extMax[3] = {0, 0, 0};
  int codePage = 0;

  // output
  TRecordFileWriter vectors;
  TRecordFileWriter textRecords;
  // The layer and line type last written to the vector file. Records for them are put out only on
  // a change, so the reader of that file has to carry them forward from entity to entity.
  uint16_t lastLayer = kNoNumber;
  uint16_t lastLineType = kNoNumber;
  bool havePoint = false;
  TVectorRecord lastPoint{};
  TDxfParseReport report;
};

const char* DxfEntityKindName(uint8_t kind) {
  switch (kind) {
    case kPoint: return "POINT";
    case kLine: return "LINE";
    case kCircle: return "CIRCLE";
    case kArc: return "ARC";
    case kInsert: return "INSERT";
    case kText: return "TEXT";
    case kSegment: return "POLYLINE";
    case kSolid: return "SOLID";
    default: return "?";
  }
}

// One entity of the kind that does not come into the drawing.
void CountSkippedDxfEntity(TParser& p, const std::string& kind) {
  std::vector<TDxfSkipped>& list = p.report.skipped;
  const std::string name = kind.size() > kMaxName ? kind.substr(0, kMaxName) : kind;
  for (TDxfSkipped& entry : list)
    if (entry.kind == name) {
      if (entry.count < INT32_MAX) ++entry.count;
      return;
    }
  if (list.size() < kDxfSkippedKindsKept) {
    list.push_back(TDxfSkipped{name, 1});
    return;
  }
  if (list.size() == kDxfSkippedKindsKept) list.push_back(TDxfSkipped{"...", 0});
  if (list.back().count < INT32_MAX) ++list.back().count;
}

// Where an entity keyword stands for a drawing object: the ENTITIES section
// and the definition of a block.
bool IsDxfEntityPlace(const TParser& p) {
  return p.section == "ENTITIES" || (p.section == "BLOCKS" && p.defining >= 0);
}

// The write callback of the record writers. A failed write reports 0 bytes, whatever count the
// call itself left behind, so that a partial block is not taken for a written one.
void WriteBlock(plat::TPasFile& f, const void* buffer, uint32_t n, uint32_t& count) {
  plat::BlockWrite(f, buffer, n, &count);
  if (plat::IoResult() != 0) count = 0;
}

void PutVector(TParser& p, uint8_t type, double x, double y, double z) {
  const TVectorRecord r{type, float(x), float(y), float(z)};
  // A point of the same type less than 0.001 from the one before adds nothing and is dropped. The
  // type must match too: a point entity writes a move (11) and a line point (10) at the same
  // place, and both have to stay.
  if (type == 10 || type == 11) {
    if (p.havePoint && p.lastPoint.type == type && std::hypot(double(r.x) - p.lastPoint.x, double(r.y) - p.lastPoint.y) < 0.001)
      return;
  }
  if (type == 10 || type == 11 || type == 12) {
    p.havePoint = true;
    p.lastPoint = r;
  } else if (type == 1 || type == 5 || type == 13 || type == 20 || type == 21 || type == 22 || type == 128 ||
             type == 152 || type == 153) {
    p.havePoint = false;
  }
  PutRecord(p.vectors, &r);
}

// Lays a string of 11 characters over the three floats of a vector record: a length byte of 11,
// the characters of name from position from, padded with blanks, and a closing zero byte. The
// floats of such a record are not coordinates and must not be calculated with.
void PutNameRecord(TParser& p, uint8_t type, const std::string& name, size_t from) {
  TVectorRecord r{};
  r.type = type;
  uint8_t bytes[12];
  bytes[0] = 11;
  for (size_t i = 0; i < 11; ++i) bytes[1 + i] = from + i < name.size() ? uint8_t(name[from + i]) : uint8_t(' ');
  bytes[11] = 0;
  memcpy(&r.x, bytes, 12);
  p.havePoint = false;
  PutRecord(p.vectors, &r);
}

TDxfEntity NewEntity(uint8_t kind) {
  TDxfEntity e;
  e.kind = kind;
  // Texts use sy, sz as their second alignment point and sx as the width factor. Zero means "not
  // given" here: TransformEntity then takes the first point, and OutputText a width factor of 1.
  // The default of 1 would be taken for a real coordinate.
  if (kind == kText) e.sx = e.sy = e.sz = 0;
  return e;
}

// Scale, rotation and translation of an insert (identity: normalising).
TDxfEntity TransformEntity(const TDxfEntity& source, const TTransform& t) {
  TDxfEntity e = source;
  // a1 holds an angle for arcs, inserts and texts only (a bulge or a corner
  // otherwise).
  if ((e.kind == kArc || e.kind == kInsert || e.kind == kText) && std::fabs(e.a1) > kTwoPi)
    e.a1 = float(std::fmod(double(e.a1), kTwoPi));
  if (e.kind == kSegment) {
    e.kind = kLine;
    const double bulge = e.a1;
    e.a1 = 0;
    const double dx = double(e.x2) - e.x1, dy = double(e.y2) - e.y1;
    const double chord = std::hypot(dx, dy);
    // The bulge is the tangent of a quarter of the arc's angle. A segment from 0,0 to 2,0 with
    // bulge 1 gives an included angle of pi, radius 1 and centre 1,0; the arc runs from angle pi
    // to 0, counterclockwise through 1,-1. Without a bulge, or with both ends at one place, the
    // segment stays a line.
    if (bulge != 0 && chord > 0) {
      const double included = 4 * std::atan(bulge);
      const double radius = chord / (2 * std::sin(included / 2));
      const double dir = std::atan2(dy, dx) + (kPi - included) / 2;
      const double cx = e.x1 + radius * std::cos(dir), cy = e.y1 + radius * std::sin(dir);
      double s = std::atan2(e.y1 - cy, e.x1 - cx), f = std::atan2(e.y2 - cy, e.x2 - cx);
      // A negative bulge gives a negative radius and runs clockwise. Arcs here run
      // counterclockwise from a1 to a2, so the ends change places and the radius is stored without
      // its sign.
      if (radius < 0) std::swap(s, f);
      e.kind = kArc;
      e.x1 = float(cx);
      e.y1 = float(cy);
      e.x2 = float(std::fabs(radius));
      // Zero means "same as x2", so the scaling below gives the arc its second half-axis. The old
      // value was the y of the segment's end and would be taken for a half-axis.
      e.y2 = 0;
      e.a1 = float(s);
      e.a2 = float(f);
      e.z1 = e.z2 = 0;
    }
  }
  const double c = std::cos(t.r), s = std::sin(t.r);
  // With base point 10,0, scale 2, a quarter turn and insert point 100,50, the point 15,0 becomes
  // 10,0 after scaling, 0,10 after turning and 100,60 at the end. Only x and y are mapped; heights
  // pass unchanged.
  auto map = [&](float& x, float& y) {
    double px = t.sx * (double(x) - t.bx), py = t.sy * (double(y) - t.by);
    if (t.r != 0) {
      const double rx = px * c - py * s;
      py = px * s + py * c;
      px = rx;
    }
    x = float(t.ix + px);
    y = float(t.iy + py);
  };
  switch (e.kind) {
    case kPoint:
      map(e.x1, e.y1);
      break;
    case kLine:
      map(e.x1, e.y1);
      map(e.x2, e.y2);
      break;
    case kSolid:
      map(e.x1, e.y1);
      map(e.x2, e.y2);
      map(e.sx, e.sy);
      map(e.a1, e.a2);
      break;
    case kCircle:
    case kArc: {
      map(e.x1, e.y1);
      // The old radius is kept because x2 is overwritten before y2 is worked out from it. A circle
      // of radius 5 under scales 2 and 3 ends with 10 and 15, and from then on counts as an
      // ellipse.
      const double rx = e.x2;
      // An ellipse standing on end takes the insert's x scale along its
      // own y axis.
      const bool onEnd = e.tilt != 0 && std::fabs(std::sin(double(e.tilt))) > 0.5;
      e.x2 = float(std::fabs(onEnd ? t.sy : t.sx) * rx);
      e.y2 = float(std::fabs(onEnd ? t.sx : t.sy) * (e.y2 != 0 ? double(e.y2) : rx));
      const bool ellipse = e.x2 != e.y2;
      // A mirror turns an ellipse's axes the other way.
      if (ellipse && (t.sx < 0) != (t.sy < 0)) e.tilt = -e.tilt;
      if (ellipse) e.tilt = float(ReduceBelowTurn(double(e.tilt) + t.r));
      if (e.kind == kArc) {
        // A negative scale mirrors the arc's angles (in x: a to pi - a; in
        // y: a to -a; in both: a half turn); one mirror alone turns its
        // sense round, so its ends change places.
        double a1 = e.a1, a2 = e.a2;
        const bool mirrorX = t.sx < 0, mirrorY = t.sy < 0;
        // Mirrored in x, an arc from 0 to 90 degrees becomes 180 - 90 = 90 to 180 - 0 = 180, again
        // counterclockwise. Both new angles are built from the entity's own fields, so neither
        // assignment disturbs the other.
        if (mirrorX != mirrorY) {
          const double axis = mirrorX ? kPi : 0.0;
          a1 = axis - double(e.a2);
          a2 = axis - double(e.a1);
        } else if (mirrorX) {
          a1 += kPi;
          a2 += kPi;
        }
        // An ellipse's angles are taken along its own axes, which turn
        // with the insert; a circle's turn themselves.
        const double turn = ellipse ? 0.0 : t.r;
        e.a1 = float(ReduceBelowTurn(a1 + turn));
        e.a2 = float(ReduceBelowTurn(a2 + turn));
      }
      break;
    }
    case kText: {
      // A text without a second point (groups 11 and 21) is placed by its first. The values come
      // from source, and this has to happen before the mapping so that the filled-in point is
      // scaled, turned and moved like a given one.
      if (e.sy == 0) e.sy = source.x1;
      if (e.sz == 0) e.sz = source.y1;
      map(e.x1, e.y1);
      map(e.sy, e.sz);
      e.a1 = float(e.a1 + t.r);
      break;
    }
    default:
      break;
  }
  return e;
}

// Also refuses finite values beyond the float range, since the records store floats and the
// narrowing would lose them.
bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return false;
  return true;
}

// Works byte by byte and keeps the length. Only codePage 1 leaves the characters alone, apart from
// byte 0, which becomes 255; the other values go through the ANSI to OEM mapping.
void ConvertTextByCodePage(std::string& text, int codePage) {
  for (char& ch : text) {
    uint8_t c = uint8_t(ch);
    if (codePage == 1) {
      // Code page 850 is the program's own: the characters stay.
      if (c == 0) c = 255;
    } else {
      c = MapAnsiCharToOem(c);
    }
    ch = char(c);
  }
}

// Writes one text record instead of vectors. A text without a string, or with a position, size or
// angle that does not fit a float, is counted as skipped and leaves no record.
void OutputText(TParser& p, const TDxfEntity& e) {
  if (e.text < 0 || p.texts[size_t(e.text)].empty()) {
    CountSkippedDxfEntity(p, "TEXT");
    return;
  }
  TTextParams t;
  memset(&t, 0, sizeof t);
  std::string font;
  // The style number travels in a float field. Anything outside 0 to 65534 becomes 65535, which
  // lies beyond the largest possible style table, so the text goes out with an empty font name and
  // the unknown-style flag.
  const uint16_t style = uint16_t(e.y2 >= 0 && e.y2 < 65535 ? e.y2 : 65535);
  if (style < p.styles.size())
    font = p.styles[style];
  else
    p.flags |= kDxfUnknownStyle;
  if (font.size() > 12) font.resize(12);
  t.fontName[0] = uint8_t(font.size());
  memcpy(&t.fontName[1], font.data(), font.size());
  int horizontal = int(e.z1), vertical = int(e.z2);
  uint8_t base = 12;
  double x = e.sy;
  if (horizontal == 1) base = 26;
  if (horizontal == 2) base = 18;
  if (horizontal == 3) x = e.x1;
  const double y = e.sz;
  if (vertical < 0 || vertical > 2) vertical = 0;
  if (!AllFinite({x, y, e.x2, e.sx, e.a1 / kDegree, e.a2 / kDegree})) {
    CountSkippedDxfEntity(p, "TEXT");
    return;
  }
  t.x = float(x);
  t.y = float(y);
  t.capitals = 'K';
  t.height = e.x2;
  t.kind = 'V';
  t.widthFactor = e.sx == 0 ? 1.0f : e.sx;
  t.textWidth = 0;
  t.slant = float(e.a2 / kDegree);
  t.spacing = 2.5f;
  // The byte joins both justifications: 12, 26 or 18 for left, centred or right, plus 64 for each
  // vertical step counted from 1. A centred text (group 72 = 1) at middle height (group 73 = 2,
  // stored as 1) gives 26 + 64 * 2 = 154.
  t.alignment = uint8_t(base + 64 * (vertical + 1));
  t.radius = 0;
  t.angle = float(e.a1 / kDegree);
  t.direction = 'P';
  t.lineSpacing = 0;
  std::string text = p.texts[size_t(e.text)];
  ConvertTextByCodePage(text, p.codePage);
  // The field is a string with its length in the first byte, so the text is cut before its size is
  // stored and copied.
  if (text.size() > size_t(kTextMaxChars)) text.resize(kTextMaxChars);
  t.text[0] = uint8_t(text.size());
  memcpy(&t.text[1], text.data(), text.size());
  t.layer = e.layer;
  PutRecord(p.textRecords, &t);
  ++p.report.entitiesWritten;
}

struct TOutRec {
  uint8_t type;
  double x, y, z;
};

// An ellipse whose axes are turned (records 20 and 21 hold upright ones
// only): a move to its start and line points along it, about 0.01 mm from
// the true curve at most.
void AddTiltedEllipse(std::vector<TOutRec>& recs, const TDxfEntity& e, double start, double sweep) {
  const double c = std::cos(double(e.tilt)), s = std::sin(double(e.tilt));
  const double rx = e.x2, ry = e.y2, largest = std::max(std::fabs(rx), std::fabs(ry));
  auto at = [&](uint8_t type, double t) {
    const double lx = rx * std::cos(t), ly = ry * std::sin(t);
    recs.push_back(TOutRec{type, e.x1 + lx * c - ly * s, e.y1 + lx * s + ly * c, 0});
  };
  // The step is the angle whose chord lies 0.01 inside a circle of the larger half-axis. For 10
  // that is 2 * acos(0.999), about 0.0894, so a full turn takes 71 pieces. Half-axes of 0.01 or
  // less skip the formula, because its argument could fall below -1, and get the minimum of 8
  // pieces; 3600 is the upper limit.
  const double step = largest > 0.01 ? 2 * std::acos(1 - 0.01 / largest) : kTwoPi;
  const int n = int(std::clamp(std::ceil(std::fabs(sweep) / step), 8.0, 3600.0));
  at(11, start);
  for (int i = 1; i <= n; ++i) at(10, start + sweep * i / n);
}

// Writes the records of a normalised or transformed entity.
void OutputEntity(TParser& p, const TDxfEntity& e) {
  std::vector<TOutRec> recs;
  auto add = [&](uint8_t type, double x, double y, double z) { recs.push_back(TOutRec{type, x, y, z}); };
  const bool tilted = e.tilt != 0 && e.x2 != e.y2;
  switch (e.kind) {
    case kPoint:
      add(11, e.x1, e.y1, 0);
      add(10, e.x1, e.y1, e.z1);
      break;
    case kLine:
      add(11, e.x1, e.y1, 0);
      // A line with height needs both ends as type 12 records, because the move of type 11 is
      // written with z 0. A flat line gets by with a single line point.
      if (e.z1 != 0 || e.z2 != 0) {
        add(12, e.x1, e.y1, e.z1);
        add(12, e.x2, e.y2, e.z2);
      } else {
        add(10, e.x2, e.y2, 0);
      }
      break;
    case kCircle:
      if (tilted) {
        AddTiltedEllipse(recs, e, 0, -kTwoPi);
        break;
      }
      // The contour starts at the rightmost point, and the curve record that follows holds only
      // radius, start angle and sweep; the centre follows from the start point. Full circles run
      // clockwise, sweep -2 pi.
      add(11, double(e.x1) + e.x2, e.y1, 0);
      if (e.x2 != e.y2) {
        add(20, e.x2, e.y2, 0);
        add(21, 0, -kTwoPi, 0);
      } else {
        add(13, e.x2, 0, -kTwoPi);
      }
      break;
    case kArc: {
      double sweep = double(e.a2) - e.a1;
      // Arcs run counterclockwise, so an end angle below the start means the arc passes through 0:
      // from 350 to 10 degrees the difference is -340, and the sweep becomes 20.
      if (sweep < 0) sweep += kTwoPi;
      if (tilted) {
        AddTiltedEllipse(recs, e, e.a1, sweep);
        break;
      }
      add(11, e.x1 + e.x2 * std::cos(double(e.a1)), e.y1 + e.y2 * std::sin(double(e.a1)), 0);
      if (e.x2 != e.y2) {
        add(20, e.x2, e.y2, 0);
        add(21, e.a1, sweep, 0);
      } else {
        add(13, e.x2, e.a1, sweep);
      }
      break;
    }
    // A DXF solid numbers its corners crosswise, the fourth lying next to the second. The outline
    // therefore goes 1, 2, 4, 3 and back to 1; in numeric order it would cross itself like a bow
    // tie.
    case kSolid:
      add(11, e.x1, e.y1, 0);
      add(10, e.x2, e.y2, 0);
      add(10, e.a1, e.a2, 0);
      add(10, e.sx, e.sy, 0);
      add(10, e.x1, e.y1, 0);
      break;
    case kText:
      break;
    default:
      return;
  }
  for (const TOutRec& r : recs)
    if (!AllFinite({r.x, r.y, r.z})) {  // nothing endless reaches the file
      CountSkippedDxfEntity(p, DxfEntityKindName(e.kind));
      return;
    }
  if (e.layer != p.lastLayer) {
    p.lastLayer = e.layer;
    PutVector(p, 128, e.layer, 0, 0);
    PutNameRecord(p, 152, e.layerName, 0);
    PutNameRecord(p, 153, e.layerName, 10);
  }
  // The entity's own line type goes first, then that of its layer. When neither is known, number 0
  // is used and a flag tells the caller.
  uint16_t lineType = e.lineType;
  if (lineType == kNoNumber && e.layer < p.layers.size()) lineType = p.layers[e.layer].lineType;
  if (lineType == kNoNumber) {
    lineType = 0;
    p.flags |= kDxfLineTypeFallback;
  }
  if (lineType != p.lastLineType) {
    p.lastLineType = lineType;
    PutVector(p, 22, lineType, 0, 0);
  }
  if (e.kind == kText) {
    OutputText(p, e);
    return;
  }
  for (const TOutRec& r : recs) PutVector(p, r.type, r.x, r.y, r.z);
  ++p.report.entitiesWritten;
}

// A finished entity of the file's own level (no insert): kept in the block
// being defined, or written when in the ENTITIES section.
void StoreOrOutput(TParser& p, const TDxfEntity& e) {
  if (p.defining >= 0)
    p.blocks[size_t(p.defining)].entities.push_back(e);
  else if (p.inEntities)
    OutputEntity(p, TransformEntity(e, TTransform{}));
}

TTransform InsertTransform(const TDxfEntity& insert, const TDxfBlock& block) {
  TTransform t;
  t.ix = insert.x1;
  t.iy = insert.y1;
  t.sx = insert.sx;
  t.sy = insert.sy;
  t.r = insert.a1;
  t.bx = block.bx;
  t.by = block.by;
  return t;
}

// Closes the entity in cur when the next keyword comes. Clearing the kind at the end makes a
// second call harmless, so the keyword handler and the end of the file can both call it.
void FinishEntity(TParser& p) {
  TDxfEntity& e = p.cur;
  if (e.kind == kNone) return;
  if (e.kind == kSegment && !e.hasEnd) return;  // waits for its end vertex
  if (e.kind == kInsert) {
    if (e.block < 0 && IsDxfEntityPlace(p)) CountSkippedDxfEntity(p, "INSERT");  // of a block never defined
    if (e.block >= 0) {
      p.blocks[size_t(e.block)].inserted = true;
      const TTransform t = InsertTransform(e, p.blocks[size_t(e.block)]);
      if (p.defining >= 0) {
        // Besides the endless nesting it would stand for, expanding a block into itself would make
        // from and into below the same vector, which grows while it is being read.
        if (e.block == p.defining) {
          p.flags |= kDxfUnknownBlock;  // a block inserting itself is not expanded again
        } else {
          // Copies what the other block holds at this moment, so it has to be complete before it
          // is inserted here. Nesting of any depth is resolved this way, one level per definition,
          // with the transforms applied one after the other.
          const std::vector<TDxfEntity>& from = p.blocks[size_t(e.block)].entities;
          std::vector<TDxfEntity>& into = p.blocks[size_t(p.defining)].entities;
          into.reserve(into.size() + from.size());
          for (const TDxfEntity& b : from) into.push_back(TransformEntity(b, t));
        }
      } else if (p.inEntities) {
        for (const TDxfEntity& stored : p.blocks[size_t(e.block)].entities) {
          TDxfEntity b = stored;
          // An entity without a line type of its own takes that of its layer, but on layer number
          // 0 that of the INSERT. If the INSERT names none either, OutputEntity falls back to the
          // layer's.
          if (b.lineType == kNoNumber) {
            if (b.layer != 0 && b.layer < p.layers.size())
              b.lineType = p.layers[b.layer].lineType;
            else if (b.layer == 0)
              b.lineType = e.lineType;
          }
          OutputEntity(p, TransformEntity(b, t));
          if (p.vectors.failed) break;
        }
      }
    }
  } else {
    // SEQEND needs the layer and line type of the last segment for the closing one, and cur no
    // longer counts as an entity by then.
    if (e.kind == kSegment) p.lastSegment = e;
    StoreOrOutput(p, e);
  }
  e.kind = kNone;
}

// "Continuous" is recognised in any case of letters, other names only exactly as the table spells
// them. An unknown name gives number 0 and sets the fallback flag.
uint16_t LookUpLineType(TParser& p, const std::string& name) {
  if (ToUpper(name) == "CONTINUOUS") return 0;
  const auto it = p.lineTypeIndex.find(name);
  if (it != p.lineTypeIndex.end()) return it->second;
  p.flags |= kDxfLineTypeFallback;
  return 0;
}

// The previous entity is finished before anything else, because the branches below overwrite cur,
// state and defining, which FinishEntity still needs. At ENDBLK, for instance, the last entity
// must reach the block before defining is cleared.
void HandleKeyword(TParser& p, const std::string& v) {
  FinishEntity(p);
  auto start = [&](uint8_t kind) {
    p.cur = NewEntity(kind);
    p.state = kStEntity;
  };
  if (v == "SECTION") {
    p.state = kStNone;
    p.sectionNamed = false;
  } else if (v == "ATTRIB" || v == "ENDTAB" || v == "ATTDEF") {
    p.state = kStNone;
  } else if (v == "ENDBLK") {
    p.state = kStNone;
    p.defining = -1;
  } else if (v == "BLOCK") {
    if (p.blocks.size() < size_t(INT32_MAX)) {
      p.blocks.emplace_back();
      p.defining = int32_t(p.blocks.size() - 1);
    }
    p.state = kStBlock;
  } else if (v == "STYLE") {
    p.state = kStStyle;
  } else if (v == "LAYER") {
    p.state = kStLayer;
  } else if (v == "LTYPE") {
    p.state = kStLineType;
  } else if (v == "SEQEND") {
    // For a closed polyline, one more segment runs from the last vertex to the first with the last
    // vertex's bulge. FinishEntity above has already written the segment that ended at the last
    // vertex.
    if (p.closed && p.vertexSet) {
      TDxfEntity last = NewEntity(kSegment);
      last.layer = p.lastSegment.layer;
      last.layerName = p.lastSegment.layerName;
      last.lineType = p.lastSegment.lineType;
      last.x1 = p.prevX;
      last.y1 = p.prevY;
      last.x2 = p.firstX;
      last.y2 = p.firstY;
      last.a1 = p.prevBulge;
      last.hasEnd = true;
      StoreOrOutput(p, last);
    }
    p.cur.kind = kNone;
    p.closed = false;
    p.vertexSet = false;
    p.offX = p.offY = p.offZ = 0;
    p.state = kStNone;
  } else if (v == "LINE") {
    start(kLine);
  } else if (v == "3DLINE") {
    start(kLine);
    p.flags |= kDxfSolidOr3dLine;
  } else if (v == "SOLID" || v == "TRACE") {
    start(kSolid);
    p.flags |= kDxfSolidOr3dLine;
  } else if (v == "CIRCLE") {
    start(kCircle);
  } else if (v == "ARC") {
    start(kArc);
  } else if (v == "POINT") {
    start(kPoint);
  } else if (v == "INSERT") {
    start(kInsert);
  } else if (v == "POLYLINE") {
    p.state = kStPolyline;
    p.vertexSet = false;
    p.closed = false;
    p.offX = p.offY = p.offZ = 0;
  } else if (v == "TEXT") {
    start(kText);
  } else if (v == "VERTEX") {
    // First vertex: a segment is opened and its start gets the coordinates. The polyline state was
    // left behind by start(), so the next VERTEX takes another branch.
    if (p.state == kStPolyline) {
      start(kSegment);
      p.vertexSet = false;
    } else if (p.vertexSet) {
      // Third and later vertices: FinishEntity has just written the segment before, and a new one
      // starts where it ended. It takes over the bulge stored with that vertex, which is then
      // cleared because the new vertex may have none.
      start(kSegment);
      p.cur.x1 = p.prevX;
      p.cur.y1 = p.prevY;
      p.cur.a1 = p.prevBulge;
      p.prevBulge = 0;
    } else if (p.cur.kind == kSegment) {
      // Second vertex: cur still holds the open segment, since FinishEntity leaves one without an
      // end alone. Its start is noted for closing, and from here on coordinates fill its end.
      p.firstX = p.cur.x1;
      p.firstY = p.cur.y1;
      p.prevBulge = 0;
      p.vertexSet = true;
    } else {
      p.cur.kind = kNone;  // a vertex outside a polyline
    }
  } else {
    // An entity of a kind not read (LWPOLYLINE, SPLINE, MTEXT, ...) is
    // counted; the section and file ends are no entities.
    if (IsDxfEntityPlace(p) && v != "ENDSEC" && v != "EOF") CountSkippedDxfEntity(p, v);
    p.cur.kind = kNone;
    // Without this, a VERTEX after an entity that is not read would be joined to the last point of
    // an earlier polyline.
    p.vertexSet = false;
  }
}

void StartEntitiesSection(TParser& p) {
  p.inEntities = true;
  // Should a block lack its ENDBLK, the drawing's own entities would otherwise disappear into that
  // block.
  p.defining = -1;
  // The drawing limits are written, as records 1 and 5, only when they span a width and a height.
  // Both corners start at zero, so a header without limits writes none.
  if (p.extMin[0] != p.extMax[0] && p.extMin[1] != p.extMax[1]) {
    PutVector(p, 1, p.extMin[0], p.extMin[1], p.extMin[2]);
    PutVector(p, 5, p.extMax[0], p.extMax[1], p.extMax[2]);
  }
}

// Group 2 carries a name whose meaning depends on the state: a block or table entry being defined,
// the block an INSERT refers to, or the title of a section.
void HandleName(TParser& p, const std::string& v) {
  switch (p.state) {
    case kStBlock:
      if (p.defining >= 0) {
        TDxfBlock& b = p.blocks[size_t(p.defining)];
        b.name = CutName(v);
        p.blockIndex.emplace(b.name, p.defining);
      }
      break;
    case kStEntity:
      if (p.cur.kind == kInsert) {
        const auto it = p.blockIndex.find(CutName(v));
        p.cur.block = it == p.blockIndex.end() ? -1 : it->second;
        if (p.cur.block < 0) p.flags |= kDxfUnknownBlock;
      }
      break;
    case kStStyle:
      if (p.styles.size() < kMaxTableEntries) {
        // emplace leaves an existing name alone, so the first of two equal names wins in a lookup.
        // The list still grows, which keeps each number equal to its position; the number must be
        // taken before push_back.
        p.styleIndex.emplace(v, uint16_t(p.styles.size()));
        p.styles.push_back(v);
      }
      break;
    case kStLayer:
      if (p.layers.size() < kMaxTableEntries) {
        p.layerIndex.emplace(CutName(v), uint16_t(p.layers.size()));
        p.layers.push_back(TDxfLayer{CutName(v), kNoNumber});
      }
      break;
    case kStLineType:
      if (p.lineTypes.size() < kMaxTableEntries) {
        p.lineTypeIndex.emplace(v, uint16_t(p.lineTypes.size()));
        p.lineTypes.emplace_back();
        p.lineTypes.back().name = v;
      }
      break;
    case kStNone:
      // Only the first name after "0 SECTION" is the section's title; later group 2 pairs in this
      // state, such as table names, leave it unchanged.
      if (!p.sectionNamed) {
        p.sectionNamed = true;
        p.section = CutName(v);
      }
      if (v == "ENTITIES") StartEntitiesSection(p);
      break;
    default:
      break;
  }
}

void HandleEntityGroup(TParser& p, int32_t code, const std::string& v, double d) {
  TDxfEntity& e = p.cur;
  const float f = float(d);
  switch (code) {
    case 1:
      if (e.kind == kText) {
        p.texts.push_back(v);
        e.text = int32_t(p.texts.size() - 1);
      }
      break;
    case 6:
      e.lineType = LookUpLineType(p, v);
      break;
    case 7:
      if (e.kind == kText) {
        const auto it = p.styleIndex.find(v);
        if (it != p.styleIndex.end()) {
          e.y2 = it->second;
        } else {
          e.y2 = 0;
          p.flags |= kDxfUnknownStyle;
        }
      }
      break;
    case 8: {
      e.layerName = CutName(v);
      const auto it = p.layerIndex.find(e.layerName);
      if (it != p.layerIndex.end()) {
        e.layer = it->second;
      } else {
        e.layer = 0;
        p.flags |= kDxfUnknownLayer;
      }
      break;
    }
    case 10:
    case 20: {
      const bool x = code == 10;
      // With a first vertex known, the coordinates are the segment's end and are also remembered
      // as the start of the next one. The polyline's offset is added before storing, so prevX and
      // prevY must not get it again.
      if (e.kind == kSegment && p.vertexSet) {
        (x ? e.x2 : e.y2) = f + (x ? p.offX : p.offY);
        (x ? p.prevX : p.prevY) = x ? e.x2 : e.y2;
        e.hasEnd = true;
      } else {
        (x ? e.x1 : e.y1) = f + (x ? p.offX : p.offY);
      }
      break;
    }
    case 30:
      e.z1 = f + p.offZ;
      break;
    case 11:
      if (e.kind == kText) e.sy = f; else e.x2 = f;
      break;
    case 21:
      if (e.kind == kText) e.sz = f; else e.y2 = f;
      break;
    case 31:
      if (e.kind != kText) e.z2 = f;
      break;
    case 12:
      e.sx = f;
      break;
    case 22:
      e.sy = f;
      break;
    case 13:
      e.a1 = f;
      break;
    case 23:
      e.a2 = f;
      break;
    case 38:
    case 39:
      e.z1 = e.z2 = f;
      break;
    case 40:
      // On a vertex, group 40 is a line width. It follows the coordinates and would overwrite x2,
      // the segment's end; for circles and arcs it is the radius, for texts the height.
      if (e.kind != kSegment) e.x2 = f;
      break;
    case 41:
      e.sx = f;
      break;
    case 42:
      if (e.kind == kSegment) {
        // A vertex's bulge shapes the segment that leaves it. On the first vertex that is the
        // segment in cur; on a later one it is the next segment, so the value waits in prevBulge.
        if (p.vertexSet) p.prevBulge = f; else e.a1 = f;
      } else {
        e.sy = f;
      }
      break;
    case 43:
      e.sz = f;
      break;
    case 50:
      e.a1 = float(d * kDegree);
      break;
    case 51:
      e.a2 = float(d * kDegree);
      break;
    case 67:
      if (p.inEntities && p.defining < 0 && d != 0 && e.kind != kNone) {  // paper space
        CountSkippedDxfEntity(p, DxfEntityKindName(e.kind));
        // Clearing the kind drops the entity: the groups still to come are stored in cur without
        // effect, and FinishEntity ignores it.
        e.kind = kNone;
      }
      break;
    case 72: {
      // Reduced to left, centred, right and aligned: 4 is treated as centred and 5 as right. Other
      // values leave the field as it was.
      const int j = int(d);
      if (j == 0) e.z1 = 0;
      else if (j == 1 || j == 4) e.z1 = 1;
      else if (j == 2 || j == 5) e.z1 = 2;
      else if (j == 3) e.z1 = 3;
      break;
    }
    case 73: {
      const int j = int(d);
      if (j == 0 || j == 1) e.z2 = 0;
      else if (j == 2) e.z2 = 1;
      else if (j == 3) e.z2 = 2;
      break;
    }
    default:
      break;
  }
}

void HandleGroup(TParser& p, int32_t code, const std::string& v, double d) {
  switch (p.state) {
    case kStBlock:
      if (p.defining >= 0) {
        TDxfBlock& b = p.blocks[size_t(p.defining)];
        if (code == 10) b.bx = float(d);
        if (code == 20) b.by = float(d);
        if (code == 30) b.bz = float(d);
      }
      break;
    case kStExtMin:
    case kStExtMax: {
      // Both header corners share this code; the state set by group 9 selects the one being
      // filled.
      double* ext = p.state == kStExtMin ? p.extMin : p.extMax;
      if (code == 10) ext[0] = d;
      if (code == 20) ext[1] = d;
      if (code == 30) ext[2] = d;
      break;
    }
    case kStCodePage: {
      const std::string u = ToUpper(v);
      if (u == "UNDEFINED" || u.find("DOS4") != std::string::npos)
        p.codePage = 0;
      else if (u.find("DOS8") != std::string::npos)
        p.codePage = 1;
      else
        p.codePage = 2;
      break;
    }
    case kStLtScale:
      if (code == 40) p.ltScale = d;
      break;
    case kStLineType:
      if (!p.lineTypes.empty()) {
        TDxfLineType& t = p.lineTypes.back();
        if (code == 40) t.patternLength = float(d);
        // A pattern keeps its first 12 dashes and ignores the rest, and the count in group 73 is
        // limited to the same 12, which is the size of the output record's array.
        if (code == 49 && t.dashesKept < 12) t.dashes[t.dashesKept++] = float(d);
        if (code == 73) t.dashCount = int32_t(std::clamp(d, 0.0, 12.0));
      }
      break;
    case kStLayer:
      if (code == 6 && !p.layers.empty()) p.layers.back().lineType = LookUpLineType(p, v);
      break;
    case kStStyle:
      break;  // the font file (group 3) is not used
    case kStPolyline:
      if (code == 10) p.offX = float(d);
      if (code == 20) p.offY = float(d);
      if (code == 30) p.offZ = float(d);
      if (code == 70) {
        const int value = int(d);
        if (value & 1) p.closed = true;
        // Any flag value other than 0 cancels the offset read so far. With flag 1 and an offset of
        // 10,10, a vertex at 5,5 stays at 5,5; with flag 0 it becomes 15,15.
        if (value != 0) p.offX = p.offY = p.offZ = 0;
      }
      break;
    case kStEntity:
      HandleEntityGroup(p, code, v, d);
      break;
    default:
      break;
  }
}

bool OpenOutput(plat::TPasFile& f, const std::string& name, uint32_t recordSize) {
  plat::Assign(f, name);
  // Fetches a result left from earlier, so that the check below speaks for Rewrite alone.
  plat::IoResult();
  plat::Rewrite(f, recordSize);
  return plat::IoResult() == 0;
}

void CloseQuiet(plat::TPasFile& f) {
  if (f.state == plat::kFileUnassigned || f.state == plat::kFileClosed) return;
  plat::Close(f);
  plat::IoResult();
}

// Closes before erasing, and leaves a file that was never given a name alone.
void EraseQuiet(plat::TPasFile& f) {
  CloseQuiet(f);
  if (f.state == plat::kFileUnassigned) return;
  plat::Erase(f);
  plat::IoResult();
}

// Reads pairs until EOF, an error, an abort or the end of the data. Output written before an error
// stays in the work files, so the caller has to look at p.error before using them. A negative line
// end kind reads nothing and ends as kDxfNotDxf.
void RunPairs(TParser& p, TLineReader& reader, int64_t fileBytes) {
  std::string codeLine, value;
  bool valueMissing = false;  // the last code line had no value line: cut short
  int64_t pairs = 0;
  while (reader.kind >= 0) {
    if (!ReadDxfLine(reader, codeLine)) break;
    const int64_t codeLineNumber = reader.lines;
    if (!ReadDxfLine(reader, value)) {
      value.clear();
      valueMissing = true;
    }
    // The mark has to go before the code is parsed, or the first "0" would not be a number and the
    // file would be refused.
    if (!p.started && codeLine.rfind(kUtf8Mark, 0) == 0) codeLine.erase(0, std::strlen(kUtf8Mark));
    TrimBlanks(codeLine);
    TrimBlanks(value);
    int32_t code = 0;
    const bool numbered = ParseGroupCode(codeLine, code);
    if (!p.started) {
      // Before the first section: comments only. Anything else is no DXF,
      // and nothing of it is written.
      if (numbered && code == 999) {
        // a comment: read on
      } else if (!numbered || code != 0 || value != "SECTION") {
        p.error = codeLine.rfind(kBinaryDxfSentinel, 0) == 0 ? kDxfBinary : kDxfNotDxf;
        return;
      } else {
        p.started = true;
      }
    }
    if (!numbered) {
      p.error = kDxfBadGroupCode;
      p.report.errorLine = codeLineNumber;
      return;
    }
    // Group 310 holds binary data written as hexadecimal digits, so it is not read as a number.
    // Codes below 10 carry names and text and get 0.
    const double d = (code >= 10 && code <= 999 && code != 310) ? ParseValue(value) : 0.0;
    if (code == 0) {
      if (value == "SECTION") p.sectionOpen = true;
      if (value == "ENDSEC") p.sectionOpen = false;
      HandleKeyword(p, value);
      // HandleKeyword has finished the last entity by now, and anything behind EOF is not read. A
      // write failure at this point is caught by the caller after flushing.
      if (value == "EOF") return;
    } else if (code == 2) {
      HandleName(p, value);
    } else if (code == 9) {
      if (value == "$EXTMIN") p.state = kStExtMin;
      else if (value == "$EXTMAX") p.state = kStExtMax;
      else if (value == "$LTSCALE") p.state = kStLtScale;
      else if (value == "$DWGCODEPAGE") p.state = kStCodePage;
      else p.state = kStNone;
    } else {
      HandleGroup(p, code, value, d);
    }
    if (p.vectors.failed || p.textRecords.failed) {
      p.error = kDxfWriteFailed;
      return;
    }
    // The abort key and the progress bar are looked after once every kDxfPairsPerCheck pairs. With
    // 500 of 2000 bytes read, the bar shows 25; it is capped at 100.
    if (++pairs % kDxfPairsPerCheck == 0) {
      if (CheckEscapeAbort() != 0) {
        p.error = kDxfAborted;
        return;
      }
      StepBusyIndicator();
      if (fileBytes > 0) UpdateProgressBar(int32_t(std::min<int64_t>(100, reader.consumed * 100 / fileBytes)));
    }
  }
  if (!p.started) {
    p.error = kDxfNotDxf;  // empty, or comments only
    return;
  }
  if (p.sectionOpen || valueMissing) {
    // Cut short: what was read is a part of the drawing, never the whole.
    p.error = kDxfEndsEarly;
    p.report.errorLine = reader.lines;
    // The name stays empty when the file broke off between "0 SECTION" and its title, because
    // p.section would still hold the previous section's name.
    p.report.cutSection = p.sectionNamed ? p.section : std::string();
    return;
  }
  FinishEntity(p);  // a file whose sections are closed but that lacks EOF keeps its last entity
}

}  // namespace

TDxfParseReport LastDxfParse;

// "AC1015" gives 1015. The digits must reach the end of the text: anything behind them, or no
// digits at all, gives 0, which the version check treats as old.
int32_t DxfVersionNumber(std::string value) {
  TrimBlanks(value);
  StripLeadingNonDigits(value);
  int32_t n = 0;
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || ptr != value.data() + value.size()) return 0;
  return n;
}

// Looks for three lines in a row near the top: "$ACADVER", "1" and the version. False means the
// user was shown a message about a version of 1010 or later; a file that cannot be opened or names
// no version gives true. ParseDxfFile does not use the result, so the import goes on either way.
bool CheckDxfVersion(const std::string& dxfName, int lineEnds) {
  plat::TPasFile f;
  plat::Assign(f, dxfName);
  plat::IoResult();
  plat::ResetText(f);
  if (plat::IoResult() != 0) return true;
  std::string line, version;
  int32_t number = 0;
  for (int i = 0; i < 51 && !plat::EofText(f); ++i) {
    ReadLineByMode(f, lineEnds, line, 255);
    TrimBlanks(line);
    if (line != "$ACADVER") continue;
    ReadLineByMode(f, lineEnds, line, 255);
    TrimBlanks(line);
    if (line != "1") break;
    ReadLineByMode(f, lineEnds, version, 255);
    TrimBlanks(version);
    number = DxfVersionNumber(version);
    break;
  }
  plat::Close(f);
  plat::IoResult();
  if (number < 1010) return true;
  if (number == 1012)
    version += " Ver. 13 (R13 DXF)";
  else if (number == 1014)
    version += " Ver. 14 (R14 DXF)";
  else {
    ClearGraphicWindow();
    DrawCellField(1, 1, int(version.size()));
    DrawScreenText(8, 16 + 2, version);
  }
  std::string text = version;
  for (int16_t m : {3154, 3155, 3156, 3157, 2486, 2487}) text += "\n" + GetMessageText(m, 40);
  RunMessageBox("DXF", text, 0);
  return false;
}

// Opens the input, checks its line ends and version, creates the three work files and runs the
// pass. flags and error are reset at the start and set from the parser at the end; LastDxfParse is
// replaced on each call, so it must be read before the next import.
void ParseDxfFile(const std::string& dxfName, const std::string& vectorFile, const std::string& textFile,
                  uint8_t& flags, uint8_t& error, const std::string& lineTypeFile) {
  flags = 0;
  error = kDxfOk;
  LastDxfParse = TDxfParseReport{};
  plat::TPasFile dxf;
  plat::Assign(dxf, dxfName);
  plat::IoResult();
  plat::Reset(dxf, 1);
  if (plat::IoResult() != 0) {
    error = kDxfOpenFailed;
    return;
  }
  const int64_t fileBytes = plat::FileSize(dxf);
  plat::IoResult();
  TLineReader reader;
  reader.file = &dxf;
  reader.kind = DetectLineEnds(dxfName);
  CheckDxfVersion(dxfName, reader.kind);

  auto parser = std::make_unique<TParser>();
  TParser& p = *parser;
  plat::TPasFile vectors, texts, lineTypes;
  // The chain stops at the first file that cannot be created, so later ones may not even have a
  // name yet; CloseQuiet passes over those.
  if (!OpenOutput(vectors, vectorFile, kVectorRecordSize) || !OpenOutput(texts, textFile, kTextParamsBytes) ||
      !OpenOutput(lineTypes, lineTypeFile, sizeof(TDxfLineTypeRecord))) {
    CloseQuiet(dxf);
    CloseQuiet(vectors);
    CloseQuiet(texts);
    CloseQuiet(lineTypes);
    error = kDxfCreateFailed;
    return;
  }
  StartRecordFileWriter(p.vectors, vectors, kVectorRecordSize, kOutputBlockRecords, WriteBlock);
  StartRecordFileWriter(p.textRecords, texts, kTextParamsBytes, 64, WriteBlock);
  StartProgressBar(100);

  RunPairs(p, reader, fileBytes);

  CloseQuiet(dxf);
  if (p.error != kDxfAborted) {
    TRecordFileWriter out;
    StartRecordFileWriter(out, lineTypes, sizeof(TDxfLineTypeRecord), 64, WriteBlock);
    for (size_t i = 0; i < p.lineTypes.size(); ++i) {
      const TDxfLineType& t = p.lineTypes[i];
      TDxfLineTypeRecord r{};
      r.index = uint8_t(i);
      r.dashCount = uint8_t(t.dashCount);
      // The line type scale is applied only now, when the whole file has been read, so its place
      // in the header does not matter. A pattern of 0.75 with scale 10 is written as 7.5; the
      // clamp keeps a huge product inside the float range.
      r.patternLength = float(std::clamp(double(t.patternLength) * p.ltScale, -double(FLT_MAX), double(FLT_MAX)));
      for (int k = 0; k < 12; ++k)
        r.dashes[k] = float(std::clamp(double(t.dashes[k]) * p.ltScale, -double(FLT_MAX), double(FLT_MAX)));
      PutRecord(out, &r);
    }
    // The writers collect records in blocks, so the files must not be closed before these flushes.
    // A write failure that shows only here becomes the result, but it does not replace an error
    // the pass has already set.
    FlushRecordFileWriter(out);
    FlushRecordFileWriter(p.vectors);
    FlushRecordFileWriter(p.textRecords);
    if (p.error == kDxfOk && (out.failed || p.vectors.failed || p.textRecords.failed)) p.error = kDxfWriteFailed;
  }
  CloseQuiet(lineTypes);
  if (p.error == kDxfAborted) {
    // After an abort the vector and text files are removed, while the line type file stays behind
    // without records.
    EraseQuiet(vectors);
    EraseQuiet(texts);
  } else {
    CloseQuiet(vectors);
    CloseQuiet(texts);
  }
  for (const TDxfBlock& b : p.blocks)
    if (!b.inserted && !b.entities.empty() && !b.name.empty() && b.name[0] != '*') ++p.report.blocksNotInserted;
  LastDxfParse = p.report;
  flags = p.flags;
  error = p.error;
}

// Hands the pairs one by one to visit and stores nothing itself. visit ends the reading by
// returning false, which counts as success; this loop does not stop at EOF on its own. An error
// can come after many pairs were delivered, so the caller must be ready to discard what it has
// collected.
uint8_t ReadDxfPairs(const std::string& dxfName, TDxfPairVisitor visit, void* context, int64_t* bytesRead) {
  plat::TPasFile dxf;
  plat::Assign(dxf, dxfName);
  plat::IoResult();
  plat::Reset(dxf, 1);
  if (plat::IoResult() != 0) return kDxfOpenFailed;
  TLineReader reader;
  reader.file = &dxf;
  reader.kind = DetectLineEnds(dxfName);
  std::string codeLine, value;
  uint8_t error = kDxfOk;
  bool started = false;
  int64_t pairs = 0;
  for (;;) {
    if (!ReadDxfLine(reader, codeLine)) break;
    if (!ReadDxfLine(reader, value)) {
      error = kDxfEndsEarly;  // a code without its value
      break;
    }
    if (!started && codeLine.rfind(kUtf8Mark, 0) == 0) codeLine.erase(0, std::strlen(kUtf8Mark));
    TrimBlanks(codeLine);
    TrimBlanks(value);
    int32_t code = 0;
    if (!ParseGroupCode(codeLine, code)) {
      error = started ? kDxfBadGroupCode : (codeLine.rfind(kBinaryDxfSentinel, 0) == 0 ? kDxfBinary : kDxfNotDxf);
      break;
    }
    if (!started && code != 999 && !(code == 0 && value == "SECTION")) {
      error = kDxfNotDxf;
      break;
    }
    started = true;
    // Updated before the visit, so the visitor can work out its progress from the same variable.
    if (bytesRead != nullptr) *bytesRead = reader.consumed;
    const double number = (code >= 10 && code <= 999 && code != 310) ? ParseValue(value) : 0.0;
    if (!visit(context, code, value, number)) break;
    if (++pairs % kDxfPairsPerCheck == 0 && CheckEscapeAbort() != 0) {
      error = kDxfAborted;
      break;
    }
  }
  if (error == kDxfOk && !started) error = kDxfNotDxf;
  CloseQuiet(dxf);
  return error;
}
