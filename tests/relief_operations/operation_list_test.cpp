// The operation list: operations found among plain contours and other
// records (checked against a numpy reading of the same file), contours joined
// into one chain with one object number, which start records carry a number,
// and the relief copy that goes with a written line.
#include "relief/operations/operation_list.h"

#include <sstream>

#include "relief/core/relief_generator_support.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/texture_operation_params.h"
#include "relief_operations/operation_test_support.h"

namespace operation_list_test {

namespace {

using optest::Rec;
using optest::TRecs;

class OperationList : public optest::OperationTest {
 protected:
  std::vector<std::string> Listed(const std::string& name) const {
    std::vector<TReliefOperation> operations;
    EXPECT_TRUE(ListReliefOperations(name, operations));
    std::vector<std::string> lines;
    for (const TReliefOperation& op : operations) {
      std::ostringstream line;
      line << op.number << " " << op.position << " " << op.end;
      lines.push_back(line.str());
    }
    return lines;
  }
};

TEST_F(OperationList, OperationsAmongPlainContoursAndOtherRecords) {
  Put("LIST.TMP", {
                      Rec(kRecContourStart, 0, 0, 0),      // 0 a plain contour comes first
                      Rec(kRecLinePoint, 1, 0),            //
                      Rec(kRecContourStart, 0, 0, -1003),  // 2 operation 3 ...
                      Rec(kRecLinePoint, 1, 0),            //
                      Rec(kRecContourStart, 5, 5, -1003),  // 4 ... goes on: its contours were not joined
                      Rec(kRecLinePoint, 6, 5),            //
                      Rec(kRecContourStart, 0, 0, -2),     // 6 a marked plain contour ends it
                      Rec(kRecLinePoint, 1, 1),            //
                      Rec(kRecContourStart, 0, 0, -1005),  // 8 operation 5, one chain
                      Rec(kRecLinePoint, 1, 0),            //
                      Rec(kRecLinePoint, 3, 3, -10000),    // 10 pen-up: its second contour
                      Rec(kRecLinePoint, 4, 3),            //
                      Rec(kRec3DPoint, 4, 4, 2),           // 12 kept inside the operation
                      Rec(kRecMinCorner, 0, 0, 7),         // 13 another record type does not end it
                      Rec(kRecContourStart, 0, 0, -33000), // 14 no number: ends operation 5
                      Rec(kRecLinePoint, 1, 0),            //
                      Rec(kRecContourStart, 0, 0, -1000),  // 16 no number either
                      Rec(kRecLinePoint, 1, 0),            //
                      Rec(kRecContourStart, 0, 0, -1004),  // 18 operation 4
                      Rec(kRecLinePoint, 1, 0),            //
                      Rec(kRecContourStart, 0, 0, -1007),  // 20 operation 7 right after it
                      Rec(kRecLinePoint, 1, 0),
                  });
  const std::vector<std::string> expected = {"3 2 6", "5 8 14", "4 18 20", "7 20 22"};
  EXPECT_EQ(Listed("LIST.TMP"), expected);
  EXPECT_EQ(Numpy("operations", "LIST.TMP"), expected);
}

TEST_F(OperationList, EmptyMissingAndBrokenFiles) {
  EXPECT_TRUE(Listed("NONE.TMP").empty());
  WriteFile("LIST.TMP", "");
  EXPECT_TRUE(Listed("LIST.TMP").empty());
  // A broken last record is no record.
  WriteFile("LIST.TMP", drawtest::Bytes({Rec(kRecContourStart, 0, 0, -1009), Rec(kRecLinePoint, 1, 0)}) + "abc");
  EXPECT_EQ(Listed("LIST.TMP"), std::vector<std::string>{"9 0 2"});
}

// Two marked contours become one chain with one start record and one object
// number; the chain then stands in the list file as one operation.
TEST_F(OperationList, MarkedContoursBecomeOneNumberedChain) {
  PutStore("#000011\r\nBOHRUN 1\r\n");
  Put(kVectorStoreName, storetest::Join({storetest::Square(0, 0, 10), storetest::Square(20, 0, 5)}));
  RecodeContourStarts(kVectorStoreName, 1);
  ASSERT_TRUE(WriteSandParams(kVectorStoreName, TSandParams{}));
  EXPECT_EQ(Numpy("starts", kVectorStoreName), (std::vector<std::string>{"0 11 -1012", "5 10 -10000"}));
  EXPECT_EQ(Store(), "#000011\r\nBOHRUN 1\r\n#000012\r\nSAND__ 0.000 0.200 3.000 4.000\r\n");

  OperationListFile = "LIST.TMP";
  Put("LIST.TMP", {Rec(kRecContourStart, 0, 0, 0), Rec(kRecLinePoint, 1, 0)});
  WriteVectorStoreIntoListFile(0);
  EXPECT_EQ(Numpy("operations", "LIST.TMP"), std::vector<std::string>{"12 2 12"});
  EXPECT_EQ(Listed("LIST.TMP"), std::vector<std::string>{"12 2 12"});
}

TEST_F(OperationList, WhichStartRecordsCarryANumber) {
  const struct {
    float z;
    int32_t number;  // after writing a line; the store's next number is 8
  } cases[] = {{0, 8}, {-1000, 8}, {-33000, 8}, {-1, 8}, {-2, 8}, {-1000.4f, 8}, {-1042, 42}, {-32999, 31999}};
  for (const auto& c : cases) {
    PutStore("#000007\r\n");
    PutChain(c.z);
    ASSERT_TRUE(WriteSandParams(kVectorStoreName, TSandParams{})) << c.z;
    EXPECT_EQ(ChainNumber(), c.number) << c.z;
    TSandParams p;
    p.mode = 99;
    ReadSandParams(c.number, p);
    EXPECT_EQ(p.mode, 4) << c.z << ": the line stands under the chain's number";
  }
}

// The relief copy of an operation is the safety copy of the run that wrote
// its line; a line written without a run (editing) drops the copy.
TEST_F(OperationList, ReliefCopyFollowsTheWrittenLine) {
  EXPECT_EQ(BuildObjectReliefName(17).substr(BuildObjectReliefName(17).size() - 12), "RO000017.TMR");
  PutChain(-1017);
  WriteFile(kObjectReliefWorkName, "relief of 17");
  ASSERT_TRUE(WriteSandParams(kVectorStoreName, TSandParams{}));
  EXPECT_EQ(ReadFile(BuildObjectReliefName(17)), "relief of 17");
  EXPECT_FALSE(Exists(kObjectReliefWorkName));

  TSandParams edited;
  edited.scatterHeight = 0.5f;
  ASSERT_TRUE(WriteSandParams(kVectorStoreName, edited));
  EXPECT_FALSE(Exists(BuildObjectReliefName(17))) << "the recompute builds it again";
  TSandParams p;
  ReadSandParams(17, p);
  EXPECT_FLOAT_EQ(p.scatterHeight, 0.5f);
}

}  // namespace

}  // namespace operation_list_test
