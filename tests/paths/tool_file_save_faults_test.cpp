// Tool tables, library pages and method files under faults: each save
// killed at each of its steps and written onto a full disk. The user's file
// is always the whole old one or the whole new one, a kill leaves a
// temporary the next start offers, a full disk is told once in words and
// the tool table in work is kept.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/save_leftovers.h"
#include "dialog_test_support.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "support/save_kill.h"
#include "support/transcript_checks.h"

namespace tool_file_save_faults_test {

namespace {

// The tool table in work with the first tool of each page named for seed,
// so that two seeds give two different files of every kind.
void NameTools(int seed) {
  std::vector<uint8_t> table(kToolTableBytes);
  GetParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));
  const std::string name = "S" + std::to_string(seed);
  for (int place = 0; place < kToolCount; place += kToolPageTools) {
    uint8_t* record = &table[size_t(place) * sizeof(TToolRecord)];
    record[1] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), record + 2);
  }
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));
}

int gMethodSeed = 0;
TMethodSettings MethodOf(int seed) {
  TMethodSettings m{};
  for (auto& row : m.rows) row = {-1, '3'};
  m.rows[0] = {int16_t(seed), '2'};
  m.valueA = float(seed);
  m.clearingMethod = 'B';
  return m;
}

struct TToolSave {
  const char* title;
  const char* target;
  bool (*save)(const std::string& name);
};
const TToolSave kSaves[] = {
    {"tool table", "T.WZB", [](const std::string& n) { return WriteToolTableFile(n, TFileNote{}); }},
    {"library page", "P.WZB", [](const std::string& n) { return WriteToolPageFile(n, kToolPageFirst, TFileNote{}); }},
    {"method file", "M.AKV",
     [](const std::string& n) { return WriteMethodFile(n, TFileNote{}, MethodOf(gMethodSeed)); }},
};

class ToolFileSaveFaults : public pathstest::DialogScreenTest {
 protected:
  void TearDown() override {
    SaveStepHook = nullptr;
    plat::gDiskBytesLeft = -1;
    DialogScreenTest::TearDown();
  }
  std::filesystem::path Host(const std::string& name) const { return screen_->Dir() / name; }
  std::string Get(const std::string& name) const { return screen_->ReadFile(name); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
  std::string Transcript() const { return Get("transcript.txt"); }
  int MessageBoxes() const { return torvtest::MessageBoxCount(Transcript()); }
  bool Shows(const std::string& dosText) const { return torvtest::TranscriptShows(Transcript(), dosText); }
  // Work of seed 1 saved under the user's name, the file of seed 2 known,
  // and seed 2 in work.
  void Prepare(const TToolSave& s, std::string& before, std::string& after) {
    NameTools(1);
    gMethodSeed = 1;
    ASSERT_TRUE(s.save(s.target)) << s.title;
    before = Get(s.target);
    NameTools(2);
    gMethodSeed = 2;
    ASSERT_TRUE(s.save("NEW.TMP")) << s.title;
    after = Get("NEW.TMP");
    std::filesystem::remove(Host("NEW.TMP"));
    ASSERT_NE(before, after) << s.title;
    std::filesystem::remove(Host("transcript.txt"));
  }
};

TEST_F(ToolFileSaveFaults, AKilledSaveLeavesTheOldOrTheNewFileAndALeftover) {
  for (const TToolSave& s : kSaves) {
    std::string before, after;
    ASSERT_NO_FATAL_FAILURE(Prepare(s, before, after));
    const std::string temp = std::string(s.target) + ".$$$";
    struct TCase {
      TSavePoint point;
      bool isNew;
    };
    const TCase cases[] = {
        {kSavePartWritten, false}, {kSaveFlushed, false}, {kSaveBeforeRename, false}, {kSaveAfterRename, true}};
    for (const TCase& c : cases) {
      Put(s.target, before);
      std::filesystem::remove(Host(temp));
      ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [&] { s.save(s.target); })) << s.title << " " << int(c.point);
      const std::string now = Get(s.target);
      EXPECT_EQ(now, c.isNew ? after : before) << s.title << " " << int(c.point) << ": " << now.size() << " bytes";
      EXPECT_EQ(Exists(temp), !c.isNew) << s.title << " " << int(c.point);
      if (c.isNew) continue;
      const std::vector<std::string> found = FindLeftoverSaves();
      ASSERT_EQ(found.size(), 1u) << s.title << " " << int(c.point);
      EXPECT_EQ(plat::HostPathOf(found[0]), Host(temp).string());
      const std::string kept = MakeRescuedSaveName(found[0]);
      const std::string expected = std::string(1, s.target[0]) + "-gerettet" + std::string(s.target).substr(1);
      EXPECT_EQ(kept.substr(kept.size() - expected.size()), expected) << kept;
    }
    std::filesystem::remove(Host(temp));
  }
}

TEST_F(ToolFileSaveFaults, AFullDiskIsToldOnceAndLosesNothing) {
  for (const TToolSave& s : kSaves) {
    std::string before, after;
    ASSERT_NO_FATAL_FAILURE(Prepare(s, before, after));
    std::vector<uint8_t> table(kToolTableBytes);
    GetParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));
    for (int64_t limit : {int64_t(0), int64_t(100), int64_t(after.size() - 1)}) {
      std::filesystem::remove(Host("transcript.txt"));
      plat::gDiskBytesLeft = limit;
      EXPECT_FALSE(s.save(s.target)) << s.title << " " << limit;
      plat::gDiskBytesLeft = -1;
      EXPECT_EQ(Get(s.target), before) << s.title << " " << limit;
      EXPECT_FALSE(Exists(std::string(s.target) + ".$$$")) << s.title << " " << limit;
      std::vector<uint8_t> now(kToolTableBytes);
      GetParamBlock(kToolTableBlock, now.data(), uint16_t(now.size()));
      EXPECT_EQ(now, table) << s.title << ": the tool table in work is kept";
      EXPECT_EQ(MessageBoxes(), 1) << s.title << " " << limit << Transcript();
      EXPECT_TRUE(Shows(GetMessageText(4121, -39))) << s.title << Transcript();
      EXPECT_TRUE(Shows(std::string(s.target) + "\\n" + GetMessageText(5300, -39))) << s.title << Transcript();
    }
    EXPECT_TRUE(s.save(s.target)) << s.title;
    EXPECT_EQ(Get(s.target), after) << s.title;
  }
}

// A file saved into a folder that cannot take it names the folder, the file
// and that the old file is whole.
TEST_F(ToolFileSaveFaults, AReadOnlyFolderIsNamedAndKeepsTheOldFile) {
  std::filesystem::create_directory(Host("RO"));
  const std::string name = plat::DosPathOf(Host("RO").string()) + "\\T.WZB";
  NameTools(1);
  ASSERT_TRUE(WriteToolTableFile(name, TFileNote{}));
  const std::string before = Get("RO/T.WZB");
  std::filesystem::permissions(Host("RO"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  NameTools(2);
  EXPECT_FALSE(WriteToolTableFile(name, TFileNote{}));
  std::filesystem::permissions(Host("RO"), std::filesystem::perms::owner_all);
  EXPECT_EQ(Get("RO/T.WZB"), before);
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
  EXPECT_TRUE(Shows(GetMessageText(4120, -39))) << Transcript();
  EXPECT_TRUE(Shows(name)) << Transcript();
  EXPECT_TRUE(Shows(GetMessageText(5300, -39))) << Transcript();
}

}  // namespace

}  // namespace tool_file_save_faults_test
