// The Baublys laser-engraver files: ".MV3" and ".DIG" written and read back,
// ".3" streams in both flavours. The written bytes are read by an
// independent reader (engraver_readback.py) and compared with goldens.
#include "exchange/dig_file.h"
#include "exchange/dot3_file.h"
#include "exchange/mv3_file.h"
#include "exchange/ascii_vectors.h"
#include "exchange/macro_file.h"
#include "machine/datron_macro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/model_hooks.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "support/program_runner.h"
#include "ui/prompt_strip.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace engraver_files_test {

namespace {

using viewtest::ReadRecordFile;
using viewtest::WriteRecordFile;

// Runs the Python reader on a file in the screen's own folder and returns what it printed. The
// exit code is checked with EXPECT, since ASSERT can't be used in a function that returns a value,
// so after a failed run the caller still compares whatever text came back.
std::string Readback(const uitest::TScreen& screen, const char* kind, const char* name) {
  const torvtest::TContourCheck run = torvtest::RunPythonScript(
      std::string(TORV_SOURCE_DIR) + "/tests/exchange/engraver_readback.py", {kind, (screen.Dir() / name).string()});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  return run.out;
}

std::string Transcript(const uitest::TScreen& screen) { return torvtest::ReadHostFile(screen.Dir() / "transcript.txt"); }

// A closed square of side 10, with its starting corner repeated as the last record. Sizes expected
// further down count on these five records, and the last test takes the first none or one of them
// as a source that is too short.
const std::vector<TVectorRecord> kSquare = {
    {kRecContourStart, 0, 0, 0}, {kRecLinePoint, 10, 0, 0}, {kRecLinePoint, 10, 10, 0}, {kRecLinePoint, 0, 10, 0},
    {kRecLinePoint, 0, 0, 0}};

// --- MV3 ------------------------------------------------------------------------------------

// The export through its dialog (the name typed), the flag of record 0 and
// the prompt it showed.
TEST(EngraverFiles, Mv3IsThreeDimensionalOnlyWithToolDataOrDepths) {
  const struct {
    const char* title;
    std::vector<TVectorRecord> records;
    const char* head;
  } cases[] = {
      {"line points at z 0 and 1", {{11, 0, 0, 0}, {10, 5, 0, 1}, {12, 5, 5, 0}},
       "0 0.0000 0.0000 0.0000\n1 0.0000 0.0000 0.0000\n2 5.0000 5.0000 1.0000\n"},
      {"a tool record", {{11, 0, 0, 0}, {10, 5, 0, 0}, {156, 100, 2, 5}},
       "0 1.0000 0.0000 0.0000\n1 0.0000 0.0000 0.0000\n2 5.0000 0.0000 0.0000\n"},
      {"a depth", {{11, 1, 2, 0}, {12, 5, 3, 2.5f}}, "0 1.0000 0.0000 0.0000\n1 1.0000 2.0000 0.0000\n2 5.0000 3.0000 2.5000\n"},
      {"tool records without points", {{150, 1, 2, 3}, {157, 0, 0, 4}},
       "0 1.0000 0.0000 0.0000\n1 0.0000 0.0000 0.0000\n2 0.0000 0.0000 0.0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    uitest::TScreen screen;
    // The script is set before the export because the export asks for the name while it runs: the
    // path is typed and Enter accepts it.
    screen.UseScript("text " + plat::DosPathOf((screen.Dir() / "OUT.MV3").string()) + "\nkey Enter\n");
    WriteRecordFile("VekAR1.TMP", c.records);
    ExportMv3File("VekAR1.TMP", 2);
    const std::string lines = Readback(screen, "mv3", "OUT.MV3");
    // Compares just the leading lines, so the body of the file is left to the test of body and
    // reimport.
    EXPECT_EQ(lines.substr(0, std::strlen(c.head)), c.head);
  }
}

// The name is asked under the prompt of the file's kind: 557 for a 2D
// drawing, 558 for one with tools or depths (a shot while it asks beside the
// prompt drawn alone; the other kind's prompt differs).
TEST(EngraverFiles, Mv3AsksTheNameUnderThePromptOfItsKind) {
  for (const bool threeD : {false, true}) {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    uitest::TScreen screen;
    const std::filesystem::path shot = screen.Dir() / "asking.png";
    // The shot has to come first in the script, while the prompt is still empty and waiting; after
    // the text and Enter the dialog is over.
    screen.UseScript("shot " + shot.string() + "\ntext " + plat::DosPathOf((screen.Dir() / "OUT.MV3").string()) +
                     "\nkey Enter\n");
    WriteRecordFile("VekAR1.TMP", {{11, 0, 0, 0}, {10, 5, 0, 0}, {12, 5, 5, threeD ? 2.5f : 0.0f}});
    ExportMv3File("VekAR1.TMP", 2);
    const torvtest::TPicture asking = torvtest::ReadPng(shot);
    ASSERT_EQ(asking.error, "");
    // Draws the prompt for the given message on the live screen and counts the pixels of its
    // strip, rows 17 to 31, that differ from the shot. The columns stop at MaxX - 170, so what
    // lies to the right does not count. The mask drops the top byte, leaving 24 bits of colour to
    // compare.
    auto differing = [&](int16_t message) {
      ShowInputPrompt(GetMessageText(message, 29));
      int n = 0;
      for (int y = 17; y <= 31; ++y)
        for (int x = 0; x <= MaxX - 170; ++x) n += asking.At(x, y) != (uitest::TScreen::PixelAt(x, y) & 0xFFFFFF);
      return n;
    };
    EXPECT_EQ(differing(threeD ? kMsgMv3Prompt3D : kMsgMv3Prompt2D), 0);
    // Without this the check for zero could pass for nothing, for example if the compared strip
    // were blank in both pictures.
    EXPECT_GT(differing(threeD ? kMsgMv3Prompt2D : kMsgMv3Prompt3D), 0);
  }
}

TEST(EngraverFiles, Mv3BodyAndItsReimport) {
  uitest::TScreen screen;
  // With 1 as the highest layer, the third group of tool records has to wrap back to layer 0 when
  // the file is read again.
  HighestLayer = 1;
  WriteRecordFile("VekAR1.TMP", {{kRecContourStart, 1, 2, 0.5f},
                                 {kRecLinePoint, 3, 4, 0},
                                 {kRec3DPoint, 5, 6, -2},
                                 {kRecArc, 5, 0, 1},
                                 {kRecTool1, 9, 0.1f, 30},
                                 {kRecToolFeed, 800, 1.5f, 4},
                                 {kRecTool8, 12000, 0, 2},
                                 {kRecTool8, 12000, 0, 2},
                                 {kRecToolFeed, 800, 2.5f, 6},
                                 {kRecTool8, 12000, 0, 3},
                                 {kRecToolFeed, 800, 3.5f, 8}});
  ASSERT_TRUE(WriteMv3File("OUT.MV3", "VekAR1.TMP", true));
  // The box spans z -2 to 0.5, taken from the 3D point and the contour start. The arc leaves no
  // line. Tool records lose their x, and y and z move up: 0.1 and 30 of kRecTool1 become the first
  // two numbers of type 5. Of the two equal kRecTool8 records in a row one is written, as a single
  // type 4 line.
  EXPECT_EQ(Readback(screen, "mv3", "OUT.MV3"),
            "0 1.0000 0.0000 0.0000\n"
            "1 1.0000 2.0000 -2.0000\n"
            "2 5.0000 6.0000 0.5000\n"
            "10 1.0000 2.0000 0.5000\n"
            "11 3.0000 4.0000 0.0000\n"
            "20 5.0000 6.0000 -2.0000\n"
            "5 0.1000 30.0000 0.0000\n"
            "3 1.5000 4.0000 0.0000\n"
            "4 2.0000 0.0000 0.0000\n"
            "3 2.5000 6.0000 0.0000\n"
            "4 3.0000 0.0000 0.0000\n"
            "3 3.5000 8.0000 0.0000\n");
  // Read back: layers 0, 1 and again 0 after the highest.
  WriteRecordFile("Layer0.TMP", {});
  ReadMv3File("OUT.MV3", "Layer0.TMP");
  // The way back is not exact. The contour start loses its z of 0.5, the x of the tool records
  // comes back as 0 or, for the feed, as 10, and the three head records give nothing. Each type 3
  // record makes two: a layer record and the feed, with the layers counting 0, 1, 0.
  const std::vector<TVectorRecord> want = {
      {kRecContourStart, 1, 2, 0}, {kRecLinePoint, 3, 4, 0},     {kRec3DPoint, 5, 6, -2},     {kRecTool1, 0, 0.1f, 30},
      {kRecLayer, 0, 0, 0},        {kRecToolFeed, 10, 1.5f, 4},  {kRecTool8, 0, 0, 2},        {kRecLayer, 1, 0, 0},
      {kRecToolFeed, 10, 2.5f, 6}, {kRecTool8, 0, 0, 3},         {kRecLayer, 0, 0, 0},        {kRecToolFeed, 10, 3.5f, 8}};
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  // Has to be an ASSERT, because the loop below indexes got by the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
    EXPECT_FLOAT_EQ(got[i].z, want[i].z) << i;
  }
}

TEST(EngraverFiles, Mv3ImportSkipsRecordsThatAreNoNumbers) {
  uitest::TScreen screen;
  const float inf = INFINITY;
  // After the three head records come four with a NaN or an infinity, in x, y or z, then one good
  // contour start and a type 99 that the import does not know. The good one alone may come
  // through, which also shows that a bad record does not end the reading.
  std::vector<TVectorRecord> file = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {10, NAN, 1, 0}, {11, 1, inf, 0},
                                     {20, 1, 1, -inf}, {3, NAN, 0, 0}, {10, 1, 1, 0}, {99, 1, 1, 1}};
  WriteRecordFile("IN.TMP", file);
  // An MV3 file has the same record layout as the drawing's own files, so a record file under a
  // new name serves as input.
  std::filesystem::rename(screen.Dir() / "IN.TMP", screen.Dir() / "IN.MV3");
  // A last record cut short is no record.
  torvtest::WriteHostFile(screen.Dir() / "IN.MV3", torvtest::ReadHostFile(screen.Dir() / "IN.MV3") + "\x0b\x01");
  ReadMv3File("IN.MV3", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, kRecContourStart);
  EXPECT_EQ(got[0].x, 1);
}

// A file of many blocks, every third record a depth record that gives two:
// the layer file holds each record's conversion in file order, after what
// it held before.
TEST(EngraverFiles, Mv3ImportOfManyBlocksKeepsEveryRecordInOrder) {
  uitest::TScreen screen;
  HighestLayer = 3;
  std::vector<TVectorRecord> file = {{0, 1, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
  // Two full blocks and a part of another, so the reader has to cross block borders and also
  // handle a last block that is not full.
  for (int i = 0; i < 2 * kMv3ImportBlockRecords + 12345; ++i) {
    const float x = float(i) * 0.5f, y = float(i % 97);
    // Types by i: 0 gives 10, 1 gives 11, 2 gives 3, 3 gives 20, 4 gives 11, 5 gives 3, and so on.
    // Every third record is thus a 3, the kind that turns into two, so output and input positions
    // drift apart and a slip at a block border shows.
    const uint8_t type = i % 3 == 2 ? 3 : i % 3 == 1 ? 11 : i % 2 == 0 ? 10 : 20;
    file.push_back({type, x, y, i % 5 == 0 ? NAN : -float(i % 7)});
  }
  const TVectorRecord before{kRecContourStart, 7, 7, 0};
  std::vector<TVectorRecord> want = {before};
  // Declared outside the loop and handed to each conversion, so the layer count runs on through
  // the whole file and does not start again at a block. The 3 passed below must match
  // HighestLayer, which the import itself goes by.
  int32_t layer = 0;
  for (const TVectorRecord& r : file) {
    TVectorRecord made[2];
    // A conversion gives at most two records, and n says how many of made are valid.
    const int n = ConvertMv3ImportRecord(r, layer, 3, made);
    want.insert(want.end(), made, made + n);
  }
  // Guards the test itself: the result must be longer than two blocks, or the block borders would
  // not be exercised on the output side.
  ASSERT_GT(want.size(), 2u * size_t(kMv3ImportBlockRecords));
  WriteRecordFile("IN.TMP", file);
  std::filesystem::rename(screen.Dir() / "IN.TMP", screen.Dir() / "IN.MV3");
  WriteRecordFile("Layer0.TMP", {before});
  ReadMv3File("IN.MV3", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  ASSERT_EQ(got.size(), want.size());
  // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as different.
  EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(TVectorRecord)), 0);
}

TEST(EngraverFiles, Mv3TooLittleRoomWritesNothing) {
  uitest::TScreen screen;
  // The first Enter accepts the name, the second closes the box that reports the full disk.
  screen.UseScript("text " + plat::DosPathOf((screen.Dir() / "OUT.MV3").string()) + "\nkey Enter\nkey Enter\n");
  WriteRecordFile("VekAR1.TMP", kSquare);
  // A record is 13 bytes, so this leaves 64, one byte short of even the five points, while the
  // whole file needs 104.
  plat::gDiskBytesLeft = 13 * 5 - 1;
  ExportMv3File("VekAR1.TMP", 2);
  // Lifts the limit again. The variable is global, so a limit left in place would also hit the
  // second export and later tests.
  plat::gDiskBytesLeft = -1;
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "OUT.MV3"));
  // One box in the words of a failed save, naming the file.
  const std::string said = Transcript(screen);
  EXPECT_NE(said.find("ger voll, nicht gespeichert"), std::string::npos) << said;
  EXPECT_NE(said.find("OUT.MV3"), std::string::npos) << said;
  // With room enough the same answers write it.
  screen.UseScript("text " + plat::DosPathOf((screen.Dir() / "OUT.MV3").string()) + "\nkey Enter\n");
  ExportMv3File("VekAR1.TMP", 2);
  // Three head records and the five points of the square make eight records of 13 bytes, 104 in
  // all.
  EXPECT_EQ(std::filesystem::file_size(screen.Dir() / "OUT.MV3"), 13u * 8);
}

// --- DIG ------------------------------------------------------------------------------------

TEST(EngraverFiles, DigSquareIsFivePointsAndTheEndRecord) {
  uitest::TScreen screen;
  WriteRecordFile("VekAR1.TMP", kSquare);
  ASSERT_TRUE(WriteDigFile("SQ.DIG", "VekAR1.TMP"));
  // Six records of 30 bytes: five points and the end record.
  EXPECT_EQ(std::filesystem::file_size(screen.Dir() / "SQ.DIG"), 180u);
  // Coordinates are written in hundredths, so 10 becomes 1000. The last number is 1 on the point
  // that starts a contour and 0 on the others.
  EXPECT_EQ(Readback(screen, "dig", "SQ.DIG"), "G 0 0 1\nG 1000 0 0\nG 1000 1000 0\nG 0 1000 0\nG 0 0 0\n#\n");
}

TEST(EngraverFiles, DigJoinsTouchingContoursAndWritesOnlyPoints) {
  // The Enter closes the box about 3D points that this export brings up.
  uitest::TScreen screen("key Enter\n");
  // The second contour start lies 0.0005 from the last point in x and y, so it opens no new
  // contour and adds no point. Tool and layer records are passed over, and so is the point with a
  // NaN, after which the contour from (7, 8) simply goes on to (9, 8).
  WriteRecordFile("VekAR1.TMP", {{kRecContourStart, 0, 0, 0},
                                 {kRecLinePoint, 1.005f, 2.5f, 0},
                                 {kRecContourStart, 1.0055f, 2.5005f, 0},  // within 0.001: joins
                                 {kRecTool1, 5, 0, 1},
                                 {kRecLinePoint, 1.005f, 2.5f, 0},  // coincides with the one before: skipped
                                 {kRec3DPoint, -3.125f, 4, -1},
                                 {kRecLayer, 2, 0, 0},
                                 {kRecContourStart, 7, 8, 0},
                                 {kRecLinePoint, NAN, 8, 0},
                                 {kRecLinePoint, 9, 8, 0}});
  ASSERT_TRUE(WriteDigFile("J.DIG", "VekAR1.TMP"));
  // 1.005 x 100 is 100.49999 in single precision; -312.5 rounds to even.
  EXPECT_EQ(Readback(screen, "dig", "J.DIG"), "G 0 0 1\nG 100 250 0\nG -312 400 0\nG 700 800 1\nG 900 800 0\n#\n");
  EXPECT_NE(Transcript(screen).find(GetMessageLine(kMsgDigThreeD)), std::string::npos) << "3D points lose their z";
}

TEST(EngraverFiles, DigImportReadsPointRecordsInEitherCase) {
  uitest::TScreen screen;
  std::string bytes;
  auto add = [&](char letter, int32_t x, int32_t y, uint8_t start) {
    TDigRecord r;
    // The record goes into the file as raw bytes, so whatever is not set below has to be zero and
    // not leftover stack content.
    std::memset(&r, 0, sizeof r);
    r.letter = letter;
    r.x = x;
    r.y = y;
    r.start = start;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  };
  // Expected from these six: 'K' gives nothing, 'g' counts like 'G', and a start value of 7 begins
  // a contour just as 1 does. The '#' does not stop the reading, since the point (-1, 1) after it
  // still arrives as (-0.01, 0.01).
  add('G', 100, -250, 1);
  add('K', 5, 5, 0);
  add('g', 300, 400, 0);
  add('G', 300, 400, 7);
  add('#', 0, 0, 0);
  add('G', -1, 1, 0);
  bytes += "G12345";  // a cut record is no record
  torvtest::WriteHostFile(screen.Dir() / "IN.DIG", bytes);
  ReadDigFile("IN.DIG", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  const std::vector<TVectorRecord> want = {
      {kRecContourStart, 1, -2.5f, 0}, {kRecLinePoint, 3, 4, 0}, {kRecContourStart, 3, 4, 0}, {kRecLinePoint, -0.01f, 0.01f, 0}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
    EXPECT_EQ(got[i].z, 0.0f) << i;
  }
}

TEST(EngraverFiles, DigRoundTripKeepsTheDrawing) {
  uitest::TScreen screen;
  WriteRecordFile("VekAR1.TMP", kSquare);
  ASSERT_TRUE(WriteDigFile("SQ.DIG", "VekAR1.TMP"));
  ReadDigFile("SQ.DIG", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  ASSERT_EQ(got.size(), kSquare.size());
  // Exact comparison works here because whole units survive the way to hundredths and back without
  // rounding. The types match too, as the start flag is turned back into a contour start.
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, kSquare[i].type);
    EXPECT_EQ(got[i].x, kSquare[i].x);
    EXPECT_EQ(got[i].y, kSquare[i].y);
  }
}

TEST(EngraverFiles, DigRoundTripOfManyBlocksKeepsEveryPointInOrder) {
  // Far more points than one block of the writer and of the reader holds,
  // on hundredths and on halves of them (a half goes to the even
  // neighbour), some too far for 32 bits (left out): read back in order.
  uitest::TScreen screen;
  std::vector<TVectorRecord> drawing;
  std::vector<TVectorRecord> want;
  // A contour starts every 250 points. Neighbours lie at least 0.12 apart, far more than the 0.001
  // at which points are joined or skipped, so no point is lost that way.
  for (int i = 0; i < 100000; ++i) {
    const uint8_t type = i % 250 == 0 ? kRecContourStart : kRecLinePoint;
    // Odd i fall exactly on half a hundredth: i = 3 gives 0.375, that is 37.5, which goes to 38,
    // and i = 5 gives 0.625, or 62.5, which goes to 62.
    const float x = float(i % 5000) * 0.125f + (i % 2 == 0 ? 0.005f : 0.0f), y = float(i / 5000) * 0.5f - 20.0f;
    drawing.push_back({type, i % 7919 == 1 ? 3e13f : x, y, 0});
    // Thirteen points get an x of 3e13, which in hundredths is far beyond 32 bits. None of them
    // falls on a multiple of 250, so leaving them out takes away no contour start and the types of
    // the rest stay as they are.
    if (i % 7919 == 1) continue;
    // Repeats the writer's rounding in double precision. nearbyint sends halves to the even
    // neighbour in the default rounding mode, where std::round would go away from zero and give 63
    // for 62.5.
    want.push_back({type, float(std::nearbyint(double(x) * 100.0) / 100.0),
                    float(std::nearbyint(double(y) * 100.0) / 100.0), 0});
  }
  WriteRecordFile("VekAR1.TMP", drawing);
  ASSERT_TRUE(WriteDigFile("MANY.DIG", "VekAR1.TMP"));
  // The added one is the end record.
  EXPECT_EQ(std::filesystem::file_size(screen.Dir() / "MANY.DIG"), kDigRecordBytes * (want.size() + 1));
  ReadDigFile("MANY.DIG", "Layer0.TMP");
  const std::vector<TVectorRecord> got = ReadRecordFile("Layer0.TMP");
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(TVectorRecord)), 0);
}

// --- .3 -------------------------------------------------------------------------------------

// A contour with an arc goes out with the arc as points on it, in both
// point formats: left out, the arc would be a chord the engraver burns
// across the part. The drawing's file keeps its arc record.
TEST(EngraverFiles, ArcsGoOutAsPointsOnTheArc) {
  uitest::TScreen screen;
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  // An arc record holds radius, start angle and sweep in radians, and its centre follows from the
  // point before it. From (10, 0) at -90 degrees with radius 5 the centre is (10, 5), and a sweep
  // of 180 degrees ends at (10, 10).
  const float pi = 3.14159265f;
  // Right half circle of radius 5 about (10, 5) from (10, 0) to (10, 10).
  const std::vector<TVectorRecord> slot = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 10, 0, 0},
                                           {kRecArc, 5, -pi / 2, pi},   {kRecLinePoint, 0, 10, 0},
                                           {kRecLinePoint, 0, 0, 0}};
  WriteRecordFile("VekAR1.TMP", slot);
  ASSERT_TRUE(WriteDigFile("ARC.DIG", "VekAR1.TMP"));
  ASSERT_TRUE(WriteDot3File("ARC.3", "VekAR1.TMP", kDot3FlavourSmat));
  EXPECT_EQ(ReadRecordFile("VekAR1.TMP").size(), slot.size()) << "the drawing's file is left as it was";
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "DigLines.TMP"));
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "Dot3Lines.TMP"));
  // DIG coordinates are hundredths and are divided by 100 below; those of the .3 stream are in
  // drawing units already.
  for (const auto& [kind, name, scale] : {std::tuple{"dig", "ARC.DIG", 100.0}, std::tuple{"dot3", "ARC.3", 1.0}}) {
    SCOPED_TRACE(name);
    std::istringstream lines(Readback(screen, kind, name));
    std::string word;
    double x = 0, y = 0;
    int onArc = 0, points = 0;
    bool farRight = false;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      // Passes over the lines that are not points, such as the head, the trailer and the '#',
      // where no two numbers follow the word.
      if (!(in >> word >> x >> y) || (word != "G" && word != "EA" && word != "EAO")) continue;
      x /= scale;
      y /= scale;
      ++points;
      // A point may lie on one of the three straight sides or on the half circle. The tolerance of
      // 0.02 leaves room for rounding to hundredths, which moves a point by less than 0.01.
      const bool edge = (std::fabs(y) < 0.02 || std::fabs(y - 10) < 0.02 || std::fabs(x) < 0.02) && x <= 10.02;
      const bool arc = x >= 10 - 0.02 && std::fabs(std::hypot(x - 10, y - 5) - 5) < 0.02;
      EXPECT_TRUE(edge || arc) << line;
      // The ends of the arc also lie on the straight sides and are not counted, so the count holds
      // points that only a sampled arc can produce.
      onArc += arc && !edge;
      farRight = farRight || std::fabs(x - 15) < 0.02;
    }
    // The check of single points would also pass for a plain chord, whose two ends are corners of
    // the outline. This count and the reach to x = 15 are what tell the arc from the chord.
    EXPECT_GT(onArc, 10) << "the arc as points along it";
    EXPECT_TRUE(farRight) << "the arc reaches x = 15";
    EXPECT_GT(points, onArc);
  }
}

// Esc confirmed while the arcs of a large drawing become points: neither
// format writes a part of the drawing as if it were the whole; the file
// chosen keeps what it held, and no box says more.
TEST(EngraverFiles, AStopInTheCurvesWritesNoPartOfTheDrawing) {
  uitest::TScreen screen;
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  std::vector<TVectorRecord> drawing{{kRecContourStart, 0, 0, 0}};
  // Records 3000, 6000, 9000 and 12000 are arcs and the others are points along a line.
  for (int i = 1; i <= 12000; ++i)
    drawing.push_back(i % 3000 == 0 ? TVectorRecord{kRecArc, 1, 0, 1} : TVectorRecord{kRecLinePoint, i * 0.01f, 0, 0});
  WriteRecordFile("VekAR1.TMP", drawing);
  torvtest::WriteHostFile(screen.Dir() / "OLD.DIG", "old");
  torvtest::WriteHostFile(screen.Dir() / "OLD.3", "old");
  const auto kept = ModelUiDoor.checkEscape;
  // Answers yes whenever it is asked, which stands for Esc pressed and confirmed. The hook is
  // global, so the old one is put back right after the two writes and before anything is checked.
  ModelUiDoor.checkEscape = [] { return uint8_t(1); };
  const bool dig = WriteDigFile("OLD.DIG", "VekAR1.TMP");
  const bool dot3 = WriteDot3File("OLD.3", "VekAR1.TMP", kDot3FlavourDc);
  ModelUiDoor.checkEscape = kept;
  EXPECT_FALSE(dig);
  EXPECT_FALSE(dot3);
  for (const char* name : {"OLD.DIG", "OLD.3"}) {
    const std::string kept = torvtest::ReadHostFile(screen.Dir() / name);
    // Compared inside EXPECT_TRUE so that a failure prints the name and the size instead of the
    // whole content of a large binary file.
    EXPECT_TRUE(kept == "old") << name << " now holds " << kept.size() << " bytes";
  }
  EXPECT_TRUE(uitest::TranscriptBoxes(Transcript(screen)).empty()) << Transcript(screen);
}

TEST(EngraverFiles, Dot3FlavoursAsBytes) {
  const std::vector<TVectorRecord> records = {{kRecContourStart, 5, 5, 0},  // followed by no point: not written
                                              {kRecContourStart, 0, 0, 0},
                                              {kRecLinePoint, 10, 5.5f, 3},
                                              {kRecArc, 5, 0, 1},
                                              {kRec3DPoint, 0.125f, -1, -4},
                                              {kRecContourStart, 1, 1, 0}};
  // Literals are split after some escapes because a hex escape takes in as many hex digits as
  // follow: "\xC2" and "3 PLATE" written together would be read as \xC23.
  const std::string lead = "\x1C\xC7";
  const std::string trailer = std::string("\x1C\xA3") + "0" + "\x1C\xFF\x1A\r\n";
  // The name in the head has lost folder and extension. In this flavour the start is written
  // twice, as EAO and again as DA. The third number of DA is -1 for the 3D point at z -4, and 0
  // for the line point although its z is 3. The arc record gives nothing here; WriteDot3File turns
  // arcs into points beforehand.
  EXPECT_EQ(Dot3StreamOf(records, kDot3FlavourDc, "C:\\JOBS\\PLATE.3"),
            "\xC2" "3 PLATE" + lead + "EAO 0 0" + lead + "DA 0 0 0" + lead + "DA 10 5.5 0" + lead + "DA 0.125 -1 -1" + trailer);
  // Here the start is not repeated, and points carry x and y alone, so the depth is gone.
  EXPECT_EQ(Dot3StreamOf(records, kDot3FlavourSmat, "PLATE.3"),
            "\xC2" "3 PLATE" + lead + "EAO 0 0" + lead + "EA 10 5.5" + lead + "EA 0.125 -1" + trailer);
}

TEST(EngraverFiles, Dot3FileReadsBackAndAMissingSourceWritesNothing) {
  // The Enter is for the box about the missing source; the first write needs no answer.
  uitest::TScreen screen("key Enter\n");
  WriteRecordFile("VekAR1.TMP", kSquare);
  ASSERT_TRUE(WriteDot3File("SQ.3", "VekAR1.TMP", kDot3FlavourSmat));
  EXPECT_EQ(Readback(screen, "dot3", "SQ.3"),
            "head SQ\nEAO 0 0\nEA 10 0\nEA 10 10\nEA 0 10\nEA 0 0\ntrailer\n");
  EXPECT_FALSE(WriteDot3File("NO.3", "MISSING.TMP", kDot3FlavourDc));
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "NO.3"));
  EXPECT_NE(Transcript(screen).find("Datei kann nicht ge"), std::string::npos) << Transcript(screen);
}

}  // namespace


// --- a source with nothing to write ------------------------------------------------------------

// Reached from any road (the preview, a menu, the repeated output), the
// engraver, ASCII and macro exports of a source with too few records say
// that there is nothing to write and name the layer or the file; no file
// dialog is opened and nothing is written.
TEST(EngraverFiles, ASourceWithTooFewRecordsSaysSoAndNamesIt) {
  struct TCase {
    const char* what;
    // A plain function pointer, so the exporters that take just the file name fit directly.
    // ExportMv3File needs a second argument and goes through a lambda without captures, which
    // converts to such a pointer.
    void (*run)(const std::string&);
    size_t records;  // the most that still writes nothing
  };
  // DATRON has 0 because its export already has something to do with a single record, while for
  // the others one record is still too few.
  const TCase cases[] = {
      {"MV3", [](const std::string& f) { ExportMv3File(f, 2); }, 1},
      {"DIG", ExportDigFile, 1},
      {".3", ExportDot3File, 1},
      {"ASCII", ExportAsciiVectors, 1},
      {"MCR", ExportMacroFile, 1},
      {"DATRON", ExportDatronMacro, 0},
  };
  const std::string nothing = uitest::TranscriptMessage(42);
  for (const TCase& c : cases) {
    for (const char* source : {"Layer3.TMP", "VekAR1.TMP"}) {
      SCOPED_TRACE(std::string(c.what) + " " + source);
      // A new screen for each pair gives an empty folder and a transcript holding the boxes of
      // this run alone.
      uitest::TScreen screen;
      screen.UseScript("key Enter\n");
      WriteRecordFile(source, std::vector<TVectorRecord>(kSquare.begin(), kSquare.begin() + long(c.records)));
      c.run(source);
      const std::vector<std::string> boxes = uitest::TranscriptBoxes(Transcript(screen));
      // Must be an ASSERT, since boxes[0] is read next. Exactly one box also means that no second
      // message follows the first.
      ASSERT_EQ(boxes.size(), 1u) << Transcript(screen);
      EXPECT_NE(boxes[0].find(nothing), std::string::npos) << boxes[0];
      // The std::string makes this a comparison of text; two const char pointers would be compared
      // by address. A layer file is named by its number, another file by its own name.
      EXPECT_NE(boxes[0].find(source == std::string("Layer3.TMP") ? "Layer: 3" : "VekAR1.TMP"), std::string::npos)
          << boxes[0];
    }
  }
}

}  // namespace engraver_files_test
