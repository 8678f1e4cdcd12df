// The descriptions of the operation list window: the parameter text, kind
// picture, mode picture (inactive too) and extra picture of a table of kinds
// read from a fixture property store; names without folder and extension or
// as stored; values missing at the end of a short line; a text cut to 50
// characters; the number form; every relief kind has its row.
#include "relief/operations/operation_descriptions.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "commands/menu_pages.h"
#include "frame/messages.h"
#include "view/character_cells.h"
#include "relief_operations/operation_test_support.h"

namespace operation_descriptions_test {

namespace {

// Gives each test the menu text file in its work folder, opened, because some expected operation
// texts end with a menu text that is looked up at run time.
class OperationDescriptions : public optest::OperationTest {
 protected:
  void SetUp() override {
    // The base goes first: the copy below needs the work folder behind work_.
    optest::OperationTest::SetUp();
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / kMenuTextFileName,
                               std::filesystem::path(work_->Path()) / kMenuTextFileName, ec);
    // Opened only after the copy, so that the file is already in the work folder.
    OpenMenuTextFile();
  }
  void TearDown() override {
    // Closed before the base ends the test, the reverse of the order in SetUp.
    CloseMenuTextFile();
    optest::OperationTest::TearDown();
  }
};

// The z a contour start carries for operation n: object 1 gives -1001, object 2 gives -1002.
float ZOf(int32_t n) { return float(-(1000 + n)); }

// Three decimals round, so 1.2346 gives 1.235, but a size below 0.001 becomes a plain 0 and loses
// its sign: 0.0009 does not round up to 0.001, while 0.001 itself stays. NaN reads as 0 too.
TEST(ParameterNumbers, BlankThenUpToThreeDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{4, " 4"},        {2.5, " 2.5"},      {-25, " -25"},  {1.2346, " 1.235"}, {0.0009, " 0"},
               {-0.0009, " 0"}, {0.001, " 0.001"}, {NAN, " 0"},    {-0.25, " -0.25"}};
  for (const auto& c : cases) EXPECT_EQ(FormatParameterNumber(c.value), c.text) << c.value;
}

// The inactive bit 128 wins over the mode below it: 132 is 128 + 4 and shows the inactive picture,
// not RelADD. Modes without a picture, and values outside 0 to 255 such as 256 and -1, give an
// empty string, not a null pointer.
TEST(ParameterNumbers, ModePicturesWithTheInactiveBit) {
  const struct {
    int mode;
    const char* picture;
  } cases[] = {{0, "RelCopy"},       {1, "RelOR"},        {2, "RelAND"},         {4, "RelADD"},
               {5, "RelSUB"},        {6, "SpiegelnZ"},    {7, "SkalierungZ"},    {8, "_RELMINOR"},
               {20, "_RelANDClr"},   {3, ""},             {9, ""},               {128, "_RELINACTIV"},
               {132, "_RELINACTIV"}, {255, "_RELINACTIV"}, {256, ""},            {-1, ""}};
  for (const auto& c : cases) EXPECT_STREQ(CombineModePicture(c.mode), c.picture) << c.mode;
}

TEST(ParameterNumbers, EveryReliefKindHasARow) {
  for (const TPropertyKindName& k : PropertyKindNames) {
    TOperationDescription d;
    // One value only, so each kind is also described from a line that may lack most of its values.
    DescribePropertyLine(std::string(k.keyword) + " 1", d);
    // Both ends belong to the relief kinds; a keyword with a code outside them must leave picture
    // and text empty.
    const bool relief = k.code >= -995 && k.code <= -957;
    EXPECT_EQ(!d.kindPicture.empty(), relief) << k.keyword;
    if (!relief) {
      EXPECT_EQ(d.text, "") << k.keyword;
    }
  }
  TOperationDescription d;
  DescribePropertyLine("NOSUCH 1 2 3", d);
  // The joined string is empty only if all three parts are.
  EXPECT_EQ(d.kindPicture + d.modePicture + d.text, "");
}

TEST_F(OperationDescriptions, TextsAndPicturesOfAStoreOfKinds) {
  const std::string longName(60, 'L');
  const struct {
    const char* line;
    const char* kind;
    const char* mode;
    const char* extra;
    std::string text;
    uint16_t menu = 0;  // a command whose menu text follows
  } cases[] = {
      {"KOZYLI \"C:\\PROJECT\\PROFIL1.PLI\" 0.5 0 0 10 0 4", "RelKontZyl", "RelADD", "", "PROFIL1"},
      {"KOZYLI \"PROFIL1.PLI\" 0.5 0 0 10 0 132", "RelKontZyl", "_RELINACTIV", "", "PROFIL1"},
      {"SCHR\x8EG 0 0 1 10 0 1 0 10 2 5 a 0 0 0", "PSchraege", "RelSUB", "", "3P", 1721},
      {"SCHR\x8EG 0 0 1 10 0 1 0 10 2 5 r 0 0 0.25", "PSchraege", "RelSUB", "", "4P", 1721},
      {"RANDFL \"RAND.PLI\" 2.5 1 0 0", "RelRand", "RelCopy", "", "2.5 RAND"},
      {"LINIEA 2 0 0 10 10 1.5 1 2", "RelLinAusgl", "RelAND", "RelLParab", "", 1725},
      {"POLYLA 0 1 2 3 0 1", "RelPolyAusgl", "RelOR", "RelLCUBIC", "Polygon ausgleich."},
      {"SURFA2 1 0.1 0 0 1 1 0 5 0 7", "RelSpiegSchn", "SkalierungZ", "RelLCUBIC", "1 0.1"},
      {"ELLIPS 0.1 10 10 1", "PEllipse", "RelOR", "", "-0.1", 1727},
      {"SURFAS 0 20 30 1 6", "SurfSpline", "SpiegelnZ", "", "20 x 30"},
      {"ORNPKT 2 4 8 \"\" 0", "ZeBohrung", "_RELMINOR", "", "Stern8"},
      {"ORNPKT 2 9 4 \"\" 0", "ZeBohrung", "RelADD", "", "andere"},
      {"EINF\x9AG 3 20", "RelLayerEinf", "_RelANDClr", "", "#3"},
      {"SCULPT 1 \"C:\\RELIEFS\\STEMPEL.HRL\" 1 0 5 3 1 0 0 1 1 0 0 0 1", "_SCULPING", "RelOR", "",
       "Relief STEMPEL"},
      {"SCULPT 0 \"STEMPEL.HRL\" 1 0 5 3 1 0 0 1 1 0 0 0 1", "_SCULPING", "RelOR", "", "Punkt"},
      {"SCULPT 7 \"\" 1 0 5 3 1 0 0 1 1 0 0 0 4", "_SCULPING", "RelADD", "", "Fehler"},
      {"HAMMER 1 0 0 10 10 1 1 7 9 9 5 5 0", "_RELHAMMER", "RelSUB", "", "7 9"},
      {"STREUF 0.100 0.200 1.500 3.000 0.000 1.000 4.000", "RelSand", "RelADD", "", "1.5 Ellipse"},
      {"BALLFL 1.5 2 1 1 0 0 0 5 5 4", "_BallFlaeche1", "RelADD", "", "1.5 Ballfl\x84" "che"},
      {"LINE3D \"leer\" 1.25 3 1 4", "_RELLIN3D", "RelADD", "", "1.25 Linie 3D"},
      {"MUSTFL 1 10 10 1 1 0 0 1 1 1 \"MUSTER\\A.HRL\" 0 129 0 0 0 0", "_RELMUSTERFL", "_RELINACTIV", "",
       "MUSTER\\A.HRL"},
      {"MUSTLI 3 \"KETTE.PLI\" 10 1 1 1 1 0 1 J 0 1", "_RMUSTERLINE", "RelOR", "", "3 KETTE.PLI"},
      {"LEITKU 2 5 0 1 1 \"LEITK0001.PLI\"", "_LEITKURVE", "RelOR", "", "2 LEITK0001.PLI"},
      {"SURFAR 30 0 \"PROF.PLI\" \"*\" 2 0 0", "RichtFlaech", "RelAND", "", "PROF 30"},
      {"VERLAU 0.0004 -2.25 4", "VerlBezStrecke", "RelADD", "", "0 -2.25"},
      // a short line: the missing values read as 0, the mode too
      {"RKETTE 3", "_RELKETTE", "RelCopy", "", "3 0 0"},
      {"RSSKAL 1 5 0.5 0 3 0 1", "BAHNGLAE", "", "", "0.5 1", 1773},
      {"GITTER \"#Rad003.000\" 5 0 2 2 0 2 0 300", "RelGitter", "", "", "#Rad003 5"},
      {"RWEAVE \"\" 2 5 1 0 0 1.7 20 1 15 5 3 0 1", "_RELWEAVE", "RelOR", "", ""},
  };
  // Objects are numbered from 1 in table order, each a number line followed by its property line.
  // The three objects appended after the table continue the count.
  std::string store;
  int32_t n = 0;
  for (const auto& c : cases) store += "#" + FormatObjectNumber(++n) + "\r\n" + c.line + "\r\n";
  store += "#" + FormatObjectNumber(++n) + "\r\nRWEAVE \"" + longName + "\" 2 5 1 0 0 1.7 20 1 15 5 3 0 1\r\n";
  store += "#" + FormatObjectNumber(++n) + "\r\nBOHRUN 1 2\r\n";
  // A number with no property line after it, at the very end of the store.
  store += "#" + FormatObjectNumber(++n) + "\r\n";
  PutStore(store);

  // Counting starts again so that the nth case meets the nth object; both loops must walk the
  // table in the same order.
  n = 0;
  for (const auto& c : cases) {
    // A new description for each case, so nothing left from the case before can satisfy a check.
    TOperationDescription d;
    DescribeReliefOperation(ZOf(++n), d);
    EXPECT_EQ(d.kindPicture, c.kind) << c.line;
    EXPECT_EQ(d.modePicture, c.mode) << c.line;
    EXPECT_EQ(d.extraPicture, c.extra) << c.line;
    std::string menu;
    if (c.menu != 0) FindMenuTextOfCommand(c.menu, menu);
    TrimTrailingBlanks(menu);
    // A blank joins the two parts only when both exist: "3P" is followed by a blank and the menu
    // text, LINIEA with its empty text gives the menu text alone, and a case without a command
    // gives just its own text.
    const std::string expected = c.text + (menu.empty() ? "" : (c.text.empty() ? "" : " ") + menu);
    EXPECT_EQ(d.text, expected) << c.line;
  }
  TOperationDescription d;
  // The object after the table, whose name of 60 letters is longer than the limit.
  DescribeReliefOperation(ZOf(++n), d);
  EXPECT_EQ(d.text, longName.substr(0, kOperationTextMax)) << "cut to 50 characters";
  // d still holds the long name and its pictures here, so the first of these passes only if
  // describing an object without a relief operation also clears the old contents.
  for (int32_t other : {n + 1, n + 2, n + 3}) {
    DescribeReliefOperation(ZOf(other), d);
    EXPECT_EQ(d.kindPicture + d.modePicture + d.extraPicture + d.text, "")
        << "a drilling line, an object without line, an object not in the store";
  }
  // A z of 0 carries no object number, unlike the values from ZOf.
  DescribeReliefOperation(0, d);
  EXPECT_EQ(d.kindPicture, "") << "a plain contour start";
}

}  // namespace

}  // namespace operation_descriptions_test
