// The short description of a relief operation: one table row per kind.
#include "relief/operations/operation_descriptions.h"

#include <array>
#include <cassert>
#include <cmath>
#include <span>
#include <vector>

#include "commands/menu_pages.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "model/property_store.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"
#include "view/character_cells.h"

namespace {

// --- the table -------------------------------------------------------------------------------

enum TDescriptionPieceKind : uint8_t {
  kPieceNone,
  kPieceNumber,       // value k
  kPieceNegated,      // value k negated
  kPieceBareName,     // value k without folder and extension
  kPieceStoredName,   // value k as the line stores it
  kPieceMenuText,     // the menu text of command k
  kPieceWord,         // the fixed word
  kPieceLayer,        // "#" and value k
  kPiecePlanePoints,  // "3P", or "4P" when one of values k .. k + 2 is not 0
  kPieceLabel,        // the label of value k
};

// One entry of a lookup from a small whole number to its caption. Exactly one source is used: text
// when it is set, otherwise the message number, so a caption held in the message store needs text
// left at nullptr.
struct TDescriptionLabel {
  int16_t value;
  const char* text;    // nullptr: the message's text
  int16_t message;
};
struct TDescriptionLabels {
  std::span<const TDescriptionLabel> labels;
  // Must be a real string, because DescriptionLabelText returns it as a std::string for each value
  // without an entry. A value missing from a short line reads as 0, so it gets this caption too
  // when the table has no entry for 0.
  const char* other;  // any other value
};

// One building block of the text, filled by position in the Piece helpers and directly in some
// table rows. Reordering the fields would therefore change what those initialisers set. A default
// piece is kPieceNone, which yields empty text.
struct TDescriptionPiece {
  TDescriptionPieceKind kind = kPieceNone;
  // The meaning depends on the kind: usually the number of a value on the line, counted from 1,
  // but a command number for kPieceMenuText. kPieceWord and kPieceNone do not read it.
  int16_t k = 0;
  const char* word = nullptr;
  const TDescriptionLabels* labels = nullptr;
  // Zero can stand for "no condition" because values are numbered from 1.
  int16_t onlyWhenValue = 0;  // not 0: shown only when that value ...
  int16_t equals = 0;         // ... is this number
};

struct TDescriptionPicture {
  int16_t value;
  const char* picture;
};

// Ties a property kind to the positions of its values on the line. These numbers have to follow
// the order in which the kind's line is written; if a value is inserted there, each later position
// in the row shifts by one.
struct TKindDescription {
  TPropertyKind kind;
  const char* picture;
  int16_t modeValue;     // the value holding the combination mode
  int16_t extraValue;    // the value picking the extra picture; 0 none
  std::span<const TDescriptionPicture> extras;
  // Shown in this order, which need not be the line's order: the -993 row puts value 2 before the
  // name in value 1. Slots a row leaves out stay kPieceNone and add nothing.
  std::array<TDescriptionPiece, 3> pieces;
};

constexpr TDescriptionLabel kOrnamentShapeNameList[] = {{1, "Kugelpunkt", 0}, {2, "Surfpunkt", 0},
                                                        {3, "Kegel", 0},      {4, "Stern8", 0},
                                                        {5, "Stern3", 0},     {6, "Stern5", 0}};
constexpr TDescriptionLabels kOrnamentShapeNames{kOrnamentShapeNameList, "andere"};
constexpr int16_t kMsgSculptReliefFile = 697;
constexpr TDescriptionLabel kSculptMethodNameList[] = {
    {0, "Punkt", 0}, {1, nullptr, kMsgSculptReliefFile}, {2, "SpiegelS", 0}, {3, "Smooth", 0}};
constexpr TDescriptionLabels kSculptMethodNames{kSculptMethodNameList, "Fehler"};
// The scattered caps' shape kinds, as the dialog's row names them.
constexpr TDescriptionLabel kCapsKindNameList[] = {{0, "Rund", 0}, {1, "Ellipse", 0}, {2, "gedreht", 0}};
constexpr TDescriptionLabels kCapsKindNames{kCapsKindNameList, "gedreht"};

constexpr TDescriptionPicture kTransitionExtraPictures[] = {{0, "RelLLin"}, {1, "RelLParab"}, {2, "RelLCUBIC"}};
// Values 0 and 2 share a picture. Values without an entry, such as 1, give an empty name and so no
// extra picture.
constexpr TDescriptionPicture kMirrorExtraPictures[] = {{0, "RelLParab"}, {2, "RelLParab"}, {5, "RelLCUBIC"}};

constexpr TDescriptionPiece PieceNumber(int16_t k) { return {kPieceNumber, k}; }
constexpr TDescriptionPiece PieceNegated(int16_t k) { return {kPieceNegated, k}; }
constexpr TDescriptionPiece PieceBareName(int16_t k) { return {kPieceBareName, k}; }
// Value k's bare name, shown only while value `when` is `equals`.
constexpr TDescriptionPiece PieceBareNameWhen(int16_t k, int16_t when, int16_t equals) {
  return {kPieceBareName, k, nullptr, nullptr, when, equals};
}
constexpr TDescriptionPiece PieceStoredName(int16_t k) { return {kPieceStoredName, k}; }
constexpr TDescriptionPiece PieceMenuText(int16_t command) { return {kPieceMenuText, command}; }
constexpr TDescriptionPiece PieceWord(const char* word) { return {kPieceWord, 0, word}; }
// Keeps the address of labels, so the table passed in must outlive the piece. The tables used here
// are namespace constants; a temporary would leave a dangling pointer.
constexpr TDescriptionPiece PieceLabel(int16_t k, const TDescriptionLabels& labels) {
  return {kPieceLabel, k, nullptr, &labels};
}

// clang-format off
const TKindDescription kKindDescriptions[] = {
    {-995, "PSchraege",      10, 0, {}, {{{kPiecePlanePoints, 12}, PieceMenuText(1721)}}},
    {-994, "PStuetzpkt",      2, 0, {}, {{PieceBareName(1)}}},
    {-993, "RelRand",         4, 0, {}, {{PieceNumber(2), PieceBareName(1)}}},
    {-992, "RelStrecke",      3, 0, {}, {{PieceBareName(1)}}},
    {-991, "RelLinAusgl",     1, 7, kTransitionExtraPictures, {{PieceMenuText(1725)}}},
    {-990, "ReliefImport",    9, 0, {}, {{PieceBareName(1)}}},
    {-989, "PEllipse",        4, 0, {}, {{PieceNegated(1), PieceMenuText(1727)}}},
    {-988, "VerlBezStrecke",  3, 0, {}, {{PieceNumber(1), PieceNumber(2)}}},
    {-987, "RelKontZyl",      7, 0, {}, {{PieceBareName(1)}}},
    {-986, "RelLinienVerl",   4, 0, {}, {{PieceBareName(1)}}},
    {-985, "RelSpiegSchn",   10, 8, kMirrorExtraPictures, {{PieceNumber(1), PieceNumber(2)}}},
    {-984, "RelGitter",       9, 0, {}, {{PieceBareName(1), PieceNumber(2)}}},
    {-983, "Eingabe",         3, 0, {}, {{PieceBareName(1)}}},
    {-982, "SelSurfScheitK",  7, 0, {}, {{PieceNumber(1), PieceNumber(2)}}},
    {-981, "RelMauerWerk",    7, 0, {}, {{PieceNumber(2), PieceNumber(3)}}},
    {-980, "SurfSpline",      5, 0, {}, {{PieceNumber(2), PieceWord("x"), PieceNumber(3)}}},
    {-979, "RelSand",         4, 0, {}, {{PieceNumber(2), PieceNumber(3)}}},
    {-978, "ZeBohrung",       3, 0, {}, {{PieceLabel(2, kOrnamentShapeNames)}}},
    {-977, "FuellenJA",       3, 0, {}, {{PieceBareName(1)}}},
    {-976, "BAHNGLAE",        5, 0, {}, {{PieceNumber(3), PieceNumber(1), PieceMenuText(1773)}}},
    {-975, "RelKont",         4, 0, {}, {{PieceBareName(1)}}},
    {-974, "RelLayerEinf",    2, 0, {}, {{{kPieceLayer, 1}}}},
    {-973, "Effekt3D",        3, 0, {}, {{PieceNumber(1), PieceMenuText(1805)}}},
    {-972, "PPolyRad",        3, 0, {}, {{PieceMenuText(1807)}}},
    {-971, "RichtFlaech",     5, 0, {}, {{PieceBareName(3), PieceNumber(1)}}},
    {-970, "RelPolyAusgl",    2, 3, kTransitionExtraPictures, {{PieceMenuText(1809)}}},
    {-969, "RelKordel",       6, 0, {}, {{PieceBareName(1)}}},
    {-968, "_BallFlaeche1",  10, 0, {}, {{PieceNumber(1), PieceMenuText(1811)}}},
    {-967, "_RELLIN3D",       5, 0, {}, {{PieceNumber(2), PieceMenuText(1812)}}},
    {-966, "_RELKETTE",       8, 0, {}, {{PieceNumber(1), PieceNumber(2), PieceNumber(3)}}},
    {-965, "_RELMUSTERFL",   13, 0, {}, {{PieceStoredName(11)}}},
    {-964, "_RELWEAVE",      14, 0, {}, {{PieceStoredName(1)}}},
    {-963, "AbrSpirale",     13, 0, {}, {{PieceStoredName(1)}}},
    {-962, "_RELHAMMER",     11, 0, {}, {{PieceNumber(8), PieceNumber(9)}}},
    {-961, "_RWEAVES1",      10, 0, {}, {{PieceStoredName(1)}}},
    {-960, "_RMUSTERLINE",   12, 0, {}, {{PieceNumber(1), PieceStoredName(2)}}},
    {-959, "_LEITKURVE",      5, 0, {}, {{PieceNumber(1), PieceStoredName(6)}}},
    // the name only for method 1 (a relief file)
    {-958, "_SCULPING",      15, 0, {}, {{PieceLabel(1, kSculptMethodNames), PieceBareNameWhen(2, 1, 1)}}},
    {-957, "RelSand",         7, 0, {}, {{PieceNumber(3), PieceLabel(6, kCapsKindNames)}}},
};
// clang-format on


const TKindDescription* FindKindDescriptionRow(TPropertyKind kind) {
  // The first match wins, so a second row with the same kind would have no effect. The order of
  // the rows is otherwise free. Pictures are no key: kinds -979 and -957 both use "RelSand".
  for (const TKindDescription& row : kKindDescriptions)
    if (row.kind == kind) return &row;
  return nullptr;
}

const char* DescriptionPictureOf(std::span<const TDescriptionPicture> table, double value) {
  for (const TDescriptionPicture& p : table)
    if (value == p.value) return p.picture;
  // An empty string rather than nullptr, since the caller assigns the result to a std::string,
  // which must not be given a null pointer.
  return "";
}

// --- the values of a line -------------------------------------------------------------------

// The values after the keyword, word by word.
std::vector<std::string> PropertyLineWords(std::string rest) {
  std::vector<std::string> values;
  // Ends when nothing but blanks is left, which relies on each call taking its word off the front
  // of rest. Rest is a by-value copy, so the caller's string keeps its content.
  while (rest.find_first_not_of(' ') != std::string::npos) {
    std::string word;
    TakeNextWordFromText(rest, kPropertyLineMax, word);
    values.push_back(word);
  }
  return values;
}

class TPropertyLineValues {
 public:
  explicit TPropertyLineValues(std::vector<std::string> values) : values_(std::move(values)) {}
  // Value k (from 1); empty when the line is shorter.
  std::string Text(int k) const { return k >= 1 && size_t(k) <= values_.size() ? values_[size_t(k - 1)] : ""; }
  double Number(int k) const {
    // Works on a copy, so the stored word stays whole and the same value can be read again, for
    // instance once as a condition and once as a piece.
    std::string t = Text(k);
    return TakeNextNumberFromText(t, kPropertyLineMax);
  }
  // Rounds so that a stored 0.9999 still equals 1 in the exact comparisons with modes, labels and
  // conditions.
  double Whole(int k) const { return std::nearbyint(Number(k)); }

 private:
  std::vector<std::string> values_;
};

// Expects a value already rounded by Whole, because entries are compared for exact equality.
std::string DescriptionLabelText(const TDescriptionLabels& table, double value) {
  for (const TDescriptionLabel& l : table.labels) {
    if (value != l.value) continue;
    return l.text != nullptr ? l.text : GetMessageText(l.message, -39);
  }
  return table.other;
}

std::string DescriptionPieceText(const TDescriptionPiece& piece, const TPropertyLineValues& v) {
  // An unmet condition gives empty text, which the caller leaves out together with its blank. In
  // the -958 row the name in value 2 appears when value 1 is 1; with value 1 at 0 the text is just
  // "Punkt".
  if (piece.onlyWhenValue != 0 && v.Whole(piece.onlyWhenValue) != piece.equals) return "";
  std::string text;
  switch (piece.kind) {
    case kPieceNone: break;
    // FormatParameterNumber puts a blank in front and substr(1) removes it, since the caller sets
    // the blanks between pieces.
    case kPieceNumber: text = FormatParameterNumber(v.Number(piece.k)).substr(1); break;
    case kPieceNegated: text = FormatParameterNumber(-v.Number(piece.k)).substr(1); break;
    case kPieceBareName: GetFileNamePart(v.Text(piece.k), 'N', text); break;
    case kPieceStoredName: text = v.Text(piece.k); break;
    case kPieceMenuText:
      FindMenuTextOfCommand(uint16_t(piece.k), text);
      // Trailing blanks would widen the gap before the next piece and use up part of the limited
      // text length.
      TrimTrailingBlanks(text);
      break;
    case kPieceWord: text = piece.word; break;
    case kPieceLayer: text = "#" + FormatParameterNumber(v.Number(piece.k)).substr(1); break;
    case kPiecePlanePoints: {
      bool fourth = false;
      // The -995 row passes k = 12, so values 12 to 14 are tested: 0, 0, 5 gives "4P", and three
      // zeros or missing values give "3P".
      for (int i = 0; i < 3; ++i) fourth = fourth || v.Number(piece.k + i) != 0;
      text = fourth ? "4P" : "3P";
      break;
    }
    case kPieceLabel:
      // PieceLabel sets this pointer; a label piece written by hand without a table would be
      // dereferenced as null in a build where assert is disabled.
      assert(piece.labels != nullptr);
      text = DescriptionLabelText(*piece.labels, v.Whole(piece.k));
      break;
  }
  return text;
}

}  // namespace

// Both returns start with a blank, and DescriptionPieceText cuts the first character unseen. A
// result without it would lose its first digit or its minus sign.
std::string FormatParameterNumber(double value) {
  if (!(std::fabs(value) >= 0.001)) return " 0";  // also a value that is no number
  return " " + FormatParamNumber(value);
}

const char* CombineModePicture(int mode) {
  // Has to come before the bit test: a negative number such as -1 has its low bits set and would
  // otherwise pass as inactive.
  if (mode < 0 || mode > 255) return "";
  // Tested before the lookup, so an inactive operation shows this picture whatever combination
  // mode the remaining bits hold.
  if (mode & kRelInactive) return kInactiveModePicture;
  return CombineModePictureName(mode);
}

void DescribePropertyLine(const std::string& line, TOperationDescription& d) {
  // Clears a reused description first, so the early return below leaves no text or pictures from
  // the operation described before.
  d = TOperationDescription{};
  const TPropertyKind kind = PropertyKindOfLine(line);
  const TKindDescription* row = FindKindDescriptionRow(kind);
  if (row == nullptr) return;
  std::string rest;
  GetPropertyField(line, PropertyKindKeyword(kind), rest, kPropertyLineMax);
  const TPropertyLineValues values(PropertyLineWords(rest));
  d.kindPicture = row->picture;
  const double mode = values.Whole(row->modeValue);
  // The range is checked while the mode is still a double, as converting a huge value or a NaN to
  // int is undefined. Values from -255 to -1 get through here and are turned away by
  // CombineModePicture.
  d.modePicture = std::fabs(mode) <= 255 ? CombineModePicture(int(mode)) : "";
  // In the -991 row value 7 picks the picture: 1 gives "RelLParab", and 3 gives none.
  if (row->extraValue > 0) d.extraPicture = DescriptionPictureOf(row->extras, values.Whole(row->extraValue));
  for (const TDescriptionPiece& piece : row->pieces) {
    const std::string text = DescriptionPieceText(piece, values);
    if (text.empty()) continue;
    // The blank is added only once there is text in front, so skipped pieces leave neither a
    // leading nor a double blank. In the -980 row, values 2 and 3 of 10 and 20 join with the fixed
    // word to "10 x 20".
    if (!d.text.empty()) d.text += ' ';
    d.text += text;
  }
  // The limit applies to the joined text, so a long name can be cut in the middle and pieces after
  // it can drop out entirely.
  if (d.text.size() > size_t(kOperationTextMax)) d.text.resize(kOperationTextMax);
}

void DescribeReliefOperation(float startZ, TOperationDescription& d) {
  d = TOperationDescription{};
  const int32_t n = DecodeObjectNumberFromZ(startZ);
  // Without a positive object number there is no property line to read, and d stays cleared.
  if (n <= 0) return;
  TPropertyLines buffer;
  ReadObjectPropertyLine(n, buffer);
  DescribePropertyLine(buffer.line, d);
}
