// Layer files.
#include "model/layer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/data_file_folder.h"
#include "support/host_files.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <set>

#include "frame/text_records.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "support/param_image.h"
#include "frame/defaults.h"
#include "platform/files.h"

namespace layer_files_test {

namespace {

// These tests run the layer file functions on real files in a folder of their own, then look at
// names, sizes, counts and the journal. The fixture enters the folder and sets the global layer
// settings that the functions read, so both must be in place before a call. WriteRecords makes
// files of whole 13-byte records, and Files lists what is left afterwards. NewDrawingTest adds a
// parameter image, hooks that count calls and before-and-after snapshots, to show exactly what
// ClearWorkFiles touches. The last tests cut partial records off damaged files.
class LayerFilesTest : public ::testing::Test {
 protected:
  // The file names are built from the current folder, so the folder is entered before a test can
  // name a file. Highest layer 3 gives four layers, 0 to 3, which the expected values below rely
  // on.
  void SetUp() override {
    work_ = std::make_unique<torvtest::TDataFileFolder>();
    folder_ = work_->Path();
    ASSERT_TRUE(work_->Entered());
    HighestLayer = 3;
    CurrentLayer = 0;
    // The count table is global and would otherwise carry numbers over from an earlier test.
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
  }
  // The layer settings and the error code are global too, so they go back to 0 before the folder
  // is released.
  void TearDown() override {
    ErrorCode = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    work_.reset();
  }
  std::string Host(const std::string& name) const { return folder_ + "/" + name; }
  // Replaces the file with count * 13 bytes. The fill byte is a line feed, so binary mode matters:
  // text mode on Windows would write two bytes for each and break the sizes.
  void WriteRecords(const std::string& name, int count) const {
    std::ofstream(Host(name), std::ios::binary) << std::string(static_cast<size_t>(count) * 13, '\x0a');
  }
  // Lists entries of the work folder or of one folder below it, without descending. Folders are
  // listed as well as files.
  std::set<std::string> Files(const std::string& sub = "") const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sub.empty() ? folder_ : Host(sub)))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::string folder_;
  std::unique_ptr<torvtest::TDataFileFolder> work_;
};

TEST_F(LayerFilesTest, LayerNumbersWrapByTheLayerCount) {
  // With four layers a number wraps by its remainder: 5 becomes 1 and 8 becomes 0. Negative
  // numbers do not wrap but go to 0, so -1 is not layer 3.
  const struct { int32_t n; int32_t layer; } cases[] = {
      {0, 0}, {3, 3}, {4, 0}, {5, 1}, {7, 3}, {8, 0}, {-2, 0}, {-1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapLayerNumber(c.n), c.layer) << c.n;
    EXPECT_EQ(BuildLayerFileName(c.n), plat::CurrentFolder() + "Layer" + std::to_string(c.layer) + ".TMP") << c.n;
  }
  // With one layer, every number leads to layer 0.
  HighestLayer = 0;
  EXPECT_EQ(WrapLayerNumber(9), 0);
  HighestLayer = 50;
  EXPECT_EQ(WrapLayerNumber(50), 50) << "the top layer keeps its own file";
  EXPECT_EQ(WrapLayerNumber(51), 0);
  // 60 gives 9 because the layer count is held at 51, the size for highest layer 50, whatever the
  // setting says.
  HighestLayer = 200;  // a broken setting still names an existing table entry
  EXPECT_EQ(WrapLayerNumber(60), 9);
}

TEST_F(LayerFilesTest, OtherNamesClampOrCutTheirNumbers) {
  const std::string folder = plat::CurrentFolder();
  // The bare name clamps where the full name wraps: 5 becomes Layer3 here, but
  // BuildLayerFileName(5) names Layer1.
  EXPECT_EQ(BuildLayerBareName(5), "Layer3.TMP");
  EXPECT_EQ(BuildLayerBareName(-1), "Layer0.TMP");
  EXPECT_EQ(BuildRelLayFileName(7), folder + "RelLay3.TMR");
  EXPECT_EQ(BuildRelLayFileName(2), folder + "RelLay2.TMR");
  EXPECT_EQ(BuildWLayerFileName(15), folder + "WLayer15.TMP");
  // The number is cut to its leading digits, four in the full name and two in the bare one, so 123
  // becomes 12.
  EXPECT_EQ(BuildWLayerFileName(123456), folder + "WLayer1234.TMP");
  EXPECT_EQ(BuildWLayerBareName(123), "WLayer12.TMP");
  EXPECT_EQ(BuildPLayerFileName(11), folder + "PLayer11.TMP");
  EXPECT_EQ(BuildPLayerBareName(0), "PLayer0.TMP");
  // The current layer's name follows the global at the time of the call.
  CurrentLayer = 2;
  EXPECT_EQ(GetCurrentLayerFileName(), folder + "Layer2.TMP");
}

TEST_F(LayerFilesTest, CountsAreKeptUntilRecounted) {
  WriteRecords("Layer0.TMP", 2);
  WriteRecords("Layer3.TMP", 5);
  // Its 100 records would show at once in the sum if the recount went past HighestLayer.
  WriteRecords("Layer4.TMP", 100);  // above the highest layer
  RecountAllLayerRecords();
  EXPECT_EQ(LayerRecordCounts[0], 2);
  EXPECT_EQ(LayerRecordCounts[1], 0) << "a missing file counts 0";
  EXPECT_EQ(LayerRecordCounts[3], 5);
  EXPECT_EQ(SumLayerRecordCounts(), 7);

  WriteRecords("Layer3.TMP", 9);
  EXPECT_EQ(SumLayerRecordCounts(), 7) << "the table is not refreshed by itself";
  CurrentLayer = 3;
  // The recount replaces the current layer's entry and leaves the others, so the sum becomes 2 + 9
  // = 11.
  EXPECT_EQ(RecountCurrentLayerRecords(), 9);
  EXPECT_EQ(SumLayerRecordCounts(), 11);
  // Layer 1 has no file, and its recount gives 0 without setting ErrorCode.
  CurrentLayer = 1;
  EXPECT_EQ(RecountCurrentLayerRecords(), 0);
  EXPECT_EQ(ErrorCode, 0) << "counting never fails";
  EXPECT_FALSE(std::filesystem::exists(Host("transcript.txt")));
}

TEST_F(LayerFilesTest, FilledTestCoversEachKindsNumbers) {
  // The argument picks the kind of file: 0 for Layer, 1 for WLayer, 2 for PLayer. The files are
  // added one at a time so that each check has one possible cause.
  EXPECT_FALSE(CheckAnyLayerFileFilled(1));
  WriteRecords("WLayer0.TMP", 0);
  EXPECT_FALSE(CheckAnyLayerFileFilled(1)) << "an empty file holds nothing";
  WriteRecords("WLayer16.TMP", 1);
  EXPECT_FALSE(CheckAnyLayerFileFilled(1)) << "tool layers end at 15";
  WriteRecords("WLayer15.TMP", 1);
  EXPECT_TRUE(CheckAnyLayerFileFilled(1));
  // A filled WLayer file must not count for the PLayer kind.
  EXPECT_FALSE(CheckAnyLayerFileFilled(2));
  WriteRecords("PLayer7.TMP", 3);
  EXPECT_TRUE(CheckAnyLayerFileFilled(2));
  WriteRecords("Layer4.TMP", 3);
  EXPECT_FALSE(CheckAnyLayerFileFilled(0)) << "only layers up to the highest";
  WriteRecords("Layer2.TMP", 1);
  EXPECT_TRUE(CheckAnyLayerFileFilled(0));
  // Files of all three kinds are filled by now, so false here means that 3 names no kind.
  EXPECT_FALSE(CheckAnyLayerFileFilled(3));
}

TEST_F(LayerFilesTest, PathLayerFilesAreDeletedUpToEleven) {
  // Files 12 and 13 lie beyond the last number deleted and must survive.
  for (int n = 0; n <= 13; ++n) WriteRecords("PLayer" + std::to_string(n) + ".TMP", 1);
  DeletePLayerFilesFrom(3);
  const std::set<std::string> left = Files();
  for (int n = 0; n <= 13; ++n) {
    const bool kept = n < 3 || n > 11;
    EXPECT_EQ(left.count("PLayer" + std::to_string(n) + ".TMP"), kept ? 1u : 0u) << n;
  }
  // Files 3 to 11 are already gone, so this run meets gaps and must pass over them without a
  // journal entry.
  DeletePLayerFilesFrom(0);
  EXPECT_FALSE(std::filesystem::exists(Host("MENUREC.TXT"))) << "missing files are no error";
}

TEST_F(LayerFilesTest, OnlyPerObjectReliefCopiesAreDeleted) {
  // A user's reliefs whose names only begin with "RO" stay.
  for (const char* name : {"RO000001.TMR", "RO123456.TMR", "ROSICH.TMR", "RELAR0.TMR", "RelLay1.TMR", "PROFIL.TMR",
                           "RO000002.TMP", "ROSE.TMR", "ROHLING1.TMR", "RO12345X.TMR", "RO1234567.TMR"})
    WriteRecords(name, 1);
  // RO with exactly six digits and the ending TMR is deleted, and so is ROSICH.TMR. Seven digits,
  // a letter among the digits or the ending TMP keeps a file.
  DeleteObjectReliefCopies();
  // script.txt comes with the fixture's folder and belongs in the listing.
  EXPECT_EQ(Files(), (std::set<std::string>{"RELAR0.TMR", "RelLay1.TMR", "PROFIL.TMR", "RO000002.TMP", "ROSE.TMR",
                                            "ROHLING1.TMR", "RO12345X.TMR", "RO1234567.TMR", "script.txt"}));
}

TEST_F(LayerFilesTest, AFolderIsEmptiedOfFilesOnly) {
  // The inner folder and its file show that emptying does not descend and removes no folders.
  std::filesystem::create_directories(Host("PROJECT/INNER"));
  WriteRecords("PROJECT/A.TMP", 1);
  WriteRecords("PROJECT/NOEXT", 1);
  WriteRecords("PROJECT/INNER/B.TMP", 1);
  WriteRecords("KEEP.TMP", 1);
  DeleteAllFilesInFolder("PROJECT\\");
  EXPECT_EQ(Files("PROJECT"), (std::set<std::string>{"INNER"}));
  EXPECT_TRUE(std::filesystem::exists(Host("PROJECT/INNER/B.TMP")));
  WriteRecords("PROJECT/C.TMP", 1);
  DeleteAllFilesInFolder("PROJECT");
  EXPECT_EQ(Files("PROJECT"), (std::set<std::string>{"INNER"})) << "a folder name without its backslash";
  // An empty name must not be taken for the current folder, where the test's other files lie.
  DeleteAllFilesInFolder("");
  EXPECT_TRUE(std::filesystem::exists(Host("KEEP.TMP"))) << "an empty name empties nothing";
}

// A new or opened drawing begins with every layer on screen: emptying the
// drawing shows the layers again, emptying other work files leaves them.
TEST_F(LayerFilesTest, EmptyingTheDrawingShowsEveryLayer) {
  std::fill(std::begin(LayerVisible), std::end(LayerVisible), uint8_t(0));
  ClearWorkFiles(kClearTexts | kClearFrame | kClearRelief);
  // The count equals the size of the table, so not one layer was switched back on.
  EXPECT_EQ(std::count(std::begin(LayerVisible), std::end(LayerVisible), 0), kMaxLayerNumber + 1);
  ClearWorkFiles(kClearDrawing);
  // The whole table is checked, not just the layers up to HighestLayer.
  for (int n = 0; n <= kMaxLayerNumber; ++n) EXPECT_NE(LayerVisible[n], 0) << n;
}

// What each choice of work files empties or deletes: 0 nothing; the relief
// (2048) empties the first relief and deletes the second, with or without
// the drawing (2), whose layer files it leaves alone.
TEST_F(LayerFilesTest, ClearingChosenWorkFiles) {
  const struct { uint32_t flags; bool layersEmptied, reliefCleared; } cases[] = {
      {0, false, false},
      {kClearRelief, false, true},
      {kClearRelief | 0x02, true, true},
      {0x02, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    // The files are written afresh for each case, since the case before may have emptied or
    // deleted them.
    for (int n = 0; n <= HighestLayer; ++n) WriteRecords("Layer" + std::to_string(n) + ".TMP", 2);
    WriteRecords("RELAR0.TMR", 3);
    WriteRecords("RELAR1.TMR", 3);
    ClearWorkFiles(c.flags);
    for (int n = 0; n <= HighestLayer; ++n)
      EXPECT_EQ(std::filesystem::file_size(Host("Layer" + std::to_string(n) + ".TMP")), c.layersEmptied ? 0u : 26u) << n;
    // The first relief still exists after clearing, with 0 bytes instead of 3 * 13 = 39, while the
    // second is gone.
    EXPECT_EQ(std::filesystem::file_size(Host("RELAR0.TMR")), c.reliefCleared ? 0u : 39u);
    EXPECT_EQ(std::filesystem::exists(Host("RELAR1.TMR")), !c.reliefCleared);
  }
}

// The new drawing with every work file present and every setting it may
// reset moved off its start value, so that each choice shows what it
// touches.
class NewDrawingTest : public LayerFilesTest {
 protected:
  // The base fixture comes first because it enters the folder. The image has to be installed
  // before the defaults are filled in, since the tests change and read the settings through it.
  void SetUp() override {
    LayerFilesTest::SetUp();
    image_.Install();
    FillParamDefaults();
    redraws_.clear();
    transformResets_ = toolResets_ = titles_ = 0;
    // The door and the hooks record their calls instead of drawing. The lambdas capture nothing
    // and so reach only static members, which is why the counters are static and are reset for
    // each test.
    ModelViewDoor.redrawFileInView = [](const std::string& name, const TExtentsPair& extent, uint8_t kind) {
      redraws_.push_back({name, extent.minCorner.x, extent.maxCorner.x, kind});
    };
    ResetTransformSettingsHook = [] { ++transformResets_; };
    ResetLayerToolRecordsHook = [] { ++toolResets_; };
    // The title hook is kept so that TearDown can put the same one back; the other hooks are
    // replaced by empty ones.
    keptTitleHook_ = WindowTitleHook;
    WindowTitleHook = [] { ++titles_; };
    // The undo slots are global and outlive a test, so they are set up once.
    if (UndoSlots == nullptr) InitUndoSlots();
  }
  // Later tests must not call into this fixture's counters, so the hooks go before the image, the
  // layout area and the folder are given back.
  void TearDown() override {
    ModelViewDoor.redrawFileInView = [](const std::string&, const TExtentsPair&, uint8_t) {};
    ResetTransformSettingsHook = [] {};
    ResetLayerToolRecordsHook = [] {};
    WindowTitleHook = keptTitleHook_;
    image_.Restore();
    LayoutArea = {};
    LayerFilesTest::TearDown();
  }
  // Names the files that the choices touch, plus OTHER.TMP, which no case may change. The layers 0
  // to 3 match the HighestLayer of the fixture.
  static std::vector<std::string> WorkFileNames() {
    std::vector<std::string> names = {"VekAR1.TMP", "VekAR2.TMP", "EIGENSCH.TMP", "HS01.TMP", "RAHMEN.TMP",
                                      "LG_LDP.TMP", "RELAR0.TMR", "RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK",
                                      "Hintergr.TMH", "RO000001.TMR", "Scan0.TMP", "OTHER.TMP"};
    for (int n = 0; n <= 3; ++n) names.push_back("Layer" + std::to_string(n) + ".TMP");
    for (int n = 0; n < 16; ++n) {
      names.push_back("WLayer" + std::to_string(n) + ".TMP");
      names.push_back("PLayer" + std::to_string(n) + ".TMP");
    }
    return names;
  }
  // Each file gets two records, so that an emptied file can be told from one that was left alone.
  void PrepareWorkFiles() const {
    for (const std::string& name : WorkFileNames()) WriteRecords(name, 2);
  }
  // Copies the bytes of the float, because a block offset need not be aligned for one.
  void PutFloat(int16_t block, uint16_t offset, float v) {
    std::memcpy(image_.Image().bytes + GetParamBlockOffset(block) + offset, &v, 4);
  }
  void PutByte(int16_t block, uint16_t offset, uint8_t v) {
    image_.Image().bytes[GetParamBlockOffset(block) + offset] = v;
  }
  // The values need only differ from the start values, since a reset that restores an unchanged
  // value would not show.
  void MoveSettingsOffStart(bool toolSwitch) {
    PutByte(37, 0, 3);            // three point markers
    PutFloat(37, 2, 12.5f);
    // The guide lines fill two blocks, and both must be reset.
    for (int16_t block : {1, 44}) {  // a guide line, switched on
      PutFloat(block, 0, 25.0f);
      PutByte(block, 440, 1);
      PutByte(block, 441, 1);
    }
    // The frame flag is held twice, in block 3 and in the corner type of LayoutArea.
    PutByte(3, 14, 1);            // the frame flag
    LayoutArea.minCorner.type = 1;
    // These edges let the redraw check recognise the layout area by its numbers.
    LayoutArea.minCorner.x = -5.0f;
    LayoutArea.maxCorner.x = 200.0f;
    PutByte(8, 12, 7);            // a raster setting
    PutByte(21, 25, 4);
    PutFloat(58, 0, 2.5f);
    // The name is stored as a length byte followed by its characters.
    PutByte(26, 0, 1);            // drawing name "X"
    PutByte(26, 1, 'X');
    // Bit 0 of this byte decides whether the choice of tool records has any effect.
    PutByte(0, 104, toolSwitch ? 1 : 0);
  }
  // Maps file names to their whole contents, so that two calls can be compared.
  std::map<std::string, std::string> FileContents() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("TORV", 0) == 0 || name == "MENUREC.TXT") continue;  // the saved settings and the journal
      files[name] = torvtest::ReadHostFile(entry.path().string());
    }
    return files;
  }
  // Copies the image block by block, so that a difference can be named by its block number.
  std::vector<std::vector<uint8_t>> Blocks() const {
    std::vector<std::vector<uint8_t>> blocks;
    for (int16_t b = 0; b < kParamBlockCount; ++b) {
      const uint8_t* p = image_.Image().bytes + GetParamBlockOffset(b);
      blocks.emplace_back(p, p + kParamBlockSizes[b]);
    }
    return blocks;
  }

  // What one redraw call was given; the x edges are enough to tell which area was asked for.
  struct TRedraw {
    std::string name;
    float minX, maxX;
    uint8_t kind;
  };
  static inline std::vector<TRedraw> redraws_;
  static inline int transformResets_ = 0, toolResets_ = 0, titles_ = 0;
  void (*keptTitleHook_)() = nullptr;
  torvtest::TZeroedParamImage image_;
};

// Each choice alone changes exactly its own files and settings; whatever
// was chosen, the current layer is redrawn in the layout area, the drawing
// name emptied and the title renewed. 0 changes nothing at all, and the
// tool records (8192) count only when block 0 byte 104 bit 0 allows them.
TEST_F(NewDrawingTest, EachChoiceChangesOnlyItsOwnFilesAndSettings) {
  auto layers = [] {
    std::set<std::string> s;
    for (int n = 0; n <= 3; ++n) s.insert("Layer" + std::to_string(n) + ".TMP");
    return s;
  };
  auto numbered = [](const char* prefix) {
    std::set<std::string> s;
    for (int n = 0; n < 16; ++n) s.insert(prefix + std::to_string(n) + ".TMP");
    return s;
  };
  auto join = [](std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const std::set<std::string> none;
  // The relief choice deletes these whether or not the drawing is cleared with it, so two cases
  // share the set.
  const std::set<std::string> reliefDeleted = {"RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK", "Hintergr.TMH",
                                               "RO000001.TMR"};
  // One row per choice: the files and blocks that may change, the hook calls expected and whether
  // the undo step goes. Anything beyond these fails the test.
  const struct {
    uint32_t flags;
    bool toolSwitch;
    std::set<std::string> emptied, deleted;
    std::set<int> blocks;  // besides the drawing name (26)
    int transformResets, toolResets;
    bool undoDiscarded;
  } cases[] = {
      {0, true, none, none, {}, 0, 0, false},
      {1, true, none, none, {37}, 0, 0, false},
      {2, true, join(layers(), {"VekAR2.TMP"}), {"RO000001.TMR"}, {21}, 1, 0, false},
      {4, true, {"EIGENSCH.TMP"}, none, {}, 0, 0, false},
      {8, true, {"VekAR1.TMP"}, none, {}, 0, 0, false},
      {16, true, {"VekAR2.TMP"}, none, {}, 0, 0, false},  // and the text job: its head alone
      {32, true, none, none, {}, 0, 0, true},
      {64, true, none, none, {1, 44}, 0, 0, false},
      {128, true, {"RAHMEN.TMP"}, none, {3}, 0, 0, false},
      {256, true, numbered("WLayer"), none, {}, 0, 0, false},
      {512, true, none, numbered("PLayer"), {}, 0, 0, false},
      {1024, true, none, {"LG_LDP.TMP"}, {}, 0, 0, false},
      {2048, true, {"RELAR0.TMR"}, reliefDeleted, {58}, 0, 0, false},
      {2048 | 2, true, join(layers(), {"RELAR0.TMR", "VekAR2.TMP"}), reliefDeleted, {21, 58}, 1, 0, false},
      {4096, true, {"Scan0.TMP"}, none, {8}, 0, 0, false},
      {8192, true, none, none, {}, 0, 1, false},
      {8192, false, none, none, {}, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.toolSwitch ? "" : " without the tool switch"));
    // Defaults first, then the moves: each case starts from the same settings, whatever the case
    // before it reset.
    FillParamDefaults();
    MoveSettingsOffStart(c.toolSwitch);
    PrepareWorkFiles();
    // Without a step in the slot, the check that a choice keeps or discards it would mean nothing.
    ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
    redraws_.clear();
    transformResets_ = toolResets_ = titles_ = 0;
    // Taken after the undo snapshot, so that files the snapshot itself may write are not counted
    // as changes.
    const auto filesBefore = FileContents();
    const auto blocksBefore = Blocks();

    ClearWorkFiles(c.flags);

    const auto filesAfter = FileContents();
    std::set<std::string> emptied, deleted, changed;
    // Sorts each earlier file into one outcome: gone, emptied, or holding other bytes. An
    // unchanged file lands in no set.
    for (const auto& [name, bytes] : filesBefore) {
      const auto after = filesAfter.find(name);
      if (after == filesAfter.end()) deleted.insert(name);
      else if (after->second.empty() && !bytes.empty()) emptied.insert(name);
      else if (after->second != bytes) changed.insert(name);
    }
    if (c.flags == 16) {
      // An empty text job keeps a head with no lines.
      ASSERT_TRUE(filesAfter.count("HS01.TMP"));
      // Choice 16 rewrites this file instead of emptying it, so it turns up as changed. Its size
      // and two zero bytes are checked here, then it is taken out so that the general check can
      // demand no changed files.
      const std::string& job = filesAfter.at("HS01.TMP");
      ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes));
      EXPECT_EQ(job.substr(35, 2), std::string(2, '\0'));
      changed.erase("HS01.TMP");
    }
    EXPECT_EQ(emptied, c.emptied);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(changed, none);
    // The comparison above starts from the earlier names, so newly made files need this pass the
    // other way.
    for (const auto& [name, bytes] : filesAfter) EXPECT_TRUE(filesBefore.count(name)) << "new file " << name;

    const auto blocksAfter = Blocks();
    std::set<int> blocks;
    for (int b = 0; b < kParamBlockCount; ++b)
      if (blocksAfter[size_t(b)] != blocksBefore[size_t(b)]) blocks.insert(b);
    std::set<int> expectedBlocks = c.blocks;
    // Choosing the tool records without their switch must act like choosing nothing: no redraw, no
    // new title and the drawing name kept.
    const bool anything = c.flags != 0 && (c.flags != 8192 || c.toolSwitch);
    if (anything) expectedBlocks.insert(26);
    EXPECT_EQ(blocks, expectedBlocks);
    EXPECT_EQ(transformResets_, c.transformResets);
    EXPECT_EQ(toolResets_, c.toolResets);
    EXPECT_EQ(UndoSlotHoldsStep(0), !c.undoDiscarded);
    EXPECT_EQ(titles_, anything ? 1 : 0);
    // This stops the test on a wrong count, because the first entry is read next.
    ASSERT_EQ(redraws_.size(), anything ? 1u : 0u);
    if (anything) {
      EXPECT_EQ(redraws_[0].name, GetCurrentLayerFileName());
      EXPECT_EQ(redraws_[0].minX, -5.0f);
      EXPECT_EQ(redraws_[0].maxX, 200.0f);
      EXPECT_EQ(redraws_[0].kind, 2);
      EXPECT_EQ(blocksAfter[26][0], 0) << "the drawing name is emptied";
    }
    ClearWorkFiles(kClearUndo);  // the next case starts without a step
  }
}

// The settings that the choices reset take their start values.
TEST_F(NewDrawingTest, ResetSettingsTakeTheirStartValues) {
  MoveSettingsOffStart(true);
  // The snap switch lies outside the blocks compared here, so it is set and checked by itself.
  GuideSnapOn = 1;
  ClearWorkFiles(kClearPointMarkers | kClearGuideLines | kClearFrame | kClearRelief | kClearRaster | kClearLayers);
  const auto blocks = Blocks();
  // All 4002 bytes are 0, so the marker count of 3 and the coordinate 12.5 set before are both
  // gone.
  EXPECT_EQ(blocks[37], std::vector<uint8_t>(4002, 0)) << "no point markers, every coordinate 0";
  for (int b : {1, 44}) {
    // 110 floats of 4 bytes fill the first 440 bytes of the block, and the switches follow from
    // byte 440 on.
    for (int i = 0; i < 110; ++i) {
      float v;
      std::memcpy(&v, blocks[size_t(b)].data() + 4 * i, 4);
      EXPECT_EQ(v, -10000.0f) << "block " << b << " position " << i;
    }
    // Joined by OR, the three bytes give 0 only if each of them is 0.
    EXPECT_EQ(blocks[size_t(b)][440] | blocks[size_t(b)][441] | blocks[size_t(b)][442], 0) << b;
  }
  EXPECT_EQ(GuideSnapOn, 0);
  EXPECT_EQ(blocks[3][14], 0);
  const TExtentsPair layout = LayoutArea;
  EXPECT_EQ(layout.minCorner.type, 0) << "the frame flag in memory too";
  // The right edge keeps the 200 set before: the reset clears the flag and not the area.
  const float layoutRight = layout.maxCorner.x;
  EXPECT_EQ(layoutRight, 200.0f) << "the layout area itself stays";
  float relief;
  std::memcpy(&relief, blocks[58].data(), 4);
  // The start value is 10, not the 2.5 written before.
  EXPECT_EQ(relief, 10.0f);
  EXPECT_EQ(blocks[21][25], 0);
  const uint8_t* rasterDefaults = blocks[8].data();
  int32_t resolution;
  std::memcpy(&resolution, rasterDefaults + 8, 4);
  // The resolution was not moved beforehand, so this shows that clearing the raster leaves it at
  // 300. Byte 12 was moved to 7 and must return to 1.
  EXPECT_EQ(resolution, 300);
  EXPECT_EQ(rasterDefaults[12], 1);
  EXPECT_EQ(rasterDefaults[14], 'N');
}

// A partial record at the end of a record file (a write cut short) is cut
// off; whole files, empty files and files above the highest layer stay as
// they are. Each cut gets a journal line with the bytes cut.
TEST_F(LayerFilesTest, RepairCutsPartialRecordsOffTheRecordFiles) {
  // Each row gives a size, the size after the repair and the journal text, if any. For example 13
  // * 3 + 5 = 44 bytes lose 5 and keep 39, and 12 bytes hold no whole record and shrink to 0.
  const struct { const char* name; size_t size; size_t after; const char* journal; } cases[] = {
      {"Layer0.TMP", 0, 0, nullptr},
      {"Layer1.TMP", 13 * 4, 13 * 4, nullptr},
      {"Layer2.TMP", 13 * 3 + 5, 13 * 3, "Layer2.TMP: 5 Byte abgeschnitten\r\n"},
      {"Layer3.TMP", 12, 0, "Layer3.TMP: 12 Byte abgeschnitten\r\n"},
      {"Layer4.TMP", 13 + 1, 13 + 1, nullptr},  // above the highest layer: not a layer file now
      {"VekAR1.TMP", 13 * 2 + 1, 13 * 2, "VekAR1.TMP: 1 Byte abgeschnitten\r\n"},
      {"VekAR2.TMP", 13, 13, nullptr},
      {"VekArZw.TMP", 13 + 7, 13, "VekArZw.TMP: 7 Byte abgeschnitten\r\n"},
  };
  std::string pattern;
  // Neighbouring 13-byte records differ, A to M and then N to Z, so cutting at the wrong end would
  // show in the bytes kept.
  for (size_t i = 0; i < 13 * 5; ++i) pattern += char('A' + i % 26);
  for (const auto& c : cases) std::ofstream(Host(c.name), std::ios::binary) << pattern.substr(0, c.size);
  // The journal starts empty, so the lines counted below come from this repair.
  std::ofstream(Host("MENUREC.TXT")).close();

  const TLayerRepair repair = CutLayerFilesToWholeRecords();
  // The four cut files are Layer2, Layer3, VekAR1 and VekArZw.
  EXPECT_EQ(repair.filesCut, 4);
  EXPECT_EQ(repair.filesLocked, 0);
  EXPECT_EQ(repair.cutNames.size(), 4u);
  EXPECT_NE(std::find(repair.cutNames.begin(), repair.cutNames.end(), "VekArZw.TMP"), repair.cutNames.end());
  EXPECT_TRUE(repair.lockedNames.empty());
  const std::string journal = torvtest::ReadHostFile(Host("MENUREC.TXT"));
  for (const auto& c : cases) {
    std::ifstream in(Host(c.name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, pattern.substr(0, c.after)) << c.name << ": whole records are kept as they were";
    if (c.journal) {
      EXPECT_NE(journal.find(std::string("#0000 : ") + c.journal), std::string::npos) << journal;
    }
  }
  // Four line ends for four cuts: a file left as it was gets no line.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 4) << journal;
  EXPECT_EQ(ErrorCode, 0);

  // A second run finds nothing to cut.
  const TLayerRepair again = CutLayerFilesToWholeRecords();
  EXPECT_EQ(again.filesCut + again.filesLocked, 0);
}

// A read-only file with a partial record keeps all its bytes and is counted
// and journalled as not cut; the others are still cut.
TEST_F(LayerFilesTest, RepairLeavesAReadOnlyFileWhole) {
  std::ofstream(Host("Layer1.TMP"), std::ios::binary) << std::string(13 + 3, 'x');
  std::ofstream(Host("Layer2.TMP"), std::ios::binary) << std::string(13 + 3, 'y');
  // Without write permission the file can be read and its partial record found, but not cut.
  std::filesystem::permissions(Host("Layer1.TMP"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::ofstream(Host("MENUREC.TXT")).close();

  // Layer1 comes before Layer2, so the failure on the first file must not end the run.
  const TLayerRepair repair = CutLayerFilesToWholeRecords();
  EXPECT_EQ(repair.filesCut, 1);
  EXPECT_EQ(repair.filesLocked, 1);
  EXPECT_EQ(repair.cutNames, std::vector<std::string>{"Layer2.TMP"});
  EXPECT_EQ(repair.lockedNames, std::vector<std::string>{"Layer1.TMP"});
  EXPECT_EQ(std::filesystem::file_size(Host("Layer1.TMP")), 16u);
  EXPECT_EQ(std::filesystem::file_size(Host("Layer2.TMP")), 13u);
  const std::string journal = torvtest::ReadHostFile(Host("MENUREC.TXT"));
  EXPECT_NE(journal.find("Layer1.TMP: 3 Byte nicht abgeschnitten, IOFehler 5"), std::string::npos) << journal;
  // The global file mode must be 2 after the repair, even though one file could not be cut.
  EXPECT_EQ(plat::gFileMode, 2);
  // Write permission is given back so that the work folder can be removed where read-only files
  // resist deletion.
  std::filesystem::permissions(Host("Layer1.TMP"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

}  // namespace

}  // namespace layer_files_test
