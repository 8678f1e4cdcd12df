// The dialect of a run is resolved once: the writer state holds the rows of
// the seven tables for its dialect, and no writer file looks a table up
// itself. The preview of the run is a hook: the writer reports the path's
// points and draws nothing of its own.
#include "machine/nc_dialect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/nc/nc_job_fixture.h"
#include "frame/param_file.h"
#include "machine/nc_preview.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "machine/nc_test_support.h"
#include "tests/ui/ui_screen.h"

namespace nc_dialect_resolve_test {

namespace {

namespace fs = std::filesystem;
using ncfixture::Rec;

TEST(NcDialectResolve, TheStateHoldsTheRowsOfItsDialect) {
  // Dialects whose rows differ in the columns read below.
  for (int d : {0, 5, 22, 30, 39, 55, 67, 87, 100}) {
    auto st = nctest::MakeState(d);
    EXPECT_EQ(st->Rows.Number, d);
    EXPECT_EQ(st->Rows.Words, &NcWordsRow(d)) << d;
    EXPECT_EQ(st->Rows.Moves, &NcMovesRow(d)) << d;
    EXPECT_EQ(st->Rows.Rapids, &NcRapidsRow(d)) << d;
    EXPECT_EQ(st->Rows.ToolChange, &NcToolChangeRow(d)) << d;
    EXPECT_EQ(st->Rows.Setup, &NcSetupRow(d)) << d;
    EXPECT_EQ(st->Rows.End, &NcEndRow(d)) << d;
    EXPECT_EQ(st->Rows.Header, &NcHeaderRow(d)) << d;
    EXPECT_EQ(st->Rows.Steps, NcNumberSteps(NcWordsRow(d).Number)) << d;
    EXPECT_EQ(st->Rows.Has(kNcTurnedJob), (NcRapidsRow(d).Traits & kNcTurnedJob) != 0) << d;
  }
  // Block numbering from the resolved words: dialect 67 stops at 8999.
  EXPECT_EQ(nctest::MakeState(67)->BlockNumberLimit, 8999);
  EXPECT_EQ(nctest::MakeState(87)->BlockNumberLimit, 9999);
}

TEST(NcDialectResolve, EveryNumberGetsAWholeRecord) {
  // A fresh state and any number outside the tables hold every row set.
  TNcWriterState fresh;
  EXPECT_EQ(fresh.Rows.Words, &NcWordsRow(0));
  for (int d : {-1, 101, 255, 100000}) {
    const TNcDialect r = ResolveNcDialect(d);
    for (const void* row : {static_cast<const void*>(r.Words), static_cast<const void*>(r.Moves),
                            static_cast<const void*>(r.Rapids), static_cast<const void*>(r.ToolChange),
                            static_cast<const void*>(r.Setup), static_cast<const void*>(r.End),
                            static_cast<const void*>(r.Header)})
      EXPECT_NE(row, nullptr) << d;
    EXPECT_GT(r.Steps, 0.0) << d;
  }
  // Setting the dialect again re-resolves it: nothing of the old one stays.
  auto st = nctest::MakeState(87);
  SetNcRunDialect(*st, 22);
  EXPECT_EQ(st->Rows.Words, &NcWordsRow(22));
  EXPECT_EQ(st->Rows.Header, &NcHeaderRow(22));
}

// The row look-ups are the tables' own business and the resolved record's:
// a writer file that looked a row up by itself would walk back to a table
// in the middle of a run.
TEST(NcDialectResolve, OnlyTheResolvedRecordReadsTheTables) {
  static const std::regex kLookUp(R"(\bNc(Words|Moves|Rapids|ToolChange|Setup|End|Header)Row\s*\()");
  const fs::path root(TORV_SOURCE_DIR);
  // The regular expression is slow on whole files under the sanitizers: it
  // only looks at files that name a table row reader at all.
  static const char* const kReaders[] = {"NcWordsRow", "NcMovesRow",  "NcRapidsRow", "NcToolChangeRow",
                                         "NcSetupRow", "NcEndRow",    "NcHeaderRow"};
  std::vector<std::string> readers;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    const std::string rel = fs::relative(p, root).generic_string();
    if (rel.rfind("build", 0) == 0 || rel == "tests" || rel.rfind("tests/", 0) == 0 || rel.rfind(".git", 0) == 0) {
      if (it->is_directory()) it.disable_recursion_pending();  // build folders hold thousands of files
      continue;
    }
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    const std::string name = p.filename().string();
    if (rel.rfind("machine/nc_dialect", 0) == 0 && name != "nc_dialect_dialog.cpp" && name != "nc_dialect_dialog.h")
      continue;  // the tables themselves and the resolved record
    std::ifstream in(p, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    bool named = false;
    for (const char* reader : kReaders) named = named || text.find(reader) != std::string::npos;
    if (named && std::regex_search(text, kLookUp)) readers.push_back(rel);
  }
  EXPECT_TRUE(readers.empty()) << "reads a dialect table itself: " << readers.front();
}

// A whole run reports its path to the preview hook, and draws nothing
// without it.
class NcPreviewRun : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = nctest::FreshNcSettingsImage();
    saved_ = NcPreview;
  }
  void TearDown() override {
    NcPreview = saved_;
    ErrorCode = 0;
  }
  std::string Job() const { return plat::DosPathOf((screen_.Dir() / "JOB.TMP").string()); }
  std::string Out() const { return plat::DosPathOf((screen_.Dir() / "OUT.NC").string()); }
  uitest::TScreen screen_;
  std::unique_ptr<TNcSettings> settings_;
  TNcPreview saved_{};
};

std::vector<std::pair<char, std::pair<float, float>>> Seen;

TEST_F(NcPreviewRun, TheRunReportsItsContourToTheHook) {
  ncfixture::TJob job;
  ncfixture::AddTool(job, 1.0f, "T", 0.5f, 1.0f, 1.0f, 5.0f, 10000.0f, 0.0f, 1.0f);
  job.records.push_back(Rec(11, 2, 3, 0));
  job.records.push_back(Rec(10, 12, 3, 0));
  job.records.push_back(Rec(10, 12, 9, 0));
  job.records.push_back(Rec(10, 2, 3, 0));
  ncfixture::WriteJob((screen_.Dir() / "JOB.TMP").string(), job.records);
  Seen.clear();
  NcPreview = NcSilentPreview();
  NcPreview.MoveTo = [](float x, float y) { Seen.push_back({'M', {x, y}}); };
  NcPreview.LineTo = [](float x, float y) { Seen.push_back({'L', {x, y}}); };
  ASSERT_TRUE(WriteNcProgram(Job(), Out(), "OUT", 0, 0));
  const std::vector<std::pair<char, std::pair<float, float>>> expected = {
      {'M', {2, 3}}, {'L', {12, 3}}, {'L', {12, 9}}, {'L', {2, 3}}};
  EXPECT_EQ(Seen, expected);
  // The same job without a preview writes the same program.
  std::ifstream a(screen_.Dir() / "OUT.NC", std::ios::binary);
  const std::string first(std::istreambuf_iterator<char>(a), {});
  NcPreview = NcSilentPreview();
  Seen.clear();
  ASSERT_TRUE(WriteNcProgram(Job(), Out(), "OUT", 0, 0));
  std::ifstream b(screen_.Dir() / "OUT.NC", std::ios::binary);
  const std::string second(std::istreambuf_iterator<char>(b), {});
  EXPECT_TRUE(Seen.empty());
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("X12"), std::string::npos) << first;
}

}  // namespace

}  // namespace nc_dialect_resolve_test
