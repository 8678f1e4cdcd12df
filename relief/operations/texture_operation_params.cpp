// Parameter records of the texture and insertion operations: one slot list
// per kind, in line order, used by its writer and its reader alike.
#include "relief/operations/texture_operation_params.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "relief/operations/operation_params.h"

namespace {

// Writes the settings of the texture and insertion operations to property lines and reads them
// back. A slot function per kind ties the record's fields to their places in the line, and
// WriteRecord and ReadRecord pass that same list to WriteParamSlots and ReadParamSlots, so both
// directions agree. Slots point into the record they were made from, which must outlive the call.
// The relief insertion differs: its text is put together by hand and read through slots into
// TInsertLineNumbers. Moving a slot changes how lines already stored are read.
const char* Keyword(TPropertyKind kind) {
  const char* keyword = PropertyKindKeyword(kind);
  assert(std::strlen(keyword) == 6);
  return keyword;
}

// The relief insertion's numbers as the line holds them: its packed vector
// records give no aligned floats to point at, and its angle is in degrees.
struct TInsertLineNumbers {
  // The start values describe an insert that is not moved, scaled or turned.
  float position[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float degrees = 0;
};

// Name and mode go straight into p, the other numbers into v, which the reader must carry over
// afterwards. The order has to match BuildReliefInsertText, which does not use this list.
std::array<TParamSlot, 9> ReliefInsertSlots(TReliefInsertParams& p, TInsertLineNumbers& v, int16_t maxNameLength) {
  return {TextSlot(p.fileName, maxNameLength),
          RealSlot(v.position[0]), RealSlot(v.position[1]), RealSlot(v.position[2]),
          RealSlot(v.scale[0]), RealSlot(v.scale[1]), RealSlot(v.scale[2]),
          RealSlot(v.degrees), ModeSlot(p.mode, 254)};
}

// The count stands in the return type and in WithThreeDecimals; both change when a slot is added.
std::array<TParamSlot, 9> GridSlots(TGridParams& p) {
  return WithThreeDecimals<9>({TextSlot(p.profileName), RealSlot(p.values[0]), RealSlot(p.values[1]),
                               RealSlot(p.values[2]), RealSlot(p.values[3]), ByteSlot(p.value5), RealSlot(p.lowerLimit),
                               ByteSlot(p.endShape), ModeSlot(p.mode, 255)});
}

// Here the mode comes before the lower limit, the reverse of the grid's order.
std::array<TParamSlot, 5> LineEngravingSlots(TLineEngravingParams& p) {
  return {TextSlot(p.profileName), ByteSlot(p.endShape), ModeSlot(p.mode), RealSlot(p.lowerLimit),
          ByteSlot(p.lineKind)};
}

std::array<TParamSlot, 7> MasonrySlots(TMasonryParams& p) {
  return WithThreeDecimals<7>({TextSlot(p.profileName), RealSlot(p.values[0]), RealSlot(p.values[1]),
                               RealSlot(p.values[2]), RealSlot(p.lowerLimit), ByteSlot(p.endShape), ModeSlot(p.mode)});
}

std::array<TParamSlot, 4> SandSlots(TSandParams& p) {
  return WithThreeDecimals<4>(
      {RealSlot(p.lowerLimit), RealSlot(p.scatterHeight), RealSlot(p.scatterDensity), ModeSlot(p.mode)});
}

// The profile name is the fourth value here, not the first as in the other kinds that have one.
std::array<TParamSlot, 5> OrnamentPointSlots(TOrnamentPointParams& p) {
  return WithThreeDecimals<5>(
      {RealSlot(p.size), ByteSlot(p.shape), ModeSlot(p.mode), TextSlot(p.profileName), RealSlot(p.lowerLimit)});
}

std::array<TParamSlot, 5> SegmentAreaSlots(TSegmentAreaParams& p) {
  return WithThreeDecimals<5>(
      {TextSlot(p.profileName), ByteSlot(p.flag), ModeSlot(p.mode), RealSlot(p.lowerLimit), ByteSlot(p.fill)});
}

std::array<TParamSlot, 8> SurfaceEffectSlots(TSurfaceEffectParams& p) {
  // H and the two angles are numbers: a byte would turn an angle of -30
  // or a height of 0.5 into 0 or 1.
  return {RealSlot(p.zScale),     RealSlot(p.lowerLimit), ModeSlot(p.mode),    RealSlot(p.inputs[0]),
          RealSlot(p.inputs[1]),  RealSlot(p.inputs[2]),  ByteSlot(p.form),    ByteSlot(p.position)};
}

std::array<TParamSlot, 6> CordSlots(TCordParams& p) {
  return WithThreeDecimals<6>({TextSlot(p.profileName), RealSlot(p.crossGradient), RealSlot(p.crossDistance),
                               RealSlot(p.crossAngle), RealSlot(p.lowerLimit), ModeSlot(p.mode)});
}

// Joining, equalising and chain type use integer slots, and the chain type stands behind the mode,
// so the mode does not end this line.
std::array<TParamSlot, 9> ChainSlots(TChainParams& p) {
  return WithThreeDecimals<9>({RealSlot(p.linkRadius), RealSlot(p.linkLength), RealSlot(p.linkStrength),
                               RealSlot(p.middlePart), IntegerSlot(p.linkJoining), IntegerSlot(p.equalising),
                               RealSlot(p.lowerLimit), ModeSlot(p.mode), IntegerSlot(p.chainType)});
}

// Writer and reader of a kind whose record is its slots alone.
template <typename TRecord, typename TSlots>
bool WriteRecord(const std::string& vectorFile, TPropertyKind kind, const TRecord& p, TSlots slotsOf) {
  // The slot functions take a changeable record because the reader fills it through them; the copy
  // lets the writer use them on a const one.
  TRecord copy = p;
  return WriteParamSlots(vectorFile, Keyword(kind), slotsOf(copy));
}

template <typename TRecord, typename TSlots>
void ReadRecord(int32_t n, TPropertyKind kind, TRecord& p, TSlots slotsOf) {
  // Reset first, so nothing from an earlier read stays in p. The result of ReadParamSlots is
  // dropped: callers are not told whether a line was read.
  p = TRecord{};
  ReadParamSlots(n, Keyword(kind), slotsOf(p));
}

}  // namespace

std::string BuildReliefInsertText(const TReliefInsertParams& p) {
  // Every number of this line with its 3 decimals ("4.000"), as stored
  // placements are read elsewhere.
  std::string text = QuoteParamText(p.fileName.substr(0, kPropertyLineMax));
  // The angle is held in radians and stored in degrees, so 1.570796 is written as "90.000". The
  // mode passes through the same format and gets decimals too, 1 becoming "1.000".
  for (double v : {double(p.position.x), double(p.position.y), double(p.position.z), double(p.scale.x),
                   double(p.scale.y), double(p.scale.z), double(p.angle) / kDegree, double(p.mode)})
    text += " " + FormatParamNumberFixed(v);
  return text;
}

// Goes to WriteOperationParams with finished text, since the slot writer would not use this line's
// own number format.
bool WriteReliefInsertParams(const std::string& vectorFile, const TReliefInsertParams& p) {
  return WriteOperationParams(vectorFile, Keyword(kKindReliefInsert), BuildReliefInsertText(p));
}

void ReadReliefInsertParams(int32_t n, TReliefInsertParams& p, int16_t maxNameLength) {
  p = TReliefInsertParams{};
  TInsertLineNumbers v;
  // On failure the position, scale and angle keep the defaults set above, and the numbers in v are
  // dropped.
  if (!ReadParamSlots(n, Keyword(kKindReliefInsert), ReliefInsertSlots(p, v, maxNameLength))) return;
  // The packed records are built whole from the plain floats, as no slot can point into them.
  p.position = TVectorRecord{kRecLinePoint, v.position[0], v.position[1], v.position[2]};
  p.scale = TVectorRecord{kRecLinePoint, v.scale[0], v.scale[1], v.scale[2]};
  p.angle = float(double(v.degrees) * kDegree);
}

namespace {

// The grid and the masonry store an empty profile name as "leer".
constexpr const char* kEmptyPatternProfile = "leer";

template <typename TRecord>
TRecord WithStoredProfileName(const TRecord& p) {
  TRecord stored = p;
  if (stored.profileName.empty()) stored.profileName = kEmptyPatternProfile;
  return stored;
}
// The comparison is exact. The word is thereby reserved: a profile really named "leer" comes back
// with an empty name.
template <typename TRecord>
void TakeStoredProfileName(TRecord& p) {
  if (p.profileName == kEmptyPatternProfile) p.profileName.clear();
}

}  // namespace

bool WriteGridParams(const std::string& vectorFile, const TGridParams& p) {
  // The name is replaced before the slots are made, since they point at the record they are given.
  return WriteRecord(vectorFile, kKindGrid, WithStoredProfileName(p), GridSlots);
}
void ReadGridParams(int32_t n, TGridParams& p) {
  ReadRecord(n, kKindGrid, p, GridSlots);
  // Has to follow ReadRecord, which resets the record and then fills in the name to be translated.
  TakeStoredProfileName(p);
}

bool WriteLineEngravingParams(const std::string& vectorFile, const TLineEngravingParams& p) {
  // The profile name goes out as it is; an empty one is not replaced as for the grid and the
  // masonry.
  return WriteRecord(vectorFile, kKindLineEngraving, p, LineEngravingSlots);
}
void ReadLineEngravingParams(int32_t n, TLineEngravingParams& p) {
  ReadRecord(n, kKindLineEngraving, p, LineEngravingSlots);
}

bool WriteMasonryParams(const std::string& vectorFile, const TMasonryParams& p) {
  return WriteRecord(vectorFile, kKindMasonry, WithStoredProfileName(p), MasonrySlots);
}
void ReadMasonryParams(int32_t n, TMasonryParams& p) {
  ReadRecord(n, kKindMasonry, p, MasonrySlots);
  // Undoes the replacement made in WriteMasonryParams, so the rest of the program sees an empty
  // name again.
  TakeStoredProfileName(p);
}

bool WriteSandParams(const std::string& vectorFile, const TSandParams& p) {
  return WriteRecord(vectorFile, kKindSand, p, SandSlots);
}
void ReadSandParams(int32_t n, TSandParams& p) { ReadRecord(n, kKindSand, p, SandSlots); }

bool WriteOrnamentPointParams(const std::string& vectorFile, const TOrnamentPointParams& p) {
  return WriteRecord(vectorFile, kKindOrnamentPoint, p, OrnamentPointSlots);
}
void ReadOrnamentPointParams(int32_t n, TOrnamentPointParams& p) {
  ReadRecord(n, kKindOrnamentPoint, p, OrnamentPointSlots);
}

bool WriteSegmentAreaParams(const std::string& vectorFile, const TSegmentAreaParams& p) {
  return WriteRecord(vectorFile, kKindSegmentArea, p, SegmentAreaSlots);
}
void ReadSegmentAreaParams(int32_t n, TSegmentAreaParams& p) { ReadRecord(n, kKindSegmentArea, p, SegmentAreaSlots); }

bool WriteSurfaceEffectParams(const std::string& vectorFile, const TSurfaceEffectParams& p) {
  // SurfaceEffectSlots has no profile name, so nothing needs translating on the way out or back.
  return WriteRecord(vectorFile, kKindSurfaceEffect, p, SurfaceEffectSlots);
}
void ReadSurfaceEffectParams(int32_t n, TSurfaceEffectParams& p) {
  ReadRecord(n, kKindSurfaceEffect, p, SurfaceEffectSlots);
}

// The cord has a profile name but stores an empty one unchanged, so its reader needs no step after
// ReadRecord.
bool WriteCordParams(const std::string& vectorFile, const TCordParams& p) {
  return WriteRecord(vectorFile, kKindCord, p, CordSlots);
}
void ReadCordParams(int32_t n, TCordParams& p) { ReadRecord(n, kKindCord, p, CordSlots); }

bool WriteChainParams(const std::string& vectorFile, const TChainParams& p) {
  return WriteRecord(vectorFile, kKindChain, p, ChainSlots);
}
// As with the other readers built on ReadRecord, p is overwritten even when nothing can be read,
// so values to be kept must be saved before the call.
void ReadChainParams(int32_t n, TChainParams& p) { ReadRecord(n, kKindChain, p, ChainSlots); }
