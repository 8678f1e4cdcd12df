// Whole-file saves: the order of the steps, the settings file killed at each
// step, a full disk and a read-only folder, and the failure in words.
#include "frame/whole_file_save.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "platform/script.h"
#include "support/host_files.h"
#include "support/journal_folder.h"
#include "support/save_kill.h"
#include "support/transcript_checks.h"

namespace whole_file_save_test {

namespace fs = std::filesystem;

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// A fresh current folder that is the program folder, with the message file,
// an empty journal and the settings loaded; message boxes go to the
// transcript.
class WholeFileSaveTest : public torvtest::MessageFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(torvtest::MessageFolderTest::SetUp());
    plat::ResetScript();
    LoadParamFile();
    ASSERT_NE(ParamImage, nullptr);
    ErrorCode = 0;
    plat::IoResult();
  }
  void TearDown() override {
    SaveStepHook = nullptr;
    plat::gDiskBytesLeft = -1;
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    delete ParamImage;
    ParamImage = nullptr;
    plat::ResetScript();
    torvtest::MessageFolderTest::TearDown();
    ErrorCode = 0;
  }
  std::string Read(const char* name) const { return ReadHostFile(dir_ / name); }
  std::string Transcript() const { return Read("transcript.txt"); }
  bool Shows(const std::string& dosText) const { return torvtest::TranscriptShows(Transcript(), dosText); }
  std::string Image() const { return std::string(reinterpret_cast<const char*>(ParamImage->bytes), kParamImageSize); }
  void ChangeSettings(uint8_t value) { ParamImage->bytes[kParamImageSize - 1] = value; }
};

// Every other failure names the file and its cause in words, by the host's
// error where the result number alone cannot tell it; never a number.
TEST_F(WholeFileSaveTest, EveryCauseIsSaidInWords) {
  const struct {
    int result, hostError;
    int16_t cause;
  } cases[] = {
      {5, 0, 5342},      {5, EACCES, 5342}, {5, EPERM, 5342},        {5, EROFS, 5450}, {5, EIO, 5346},
      {3, 0, 5341},      {3, ENOENT, 5341}, {3, ENAMETOOLONG, 5451}, {2, 0, 5340},     {4, EMFILE, 5452},
      {17, EXDEV, 5453}, {5, EBUSY, 5454},  {0, 0, 5455},            {103, 0, 5345},   {5, 9999, 5342},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + "/" + std::to_string(c.hostError));
    TWholeFileSave save;
    save.target = "Z:\\X\\T.WZB";
    save.temp = "Z:\\X\\T.WZB.$$$";
    save.result = c.result;
    save.hostError = c.hostError;
    save.hadOld = true;
    const std::string text = DescribeSaveFailure(save);
    EXPECT_EQ(text, GetMessageText(4122, -39) + "\r\nZ:\\X\\T.WZB\r\n" + GetMessageText(c.cause, -39) + "\r\n" +
                        GetMessageText(5300, -39));
    EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << text;
  }
}

// A real failure of the host: a name longer than the file system takes is
// said as such, in the box and in the journal, and the old file stays.
// A save abandoned because its data could not be read whole: the old file
// stays, the temporary goes, and the journal holds the read's failure only,
// no line of a write of the temporary (none failed); the read's failure is
// the one kept, and the save takes nothing more.
TEST_F(WholeFileSaveTest, ASaveAbandonedForAReadKeepsTheReadsFailureOnly) {
  WriteHostFile(dir_ / "OUT.DAT", "old file");
  WriteHostFile(dir_ / "SRC.DAT", "source");
  for (const bool readFailed : {false, true}) {
    SCOPED_TRACE(readFailed ? "the checked read failed" : "the read came short");
    WriteHostFile(dir_ / "MENUREC.TXT", "");
    ErrorCode = 0;
    TWholeFileSave save;
    ASSERT_TRUE(BeginWholeFileSave(save, "OUT.DAT", WholeFileTempName("OUT.DAT")));
    ASSERT_TRUE(PutWholeFileBytes(save, "new", 3));
    TFileRec in;
    AssignFileChecked(in, "SRC.DAT");
    ResetFileChecked(in, 1, 0);
    ASSERT_EQ(ErrorCode, 0);
    if (readFailed) {
      plat::gReadBytesLeft = 0;
      uint8_t bytes[6] = {};
      EXPECT_EQ(ReadBlockChecked(in, bytes, 6), 0);
      plat::gReadBytesLeft = -1;
    }
    AbandonWholeFileSaveForRead(save, in);
    CloseFileChecked(in);
    EXPECT_EQ(Read("OUT.DAT"), "old file");
    EXPECT_FALSE(fs::exists(dir_ / WholeFileTempName("OUT.DAT")));
    EXPECT_EQ(ErrorCode, 1011);
    EXPECT_EQ(LastIoFailure, readFailed ? 5 : 100);
    EXPECT_EQ(LastIoFailureFile, "SRC.DAT");
    const std::string journal = Journal();
    EXPECT_NE(journal.find("BlockRead()"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("$$$"), std::string::npos) << journal;
    EXPECT_FALSE(PutWholeFileBytes(save, "more", 4));
    EXPECT_FALSE(FinishWholeFileSave(save, true));
    EXPECT_EQ(Read("OUT.DAT"), "old file");
  }
  EXPECT_TRUE(Transcript().empty()) << "the command's loop tells the failure";
}

TEST_F(WholeFileSaveTest, ANameTooLongIsSaidAsSuch) {
  const std::string name = std::string(300, 'N') + ".WZB";
  EXPECT_FALSE(SaveWholeFileBytes(name, "new", 3));
  EXPECT_TRUE(Shows(GetMessageText(4122, -39))) << Transcript();
  EXPECT_TRUE(Shows(GetMessageText(5451, -39))) << Transcript();
  EXPECT_EQ(Transcript().find("IOResult"), std::string::npos) << Transcript();
  const std::string journal = Read("MENUREC.TXT");
  EXPECT_EQ(journal.find("IOResult"), std::string::npos) << journal;
  EXPECT_TRUE(torvtest::TranscriptShows(journal, GetMessageText(5451, -39))) << journal;
  EXPECT_EQ(ErrorCode, 0) << "told once";
}

// --- the steps ---------------------------------------------------------------------------

std::vector<TSavePoint> gPointsSeen;
std::vector<std::string> gTargetAtPoint, gTempAtPoint;
std::string gTempSeen;  // host name of the temporary the hook reads

// At every point of a save the target is the whole old file or the whole new
// one. A durable save, a save without an old file and a work file whose
// temporary the start would offer rename over the target; any other work
// file's save exchanges the two, and between the exchange and the removal
// the temporary's name holds the whole old file.
TEST_F(WholeFileSaveTest, TheTargetTurnsFromOldToNewInOneStep) {
  const struct {
    bool durable;
    const char* temp;
    bool hadOld, exchanges;
  } cases[] = {
      {true, "T.$$$", true, false},      {false, "T.$$$", true, true},  {false, "T.$MG", true, true},
      {false, "T.DAT.$$$", true, false},  // "A.EXT.$$$" is offered at start: renamed
      {false, "T.$$$", false, false},     {true, "T.DAT.$$$", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.temp) + (c.durable ? " durable" : " work file") + (c.hadOld ? "" : ", no old file"));
    fs::remove(dir_ / "T.DAT");
    if (c.hadOld) WriteHostFile(dir_ / "T.DAT", "old");
    gTempSeen = c.temp;
    SaveStepHook = [](TSavePoint point) {
      gPointsSeen.push_back(point);
      gTargetAtPoint.push_back(fs::exists("T.DAT") ? ReadHostFile("T.DAT") : "none");
      gTempAtPoint.push_back(fs::exists(gTempSeen) ? ReadHostFile(gTempSeen) : "none");
    };
    gPointsSeen.clear();
    gTargetAtPoint.clear();
    gTempAtPoint.clear();
    TWholeFileSave save;
    save.durable = c.durable;
    ASSERT_TRUE(BeginWholeFileSave(save, "T.DAT", c.temp));
    EXPECT_EQ(WholeFileSaveExchanges(save), c.exchanges);
    ASSERT_TRUE(PutWholeFileBytes(save, "new ", 4));
    ASSERT_TRUE(PutWholeFileBytes(save, "data", 4));
    ASSERT_TRUE(PutWholeFileBytesAt(save, 0, "N", 1));
    EXPECT_EQ(Read(c.temp), "New data") << "the temporary takes the bytes, the target waits";
    ASSERT_TRUE(FinishWholeFileSave(save, true));
    SaveStepHook = nullptr;
    EXPECT_EQ(Read("T.DAT"), "New data");
    EXPECT_FALSE(fs::exists(dir_ / c.temp));
    std::vector<TSavePoint> expected = {kSavePartWritten, kSavePartWritten, kSavePartWritten, kSaveFlushed,
                                        kSaveBeforeRename};
    if (c.exchanges) expected.push_back(kSaveExchanged);
    expected.push_back(kSaveAfterRename);
    EXPECT_EQ(gPointsSeen, expected);
    ASSERT_EQ(gTargetAtPoint.size(), expected.size());
    const std::string old = c.hadOld ? "old" : "none";
    for (size_t i = 0; i < expected.size(); ++i) {
      const bool turned = expected[i] == kSaveExchanged || expected[i] == kSaveAfterRename;
      EXPECT_EQ(gTargetAtPoint[i], turned ? "New data" : old) << i;
      if (expected[i] == kSaveExchanged) {
        EXPECT_EQ(gTempAtPoint[i], "old") << "the old file under the temporary's name";
      } else if (expected[i] == kSaveAfterRename) {
        EXPECT_EQ(gTempAtPoint[i], "none");
      } else if (expected[i] != kSavePartWritten) {
        EXPECT_EQ(gTempAtPoint[i], "New data") << i;
      }
    }
  }
}

// The exchange needs an old file under the target's name: one gone since the
// save began leaves the commit to the rename, which then makes the file.
TEST_F(WholeFileSaveTest, AWorkFileSaveWhoseTargetVanishedRenames) {
  WriteHostFile(dir_ / "W.DAT", "old");
  TWholeFileSave save;
  save.durable = false;
  ASSERT_TRUE(BeginWholeFileSave(save, "W.DAT", "W.$$$"));
  ASSERT_TRUE(WholeFileSaveExchanges(save));
  ASSERT_TRUE(PutWholeFileBytes(save, "new", 3));
  gPointsSeen.clear();
  SaveStepHook = [](TSavePoint point) {
    gPointsSeen.push_back(point);
    if (point == kSaveBeforeRename) fs::remove("W.DAT");
  };
  EXPECT_TRUE(FinishWholeFileSave(save, true));
  SaveStepHook = nullptr;
  EXPECT_EQ(save.failedStep, kSaveStepNone);
  EXPECT_EQ(Read("W.DAT"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "W.$$$"));
  EXPECT_EQ(std::count(gPointsSeen.begin(), gPointsSeen.end(), kSaveExchanged), 0);
  EXPECT_EQ(gPointsSeen.back(), kSaveAfterRename);
}

// A work file's save killed at any step: the target is the whole old or the
// whole new file; killed between the exchange and the removal, the new file
// is in place and the old one under the temporary's name.
TEST_F(WholeFileSaveTest, AKilledWorkFileSaveLeavesTheOldOrTheNewFile) {
  const std::string before(70000, 'o'), after(90000, 'n');
  const struct {
    TSavePoint point;
    bool isNew;
    const char* temp;  // what the temporary's name holds, "" none
  } cases[] = {
      {kSaveFlushed, false, "n"}, {kSaveBeforeRename, false, "n"}, {kSaveExchanged, true, "o"},
      {kSaveAfterRename, true, ""},
  };
  for (const auto& c : cases) {
    WriteHostFile(dir_ / "K.DAT", before);
    fs::remove(dir_ / "K.$$$");
    ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [&] {
      TWholeFileSave save;
      save.durable = false;
      BeginWholeFileSave(save, "K.DAT", "K.$$$") && PutWholeFileBytes(save, after.data(), uint32_t(after.size())) &&
          FinishWholeFileSave(save, true);
    })) << int(c.point);
    EXPECT_TRUE(Read("K.DAT") == (c.isNew ? after : before)) << int(c.point);
    if (*c.temp == 0) {
      EXPECT_FALSE(fs::exists(dir_ / "K.$$$")) << int(c.point);
    } else {
      EXPECT_TRUE(Read("K.$$$") == (*c.temp == 'n' ? after : before)) << int(c.point);
    }
  }
}

// Two work files saved in one step: the first passes its old file on as
// the second's temporary (oldFileTo), the second writes over it in place
// (overTemp) and cuts it where its farthest byte ends; both targets are
// their new files byte for byte and no temporary is left. A temporary name
// already taken keeps its file and the old one is removed as without the
// hand-over; a missing temporary is made.
TEST_F(WholeFileSaveTest, AnOldFilePassedOnIsWrittenOverAndCut) {
  const struct {
    size_t oldFirst;     // the first target's old length (0: written before the test as a name taken)
    size_t newSecond;    // the second save's length
    bool headAgain;      // the second rewrites its first bytes at the end
    bool tempTaken;      // the second's temporary exists before the hand-over
  } cases[] = {
      {9000, 9000, true, false},  {9000, 4000, true, false}, {4000, 9000, true, false},
      {9000, 100, false, false},  {1, 8192, true, false},    {9000, 4000, true, true},
      {9000, 0, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string what = std::to_string(n++);
    const std::string oldFirst(c.oldFirst, 'a'), newFirst(7000, 'b'), oldSecond = "the old second";
    std::string newSecond(c.newSecond, 'c');
    for (size_t i = 0; i < newSecond.size(); i += 97) newSecond[i] = char('0' + i % 10);
    WriteHostFile(dir_ / "F.DAT", oldFirst);
    WriteHostFile(dir_ / "S.DAT", oldSecond);
    fs::remove(dir_ / "S.$$$");
    if (c.tempTaken) WriteHostFile(dir_ / "S.$$$", std::string(12000, 't'));
    TWholeFileSave first;
    first.durable = false;
    first.oldFileTo = "S.$$$";
    ASSERT_TRUE(BeginWholeFileSave(first, "F.DAT", "F.$$$")) << what;
    ASSERT_TRUE(PutWholeFileBytes(first, newFirst.data(), uint32_t(newFirst.size())));
    ASSERT_TRUE(FinishWholeFileSave(first, true)) << what;
    EXPECT_EQ(Read("F.DAT"), newFirst) << what;
    EXPECT_FALSE(fs::exists(dir_ / "F.$$$")) << what;
    EXPECT_TRUE(Read("S.$$$") == (c.tempTaken ? std::string(12000, 't') : oldFirst)) << what;
    TWholeFileSave second;
    second.durable = false;
    second.overTemp = true;
    ASSERT_TRUE(BeginWholeFileSave(second, "S.DAT", "S.$$$")) << what;
    EXPECT_EQ(second.foundBytes, int64_t(c.tempTaken ? 12000 : c.oldFirst)) << what;
    const std::string head = newSecond.substr(0, std::min<size_t>(10, newSecond.size()));
    if (c.headAgain) {  // a head of zeros first, its bytes at the end
      const std::string zeros(head.size(), '\0');
      ASSERT_TRUE(PutWholeFileBytes(second, zeros.data(), uint32_t(zeros.size())));
      const std::string rest = newSecond.substr(head.size());
      if (!rest.empty()) {
        ASSERT_TRUE(PutWholeFileBytes(second, rest.data(), uint32_t(rest.size())));
      }
      ASSERT_TRUE(PutWholeFileBytesAt(second, 0, head.data(), uint32_t(head.size())));
    } else if (!newSecond.empty()) {
      ASSERT_TRUE(PutWholeFileBytes(second, newSecond.data(), uint32_t(newSecond.size())));
    }
    ASSERT_TRUE(FinishWholeFileSave(second, true)) << what;
    EXPECT_EQ(Read("S.DAT").size(), newSecond.size()) << what;
    EXPECT_TRUE(Read("S.DAT") == newSecond) << what;
    EXPECT_FALSE(fs::exists(dir_ / "S.$$$")) << what << ": the old second file removed";
    EXPECT_EQ(Read("F.DAT"), newFirst) << what;
  }
}

// Saves that may not write over their temporary cut it to nothing first as
// before: a durable save, and a work file's save whose temporary a start
// would offer as an interrupted save ("X.DAT.$$$"); with no hand-over asked
// for, the old file is removed.
TEST_F(WholeFileSaveTest, OnlyExchangingWorkFilesWriteOverTheirTemporary) {
  const struct {
    bool durable;
    const char* temp;
  } cases[] = {{true, "X.$$$"}, {false, "X.DAT.$$$"}};
  for (const auto& c : cases) {
    WriteHostFile(dir_ / "X.DAT", "old");
    WriteHostFile(dir_ / c.temp, std::string(5000, 'l'));
    TWholeFileSave save;
    save.durable = c.durable;
    save.overTemp = true;
    ASSERT_TRUE(BeginWholeFileSave(save, "X.DAT", c.temp)) << c.temp;
    EXPECT_EQ(save.foundBytes, 0) << c.temp;
    EXPECT_EQ(fs::file_size(dir_ / c.temp), 0u) << c.temp << ": cut to nothing at the start";
    ASSERT_TRUE(PutWholeFileBytes(save, "new", 3));
    ASSERT_TRUE(FinishWholeFileSave(save, true));
    EXPECT_EQ(Read("X.DAT"), "new");
    EXPECT_FALSE(fs::exists(dir_ / c.temp));
  }
}

// Killed at any step of two saves of which the first passes its old file
// on: each target is its old or its new file, whole; killed after the first
// save's end, the old first file is under the second's temporary, and a
// later pair of saves over that leftover ends as a fresh pair would.
TEST_F(WholeFileSaveTest, AKilledPairOfSavesLeavesEachTargetOldOrNew) {
  const std::string oldFirst(90000, 'o'), newFirst(70000, 'n'), oldSecond(50000, 'p'), newSecond(60000, 'q');
  const struct {
    TSavePoint point;
    int pass;
    bool firstNew, secondNew;
    const char* secondTemp;  // what S.$$$ holds: "o" the old first file, "p" the old second, "" none, "?" any
  } cases[] = {
      {kSavePartWritten, 1, false, false, ""}, {kSaveBeforeRename, 1, false, false, ""},
      {kSaveExchanged, 1, true, false, ""},    {kSaveAfterRename, 1, true, false, "o"},
      {kSavePartWritten, 2, true, false, "?"}, {kSaveFlushed, 2, true, false, "?"},
      {kSaveBeforeRename, 2, true, false, "?"}, {kSaveExchanged, 2, true, true, "p"},
      {kSaveAfterRename, 2, true, true, ""},
  };
  auto pair = [&]() {
    TWholeFileSave first, second;
    first.durable = second.durable = false;
    first.oldFileTo = "S.$$$";
    second.overTemp = true;
    if (!(BeginWholeFileSave(first, "F.DAT", "F.$$$") &&
          PutWholeFileBytes(first, newFirst.data(), uint32_t(newFirst.size())) && FinishWholeFileSave(first, true)))
      return false;
    return BeginWholeFileSave(second, "S.DAT", "S.$$$") &&
           PutWholeFileBytes(second, newSecond.data(), uint32_t(newSecond.size())) &&
           FinishWholeFileSave(second, true);
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(int(c.point)) + "/" + std::to_string(c.pass);
    WriteHostFile(dir_ / "F.DAT", oldFirst);
    WriteHostFile(dir_ / "S.DAT", oldSecond);
    fs::remove(dir_ / "F.$$$");
    fs::remove(dir_ / "S.$$$");
    ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [&] { pair(); }, c.pass)) << what;
    EXPECT_TRUE(Read("F.DAT") == (c.firstNew ? newFirst : oldFirst)) << what;
    EXPECT_TRUE(Read("S.DAT") == (c.secondNew ? newSecond : oldSecond)) << what;
    if (*c.secondTemp == 0) {
      EXPECT_FALSE(fs::exists(dir_ / "S.$$$")) << what;
    } else if (*c.secondTemp != '?') {
      EXPECT_TRUE(Read("S.$$$") == (*c.secondTemp == 'o' ? oldFirst : oldSecond)) << what;
    }
    // The next pair after the kill, over whatever it left.
    WriteHostFile(dir_ / "F.DAT", oldFirst);
    ASSERT_TRUE(pair()) << what;
    EXPECT_TRUE(Read("F.DAT") == newFirst) << what;
    EXPECT_TRUE(Read("S.DAT") == newSecond) << what;
    EXPECT_FALSE(fs::exists(dir_ / "F.$$$")) << what;
    EXPECT_FALSE(fs::exists(dir_ / "S.$$$")) << what;
  }
}

TEST_F(WholeFileSaveTest, EveryFailedStepRemovesTheTemporaryAndKeepsTheTarget) {
  struct TCase {
    const char* what;
    std::function<bool(TWholeFileSave&)> run;
    TSaveStep step;
    int result;
  };
  const std::vector<TCase> cases = {
      {"temporary is a folder",
       [this](TWholeFileSave& s) {
         fs::create_directory(dir_ / "T.$$$");
         const bool ok = BeginWholeFileSave(s, "T.DAT", "T.$$$");
         fs::remove(dir_ / "T.$$$");
         return ok;
       },
       kSaveStepCreate, 5},
      {"disk full",
       [](TWholeFileSave& s) {
         plat::gDiskBytesLeft = 3;
         return BeginWholeFileSave(s, "T.DAT", "T.$$$") && PutWholeFileBytes(s, "12345", 5);
       },
       kSaveStepWrite, 101},
      {"caller's data failed",
       [](TWholeFileSave& s) { return BeginWholeFileSave(s, "T.DAT", "T.$$$") && FinishWholeFileSave(s, false); },
       kSaveStepWrite, 0},
      {"target read-only",
       [this](TWholeFileSave& s) {
         chmod((dir_ / "T.DAT").c_str(), 0444);
         const bool ok = BeginWholeFileSave(s, "T.DAT", "T.$$$") && PutWholeFileBytes(s, "new", 3) &&
                         FinishWholeFileSave(s, true);
         chmod((dir_ / "T.DAT").c_str(), 0644);
         return ok;
       },
       kSaveStepReplace, 5},
  };
  for (const TCase& c : cases) {
    WriteHostFile(dir_ / "T.DAT", "old");
    ErrorCode = 0;
    TWholeFileSave save;
    EXPECT_FALSE(c.run(save)) << c.what;
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(save.failedStep, c.step) << c.what;
    EXPECT_EQ(save.result, c.result) << c.what;
    EXPECT_NE(ErrorCode, 0) << c.what;
    EXPECT_EQ(Read("T.DAT"), "old") << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "T.$$$")) << c.what;
  }
}

TEST_F(WholeFileSaveTest, FailuresAreToldInWords) {
  TWholeFileSave save;
  save.target = "Z:\\X\\A.SLD";
  save.temp = "Z:\\X\\A.$SL";
  save.result = 101;
  EXPECT_EQ(DescribeSaveFailure(save), GetMessageText(4121, -39) + "\r\nZ:\\X\\A.SLD");
  save.result = 5;  // the folder is not read-only (it does not even exist): the cause by the result
  EXPECT_EQ(DescribeSaveCause(save), "");
  EXPECT_EQ(DescribeSaveFailure(save), GetMessageText(4122, -39) + "\r\nZ:\\X\\A.SLD\r\n" + GetMessageText(5342, -39));
  fs::create_directory(dir_ / "RO");
  ASSERT_EQ(chmod((dir_ / "RO").c_str(), 0555), 0);
  const std::string folder = plat::DosPathOf((dir_ / "RO").string()) + "\\";
  save.target = folder + "A.SLD";
  save.temp = folder + "A.$SL";
  EXPECT_EQ(DescribeSaveFailure(save), GetMessageText(4120, -39) + "\r\n" + folder + "\r\n" + folder + "A.SLD");
  // A file that was there before is said to be unchanged.
  save.hadOld = true;
  EXPECT_EQ(DescribeSaveFailure(save), GetMessageText(4120, -39) + "\r\n" + folder + "\r\n" + folder + "A.SLD\r\n" +
                                           GetMessageText(5300, -39));
  save.result = 101;
  EXPECT_EQ(DescribeSaveFailure(save),
            GetMessageText(4121, -39) + "\r\n" + folder + "A.SLD\r\n" + GetMessageText(5300, -39));
  chmod((dir_ / "RO").c_str(), 0755);
}

// A user's file's temporary carries its whole name, and only such a name
// leads back to a file.
TEST_F(WholeFileSaveTest, TemporaryNamesLeadBackToTheirFile) {
  EXPECT_EQ(WholeFileTempName("Z:\\X\\R.HRL"), "Z:\\X\\R.HRL.$$$");
  const struct {
    const char* temp;
    const char* target;
  } cases[] = {
      {"Z:\\X\\R.HRL.$$$", "Z:\\X\\R.HRL"}, {"T.WZB.$$$", "T.WZB"}, {"A.B.C.$$$", "A.B.C"},
      {"HS01.$$$", ""},  // the text job's own temporary names no file
      {"Z:\\X.Y\\A.$$$", ""}, {".$$$", ""}, {"A.HRL", ""}, {"A.HRL.$$", ""}, {"Z:\\.$$$", ""}, {"A..$$$", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeFileTargetOfTemp(c.temp), c.target) << c.temp;
}

// The save of bytes held in memory: the new file, or the old one kept and the
// failure told once.
TEST_F(WholeFileSaveTest, BytesAreSavedWholeOrNotAtAll) {
  WriteHostFile(dir_ / "B.DAT", "old");
  EXPECT_TRUE(SaveWholeFileBytes("B.DAT", "new bytes", 9));
  EXPECT_EQ(Read("B.DAT"), "new bytes");
  EXPECT_FALSE(fs::exists(dir_ / "B.DAT.$$$"));
  plat::gDiskBytesLeft = 4;
  EXPECT_FALSE(SaveWholeFileBytes("B.DAT", "longer bytes", 12));
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(Read("B.DAT"), "new bytes");
  EXPECT_FALSE(fs::exists(dir_ / "B.DAT.$$$"));
  EXPECT_TRUE(Shows(GetMessageText(4121, -39) + "\\nB.DAT\\n" + GetMessageText(5300, -39))) << Transcript();
  EXPECT_TRUE(SaveWholeFileBytes("E.DAT", "", 0)) << "an empty file is a file";
  EXPECT_TRUE(fs::exists(dir_ / "E.DAT"));
}

// --- the settings file -------------------------------------------------------------------

TEST_F(WholeFileSaveTest, AKilledSettingsSaveLeavesTheOldOrTheNewFile) {
  const std::string before = Read("TORV.PAR");
  ASSERT_EQ(before, Image());
  ChangeSettings(0x5A);
  const std::string after = Image();
  ASSERT_NE(before, after);
  struct TCase {
    TSavePoint point;
    bool isNew;
  };
  const TCase cases[] = {
      {kSavePartWritten, false}, {kSaveFlushed, false}, {kSaveBeforeRename, false}, {kSaveAfterRename, true}};
  for (const TCase& c : cases) {
    WriteHostFile(dir_ / "TORV.PAR", before);
    fs::remove(dir_ / "TORVBak.PAR");
    ASSERT_TRUE(torvtest::RunSaveKilledAt(c.point, [] { SaveParamFileSafely(); })) << int(c.point);
    const std::string now = Read("TORV.PAR");
    EXPECT_TRUE(now == before || now == after) << int(c.point) << ": neither file, " << now.size() << " bytes";
    EXPECT_EQ(now == after, c.isNew) << int(c.point);
    // The old settings are kept aside before the new ones take their place.
    if (c.point >= kSaveBeforeRename) {
      EXPECT_EQ(Read("TORVAlt.PAR"), before) << int(c.point);
    }
  }
}

TEST_F(WholeFileSaveTest, AFullDiskKeepsTheSettingsAndSaysSo) {
  const std::string before = Read("TORV.PAR");
  ChangeSettings(0x33);
  // Nothing, a part, and the whole backup but no room for the kept copy.
  for (int64_t limit : {int64_t(0), int64_t(1000), int64_t(kParamImageSize + 10)}) {
    fs::remove(dir_ / "transcript.txt");
    plat::gDiskBytesLeft = limit;
    EXPECT_FALSE(SaveParamFileSafely()) << limit;
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Read("TORV.PAR"), before) << limit;
    EXPECT_FALSE(fs::exists(dir_ / "TORVBak.PAR")) << limit;
    EXPECT_TRUE(Shows(GetMessageText(kMsgParamSaveFailed1, -39))) << Transcript();
    EXPECT_TRUE(Shows(GetMessageText(4121, -39) + "\\n" + kParamFileName)) << limit << Transcript();
  }
  EXPECT_TRUE(SaveParamFileSafely()) << "with room again";
  EXPECT_EQ(Read("TORV.PAR"), Image());
}

TEST_F(WholeFileSaveTest, AReadOnlyProgramFolderIsNamedForTheSettings) {
  const std::string before = Read("TORV.PAR");
  ChangeSettings(0x44);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_FALSE(SaveParamFileSafely());
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Read("TORV.PAR"), before);
  EXPECT_FALSE(fs::exists(dir_ / "TORVBak.PAR"));
  EXPECT_TRUE(Shows(GetMessageText(4120, -39) + "\\n" + plat::CurrentFolder())) << Transcript();
}

}  // namespace

}  // namespace whole_file_save_test
