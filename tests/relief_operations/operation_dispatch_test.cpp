// The table of relief kinds, the edit dispatcher, the fetch of operations
// from the list file and the recompute: a list under two records (42), the
// disk-space question (No changes nothing, Yes keeps copies only while room
// is left), a recompute with reset over operations that all have copies
// against numpy (the inactive one left out), Esc ending it, and the seeds of
// the fetch's fuzz target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/main_window.h"
#include "frame/whole_file_save.h"
#include "frame/not_yet_available.h"
#include "fuzz/operation_fetch_inputs.h"
#include "platform/script.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/fuzz_replay.h"

namespace operation_dispatch_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

class OperationDispatch : public replaytest::ReliefOperationWindow {
 protected:
  bool Shows(int16_t message) const {
    const std::string text = plat::Utf8FromDos(GetMessageText(message, -39));
    return !text.empty() && Transcript().find(text) != std::string::npos;
  }
  // Operation n: a square at x with its start's number.
  static TRecs Operation(int32_t n, float x) { return replaytest::Square(x, 5, 4, -float(1000 + n)); }
  // Copy n of the fixture grid (rows in grid order), the value of a cell
  // given by its grid row and column; every 7th cell without height.
  void PutCopy(int32_t n, int seed) const {
    std::string bytes = replaytest::ReliefBytes([seed](int r, int c) {
      const int k = r * replaytest::kCols + c;
      return k % 7 == 0 ? kNoHeightCell : int16_t((k * seed) % 4001 - 2000);
    });
    Put(CopyName(n), bytes);
  }
  static std::string CopyName(int32_t n) { return "RO" + FormatObjectNumber(n) + ".TMR"; }
  // A list of count operations that all have copies (profile missing), by
  // the modes given.
  void PutOperationsWithCopies(const std::vector<int>& modes) const {
    TRecs list;
    std::string store;
    for (int32_t n = 1; n <= int32_t(modes.size()); ++n) {
      const TRecs op = Operation(n, float(3 * n));
      list.insert(list.end(), op.begin(), op.end());
      store += "#00000" + std::to_string(n) + "\r\nKOZYLI \"MISSING.PLI\" 0 0 0 1 0 " +
               std::to_string(modes[size_t(n - 1)]) + "\r\n";
      PutCopy(n, int(n) * 53 + 7);
    }
    PutRecords(replaytest::kListName, list);
    Put(kPropertyStoreName, store);
  }
  // The chain checker's arguments: the relief against the start and the
  // first count operations.
  std::vector<std::string> Chain(const std::string& start, const std::vector<int>& modes, size_t count) const {
    std::vector<std::string> args = {"chain", HostOf("RELAR0.TMR"), HostOf(start)};
    for (size_t n = 1; n <= count; ++n) {
      args.push_back(std::to_string(modes[n - 1]));
      args.push_back(CopyHost(int32_t(n)));
    }
    return args;
  }
  std::string CopyHost(int32_t n) const { return HostOf(CopyName(n)); }
  // The copy of operation n that a recompute with reset computes (empty
  // when it made none); afterwards the relief is as before and the copy is
  // gone, so that the operation can be computed again from the store.
  std::string RecomputedCopy(int32_t n) const {
    const std::string start = Get("RELAR0.TMR");
    ReplayReliefOperations(true);
    EXPECT_EQ(ErrorCode, 0);
    const std::string copy = Exists(CopyName(n)) ? Get(CopyName(n)) : "";
    std::filesystem::remove(CopyHost(n));
    Put("RELAR0.TMR", start);
    return copy;
  }
};

TEST_F(OperationDispatch, EveryReliefKindHasOneRowWithItsKeyword) {
  for (TPropertyKind code = -995; code <= -957; ++code) {
    int rows = 0;
    for (const TReliefKind& kind : ReliefKinds) rows += kind.code == code;
    EXPECT_EQ(rows, 1) << code;
    ASSERT_NE(FindReliefKind(code), nullptr) << code;
    EXPECT_STRNE(PropertyKindKeyword(code), "") << code;
    EXPECT_NE(FindReliefKind(code)->entry, nullptr) << code;
  }
  for (TPropertyKind code : {0, -999, -996, -956}) EXPECT_EQ(FindReliefKind(code), nullptr) << code;
  const TReliefKind* cylinder = FindReliefKind(PropertyKindOfLine("KOZYLI"));
  ASSERT_NE(cylinder, nullptr);
  EXPECT_EQ(cylinder->entry, GenerateContourCylinderRelief);
  EXPECT_EQ(cylinder->replay, ReplayContourCylinderOperation);
}

TEST_F(OperationDispatch, FetchTakesWholeOperationsByTheListRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* what;
    TRecs list;
    std::vector<int32_t> numbers;  // the operations in fetch order
    std::vector<size_t> sizes;     // records each put into the store
  } cases[] = {
      {"a plain contour first", replaytest::Join({replaytest::Square(0, 0, 1), Operation(1, 5)}), {1}, {5}},
      {"two starts of one number", replaytest::Join({Operation(1, 0), Operation(1, 5)}), {1}, {10}},
      {"two numbers", replaytest::Join({Operation(1, 0), Operation(2, 5)}), {1, 2}, {5, 5}},
      {"records of other types inside",
       {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 1, 0), Rec(128, 3, 0), Rec(kRec3DPoint, 1, 1, 4),
        Rec(kRecLinePoint, 2, 2, -10000), Rec(kRecLinePoint, 3, 2)},
       {1},
       {5}},
      {"arcs and an arc centre kept, layer and tool records not",
       {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 1, 0), Rec(kRecArc, 1, 0, 3.14159f), Rec(128, 3, 0),
        Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, 1, 0), Rec(kRecTool1, 1, 1, 0)},
       {1},
       {5}},
      {"a plain contour between starts of one number",
       replaytest::Join({Operation(1, 0), replaytest::Square(0, 0, 1), Operation(1, 5)}), {1, 1}, {5, 5}},
      {"starts without a valid number",
       replaytest::Join({replaytest::Square(0, 0, 1, -33000), replaytest::Square(0, 0, 1, nan), Operation(3, 0)}),
       {3},
       {5}},
      {"no operation", replaytest::Square(0, 0, 1, -1000), {}, {}},
      {"nothing", {}, {}, {}},
  };
  for (const TCase& c : cases) {
    PutRecords(replaytest::kListName, c.list);
    EXPECT_EQ(CountOperationStarts(), int32_t(c.numbers.size())) << c.what;
    int32_t position = 0, n = 0;
    for (size_t k = 0; k <= c.numbers.size(); ++k) {
      const int32_t before = position;
      FetchNextOperationObject(position, n);
      const TRecs store = Records(kVectorStoreName);
      if (k == c.numbers.size()) {
        EXPECT_EQ(n, 0) << c.what;
        EXPECT_TRUE(store.empty()) << c.what;
        EXPECT_EQ(position, int32_t(c.list.size())) << c.what;
        break;
      }
      EXPECT_EQ(n, c.numbers[k]) << c.what << " " << k;
      EXPECT_GT(position, before) << c.what;
      ASSERT_EQ(store.size(), c.sizes[k]) << c.what << " " << k;
      EXPECT_EQ(store[0].type, kRecContourStart) << c.what;
      EXPECT_EQ(DecodeObjectNumberFromZ(store[0].z), n) << c.what;
      for (const TVectorRecord& r : store) EXPECT_NE(r.type, 128) << c.what;
    }
  }
}

TEST_F(OperationDispatch, AListUnderTwoRecordsGives42AndNothingChanges) {
  const std::string relief = Get("RELAR0.TMR");
  PutRecords(kVectorStoreName, replaytest::Square(0, 0, 3));
  const std::string store = Get(kVectorStoreName);
  PutRecords(replaytest::kListName, {Rec(kRecContourStart, 0, 0, -1001)});
  Script("key Enter\n");
  ReplayReliefOperations(true);
  EXPECT_TRUE(Shows(42)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), relief);
  EXPECT_EQ(Get(kVectorStoreName), store);
}

// A relief of 2 MB and 1100 operations need more than the 2 GB the free
// space is counted up to, so the question comes on any disk.
TEST_F(OperationDispatch, TheDiskSpaceQuestion) {
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t(r - c); }, 0.01f, 1000, 1000));
  const std::string relief = Get("RELAR0.TMR");
  TRecs list;
  for (int32_t n = 1; n <= 1100; ++n) {
    const TRecs op = Operation(n, float(n % 30));
    list.insert(list.end(), op.begin(), op.end());
  }
  PutRecords(replaytest::kListName, list);
  const std::string listBytes = Get(replaytest::kListName);
  ReliefCopyFreeSpaceGuard = 5;
  Script("key n\n");
  ReplayReliefOperations(true);
  EXPECT_TRUE(Shows(2266) && Shows(2267) && Shows(2268) && Shows(2269) && Shows(2270) && Shows(15)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), relief) << "No changes nothing";
  EXPECT_EQ(Get(replaytest::kListName), listBytes);
  EXPECT_EQ(ReliefCopyFreeSpaceGuard, 0);
  // Yes goes on; copies are then kept only while room for one is left.
  Script("key y\n");
  ReplayReliefOperations(false);
  EXPECT_EQ(ReliefCopyFreeSpaceGuard, int32_t(relief.size()));
  EXPECT_EQ(Get("RELAR0.TMR"), relief) << "operations without a line are passed over";
}

TEST_F(OperationDispatch, ResetWithCopiesCombinesTheCopiesInOrder) {
  const int modes[] = {kRelAdd, kRelInactive | kRelSubtract, kRelMax, kRelSubtract, kRelInvertZ};
  TRecs list = replaytest::Square(0, 0, 2);  // a plain contour first
  std::string store;
  for (int32_t n = 1; n <= 5; ++n) {
    const TRecs op = Operation(n, float(3 * n));
    list.insert(list.end(), op.begin(), op.end());
    // The profile is missing: only a copy can give the operation's cells.
    store += "#00000" + std::to_string(n) + "\r\nKOZYLI \"MISSING.PLI\" 0 0 0 1 0 " + std::to_string(modes[n - 1]) +
             "\r\n";
    PutCopy(n, int(n) * 37 + 11);
  }
  PutRecords(replaytest::kListName, list);
  Put(kPropertyStoreName, store);
  Put("BEFORE.TMR", Get("RELAR0.TMR"));
  const std::string inactiveCopy = Get("RO000002.TMR");
  ReplayReliefOperations(true);
  EXPECT_EQ(ErrorCode, 0);
  std::vector<std::string> args = {"chain", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR")};
  for (int32_t n = 1; n <= 5; ++n) {
    args.push_back(std::to_string(modes[n - 1]));
    args.push_back(CopyHost(n));
  }
  EXPECT_TRUE(Cylinder(args));
  EXPECT_EQ(Get("RO000002.TMR"), inactiveCopy) << "the inactive operation keeps its copy";
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_EQ(Get("RELAR1.TMR"), "") << "the milling relief is emptied";
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// The recompute with reset keeps the relief in memory: with copies only,
// the relief file is saved once, at the end, and holds every operation.
int gReliefSavesSeen = 0;
TEST_F(OperationDispatch, ARecomputeWithCopiesSavesTheReliefOnce) {
  const std::vector<int> modes = {kRelAdd, kRelMax, kRelSubtract, kRelMinClear};
  PutOperationsWithCopies(modes);
  Put("BEFORE.TMR", Get("RELAR0.TMR"));
  gReliefSavesSeen = 0;
  SaveStepHook = [](TSavePoint point) { gReliefSavesSeen += point == kSaveAfterRename ? 1 : 0; };
  ReplayReliefOperations(true);
  SaveStepHook = nullptr;
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(gReliefSavesSeen, 1);
  EXPECT_TRUE(Cylinder(Chain("BEFORE.TMR", modes, modes.size())));
  EXPECT_FALSE(Exists("RELAR0.$MG"));
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// Esc at the second operation: the relief holds the first operation, as a
// recompute through the files left it; the undo then gives back the relief
// kept before, and a later recompute starts from the file, not from memory.
TEST_F(OperationDispatch, EscAtTheSecondOperationKeepsTheFirstThenUndo) {
  const std::vector<int> modes = {kRelAdd, kRelMax, kRelSubtract};
  PutOperationsWithCopies(modes);
  Put("BEFORE.TMR", Get("RELAR0.TMR"));
  Put(kCurrentReliefBackupName, replaytest::ReliefBytes([](int r, int c) { return int16_t(r * 3 + c); }));
  const std::string backup = Get(kCurrentReliefBackupName);
  // The recompute asks for Esc twice per operation (at its drawing and at
  // its merge): go on three times, abort at the fourth.
  Script("key Esc\nkey Esc\nkey Esc\nkey Enter\n");
  for (int k = 0; k < 4; ++k) PushKeyCode(27);
  ReplayReliefOperations(true);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Cylinder(Chain("BEFORE.TMR", modes, 1))) << "the first operation only";
  EXPECT_FALSE(Exists("RELAR0.$MG"));
  EXPECT_EQ(Get(kCurrentReliefBackupName), backup);

  ErrorCode = 0;
  Script("key Enter\n");  // yes, undo
  UndoReliefFromBackup();
  EXPECT_EQ(Get("RELAR0.TMR"), backup);
  ErrorCode = 0;
  ReplayReliefOperations(true);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Cylinder(Chain("BEFORE.TMR", modes, modes.size())));
}

// The recompute hands each operation its contours in memory and puts them
// into the store only for a computation: an operation without a copy after
// one whose copy was merged is computed from its own contours, as the same
// operation replayed alone from the store.
TEST_F(OperationDispatch, AComputedOperationAfterAMergedOneTakesItsOwnContours) {
  const TRecs second = Operation(2, 14);
  PutRecords(replaytest::kListName, replaytest::Join({Operation(1, 3), second}));
  Put(kPropertyStoreName,
      "#000001\r\nKOZYLI \"MISSING.PLI\" 0 0 0 1 0 1\r\n#000002\r\nKOZYLI \"LIN.PLI\" 0 20 7 24 7 4\r\n");
  PutCopy(1, 61);
  const std::string replayed = RecomputedCopy(2);
  ASSERT_FALSE(replayed.empty());
  PutRecords(kVectorStoreName, second);
  ReplayContourCylinderOperation(2);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("RO000002.TMR") == replayed) << "the recompute computed other contours than the operation's";
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// The recompute holds the list and looks at it again only after the
// program has changed a file. An operation that appends another to the list
// while it runs (written as the program writes it) has the appended one
// replayed too: the relief is the one of a list that held it from the start.
// Replays that merge copies only read the list once.
TRecs gAppended;
int gAppendCalls = 0;
TEST_F(OperationDispatch, AListChangedByAnOperationIsReadAgain) {
  const TReliefTextureDoor keptDoor = ReliefTextureDoor;
  gAppended = Operation(3, 20);
  gAppendCalls = 0;
  ReliefTextureDoor.sand.replay = [](int32_t) {
    if (gAppendCalls++ == 0) {
      EXPECT_TRUE(WriteVectorRecords(replaytest::kListName, gAppended.data(), gAppended.size(), true));
    }
  };
  const std::string store = "#000001\r\nSAND__ 0\r\n#000002\r\nKOZYLI \"MISSING.PLI\" 0 0 0 1 0 1\r\n"
                            "#000003\r\nKOZYLI \"MISSING.PLI\" 0 0 0 1 0 4\r\n";
  Put(kPropertyStoreName, store);
  PutCopy(2, 41);
  PutCopy(3, 67);
  const std::string start = Get("RELAR0.TMR");
  const TRecs two = replaytest::Join({Operation(1, 3), Operation(2, 10)});
  struct TCase {
    const char* what;
    TRecs list;
  } cases[] = {
      {"the list grows while the first operation runs", two},
      {"the list holds all three from the start", replaytest::Join({two, gAppended})},
      {"the third operation left out", two},
  };
  std::vector<std::string> reliefs;
  for (const TCase& c : cases) {
    PutRecords(replaytest::kListName, c.list);
    Put("RELAR0.TMR", start);
    ReplayReliefOperations(true);
    EXPECT_EQ(ErrorCode, 0) << c.what;
    EXPECT_EQ(Records(replaytest::kListName).size(), two.size() + gAppended.size() * (&c != &cases[2])) << c.what;
    reliefs.push_back(Get("RELAR0.TMR"));
  }
  ReliefTextureDoor = keptDoor;
  EXPECT_EQ(gAppendCalls, 3);
  EXPECT_TRUE(reliefs[0] == reliefs[1]) << "the operation appended while the list was held was not replayed";
  EXPECT_FALSE(reliefs[1] == reliefs[2]) << "the third operation changes the relief";
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// An operation drawn as a circle of arc records and computed by the
// recompute (it has no copy) follows the circle, as the same operation on the
// circle's line points does: the recompute hands it the arcs too, not its
// start point alone.
TEST_F(OperationDispatch, ARecomputedOperationOfArcsFollowsItsCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  TRecs circle = replaytest::ArcCircle(20, 15, 8);
  circle[0].z = -1001.0f;
  PutRecords(replaytest::kListName, circle);
  Put(kPropertyStoreName, "#000001\r\nKOZYLI \"LIN.PLI\" 0 20 7 24 7 4\r\n");
  const std::string replayed = RecomputedCopy(1);
  ASSERT_FALSE(replayed.empty());
  TRecs points = replaytest::PointCircle(20, 15, 8);
  points[0].z = -1001.0f;
  PutRecords(kVectorStoreName, points);
  ReplayContourCylinderOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  const std::string byPoints = Get("RO000001.TMR");
  EXPECT_NE(replaytest::CellOf(byPoints, 20, 15), replaytest::CellOf(byPoints, 2, 2)) << "the circle raises its inside";
  EXPECT_LE(replaytest::CellsApart(replayed, byPoints, 2), 40) << "the recompute dropped the arcs";
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

// A failure in an operation (here a scan line with more crossings than the
// rasteriser holds) ends the recompute after it; so does Esc.
TEST_F(OperationDispatch, AFailureOrEscEndsTheRecompute) {
  TRecs comb = {Rec(kRecContourStart, 0, 5, -1001)};
  for (int k = 0; k < 2600; ++k) {
    comb.push_back(Rec(kRecLinePoint, 0.01f * float(2 * k), 15));
    comb.push_back(Rec(kRecLinePoint, 0.01f * float(2 * k + 1), 15));
    comb.back().y = 5;
    comb[comb.size() - 2].y = 15;
  }
  comb.push_back(Rec(kRecLinePoint, 0, 5));
  PutRecords(replaytest::kListName, replaytest::Join({comb, Operation(2, 20)}));
  Put(kPropertyStoreName,
      "#000001\r\nKOZYLI \"LIN.PLI\" 0 0 10 50 10 4\r\n#000002\r\nKOZYLI \"LIN.PLI\" 0 20 7 24 7 4\r\n");
  Put("EMPTY.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
  Script("key Enter\n");
  ReplayReliefOperations(true);
  EXPECT_EQ(ErrorCode, 1101);
  EXPECT_TRUE(Shows(5101)) << Transcript();
  EXPECT_FALSE(Exists("RO000001.TMR")) << "the failed operation keeps no copy";
  EXPECT_FALSE(Exists("RO000002.TMR")) << "the operation after it is not reached";
  EXPECT_TRUE(Check({"same", "RELAR0.TMR", HostOf("EMPTY.TMR")})) << "the emptied relief, nothing combined";

  ErrorCode = 0;
  PutRecords(replaytest::kListName, replaytest::Join({Operation(1, 5), Operation(2, 20)}));
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(9); }));
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ReplayReliefOperations(true);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_FALSE(Exists("RO000001.TMR"));
  EXPECT_FALSE(Exists("RO000002.TMR"));
  EXPECT_TRUE(Check({"same", "RELAR0.TMR", HostOf("EMPTY.TMR")}));
}

TEST_F(OperationDispatch, TheEditDispatcherCallsTheKindOnlyForItsSelection) {
  const TRecs open = {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 5, 0)};
  const TRecs closed = replaytest::Square(0, 0, 5, -1001);
  struct TCase {
    const char* line;  // object 1's
    TRecs store;
    bool storeKept;
    bool told;  // the selection does not fit the kind: said, not silent
  } cases[] = {
      {"LINIEA 4 0 0 1 1 1 0 1", open, true, true},         // closed contours needed
      {"LINVER \"A.PLI\" \"B.PLI\" 0 4", closed, true, true},  // open contours needed
      {"KOZYLI \"LIN.PLI\" 0 0 0 1 0 4", open, true, true},  // closed contours needed
      {"BOHRUN 1", closed, false, false},                    // no relief operation: drawn and emptied
      {"", closed, false, false},                            // no line
  };
  for (const TCase& c : cases) {
    Put(kPropertyStoreName, std::string("#000001\r\n") + c.line + "\r\n");
    PutRecords(kVectorStoreName, c.store);
    Put("transcript.txt", "");
    Script("key Enter\n");
    EditSelectedReliefOperation();
    EXPECT_EQ(Records(kVectorStoreName).size(), c.storeKept ? c.store.size() : 0u) << c.line;
    EXPECT_EQ(Shows(kMsgWrongSelection), c.told) << c.line << Transcript();
    EXPECT_FALSE(Shows(kNotYetAvailableMessage)) << c.line << Transcript();
  }
}

TEST_F(OperationDispatch, FetchFuzzSeedsAndTheirVariantsStaySound) {
  torvtest::ExpectSeedsSound("operation_fetch", 5u, {1, 7, 0x5A}, fuzzinput::FetchOperationList, torvtest::NoCuts,
                             [](const std::string&, const std::vector<uint8_t>&, const auto&) {});
}

}  // namespace

}  // namespace operation_dispatch_test
