// The relief generator support services: scan progress, boxes and the
// record limit, Bezier cross-profiles, splitting a vector file at its
// marker, and profile names against the project folder.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/record_bytes.h"
#include "view/curves_to_lines.h"

namespace generator_support_test {

namespace {

class GeneratorSupportTest : public relieftest::ReliefFolderTest {};

TEST_F(GeneratorSupportTest, ScanProgressOverAnEmptyRange) {
  float start = 0, factor = 0;
  InitScanProgress(start, factor, 5, 5);
  EXPECT_EQ(factor, 100.0f);
  EXPECT_EQ(UpdateScanProgress(factor, start, 7), 100) << "past the end shows 100";
  BeginGeneratorProgress(start, factor, 10, 0);
  EXPECT_EQ(factor, -10.0f);
  EXPECT_EQ(StepGeneratorProgress(factor, start, 7.5f), 25);
}

TEST_F(GeneratorSupportTest, BoxesAndContourMarkers) {
  std::vector<TVectorRecord> records = {{10, 1, 2, 0}};
  TExtentsPair box{};
  ComputeBoundingBoxWarn(records.data(), 1, box);
  EXPECT_EQ(+box.minCorner.x, 100000.0f);
  EXPECT_EQ(+box.maxCorner.y, -100000.0f);
  records = {{11, 1, 2, 0}, {10, 4, -1, 0}, {10, 3, 3, -10000}, {10, 0, 1, 0}};
  ComputeRecordsBoundingBox(records.data(), 4, box);
  EXPECT_EQ(+box.minCorner.x, 0.0f);
  EXPECT_EQ(+box.minCorner.y, -1.0f);
  EXPECT_EQ(+box.maxCorner.x, 4.0f);
  EXPECT_EQ(+box.maxCorner.y, 3.0f);
  EXPECT_EQ(+records[2].type, 11) << "a pen-up line point starts a contour";
}

// The rectangle around the records stops at the record limit instead of
// writing past the array (both forms).
TEST_F(GeneratorSupportTest, RectangleRecordsRespectTheLimit) {
  TReliefHeader h = relieftest::Header16(4, 4);
  std::vector<TVectorRecord> records(kReliefRecordCapacity);
  TExtentsPair b{{1, 0, 0}, {5, 2, 1}}, a{{1, -1, 0}, {5, 1, 1}};
  int32_t index = -1;
  AppendReliefRectangleRecords(records, 10, index, h, b, a);
  EXPECT_EQ(index, 15);
  EXPECT_EQ(+records[10].type, 11);
  EXPECT_FLOAT_EQ(+records[10].x, -1.0f);
  EXPECT_FLOAT_EQ(+records[12].y, 1.0f + h.stepY);
  Answer("key Enter\nkey Enter\n");
  for (int form = 0; form < 2; ++form) {
    QuietFileError = 0;
    const size_t size = records.size();
    if (form == 0) AppendReliefRectangleRecords(records, kReliefRecordLimit - 4, index, h, b, a);
    else AppendFrameRectangleRecords(records, b, h, kReliefRecordLimit - 4, index);
    EXPECT_EQ(QuietFileError, 1101) << form;
    EXPECT_EQ(index, kReliefRecordLimit - 4) << form;
    EXPECT_EQ(records.size(), size) << form;
  }
  EXPECT_EQ(MessageBoxes(), 2);
  // The box names the limit in the words the other record limits use.
  EXPECT_NE(Transcript().find(GetMessageText(1097, -kMessageTextMax)), std::string::npos) << Transcript();
}

TEST_F(GeneratorSupportTest, BezierCrossProfiles) {
  TVectorRecord p0{}, p1{}, p2{}, p3{};
  TVectorRecord points[kBezierMaxPoints];
  int count = 0;
  float handle = 0;
  int8_t status = 0;
  BuildBezierProfileCurve(kBezierRising, p0, p1, 4, 0, 3, 30, 30, p2, p3, points, count, handle, status);
  EXPECT_EQ(count, 1 + kBezierSamples);
  EXPECT_EQ(status, kBezierStatusMade);
  EXPECT_EQ(+points[0].type, 11);
  EXPECT_FLOAT_EQ(+points[count - 1].x, 3);
  EXPECT_FLOAT_EQ(+points[count - 1].y, 4);
  EXPECT_FLOAT_EQ(handle, std::sqrt(16.0f + 9.0f) / 3);

  BuildBezierProfileCurve(kBezierFallingToStep, p0, p1, 4, 1, 3, 10, 20, p2, p3, points, count, handle, status);
  EXPECT_EQ(count, 1 + kBezierSamples + 1);
  EXPECT_EQ(status, kBezierStatusMade);
  EXPECT_FLOAT_EQ(+points[count - 2].y, 1) << "the curve ends on the step";
  EXPECT_FLOAT_EQ(+points[count - 1].x, 3);
  EXPECT_FLOAT_EQ(+points[count - 1].y, 0);

  // A falling curve after a flat top (length s) stays between the top and 0
  // and runs on to its end without swinging back, also after a long top.
  const struct {
    float height, top, width, angle1, angle2;
  } falling[] = {{5, 0, 20, -45, 45}, {5, 2, 20, -30, 60}, {5, 8, 20, -45, 45}, {4, 17, 20, 0, 0},
                 {10, 19, 20, -10, 10}, {2, 50, 60, -90, 90}};
  for (const auto& f : falling) {
    SCOPED_TRACE(f.top);
    BuildBezierProfileCurve(kBezierFallingAfterFlat, p0, p1, f.height, f.top, f.width, f.angle1, f.angle2, p2, p3,
                            points, count, handle, status);
    ASSERT_EQ(status, kBezierStatusMade);
    ASSERT_EQ(count, (f.top > 0 ? 2 : 1) + kBezierSamples);
    EXPECT_FLOAT_EQ(+points[count - 1].x, f.width);
    EXPECT_FLOAT_EQ(+points[count - 1].y, 0);
    for (int i = 1; i < count; ++i) {
      EXPECT_GE(points[i].x, points[i - 1].x - 1e-4f) << i;
      EXPECT_LE(points[i].y, points[i - 1].y + 1e-4f) << i;
      EXPECT_LE(+points[i].x, f.width + 1e-4f) << i;
      EXPECT_GE(+points[i].y, -1e-4f) << i;
    }
  }

  BuildBezierProfileCurve(7, p0, p1, 4, 1, 3, 10, 20, p2, p3, points, count, handle, status);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, kBezierStatusNone);
}

TEST_F(GeneratorSupportTest, SplitAtTheMarker) {
  const std::vector<TVectorRecord> whole = {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1, 1, -10000}, {10, 2, 2, 0}};
  ASSERT_TRUE(WriteVectorRecords("A.TMP", whole.data(), whole.size(), false));
  SplitVectorFileAtMarker("A.TMP", "B.TMP");
  std::vector<TVectorRecord> a, b;
  ReadVectorRecords("A.TMP", -1, a);
  EXPECT_EQ(a.size(), whole.size()) << "without a marker the file stays whole";
  EXPECT_TRUE(Exists("B.TMP"));
  EXPECT_EQ(Get("B.TMP").size(), 0u);

  std::vector<TVectorRecord> marked = whole;
  marked.push_back({10, 5, 5, -10001});
  marked.push_back({10, 6, 5, 0});
  ASSERT_TRUE(WriteVectorRecords("A.TMP", marked.data(), marked.size(), false));
  SplitVectorFileAtMarker("A.TMP", "B.TMP");
  ReadVectorRecords("A.TMP", -1, a);
  ReadVectorRecords("B.TMP", -1, b);
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(+b[0].type, 11);
  EXPECT_EQ(+b[0].z, 0.0f);
  EXPECT_EQ(+b[1].x, 6.0f);
}

// A second part joined behind the store comes off again whole: its
// first record marks it, its contour starts come back as starts.
TEST_F(GeneratorSupportTest, JoinedSecondPartSplitsOffAgain) {
  const std::vector<TVectorRecord> first = {{11, 0, 0, 7}, {10, 4, 0, 0}, {10, 4, 4, 0}, {10, 0, 0, 0}};
  const std::vector<TVectorRecord> second = {{11, 1, 1, 0}, {12, 1, 1, 2}, {12, 3, 1, 3},
                                             {11, 1, 3, 0}, {12, 1, 3, 4}, {12, 3, 3, 5}};
  ASSERT_TRUE(WriteVectorRecords(kVectorStoreName, first.data(), first.size(), false));
  ASSERT_TRUE(WriteVectorRecords("B.TMP", second.data(), second.size(), false));
  AppendVectorFileAsContour(kVectorStoreName, "B.TMP");
  std::vector<TVectorRecord> joined, a, b;
  ReadVectorRecords(kVectorStoreName, -1, joined);
  ASSERT_EQ(joined.size(), first.size() + second.size());
  EXPECT_EQ(+joined[4].type, 10);
  EXPECT_EQ(+joined[4].z, -10001.0f) << "the second part's mark";
  EXPECT_EQ(+joined[7].type, 10);
  EXPECT_EQ(+joined[7].z, -10000.0f) << "a later start joins as a pen-up point";
  SplitVectorFileAtMarker(kVectorStoreName, "B.TMP");
  ReadVectorRecords(kVectorStoreName, -1, a);
  ReadVectorRecords("B.TMP", -1, b);
  EXPECT_EQ(Get(kVectorStoreName),
            torvtest::RecordFileBytes(first));
  EXPECT_EQ(Get("B.TMP"),
            torvtest::RecordFileBytes(second));
}

// The store with its curves as the conversion's points, up to a limit: the
// first points of the whole conversion, also where they need records past
// the limit (the Bezier's end); a store without curves within the limit as
// it stands; a quiet error word left from before fails nothing.
TEST_F(GeneratorSupportTest, RecordsAsLinesUpToALimit) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> store = {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0}, {14, 2, 4, 0},
                                            {15, 6, 4, 0}, {16, 6, 0, 0}, {10, 8, 0, 0}};
  ASSERT_TRUE(WriteVectorRecords(kVectorStoreName, store.data(), store.size(), false));
  const std::vector<TVectorRecord> whole = ConvertRecordsToLines(store);
  ASSERT_GT(whole.size(), store.size());
  const struct {
    int64_t limit;
    std::vector<TVectorRecord> want;
  } cases[] = {{-1, whole},
               {100, whole},
               {5, std::vector<TVectorRecord>(whole.begin(), whole.begin() + 5)},
               {3, std::vector<TVectorRecord>(store.begin(), store.begin() + 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    QuietFileError = 1;
    std::vector<TVectorRecord> records;
    EXPECT_TRUE(ReadRecordsAsLines(kVectorStoreName, c.limit, records));
    QuietFileError = 0;
    EXPECT_EQ(torvtest::RecordFileBytes(records), torvtest::RecordFileBytes(c.want));
  }
  // Within the limit of 5 the curve already leaves the line: its points rise.
  EXPECT_EQ(+whole[3].type, 10);
  EXPECT_GT(+whole[3].y, 0.0f);
  EXPECT_GT(+whole[4].y, +whole[3].y);
}

TEST_F(GeneratorSupportTest, ProjectCurveNames) {
  Answer("key Enter\n");
  std::string name = "PROFIL";
  ResolveProjectCurveFile(name, 255);
  EXPECT_EQ(name, "");
  EXPECT_NE(Transcript().find("nicht gefunden!"), std::string::npos) << Transcript();
  name = "PROFIL.LG1";
  ResolveProjectCurveFile(name, 255);
  EXPECT_EQ(name, ProjectFolder() + "PROFIL.LG1") << "a bare name always resolves into the project";
  std::string stripped = ProjectFolder() + "KURVE.LG1";
  StripProjectFolder(stripped, 255);
  EXPECT_EQ(stripped, "KURVE.LG1");
  stripped = "KURVE";
  StripProjectFolder(stripped, 255);
  EXPECT_EQ(stripped, ".PLI");
}

}  // namespace

}  // namespace generator_support_test
