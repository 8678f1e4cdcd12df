// Relief saves under faults: ".HRL", ".HRP" and the float ".HRS" killed at
// each step of the save and written onto a full disk. The user's file is
// always the whole old relief or the whole new one, the temporary a kill
// leaves is found for the next start, a full disk is told once and the
// relief in work stays as it was.
#include <filesystem>
#include <functional>

#include "commands/save_leftovers.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_work_buffer.h"
#include "relief_test_support.h"
#include "support/save_kill.h"
#include "support/transcript_checks.h"

namespace relief_save_faults_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

constexpr int kRows = 160;
constexpr int kCells = 480;  // 153,728 bytes: three pieces of a copy

// A 16-bit relief whose rows differ, so that the packed file holds a part
// per row; seed tells one relief from another.
std::string Relief16(int seed) {
  std::vector<int16_t> cells(size_t(kRows) * kCells);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t((i * 7 + size_t(seed) * 131 + i / kCells * 977) % 30000);
  return Bytes(Header16(kRows, kCells, 0.01f, 0, 29999), cells);
}

std::string ReliefFloat(int seed) {
  std::vector<float> cells(size_t(kRows) * kCells);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = float((i * 3 + size_t(seed) * 17) % 1000) * 0.01f;
  return Bytes(relieftest::HeaderFloat(kRows, kCells, 0, 10), cells);
}

// One way to save the relief in work under the user's name.
struct TReliefSave {
  const char* title;
  const char* target;
  const char* work;  // the work file it is saved from
  std::string (*relief)(int seed);
  bool (*save)(const std::string& target);
};

const TReliefSave kSaves[] = {
    {"16-bit relief", "R.HRL", "RELAR0.TMR", Relief16, [](const std::string& t) { return SaveCurrentReliefAs(t); }},
    {"packed relief", "R.HRP", "RELAR0.TMR", Relief16, [](const std::string& t) { return SaveCurrentReliefAs(t); }},
    {"float relief", "R.HRS", kFloatWorkReliefName, ReliefFloat,
     [](const std::string& t) { return SaveFloatWorkReliefTo(t); }},
};

class ReliefSaveFaults : public relieftest::ReliefSettingsTest {
 protected:
  void SetUp() override {
    ReliefSettingsTest::SetUp();
    setenv("TORV_TRANSCRIPT", (dir_ / "transcript.txt").c_str(), 1);
    Answer("");
    CurrentReliefName = "RELAR0.TMR";
  }
  void TearDown() override {
    SaveStepHook = nullptr;
    plat::gDiskBytesLeft = -1;
    unsetenv("TORV_TRANSCRIPT");
    ReliefSettingsTest::TearDown();
  }
  // The old file under the user's name and the new relief in work.
  void Prepare(const TReliefSave& s, std::string& before, std::string& after) {
    Put(s.work, s.relief(1));
    ASSERT_TRUE(s.save(s.target)) << s.title << Transcript();
    before = Get(s.target);
    Put(s.work, s.relief(2));
    const std::string other = "N" + std::string(s.target).substr(1);
    ASSERT_TRUE(s.save(other)) << s.title;
    after = Get(other);
    ASSERT_NE(before, after) << s.title;
    std::filesystem::remove(dir_ / other);
    std::filesystem::remove(dir_ / "transcript.txt");
  }
  bool Shows(const std::string& dosText) const { return torvtest::TranscriptShows(Transcript(), dosText); }
};

TEST_F(ReliefSaveFaults, AKilledSaveLeavesTheOldOrTheNewReliefAndALeftover) {
  for (const TReliefSave& s : kSaves) {
    std::string before, after;
    ASSERT_NO_FATAL_FAILURE(Prepare(s, before, after));
    const std::string temp = std::string(s.target) + ".$$$";
    struct TCase {
      TSavePoint point;
      int pass;
      bool isNew;
    };
    const TCase cases[] = {
        {kSavePartWritten, 1, false}, {kSavePartWritten, 2, false}, {kSaveFlushed, 1, false},
        {kSaveBeforeRename, 1, false}, {kSaveAfterRename, 1, true},
    };
    for (const TCase& c : cases) {
      Put(s.target, before);
      std::filesystem::remove(dir_ / temp);
      ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [&] { s.save(s.target); }, c.pass))
          << s.title << " " << int(c.point) << "/" << c.pass;
      const std::string now = Get(s.target);
      EXPECT_EQ(now, c.isNew ? after : before) << s.title << " " << int(c.point) << "/" << c.pass << ": "
                                               << now.size() << " bytes";
      EXPECT_EQ(Exists(temp), !c.isNew) << s.title << " " << int(c.point);
      if (c.isNew) continue;
      // The next start finds the temporary and would keep it under the
      // relief's own extension.
      const std::vector<std::string> found = FindLeftoverSaves();
      ASSERT_EQ(found.size(), 1u) << s.title << " " << int(c.point);
      EXPECT_EQ(plat::HostPathOf(found[0]), (dir_ / temp).string());
      const std::string kept = MakeRescuedSaveName(found[0]);
      EXPECT_EQ(kept.substr(kept.size() - 14), "R-gerettet" + std::string(s.target).substr(1)) << kept;
    }
    // Killed mid-write, the temporary holds a part of the new relief only.
    Put(s.target, before);
    ASSERT_TRUE(torvtest::RunSaveKilledAt(kSavePartWritten, [&] { s.save(s.target); }));
    EXPECT_LT(Get(temp).size(), after.size()) << s.title;
    std::filesystem::remove(dir_ / temp);
  }
}

// Mirroring a relief that is not the one in work (the user's file the relief
// placement mirrors in place) rewrites it through whole-file saves: first
// its ".BAK" twin takes the old relief, then the file the new one. Killed at
// any step of either, the file is the whole old or the whole new relief, and
// the twin the whole older backup or the old relief.
struct TMirrorRoad {
  const char* title;
  const char* target;
  std::string (*relief)(int seed);
  uint8_t mode;
};
const TMirrorRoad kMirrorRoads[] = {
    {"16-bit in X (row stream)", "U.HRL", Relief16, kMirrorX},
    {"16-bit in Z (row by row)", "U.HRL", Relief16, kMirrorZ},
    {"float in Y (in memory)", "U.HRS", ReliefFloat, kMirrorY},
};

TEST_F(ReliefSaveFaults, AKilledMirrorLeavesTheOldOrTheNewRelief) {
  const std::string older = "an older backup";
  for (const TMirrorRoad& m : kMirrorRoads) {
    const std::string before = m.relief(1), temp = std::string(m.target) + ".$$$";
    Put(m.target, before);
    Put("U.BAK", older);
    TransformReliefFile(m.target, m.mode);
    const std::string after = Get(m.target);
    ASSERT_EQ(after.size(), before.size()) << m.title;
    ASSERT_NE(after, before) << m.title;
    EXPECT_EQ(Get("U.BAK"), before) << m.title << ": the old relief is kept as the twin";
    EXPECT_FALSE(Exists(kTransformWorkName)) << m.title;
    EXPECT_TRUE(FindLeftoverSaves().empty()) << m.title;
    EXPECT_EQ(MessageBoxes(), 0) << m.title << Transcript();
    // Pass 1 of a point lies in the twin's save, pass 2 in the file's.
    struct TCase {
      TSavePoint point;
      int pass;
      bool isNew, twinOld;
    };
    const TCase cases[] = {
        {kSavePartWritten, 1, false, false}, {kSaveFlushed, 1, false, false}, {kSaveBeforeRename, 1, false, false},
        {kSaveAfterRename, 1, false, true},  {kSaveFlushed, 2, false, true},  {kSaveBeforeRename, 2, false, true},
        {kSaveAfterRename, 2, true, true},
    };
    for (const TCase& c : cases) {
      const std::string at = std::string(m.title) + " " + std::to_string(int(c.point)) + "/" + std::to_string(c.pass);
      Put(m.target, before);
      Put("U.BAK", older);
      for (const std::string& left : {temp, std::string("U.BAK.$$$"), std::string(kTransformWorkName)})
        std::filesystem::remove(dir_ / left);
      ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [&] { TransformReliefFile(m.target, m.mode); }, c.pass)) << at;
      EXPECT_TRUE(Get(m.target) == (c.isNew ? after : before)) << at << ": " << Get(m.target).size() << " bytes";
      EXPECT_TRUE(Get("U.BAK") == (c.twinOld ? before : older)) << at;
    }
  }
}

// A full disk on the way (the work file, the twin or the file itself) is
// told once and leaves the user's file as it was, and no work file or
// temporary behind; with room again the file is mirrored.
TEST_F(ReliefSaveFaults, AMirrorOntoAFullDiskKeepsTheUsersFile) {
  for (const TMirrorRoad& m : kMirrorRoads) {
    const std::string before = m.relief(1);
    const int64_t size = int64_t(before.size());
    for (int64_t limit : {int64_t(0), size / 2, size + size / 2, 2 * size + size / 2}) {
      const std::string at = std::string(m.title) + " " + std::to_string(limit);
      Put(m.target, before);
      std::filesystem::remove(dir_ / "U.BAK");
      std::filesystem::remove(dir_ / "transcript.txt");
      ErrorCode = 0;
      plat::gDiskBytesLeft = limit;
      TransformReliefFile(m.target, m.mode);
      plat::gDiskBytesLeft = -1;
      EXPECT_TRUE(Get(m.target) == before) << at;
      EXPECT_FALSE(Exists(kTransformWorkName)) << at;
      EXPECT_FALSE(Exists(std::string(m.target) + ".$$$")) << at;
      EXPECT_FALSE(Exists("U.BAK.$$$")) << at;
      EXPECT_EQ(MessageBoxes(), 1) << at << Transcript();
    }
    ErrorCode = 0;
    TransformReliefFile(m.target, m.mode);
    EXPECT_EQ(Get(m.target).size(), before.size()) << m.title;
    EXPECT_FALSE(Get(m.target) == before) << m.title;
  }
  ErrorCode = 0;
}

// The work files of an operation's close are exchanged with the old ones;
// killed between the exchange and the removal, the merged relief and the new
// safety copy are in place, and the old files left under the temporaries'
// names are no interrupted save the next start would offer.
TEST_F(ReliefSaveFaults, AWorkFileKilledAfterItsExchangeLeavesNoLeftover) {
  Put("RELAR0.TMR", Relief16(1));
  Put("ROSICH.TMR", "an older copy");
  TReliefGrid g;
  int index = 0;
  ASSERT_TRUE(OpenReliefWorkBuffer(g, index));
  FillRelief16(g, 5);
  for (const int pass : {1, 2}) {  // the relief, then the safety copy
    const std::string relief = Relief16(1), copy = "an older copy";
    Put("RELAR0.TMR", relief);
    Put("ROSICH.TMR", copy);
    ASSERT_TRUE(torvtest::RunSaveKilledAt(kSaveExchanged, [&] { CloseReliefWorkBuffer(g, 0, kRelMax); }, pass))
        << pass;
    EXPECT_NE(Get("RELAR0.TMR"), relief) << pass;
    EXPECT_EQ(Get("RELAR0.TMR").size(), relief.size()) << pass;
    EXPECT_EQ(Get("RELAR0.$MG"), pass == 1 ? relief : std::string()) << pass;
    EXPECT_EQ(Get("ROSICH.$$$"), pass == 2 ? copy : std::string()) << pass;
    EXPECT_EQ(Get("ROSICH.TMR") == copy, pass == 1) << pass;
    EXPECT_TRUE(FindLeftoverSaves().empty()) << pass;
    std::filesystem::remove(dir_ / "RELAR0.$MG");
    std::filesystem::remove(dir_ / "ROSICH.$$$");
  }
  FreeReliefRows(g);
}

TEST_F(ReliefSaveFaults, AFullDiskIsToldOnceAndLosesNothing) {
  for (const TReliefSave& s : kSaves) {
    std::string before, after;
    ASSERT_NO_FATAL_FAILURE(Prepare(s, before, after));
    const std::string work = Get(s.work);
    for (int64_t limit : {int64_t(0), int64_t(300), int64_t(after.size() / 2), int64_t(after.size() - 1)}) {
      std::filesystem::remove(dir_ / "transcript.txt");
      plat::gDiskBytesLeft = limit;
      EXPECT_FALSE(s.save(s.target)) << s.title << " " << limit;
      plat::gDiskBytesLeft = -1;
      EXPECT_EQ(Get(s.target), before) << s.title << " " << limit;
      EXPECT_FALSE(Exists(std::string(s.target) + ".$$$")) << s.title << " " << limit;
      EXPECT_EQ(Get(s.work), work) << s.title << " " << limit << ": the relief in work is kept";
      EXPECT_EQ(MessageBoxes(), 1) << s.title << " " << limit << Transcript();
      EXPECT_TRUE(Shows(GetMessageText(4121, -39))) << s.title << Transcript();
      EXPECT_TRUE(Shows(std::string(s.target) + "\\n" + GetMessageText(5300, -39))) << s.title << Transcript();
      EXPECT_EQ(Transcript().find("IOResult"), std::string::npos) << Transcript();
    }
    // With room again the save writes the new relief.
    EXPECT_TRUE(s.save(s.target)) << s.title;
    EXPECT_EQ(Get(s.target), after) << s.title;
  }
}

// A new relief that a full disk cuts short is no relief: the work file is
// left empty (no header that promises rows it has not), one box names the
// file and the cause, and the command ends as cancelled. With room again
// the relief is made whole.
TEST_F(ReliefSaveFaults, ANewReliefOnAFullDiskIsToldOnceAndLeavesNoHalfRelief) {
  Put("RELAR0.TMR", Relief16(1));
  for (int64_t limit : {int64_t(0), int64_t(100), int64_t(128), int64_t(128 + 3 * 40 * 2 + 7)}) {
    std::filesystem::remove(dir_ / "transcript.txt");
    ErrorCode = 0;
    plat::gDiskBytesLeft = limit;
    EXPECT_FALSE(CreateCurrentRelief(5, 40, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0)) << limit;
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Get("RELAR0.TMR"), "") << limit;
    EXPECT_EQ(ErrorCode, 1) << limit;
    EXPECT_EQ(MessageBoxes(), 1) << limit << Transcript();
    EXPECT_TRUE(Shows(GetMessageText(7880, -39) + "\\n" + GetFullPath("RELAR0.TMR") + "\\n" +
                      GetMessageText(5344, -39)))
        << limit << Transcript();
  }
  ErrorCode = 0;
  std::filesystem::remove(dir_ / "transcript.txt");
  EXPECT_TRUE(CreateCurrentRelief(5, 40, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0));
  EXPECT_EQ(Get("RELAR0.TMR").size(), 128u + 5 * 40 * 2);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// The relief's exchange file and point program are user's files too: a full
// disk is told once and keeps the file there before.
TEST_F(ReliefSaveFaults, ExportsOntoAFullDiskKeepTheOldFile) {
  struct TExport {
    const char* target;
    void (*write)(const std::string& relief, const std::string& target);
  };
  const TExport exports[] = {{"R.RLF", ConvertReliefToRlf}, {"R.ISO", WriteReliefAsPointProgram}};
  std::string relief = Relief16(1);
  TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  h.stepY = h.stepX;  // the exchange file has one step for both
  relief.replace(0, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
  Put("RELAR0.TMR", relief);
  for (const TExport& e : exports) {
    e.write("RELAR0.TMR", e.target);
    const std::string before = Get(e.target);
    ASSERT_GT(before.size(), 1000u) << e.target;
    std::filesystem::remove(dir_ / "transcript.txt");
    plat::gDiskBytesLeft = int64_t(before.size() / 2);
    e.write("RELAR0.TMR", e.target);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Get(e.target), before) << e.target;
    EXPECT_FALSE(Exists(std::string(e.target) + ".$$$")) << e.target;
    EXPECT_EQ(MessageBoxes(), 1) << e.target << Transcript();
    EXPECT_TRUE(Shows(GetMessageText(4121, -39))) << e.target << Transcript();
    EXPECT_TRUE(Shows(e.target)) << Transcript();
  }
}

}  // namespace

}  // namespace relief_save_faults_test
