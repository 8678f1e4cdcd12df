// The list file services: whole objects by one rule (an operation with an
// unjoined start moves as one), copy, delete, insert by number, swap,
// reverse and replace leaving every other record as it was, and the pick
// of the nearest object.
#include <numbers>
#include <string>

#include "relief/operations/operation_list.h"
#include "relief_operations/operation_test_support.h"
#include "support/arc_sampler_settings.h"

namespace operation_list_services_test {

namespace {

using optest::Rec;
using optest::TRecs;

// Object k of the fixture is marked by the x of its records (10 k + i), so a
// reordered list can be compared object by object.
TRecs Object(int k, float z, int points = 2) {
  TRecs r = {Rec(kRecContourStart, float(10 * k), 0, z)};
  for (int i = 1; i <= points; ++i) r.push_back(Rec(kRecLinePoint, float(10 * k + i), float(i)));
  return r;
}

TRecs Join(std::initializer_list<TRecs> parts) {
  TRecs all;
  for (const TRecs& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Records as text, so a failed comparison shows which object went where.
std::string Text(const TRecs& records) {
  std::string out;
  for (const TVectorRecord& r : records)
    out += std::to_string(r.type) + " " + std::to_string(int(r.x)) + " " + std::to_string(int(r.z)) + "; ";
  return out;
}

class ListServices : public optest::OperationTest {
 protected:
  void SetUp() override {
    optest::OperationTest::SetUp();
    OperationListFile = "LIST.TMP";
    // a plain contour, operation 1 with an unjoined second start and an
    // orphan start of its number after a plain contour, operations 2 and 3
    a_ = Object(0, 0);
    b_ = Join({Object(1, -1001), Object(2, -1001, 1)});
    c_ = Object(3, -2);
    d_ = Object(4, -1001, 1);  // the same number again, but after a plain contour: an object of its own
    e_ = Object(5, -1002, 3);
    f_ = Object(6, -1003);
    Put("LIST.TMP", Join({a_, b_, c_, d_, e_, f_}));
  }
  TRecs a_, b_, c_, d_, e_, f_;
};

TEST_F(ListServices, ObjectsAndOperationsCounted) {
  const TRecs all = Get("LIST.TMP");
  EXPECT_EQ(ListObjectStarts(all), (std::vector<int32_t>{0, 3, 8, 11, 13, 17}));
  EXPECT_EQ(CountListOperations(), 4);
  EXPECT_EQ(GetOperationOrdinal(0), 0);
  EXPECT_EQ(GetOperationOrdinal(9), 1);
  EXPECT_EQ(GetOperationOrdinal(17), 3);
  EXPECT_EQ(OperationPosition(2), 13);
  EXPECT_EQ(OperationPosition(4), int32_t(all.size()));

  TListWindowEntries entries;
  int32_t position = -1;
  FetchListWindowEntries(0, entries, position);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(entries[size_t(kListWindowHalf - 1)].type, 0) << "no operation before the first";
  EXPECT_FLOAT_EQ(entries[size_t(kListWindowHalf)].z, -1001);
  EXPECT_FLOAT_EQ(entries[size_t(kListWindowHalf + 3)].z, -1003);
  EXPECT_EQ(entries[size_t(kListWindowHalf + 4)].type, 0);
}

TEST_F(ListServices, CopyAndDeleteTakeTheWholeObject) {
  ASSERT_TRUE(CopyListObjectToStore(3));
  EXPECT_EQ(Text(Get(kVectorStoreName)), Text(b_)) << "the unjoined start with the same number belongs to it";
  ASSERT_TRUE(DeleteListObject(3));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, c_, d_, e_, f_})));
  ASSERT_TRUE(DeleteListObject(int32_t(Get("LIST.TMP").size()) - 3));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, c_, d_, e_}))) << "the last object to the end of the file";
  EXPECT_FALSE(DeleteListObject(1000));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, c_, d_, e_})));
}

TEST_F(ListServices, InsertByOperationNumber) {
  const TRecs all = Get("LIST.TMP");
  const TRecs store = Object(7, -1007);
  const struct {
    int32_t n;
    TRecs expected;
  } cases[] = {
      {-3, Join({store, a_, b_, c_, d_, e_, f_})},
      {1, Join({store, a_, b_, c_, d_, e_, f_})},
      {2, Join({a_, b_, c_, store, d_, e_, f_})},
      {4, Join({a_, b_, c_, d_, e_, store, f_})},
      {5, Join({a_, b_, c_, d_, e_, f_, store})},
      {99, Join({a_, b_, c_, d_, e_, f_, store})},
  };
  for (const auto& c : cases) {
    Put("LIST.TMP", all);
    Put(kVectorStoreName, store);
    ASSERT_TRUE(InsertStoreIntoListAt(c.n));
    EXPECT_EQ(Text(Get("LIST.TMP")), Text(c.expected)) << c.n;
  }
}

TEST_F(ListServices, SwapWithNeighbours) {
  // An orphan swapped next to its operation would join it: a number of its own here.
  d_ = Object(4, -1004, 1);
  Put("LIST.TMP", Join({a_, b_, c_, d_, e_, f_}));
  ASSERT_TRUE(SwapAdjacentListObjects(0, 1));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, d_, b_, c_, e_, f_}))) << "what lies between moves with the one before";
  ASSERT_TRUE(SwapAdjacentListObjects(1, 0));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, b_, c_, d_, e_, f_})));
  ASSERT_TRUE(SwapAdjacentListObjects(3, 0));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, b_, c_, d_, f_, e_})));
  EXPECT_FALSE(SwapAdjacentListObjects(3, 1)) << "the last has no successor";
  EXPECT_FALSE(SwapAdjacentListObjects(0, 0)) << "the first has no predecessor";
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, b_, c_, d_, f_, e_})));
}

TEST_F(ListServices, ReverseKeepsEveryObjectWhole) {
  const TRecs head = {Rec(kRecMinCorner, 0, 0, 0)};
  Put("LIST.TMP", Join({head, a_, b_, c_, d_, e_, f_}));
  ASSERT_TRUE(ReverseObjectOrder("LIST.TMP"));
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({head, f_, e_, d_, c_, b_, a_})));
}

TEST_F(ListServices, ReplaceAnOperationByItsNumber) {
  const TRecs longer = Object(8, -1002, 6);
  Put(kVectorStoreName, longer);
  WriteVectorStoreIntoListFile(-1002);
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, b_, c_, d_, longer, f_}))) << "nothing after it is overwritten";
  const TRecs shorter = Object(9, -1001, 1);
  Put(kVectorStoreName, shorter);
  WriteVectorStoreIntoListFile(-1001);
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, shorter, c_, d_, longer, f_}))) << "the first object of the number";
  Put(kVectorStoreName, e_);
  WriteVectorStoreIntoListFile(0);
  EXPECT_EQ(Text(Get("LIST.TMP")), Text(Join({a_, shorter, c_, d_, longer, f_, e_}))) << "no number: appended";
}

TEST_F(ListServices, NearestObjectIsFoundByItsStart) {
  // The second contour of operation 1 (x 20..21) holds the nearest segment.
  EXPECT_EQ(FindNearestListObject("LIST.TMP", 20.6, 1.2), 3);
  EXPECT_EQ(FindNearestListObject("LIST.TMP", 51, 1.1), 13);
  EXPECT_EQ(FindNearestListObject("LIST.TMP", 0.5, 0.1), 0) << "the first object stands at position 0";
  EXPECT_EQ(FindNearestListObject("LIST.TMP", 20000, 0), kNoListObject) << "farther than 10000 mm: none, not the first";
  EXPECT_EQ(FindNearestListObject("NONE.TMP", 0, 0), kNoListObject);
}

// An object drawn with arcs is picked along its arcs: a click on a circle
// drawn as one arc record finds it, and the radius and angles of an arc
// record are no point a segment runs from.
TEST_F(ListServices, ObjectsWithArcsArePickedAlongTheirArcs) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  // A circle about (100, 0), radius 10; a half circle from (200, 0) over
  // (205, 5) to (210, 0), then a line to (230, 0).
  const TRecs circle = {Rec(kRecContourStart, 110, 0, -1004), Rec(kRecArc, 10, 0, 2 * pi)};
  const TRecs arcLine = {Rec(kRecContourStart, 200, 0, -1005), Rec(kRecArc, 5, pi, -pi), Rec(kRecLinePoint, 230, 0)};
  Put("LIST.TMP", Join({a_, circle, arcLine}));
  const struct {
    double x, y;
    int32_t object;
  } picks[] = {
      {90, 0.5, 3},    // the circle's far side
      {100, 10.5, 3},  // its top
      {120, 1.5, 3},   // nearest the circle, where a line from the arc record (5, 3.14) would run
      {205, 5.5, 5},   // the half circle's top
      {225, 0.5, 5},   // the line after it
  };
  for (const auto& p : picks) EXPECT_EQ(FindNearestListObject("LIST.TMP", p.x, p.y), p.object) << p.x << " " << p.y;
}

TEST_F(ListServices, ChainsSplitIntoPlainContours) {
  Put("CHAIN.TMP", {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 1, 0), Rec(kRecLinePoint, 5, 5, -10000),
                    Rec(kRecLinePoint, 6, 5), Rec(kRec3DPoint, 7, 5, -2), Rec(kRec3DPoint, 8, 5, 3),
                    // clockwise arcs: a sweep and a turn below 0 stay theirs
                    Rec(kRecArc, 2, 0, -3), Rec(kRecArcCentre, 8, 3, -1.5f), Rec(kRecLinePoint, 8, 1)});
  ASSERT_TRUE(SplitChainsIntoContours("CHAIN.TMP"));
  EXPECT_EQ(Text(Get("CHAIN.TMP")), "11 0 0; 10 1 0; 11 5 0; 10 6 0; 12 7 0; 12 8 3; 13 2 -3; 19 8 -1; 10 8 0; ");
}

}  // namespace

}  // namespace operation_list_services_test
