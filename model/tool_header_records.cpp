// The tool header records 150-158 of a path block.
#include "model/tool_header_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Translates one tool between its TToolRecord and the run of records that carries it in a path
// block. Reading takes one record at a time and fills just the fields that record holds, so a tool
// is complete only after its records have been applied in order. Writing fills eight records at
// once. BuildToolHeaderBlock zeroes a whole block, sets the frame records round those eight and
// adds the value the encoder leaves open.
constexpr size_t kNamePieceChars = 10;

std::string NameOf(const TToolRecord& tool) {
  // Byte 0 holds the length and the text starts at byte 1; the cap keeps an oversized length byte
  // from reading past the field.
  const size_t length = std::min<size_t>(tool.name[0], kToolNameMax);
  return std::string(reinterpret_cast<const char*>(&tool.name[1]), length);
}

void SetNameOf(TToolRecord& tool, const std::string& name) {
  const size_t length = std::min<size_t>(name.size(), kToolNameMax);
  // Cleared first so that a shorter name leaves no characters of a longer one behind it.
  std::memset(tool.name, 0, sizeof tool.name);
  tool.name[0] = static_cast<uint8_t>(length);
  std::memcpy(&tool.name[1], name.data(), length);
}

// Bytes 1-12 of a name record: length 11, ten characters of the
// blank-padded name from first, a zero byte.
void PutNamePiece(TVectorRecord& record, const std::string& name, size_t first) {
  // The 22 added blanks make index first + i valid for both pieces, up to 19, even when the name
  // is empty.
  const std::string padded = name + std::string(2 * kNamePieceChars + 2, ' ');
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
  bytes[1] = 11;
  for (size_t i = 0; i < kNamePieceChars; ++i) bytes[2 + i] = static_cast<uint8_t>(padded[first + i]);
  bytes[12] = 0;
}

// The first ten characters of a name record's length-prefixed text.
std::string NamePieceOf(const TVectorRecord& record) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
  const size_t length = std::min<size_t>(bytes[1], kNamePieceChars);
  return std::string(reinterpret_cast<const char*>(bytes + 2), length);
}

}  // namespace

int16_t ChangeStationOfValue(float value) {
  if (!std::isfinite(value)) return 0;
  // nearbyint rounds halves to even; the clamp keeps the conversion defined.
  const double rounded = std::nearbyint(std::clamp(double(value), -32768.0, 32767.0));
  // The nearest even whole number wins a tie: 2.5 gives 2 and 3.5 gives 4, while 40000 was already
  // held to 32767.
  return static_cast<int16_t>(rounded);
}

float ChangeStationValue(int16_t station) { return static_cast<float>(station); }

uint8_t BlockKindOfValue(float value) {
  // Written as a negated range test so that not a number fails it too. A value such as 255.7
  // passes, rounds to 256 and is then held to 255.
  if (!(value >= 0.0f && value < 256.0f)) return 0;
  return static_cast<uint8_t>(std::min(std::nearbyint(double(value)), 255.0));
}

void ReadToolHeaderRecord(const TVectorRecord& record, TToolRecord& tool) {
  switch (record.type) {
    case kRecTool1:
      tool.shankRadius = record.x;
      tool.tipRadius = record.y;
      tool.angle = record.z;
      break;
    case kRecToolColour:
      tool.ballRadius = record.x;
      tool.colorNumber = RgbToColorIndex(uint32_t(GetRecordZInt(record)));
      break;
    case kRecToolName1:
      SetNameOf(tool, NamePieceOf(record));
      break;
    case kRecToolName2:
      // Appends to the name already in the tool, so record 152 must be applied before 153; 152
      // replaces the name and so starts it afresh.
      SetNameOf(tool, NameOf(tool) + NamePieceOf(record));
      break;
    case kRecTool6:
      tool.switch132 = BlockKindOfValue(record.x);
      tool.feedZ = record.z;
      break;
    case kRecToolFeed:
      tool.feedXY = record.x;
      tool.plungeDepth = record.y;
      tool.clearanceHeight = record.z;
      break;
    case kRecTool8:
      tool.spindleSpeed = record.x;
      tool.toolLifePath = record.y;
      tool.changeStation = ChangeStationOfValue(record.z);
      tool.radiusLimited = 0;
      break;
    default:
      break;
  }
}

void EncodeToolHeaderRecords(const TToolRecord& tool, TVectorRecord* records) {
  // The types are consecutive, so records[k] has type 150 + k and records[5] below is record 155.
  for (int k = 0; k < kToolHeaderRecordCount; ++k) records[k].type = static_cast<uint8_t>(kRecTool1 + k);
  records[0].x = tool.shankRadius;
  records[0].y = tool.tipRadius;
  records[0].z = tool.angle;
  records[1].x = tool.ballRadius;
  records[1].y = 0.0f;
  SetRecordZInt(records[1], static_cast<int32_t>(GetColorNumberRgb(tool.colorNumber)));
  const std::string name = NameOf(tool);
  PutNamePiece(records[2], name, 0);
  PutNamePiece(records[3], name, kNamePieceChars);
  records[5].z = tool.feedZ;
  records[6].x = tool.feedXY;
  records[6].y = tool.plungeDepth;
  records[6].z = tool.clearanceHeight;
  records[7].x = tool.spindleSpeed;
  records[7].y = tool.toolLifePath;
  records[7].z = ChangeStationValue(tool.changeStation);
}

void BuildToolHeaderBlock(int32_t layer, const TToolRecord& tool, TToolPathHeader& out, float v) {
  TVectorRecord* r = out.records;
  // Needed because the encoder does not touch record 154 or the x and y of record 155, which would
  // otherwise keep old bytes.
  for (TVectorRecord& record : out.records) ZeroVectorRecord(record);
  r[0].type = kRecMinCorner;
  SetRecordZInt(r[0], 1);
  r[1].type = kRecMaxCorner;
  r[2] = TVectorRecord{kRecPathFactor, 1.0f, 0.0f, 0.0f};
  r[3] = TVectorRecord{kRecPathLayer, 1.0f, 0.0f, 0.0f};
  SetRecordZInt(r[3], layer);
  EncodeToolHeaderRecords(tool, &r[4]);
  // The tool's records start at r[4], so record 155 is r[4 + 5].
  r[9].x = v;  // the block kind code
  r[12].type = kRecPathEnd;
}
