// The ten parameter records of the texture and insertion operations: each
// line's values in their order (a record of distinct values written, the
// line compared, read back whole), the readers' defaults and their range
// checks.
#include "relief/operations/texture_operation_params.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "frame/math_constants.h"
#include "relief/operations/operation_params.h"
#include "relief_operations/operation_test_support.h"

namespace texture_operation_params_test {

namespace {

using TextureParams = optest::OperationTest;

// A record written for object 1, its line, and whether it reads back whole.
struct TLineCase {
  // The expected line without its "#000001" header and without its line break; the loop at the end
  // of the test adds both before it compares.
  const char* line;
  // Takes no arguments: the record to write is captured by reference, so it must outlive the case.
  std::function<bool()> write;
  std::function<bool()> readsBack;  // true when the record read equals the one written
};

// Compares raw bytes, which lets one function serve both point records and the value groups inside
// a record. It is stricter than ==: 0 and -0 differ, and padding bytes would count too.
template <typename T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One table drives all ten kinds: write a record, compare the whole store with the expected text,
// then read it into a fresh record and compare field by field. A swap of two unequal values in the
// writer shows up in the text, one in the reader in the fields.
TEST_F(TextureParams, EachLineHoldsItsValuesInOrder) {
  TReliefInsertParams relief;
  relief.fileName = "Teil 1.HRL";
  relief.position = {kRecLinePoint, 10, 20.5f, -3};
  relief.scale = {kRecLinePoint, 2, 0.5f, 1.25f};
  // The record holds radians and the line degrees, so the writer has to turn this back into the
  // 30.000 expected below.
  relief.angle = float(30 * kDegree);
  relief.mode = 5;
  TGridParams grid{"G.PLI", {7, 8, 9, 10}, 11, 1.5f, 1, 2};
  TLineEngravingParams engraving{"L.PLI", 0, 6, 0.75f, 2};
  TMasonryParams masonry{"M.PLI", {4, 3, 2}, 1, 1, 7};
  TSandParams sand{0.5f, 0.3f, 12, 8};
  TOrnamentPointParams ornament{2.5f, 4, 20, "O.PLI", -1};
  TSegmentAreaParams segment{"S.PLI", 2, 1, 0.25f, 1};
  // The braces hold the three inputs, which stand in the middle of the line as 7 11 40, between
  // the mode 4 and the form 2.
  TSurfaceEffectParams effect{0.5f, -1, 4, {7, 11, 40}, 2, 1};
  TCordParams cord{"K.PLI", 40, -30, 15, 0.5f, 2};
  TChainParams chain{4, 2.5f, 0.7f, 0.4f, 3, 2, 0.1f, 4, 129};

  // The lambdas capture the records above by reference, so those must stay unchanged until the
  // loop has run. Number formats differ by kind: LINGRA and FLAE3D lines carry the shortest form
  // (0.75, -1), the others three decimals (0.750, -1.000).
  const TLineCase cases[] = {
      {"RELIEF \"Teil 1.HRL\" 10.000 20.500 -3.000 2.000 0.500 1.250 30.000 5.000",
       [&] { return WriteReliefInsertParams(kVectorStoreName, relief); },
       [&] {
         TReliefInsertParams r;
         ReadReliefInsertParams(1, r);
         // The angle alone gets a tolerance, because it passes from radians to degrees, through
         // text and back to radians, and may lose its last bits on the way.
         return r.fileName == relief.fileName && Same(r.position, relief.position) && Same(r.scale, relief.scale) &&
                std::fabs(r.angle - relief.angle) < 1e-6f && r.mode == relief.mode;
       }},
      {"GITTER \"G.PLI\" 7.000 8.000 9.000 10.000 11.000 1.500 1.000 2.000", [&] { return WriteGridParams(kVectorStoreName, grid); },
       [&] {
         TGridParams r;
         ReadGridParams(1, r);
         return r.profileName == grid.profileName && Same(r.values, grid.values) && r.value5 == grid.value5 &&
                r.lowerLimit == grid.lowerLimit && r.endShape == grid.endShape && r.mode == grid.mode;
       }},
      {"LINGRA \"L.PLI\" 0 6 0.75 2", [&] { return WriteLineEngravingParams(kVectorStoreName, engraving); },
       [&] {
         TLineEngravingParams r;
         ReadLineEngravingParams(1, r);
         return r.profileName == engraving.profileName && r.endShape == engraving.endShape &&
                r.mode == engraving.mode && r.lowerLimit == engraving.lowerLimit && r.lineKind == engraving.lineKind;
       }},
      {"RMAUER \"M.PLI\" 4.000 3.000 2.000 1.000 1.000 7.000", [&] { return WriteMasonryParams(kVectorStoreName, masonry); },
       [&] {
         TMasonryParams r;
         ReadMasonryParams(1, r);
         return r.profileName == masonry.profileName && Same(r.values, masonry.values) &&
                r.lowerLimit == masonry.lowerLimit && r.endShape == masonry.endShape && r.mode == masonry.mode;
       }},
      {"SAND__ 0.500 0.300 12.000 8.000", [&] { return WriteSandParams(kVectorStoreName, sand); },
       [&] {
         TSandParams r;
         ReadSandParams(1, r);
         // Exact comparison works even for 0.3, which has no exact binary form: the text 0.300
         // leads back to the same nearest float.
         return r.lowerLimit == sand.lowerLimit && r.scatterHeight == sand.scatterHeight &&
                r.scatterDensity == sand.scatterDensity && r.mode == sand.mode;
       }},
      {"ORNPKT 2.500 4.000 20.000 \"O.PLI\" -1.000", [&] { return WriteOrnamentPointParams(kVectorStoreName, ornament); },
       [&] {
         TOrnamentPointParams r;
         ReadOrnamentPointParams(1, r);
         return r.size == ornament.size && r.shape == ornament.shape && r.mode == ornament.mode &&
                r.profileName == ornament.profileName && r.lowerLimit == ornament.lowerLimit;
       }},
      {"STREKA \"S.PLI\" 2.000 1.000 0.250 1.000", [&] { return WriteSegmentAreaParams(kVectorStoreName, segment); },
       [&] {
         TSegmentAreaParams r;
         ReadSegmentAreaParams(1, r);
         return r.profileName == segment.profileName && r.flag == segment.flag && r.mode == segment.mode &&
                r.lowerLimit == segment.lowerLimit && r.fill == segment.fill;
       }},
      {"FLAE3D 0.5 -1 4 7 11 40 2 1", [&] { return WriteSurfaceEffectParams(kVectorStoreName, effect); },
       [&] {
         TSurfaceEffectParams r;
         ReadSurfaceEffectParams(1, r);
         return r.zScale == effect.zScale && r.lowerLimit == effect.lowerLimit && r.mode == effect.mode &&
                Same(r.inputs, effect.inputs) && r.form == effect.form && r.position == effect.position;
       }},
      {"KORDEL \"K.PLI\" 40.000 -30.000 15.000 0.500 2.000", [&] { return WriteCordParams(kVectorStoreName, cord); },
       [&] {
         TCordParams r;
         ReadCordParams(1, r);
         return r.profileName == cord.profileName && r.crossGradient == cord.crossGradient &&
                r.crossDistance == cord.crossDistance && r.crossAngle == cord.crossAngle &&
                r.lowerLimit == cord.lowerLimit && r.mode == cord.mode;
       }},
      {"RKETTE 4.000 2.500 0.700 0.400 3.000 2.000 0.100 4.000 129.000", [&] { return WriteChainParams(kVectorStoreName, chain); },
       [&] {
         TChainParams r;
         ReadChainParams(1, r);
         return r.linkRadius == chain.linkRadius && r.linkLength == chain.linkLength &&
                r.linkStrength == chain.linkStrength && r.middlePart == chain.middlePart &&
                r.linkJoining == chain.linkJoining && r.equalising == chain.equalising &&
                r.lowerLimit == chain.lowerLimit && r.mode == chain.mode && r.chainType == chain.chainType;
       }},
  };
  for (const TLineCase& c : cases) {
    // The expected text is the entire store, so nothing of the previous case may remain in it.
    PutStore("");
    PutChain();
    // A failed write ends the test here, since the two checks below would then only judge an empty
    // or stale store.
    ASSERT_TRUE(c.write()) << c.line;
    EXPECT_EQ(Store(), std::string("#000001\r\n") + c.line + "\r\n");
    // Reads the store that the write above has just filled, so this order must stay. The readers
    // name object 1 themselves, while the writers get just the store's name.
    EXPECT_TRUE(c.readsBack()) << c.line;
  }
}

// What matters of the defaults: the profiles and modes the kinds start with,
// and the insertion's records typed 0.
TEST_F(TextureParams, ReadersWithoutALineFillTheirDefaults) {
  // Object 1 exists but has a line of another kind only, so the readers find the object and still
  // have to fall back to their defaults.
  PutStore("#000001\r\nBOHRUN 1\r\n");
  TReliefInsertParams relief;
  // Stale values go in first, to show that the reader overwrites them instead of leaving the
  // record as it was.
  relief.fileName = "old";
  relief.mode = 0;
  ReadReliefInsertParams(1, relief);
  EXPECT_EQ(relief.fileName, "");
  EXPECT_EQ(relief.mode, 4);
  // Type 0 marks a position and scale that came from no line; after a real line both are
  // kRecLinePoint, as the next test checks.
  EXPECT_EQ(relief.position.type, 0);
  EXPECT_EQ(relief.scale.type, 0);
  // Checks the three factors together: the neutral scale 1, 1, 1 has the product 1, and a single
  // factor left at 0 would make it 0.
  EXPECT_EQ(float(relief.scale.x) * float(relief.scale.y) * float(relief.scale.z), 1);
  EXPECT_EQ(float(relief.position.x), 0);
  EXPECT_EQ(relief.angle, 0);

  TGridParams grid;
  // Cleared so that the name expected below can come from the reader alone, not from the record's
  // own initial value.
  grid.profileName.clear();
  ReadGridParams(1, grid);
  EXPECT_EQ(grid.profileName, "#Rad003.000");
  EXPECT_EQ(grid.mode, 4);
  TMasonryParams masonry;
  masonry.profileName.clear();
  ReadMasonryParams(1, masonry);
  EXPECT_EQ(masonry.profileName, "#Rad004.000");

  TSurfaceEffectParams effect;
  // A mode that is not the default, so the 0 below must have been set by the reader; the chain's 9
  // serves the same purpose.
  effect.mode = 9;
  ReadSurfaceEffectParams(1, effect);
  EXPECT_EQ(effect.mode, 0) << "copy";
  EXPECT_EQ(effect.inputs[2], 35);
  TChainParams chain;
  chain.mode = 9;
  ReadChainParams(1, chain);
  EXPECT_EQ(chain.mode, 1) << "maximum";

  TLineEngravingParams engraving;
  ReadLineEngravingParams(1, engraving);
  TOrnamentPointParams ornament;
  ReadOrnamentPointParams(1, ornament);
  TSegmentAreaParams segment;
  ReadSegmentAreaParams(1, segment);
  TCordParams cord;
  ReadCordParams(1, cord);
  TSandParams sand;
  ReadSandParams(1, sand);
  // These five kinds share the default mode 4. The braced list compiles only while their mode
  // fields have one common type.
  for (uint8_t mode : {engraving.mode, ornament.mode, segment.mode, cord.mode, sand.mode}) EXPECT_EQ(mode, 4);
}

// Reads 90 degrees as pi/2 in radians, then writes the record again and expects 90.000.
TEST_F(TextureParams, InsertionAngleInDegreesOnTheLine) {
  PutStore("#000001\r\nRELIEF \"R.HRL\" 1 2 3 1 1 1 90 2\r\n");
  TReliefInsertParams p;
  ReadReliefInsertParams(1, p);
  EXPECT_EQ(p.angle, 1.5707964f);
  EXPECT_EQ(p.position.type, kRecLinePoint);
  EXPECT_EQ(p.scale.type, kRecLinePoint);
  PutChain(-1001);
  ASSERT_TRUE(WriteReliefInsertParams(kVectorStoreName, p));
  // The store was not emptied before the write, so the single RELIEF line shows that the old line
  // was replaced and not joined by a second one. The bare integers come back with three decimals.
  EXPECT_EQ(Store(), "#000001\r\nRELIEF \"R.HRL\" 1.000 2.000 3.000 1.000 1.000 1.000 90.000 2.000\r\n");
  // The name is cut to the caller's length.
  ReadReliefInsertParams(1, p, 3);
  EXPECT_EQ(p.fileName, "R.H");
}

// A value outside its field's range becomes a default and is not wrapped into the byte: shape 300
// gives 0, where wrapping would give 44, and insertion mode -1 gives 4, not 255. Limits differ by
// field: the insertion refuses mode 255 but the grid takes it and refuses 256, while an effect
// input keeps 256. A fraction is brought to a whole number, 6.4 to 6.
TEST_F(TextureParams, ModeAndByteRanges) {
  const struct {
    const char* line;
    // An int, so that byte fields and the signed chain type, down to -32766, can share one table.
    int expected;
    // A plain function pointer, so the lambdas below cannot capture; each makes its own record and
    // returns the one field under test.
    int (*read)();
  } cases[] = {
      {"RELIEF \"\" 0 0 0 1 1 1 0 255", 4, [] { TReliefInsertParams p; ReadReliefInsertParams(1, p); return int(p.mode); }},
      {"RELIEF \"\" 0 0 0 1 1 1 0 254", 254, [] { TReliefInsertParams p; ReadReliefInsertParams(1, p); return int(p.mode); }},
      {"RELIEF \"\" 0 0 0 1 1 1 0 -1", 4, [] { TReliefInsertParams p; ReadReliefInsertParams(1, p); return int(p.mode); }},
      {"RELIEF \"\" 0 0 0 1 1 1 0 132", 132, [] { TReliefInsertParams p; ReadReliefInsertParams(1, p); return int(p.mode); }},
      {"GITTER \"\" 1 2 3 4 5 6 7 255", 255, [] { TGridParams p; ReadGridParams(1, p); return int(p.mode); }},
      {"GITTER \"\" 1 2 3 4 5 6 7 256", 4, [] { TGridParams p; ReadGridParams(1, p); return int(p.mode); }},
      {"GITTER \"\" 1 2 3 4 300 6 7 1", 0, [] { TGridParams p; ReadGridParams(1, p); return int(p.value5); }},
      {"ORNPKT 2 300 4", 0, [] { TOrnamentPointParams p; ReadOrnamentPointParams(1, p); return int(p.shape); }},
      {"ORNPKT 2 6.4 4", 6, [] { TOrnamentPointParams p; ReadOrnamentPointParams(1, p); return int(p.shape); }},
      {"LINGRA \"\" 1 300", 0, [] { TLineEngravingParams p; ReadLineEngravingParams(1, p); return int(p.mode); }},
      {"FLAE3D 1 1 0 256 3", 256, [] { TSurfaceEffectParams p; ReadSurfaceEffectParams(1, p); return int(p.inputs[0]); }},
      {"FLAE3D 1 1 0 1 1 1 300 1", 0, [] { TSurfaceEffectParams p; ReadSurfaceEffectParams(1, p); return int(p.form); }},
      {"RKETTE 1 1 1 1 1 1 0 1 32767", 0, [] { TChainParams p; ReadChainParams(1, p); return int(p.chainType); }},
      {"RKETTE 1 1 1 1 1 1 0 1 -32766", -32766, [] { TChainParams p; ReadChainParams(1, p); return int(p.chainType); }},
  };
  for (const auto& c : cases) {
    // Replaces the whole store, so a case cannot pick up the line of the one before.
    PutStore(std::string("#000001\r\n") + c.line + "\r\n");
    EXPECT_EQ(c.read(), c.expected) << c.line;
  }
}

}  // namespace

}  // namespace texture_operation_params_test
