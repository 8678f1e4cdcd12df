// Text lines turned into glyph outlines: one line into a slot, the whole job
// into the layer files, and the lines of the visible layers on the screen.
#include "text/text_conversion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "font_bytes.h"
#include "support/text_job_lines.h"
#include "support/text_lines.h"
#include "text/font_folder.h"
#include "text/glyph_render.h"
#include "text/text_placement.h"
#include "ui/ui_screen.h"
#include "view/view_transform.h"

namespace text_conversion_test {

namespace {

namespace fs = std::filesystem;

// The file of drawing layer n in the work folder.
std::string LayerFile(int n) { return "Layer" + std::to_string(n) + ".TMP"; }

using texttest::RawBytes;

// Builds on the shared default line and fixes width, spacing and alignment, so a test's result
// depends on the few fields it changes afterwards.
TTextParams Line(const std::string& text, float x, float y, uint16_t layer = 0) {
  TTextParams p = torvtest::DefaultTextLine(text);
  p.x = x;
  p.y = y;
  p.textWidth = 100;
  p.spacing = 0;
  p.alignment = kAlignLeftBottom;
  p.layer = layer;
  return p;
}

// Line points the glyph hooks drew.
int DrawnLines = 0;

// Fixture for conversions in a folder of its own. The tests build their expected records by laying
// out or converting one line at a time into OUT.TMP, then compare these with what the code under
// test wrote. SetUp replaces process-wide hooks and layer globals, so whatever it overwrites must
// be saved first and put back in TearDown.
class TextConversionTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    std::error_code ec;
    for (const char* font : {"G1500010.HZE", "FUTURAL.HZE"}) {
      fs::copy_file(fs::path(TORV_BINARY_DIR) / font, Host(font), ec);
      ASSERT_FALSE(ec) << ec.message();
    }
    // Transcript() reads this file back; the tests look there for the messages a run has shown.
    setenv("TORV_TRANSCRIPT", Host("transcript.txt").c_str(), 1);
    InitTextJobHead(head_);
    savedEsc_ = ModelUiDoor.checkEscape;
    savedMove_ = GlyphMoveToHook;
    savedLine_ = GlyphLineToHook;
    savedHighest_ = HighestLayer;
    HighestLayer = kMaxLayerNumber;
    // Each test starts with all layers visible and their record counts at zero, whatever an
    // earlier test left behind.
    for (int n = 0; n <= kMaxLayerNumber; ++n) {
      LayerVisible[n] = 1;
      LayerRecordCounts[n] = 0;
    }
    DrawnLines = 0;
    GlyphMoveToHook = [](float, float) {};
    // The hooks are plain function pointers, so the lambda can capture nothing and has to count in
    // a namespace variable. Moves are not counted: DrawnLines matches the number of kRecLinePoint
    // records, not of all records.
    GlyphLineToHook = [](float, float) { ++DrawnLines; };
  }
  void TearDown() override {
    ModelUiDoor.checkEscape = savedEsc_;
    GlyphMoveToHook = savedMove_;
    GlyphLineToHook = savedLine_;
    HighestLayer = savedHighest_;
    ShowAllLayers();
    unsetenv("TORV_TRANSCRIPT");
    FontFolderTest::TearDown();
  }

  // Runs render with a fresh record file in a slot and returns the file's records.
  template <typename F>
  std::vector<TVectorRecord> Capture(F render) {
    // A file left by an earlier capture must not add its records to this one.
    fs::remove(Host("OUT.TMP"));
    int slot = 0;
    OpenDataFileSlot("OUT.TMP", 2, slot, 2);
    EXPECT_NE(0, slot);
    render(static_cast<uint16_t>(slot));
    // The slot is closed before the file is read back, and the next capture can then open the same
    // name again.
    CloseDataFileSlot(slot);
    return Read("OUT.TMP");
  }
  // Takes the line by reference because computing the placement may change it, as with the width
  // factor of a field line. Tests that check for unchanged parameters therefore take their copy
  // after this call, not before.
  TTextPlacement Place(TTextParams& p) {
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(head_, p, placement, 13, 3, false);
    return placement;
  }
  // What the glyph layout writes for the line at its computed placement.
  std::vector<TVectorRecord> LaidOut(TTextParams p) {
    // The line comes in by value, so what Place changes stays in here and the caller's line can be
    // placed again from its original state.
    TTextPlacement placement = Place(p);
    return Capture([&](uint16_t slot) { LayOutTextLineGlyphs(head_, p, placement, slot); });
  }
  // The same steps as LaidOut but through the conversion under test. The tests of whole jobs add
  // up these single results to get the expected layer files.
  std::vector<TVectorRecord> Converted(TTextParams p) {
    TTextPlacement placement = Place(p);
    return Capture([&](uint16_t slot) { ConvertTextLineToVectors(head_, p, placement, slot); });
  }
  void WriteJob(const std::vector<TTextParams>& lines) {
    torvtest::WriteHostFile(Host("HS01.TMP"), torvtest::TextJobBytes(head_, lines));
  }
  int16_t JobCount() {
    const std::string job = ReadHostFileBytes("HS01.TMP");
    // A file too short for a head gives -1, which cannot be mistaken for the 0 of an emptied job.
    if (job.size() < sizeof(TTextJobHead)) return -1;
    TTextJobHead head;
    std::memcpy(&head, job.data(), sizeof head);
    return head.lineCount;
  }
  std::string ReadHostFileBytes(const std::string& name) const { return torvtest::ReadHostFile(Host(name)); }
  std::string Transcript() const { return ReadHostFileBytes("transcript.txt"); }

  // Placement, layout and the written job all use this one head, so expected and actual records
  // rest on the same job settings.
  TTextJobHead head_{};
  uint8_t (*savedEsc_)() = nullptr;
  void (*savedMove_)(float, float) = nullptr;
  void (*savedLine_)(float, float) = nullptr;
  int32_t savedHighest_ = 0;
};

// Types and z must match exactly, x and y within tol. The size check comes first because the loop
// indexes both lists; when it fails it leaves this helper only, and the calling test goes on.
void ExpectSameRecords(const std::vector<TVectorRecord>& want, const std::vector<TVectorRecord>& got,
                       double tol = 1e-4) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Packed fields are copied out before gtest takes them by reference.
    const TVectorRecord w = want[i], g = got[i];
    const double wx = w.x, wy = w.y, wz = w.z, gx = g.x, gy = g.y, gz = g.z;
    EXPECT_EQ(int(w.type), int(g.type)) << i;
    EXPECT_NEAR(wx, gx, tol) << i;
    EXPECT_NEAR(wy, gy, tol) << i;
    EXPECT_EQ(wz, gz) << i;
  }
}

// Every contour of the records written back to front: its old last point
// starts it.
std::vector<TVectorRecord> ReversedContours(const std::vector<TVectorRecord>& records) {
  std::vector<TVectorRecord> out, contour;
  // Writes out the collected contour from its end. Start A, line B, line C becomes start C, line
  // B, line A: the types are set anew by position, since the old start is now an ordinary last
  // point. An empty contour writes nothing, so the call at the very first start record is
  // harmless.
  auto flush = [&] {
    for (size_t i = contour.size(); i-- > 0;) {
      TVectorRecord r = contour[i];
      r.type = i + 1 == contour.size() ? kRecContourStart : kRecLinePoint;
      out.push_back(r);
    }
    contour.clear();
  };
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) flush();
    contour.push_back(r);
  }
  // No start record follows the last contour, so it has to be written here.
  flush();
  return out;
}

TEST_F(TextConversionTest, ConvertedLineIsTheLayoutAtItsPlacementAndParamsStayAsTheyWere) {
  struct TCase {
    const char* what;
    float radius, angle, slant;
    uint8_t alignment, direction;
  };
  const TCase cases[] = {
      {"straight", 0, 0, 0, kAlignLeftBottom, 'P'},
      {"turned, slanted, centred", 0, 30, 15, kAlignCentreMiddle, 'P'},
      {"about a centre", -50, 90, 0, kAlignCentreBottom, 'P'},
      {"on a circle, reversed", 40, 0, 0, kAlignCentreTop, 'N'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextParams p = Line("Torv 30", 10, 20);
    p.radius = c.radius;
    p.angle = c.angle;
    p.slant = c.slant;
    p.alignment = c.alignment;
    p.direction = c.direction;
    const std::vector<TVectorRecord> want = LaidOut(p);
    // Two empty results would compare as equal; this makes sure there are glyphs to compare.
    ASSERT_GT(want.size(), 20u);

    TTextPlacement placement = Place(p);
    // Both copies are taken after Place, so the byte comparisons below show changes made by the
    // conversion alone.
    const TTextPlacement used = placement;
    const TTextParams entry = p;
    const auto got = Capture([&](uint16_t slot) { ConvertTextLineToVectors(head_, p, placement, slot); });
    ExpectSameRecords(want, got);
    EXPECT_EQ(RawBytes(&entry, sizeof entry), RawBytes(&p, sizeof p));
    EXPECT_EQ(RawBytes(&used, sizeof used), RawBytes(&placement, sizeof placement));
  }
}

TEST_F(TextConversionTest, MirroredLineIntoAFileHasEveryContourReversed) {
  TTextParams p = Line("RdP", 0, 0);
  // A negative width factor mirrors the glyphs, which turns the running direction of their
  // contours round. Writing each contour back to front restores the direction while the points
  // stay where the layout put them.
  p.widthFactor = -1;
  const std::vector<TVectorRecord> forward = LaidOut(p);
  ASSERT_GT(forward.size(), 10u);
  TTextPlacement placement = Place(p);
  const TTextParams entry = p;
  const auto got = Capture([&](uint16_t slot) { ConvertTextLineToVectors(head_, p, placement, slot); });
  ExpectSameRecords(ReversedContours(forward), got);
  for (const TVectorRecord& r : got) EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint);
  EXPECT_EQ(kRecContourStart, got.front().type);
  EXPECT_EQ(RawBytes(&entry, sizeof entry), RawBytes(&p, sizeof p)) << "width factor and kind come back";
  EXPECT_TRUE(fs::exists(Host(kMirroredLineFile)));
}

TEST_F(TextConversionTest, SlotZeroDrawsTheMirroredGlyphsAndWritesNothing) {
  TTextParams p = Line("RdP", 0, 0);
  p.widthFactor = -1;
  const std::vector<TVectorRecord> forward = LaidOut(p);
  int lines = 0;
  // Counts line points only, because the move hook adds nothing to DrawnLines.
  for (const TVectorRecord& r : forward) lines += r.type == kRecLinePoint;
  DrawnLines = 0;
  std::vector<std::string> filesBefore;
  // Listed after LaidOut, so its OUT.TMP is in both lists and only files made by the slot 0
  // conversion would differ.
  for (const auto& e : fs::directory_iterator(Host(""))) filesBefore.push_back(e.path().filename().string());
  TTextPlacement placement = Place(p);
  ConvertTextLineToVectors(head_, p, placement, 0);
  EXPECT_EQ(lines, DrawnLines);
  std::vector<std::string> filesAfter;
  for (const auto& e : fs::directory_iterator(Host(""))) filesAfter.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(filesBefore.begin(), filesBefore.end());
  std::sort(filesAfter.begin(), filesAfter.end());
  EXPECT_EQ(filesBefore, filesAfter);
  EXPECT_FALSE(fs::exists(Host(kMirroredLineFile)));
}

// A field line narrower than its field is converted at its own width: the
// alignment places the text, not the field.
TEST_F(TextConversionTest, FieldLineIsConvertedAtItsOwnWidth) {
  for (uint8_t alignment : {kAlignCentreBottom, kAlignRightBottom}) {
    SCOPED_TRACE(alignment);
    TTextParams field = Line("ii", 100, 0);
    field.kind = 'T';
    field.textWidth = 200;
    field.alignment = alignment;
    TTextPlacement fieldPlacement = Place(field);
    // The same line as a free-width line with the factor the field left.
    TTextParams free = field;
    free.kind = 'V';
    const auto want = LaidOut(free);
    ASSERT_FALSE(want.empty());
    const TTextParams entry = field;
    const auto got = Capture([&](uint16_t slot) { ConvertTextLineToVectors(head_, field, fieldPlacement, slot); });
    ExpectSameRecords(want, got);
    EXPECT_EQ(RawBytes(&entry, sizeof entry), RawBytes(&field, sizeof field));
    // The glyphs stand around the reference point, not in the field's left part.
    float minX = 1e9f, maxX = -1e9f;
    for (const TVectorRecord& r : got) {
      const float x = r.x;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
    EXPECT_LT(maxX - minX, 20.0f);
    // The reference point is x = 100. A field of 200 centred there would begin at 0, and one
    // aligned right would begin at -100, so text placed by its field would stand far to the left
    // of these bounds. Text under 20 wide and centred on 100 lies within about 90 to 110.
    if (alignment == kAlignCentreBottom) {
      EXPECT_GT(minX, 85.0f);
      EXPECT_LT(maxX, 115.0f);
    } else {
      EXPECT_GT(minX, 75.0f);
      EXPECT_LE(maxX, 100.5f);
    }
  }
}

TEST_F(TextConversionTest, ConvertAllAppendsToLayersAndKeepsTheLinesItCannotConvert) {
  // Records already in the layer file must stay in front of the converted ones.
  const std::vector<TVectorRecord> old = {{kRecContourStart, 1, 2, 0}, {kRecLinePoint, 3, 4, 0}};
  Write(LayerFile(1), old);
  TTextParams l1 = Line("AB", 0, 0, 1), l2 = Line("C", 0, 20, 2), l3 = Line("D", 0, 40, 1);
  TTextParams bad = Line("E", 0, 60, 2);
  bad.height = 0;
  TTextParams high = Line("F", 0, 80, 51);
  TTextParams l6 = Line("G", 0, 100, 1);
  // The two lines that cannot be converted, one of height 0 and one on layer 51, stand between
  // valid ones. The run has to go on past them and close the gaps in the job it leaves.
  WriteJob({l1, l2, bad, l3, high, l6});

  std::vector<TVectorRecord> layer1 = old;
  for (const TTextParams& p : {l1, l3, l6})
    for (const TVectorRecord& r : Converted(p)) layer1.push_back(r);
  const std::vector<TVectorRecord> layer2 = Converted(l2);

  // The return value is the number of lines still in the job, not the number converted.
  EXPECT_EQ(2, ConvertAllTextLinesToLayers(true));
  ExpectSameRecords(layer1, Read(LayerFile(1)));
  ExpectSameRecords(layer2, Read(LayerFile(2)));
  // The expected count includes the two records that were in the file before the run.
  EXPECT_EQ(int32_t(layer1.size()), LayerRecordCounts[1]);
  EXPECT_EQ(int32_t(layer2.size()), LayerRecordCounts[2]);
  // A line with an unusable layer must neither create a file for that layer nor end up in layer 0.
  EXPECT_FALSE(fs::exists(Host(LayerFile(51))));
  EXPECT_FALSE(fs::exists(Host(LayerFile(0))));

  // The job holds the two lines not converted, unchanged and in order.
  const std::string job = ReadHostFileBytes("HS01.TMP");
  // The exact size shows that the job file was shortened, not just given a smaller count in its
  // head.
  ASSERT_EQ(size_t(kTextJobHeadBytes + 2 * kTextLineBytes), job.size());
  EXPECT_EQ(2, JobCount());
  TTextLine kept[2];
  std::memcpy(kept, job.data() + kTextJobHeadBytes, sizeof kept);
  EXPECT_EQ(RawBytes(&bad, sizeof bad), RawBytes(&kept[0].params, sizeof bad));
  EXPECT_EQ(RawBytes(&high, sizeof high), RawBytes(&kept[1].params, sizeof high));
  EXPECT_NE(std::string::npos, Transcript().find(GetMessageText(kTextLinesKeptMessage, -39) + " 2")) << Transcript();
}

// A job counting more lines than a job may hold: the first 4000 are
// converted and that is said, with the count and the limit; the job is
// then empty.
TEST_F(TextConversionTest, ConvertAllOfAJobBeyondTheLimitSaysWhatItConverted) {
  std::vector<TTextParams> lines(4000, Line("", 0, 0, 1));
  // These three lie beyond the limit, at indexes 4000 to 4002, which makes the total 4003. The
  // lines before them have no text, which keeps the large job cheap to convert.
  for (int i = 0; i < 3; ++i) lines.push_back(Line("X", 0, 10.0f * float(i), 1));
  WriteJob(lines);
  EXPECT_EQ(0, ConvertAllTextLinesToLayers(true));
  EXPECT_EQ(0, JobCount());
  const std::string transcript = Transcript();
  const size_t box = transcript.find(GetMessageLine(kMsgTextJobCount) + " 4003\\n");
  ASSERT_NE(box, std::string::npos) << transcript;
  // The search starts at the box found above, so the limit and the converted count must follow the
  // total. The bar right after 4000 rules out a longer number.
  EXPECT_NE(transcript.find("4000.\\n" + GetMessageLine(kMsgTextLinesConverted) + " 4000|", box), std::string::npos)
      << transcript;
}

// A run over more layers than it keeps open, in two fonts, with a mirrored
// line, gives each layer file the lines converted one by one, in job order;
// also when the caller holds most of the disk slots, so that the run's
// layer files must give theirs back.
TEST_F(TextConversionTest, ConvertAllOverManyLayersEqualsEachLineConvertedAlone) {
  for (const int held : {0, 5}) {
    SCOPED_TRACE(held);
    // Conversion appends to layer files, so the second pass must not find those of the first.
    for (int n = 0; n <= kMaxLayerNumber; ++n) {
      fs::remove(Host(LayerFile(n)));
      LayerRecordCounts[n] = 0;
    }
    std::vector<int> holding;
    for (int k = 0; k < held; ++k) {
      int slot = 0;
      OpenDataFileSlot("HOLD" + std::to_string(k) + ".TMP", 2, slot, 2);
      ASSERT_NE(0, slot);
      holding.push_back(slot);
    }
    std::vector<TTextParams> lines;
    // Indexed by layer number; entry 0 stays empty, as the lines use layers 1 to 6.
    std::vector<std::vector<TVectorRecord>> want(7);
    for (int i = 0; i < 14; ++i) {
      // The layers run 1, 6, 5, 4, 3, 2 and then repeat, so each line goes to another layer than
      // the one before and a layer comes back only after the five others.
      TTextParams p = Line(i % 2 ? "Torv 30" : "Wege", float(i), float(10 * i), uint16_t(1 + (i * 5) % 6));
      if (i % 3 == 0) {
        const std::string font = "FUTURAL.HZE";
        // The font name is stored with its length in byte 0 and the characters from byte 1 on.
        p.fontName[0] = uint8_t(font.size());
        std::memcpy(p.fontName + 1, font.data(), font.size());
      }
      if (i == 9) p.widthFactor = -1;
      lines.push_back(p);
      for (const TVectorRecord& r : Converted(p)) want[p.layer].push_back(r);
    }
    WriteJob(lines);
    EXPECT_EQ(0, ConvertAllTextLinesToLayers(true));
    for (int n = 1; n <= 6; ++n) {
      SCOPED_TRACE(n);
      ASSERT_GT(want[size_t(n)].size(), 20u);
      const std::vector<TVectorRecord> got = Read(LayerFile(n));
      ASSERT_EQ(want[size_t(n)].size(), got.size());
      // Compared byte for byte, without the tolerance of ExpectSameRecords: a line must come out
      // the same whether converted alone or within a run.
      EXPECT_EQ(0, std::memcmp(want[size_t(n)].data(), got.data(), got.size() * sizeof(TVectorRecord)));
      EXPECT_EQ(int32_t(got.size()), LayerRecordCounts[n]);
    }
    for (int slot : holding) CloseDataFileSlot(slot);
  }
}

TEST_F(TextConversionTest, ConvertAllOfValidLinesEmptiesTheJob) {
  // The line without text adds no records but counts as converted, so it does not stay in the job.
  WriteJob({Line("AB", 0, 0, 3), Line("", 0, 10, 3), Line("C", 0, 20, 3)});
  const auto want = Converted(Line("AB", 0, 0, 3));
  std::vector<TVectorRecord> all = want;
  for (const TVectorRecord& r : Converted(Line("C", 0, 20, 3))) all.push_back(r);
  EXPECT_EQ(0, ConvertAllTextLinesToLayers(true));
  ExpectSameRecords(all, Read(LayerFile(3)));
  EXPECT_EQ(size_t(kTextJobHeadBytes), ReadHostFileBytes("HS01.TMP").size());
  EXPECT_EQ(0, JobCount());
  EXPECT_EQ(std::string::npos, Transcript().find(GetMessageText(kTextLinesKeptMessage, -39)));
}

TEST_F(TextConversionTest, EscAfterTheSeventhLineKeepsTheRestInTheJob) {
  std::vector<TTextParams> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(Line(std::string(1, char('A' + i)), 0, float(10 * i), 4));
  WriteJob(lines);
  std::vector<TVectorRecord> firstSeven;
  for (int i = 0; i < 7; ++i)
    for (const TVectorRecord& r : Converted(lines[size_t(i)])) firstSeven.push_back(r);
  // A static can be used in the lambda without a capture. Its initialiser runs once per process,
  // so the separate assignment resets it when the test is repeated.
  static int asked = 0;
  asked = 0;
  ModelUiDoor.checkEscape = [] {
    ++asked;
    return uint8_t(1);
  };
  // The hook answers yes at its first call. Seven of 20 lines are done by then, so 13 remain, and
  // asked == 1 shows that the run neither asked earlier nor went on afterwards.
  EXPECT_EQ(13, ConvertAllTextLinesToLayers(true));
  EXPECT_EQ(1, asked);
  ExpectSameRecords(firstSeven, Read(LayerFile(4)));
  EXPECT_EQ(13, JobCount());
  const std::string job = ReadHostFileBytes("HS01.TMP");
  ASSERT_EQ(size_t(kTextJobHeadBytes + 13 * kTextLineBytes), job.size());
  TTextParams eighth;
  std::memcpy(&eighth, job.data() + kTextJobHeadBytes, sizeof eighth);
  EXPECT_EQ(RawBytes(&lines[7], sizeof eighth), RawBytes(&eighth, sizeof eighth));
}

TEST_F(TextConversionTest, DrawingReadsTheJobOnlyAndDrawsTheVisibleLayers) {
  TTextParams bad = Line("E", 0, 60, 0);
  bad.height = 0;
  const std::vector<TTextParams> lines = {Line("AB", 0, 0, 0), bad, Line("C", 0, 20, 1),
                                          Line("F", 0, 80, 51), Line("D", 0, 40, 2)};
  WriteJob(lines);
  LayerVisible[1] = 0;
  int wantLines = 0;
  for (const TTextParams& p : {lines[0], lines[4]})
    for (const TVectorRecord& r : Converted(p)) wantLines += r.type == kRecLinePoint;
  ASSERT_GT(wantLines, 0);
  const std::string before = ReadHostFileBytes("HS01.TMP");
  // Clears whatever the conversions for the expected count may have drawn.
  DrawnLines = 0;
  DrawAllTextLines();
  EXPECT_EQ(wantLines, DrawnLines) << "lines 1 and 5: the invalid line, layer 51 and the hidden layer are skipped";
  EXPECT_EQ(before, ReadHostFileBytes("HS01.TMP"));
  EXPECT_FALSE(fs::exists(Host(LayerFile(0))));
}

// With text frames shown, a text too small to read or outside the view
// shows as its frame only; without them every text is drawn in full.
TEST_F(TextConversionTest, TextFramesLeaveTinyAndOffScreenTextsUndrawn) {
  const TTextParams line = Line("AB", 10, 10);
  WriteJob({line});
  int full = 0;
  for (const TVectorRecord& r : Converted(line)) full += r.type == kRecLinePoint;
  struct TCase {
    const char* what;
    uint8_t frames;
    float scale;     // pixels per mm: the text is 10 mm high
    float viewLeft;  // the view is 100 mm wide from here
    bool drawn;
  };
  const TCase cases[] = {
      {"frames off", 0, 0.1f, 500, true},
      {"readable and in view", 1, 0.6f, 0, true},
      {"under 6 pixels", 1, 0.5f, 0, false},
      {"outside the view", 1, 5, 500, false},
  };
  // The fixture does not restore these view globals, so the test puts them back itself at the end.
  const float saved[5] = {ViewScaleX, WorldXMin, WorldXMax, WorldYMin, WorldYMax};
  // The text is 10 mm high, so scale 0.6 gives 6 pixels, just enough to be drawn, and 0.5 gives 5,
  // too few. At scale 5 it has 50 pixels, so only its place decides: it stands at x = 10 while the
  // view runs from 500 to 600.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TextFrameFlag = c.frames;
    ViewScaleX = c.scale;
    WorldXMin = c.viewLeft;
    WorldXMax = c.viewLeft + 100;
    WorldYMin = 0;
    WorldYMax = 100;
    DrawnLines = 0;
    DrawAllTextLines();
    EXPECT_EQ(c.drawn ? full : 0, DrawnLines);
  }
  TextFrameFlag = 0;
  ViewScaleX = saved[0];
  WorldXMin = saved[1];
  WorldXMax = saved[2];
  WorldYMin = saved[3];
  WorldYMax = saved[4];
}

TEST_F(TextConversionTest, DrawingWithoutAJobCreatesNone) {
  fs::remove(Host("HS01.TMP"));  // the fixture's fresh head wrote one
  DrawAllTextLines();
  EXPECT_FALSE(fs::exists(Host("HS01.TMP")));
  EXPECT_EQ(0, DrawnLines);
}

// A pass over more than 100 lines shows its progress in the cell at column
// 1, row 2; a shorter one leaves the screen alone.
TEST(DrawAllTextLinesCell, ShownAboveOneHundredLines) {
  // The two counts on either side of the limit: 100 lines must leave every pixel alone, 101 must
  // show the cell.
  for (int lines : {100, 101}) {
    SCOPED_TRACE(lines);
    uitest::TScreen screen;
    TTextJobHead head{};
    head.lineCount = static_cast<int16_t>(lines);
    // This test runs without the fixture, so it puts the job together from raw bytes: the head,
    // then one identical record per line.
    std::string job = RawBytes(&head, sizeof head);
    TTextLine line{};
    line.params = Line("A", 0, 0, 7);
    for (int i = 0; i < lines; ++i) job += RawBytes(&line, sizeof line);
    std::ofstream(screen.Dir() / "HS01.TMP", std::ios::binary) << job;
    const uint8_t visible = LayerVisible[7];
    LayerVisible[7] = 0;  // nothing to draw but the cell
    const std::vector<uint32_t> before = uitest::TScreen::Pixels();
    DrawAllTextLines();
    LayerVisible[7] = visible;
    const std::vector<uint32_t> after = uitest::TScreen::Pixels();
    // The rectangle x 8 to 63, y 36 to 47 is 56 by 12 pixels, or seven characters of 8 by 12. More
    // than half of its 672 pixels, 336, must change, so a few stray pixels do not pass as the
    // cell.
    const int cell = uitest::TScreen::CountChanged(before, after, 8, 36, 63, 47);
    if (lines > 100) {
      EXPECT_GT(cell, 8 * 12 * 7 / 2);
    } else {
      EXPECT_EQ(before, after);
    }
  }
}

}  // namespace

}  // namespace text_conversion_test
