// Sign layout files: the lengths of the three kinds, a read back that
// restores block, tables and the sheet's values, a matrix file whose rows
// are fewer than its columns or more than the table, the refusal of a
// damaged file that changes nothing (a table entry that is no number
// included), and block 68 brought into the dialogs' limits.
#include "text/sign_layout_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "text/sign_sets.h"

namespace sign_layout_files_test {

namespace {

TSignSetParams BoardOf(float width, float height, float margin) {
  TSignSetParams p;
  SetSignSetDefaults(p);
  p.width = width;
  p.height = height;
  p.left = p.bottom = p.right = p.top = margin;
  return p;
}

// A state with both tables made and numbered so that a read shows which
// entries it replaced.
void FillNumberedTables(TSignSetState& s) {
  s.columnTable = std::make_unique<TSignColumnEntry[]>(kSignColumnEntries);
  s.matrixTable = std::make_unique<TSignMatrixColumn[]>(kSignMatrixEntries);
  for (int i = 0; i < kSignColumnEntries; ++i) s.columnTable[i] = TSignColumnEntry{1, float(1000 + i), 0, 1, 0};
  for (int i = 0; i < kSignMatrixEntries; ++i) s.matrixTable[i] = TSignMatrixColumn{float(500 + i), 0, 1, 0, 'L'};
}

// A file and what it is, for the tables of damaged files.
struct TFileCase {
  const char* what;
  std::string bytes;
};

// The file with the bytes at `at` replaced by those of value.
template <typename T>
std::string WithValue(std::string file, size_t at, T value) {
  std::memcpy(file.data() + at, &value, sizeof value);
  return file;
}

// The file refused whole: no kind, the board and the flags as they were.
// read (its tables numbered before) and q (a board of 120 x 80) as the
// parse left them.
void ExpectRefusedWhole(const std::string& bytes, TSignSetState& read, TSignSetParams& q) {
  FillNumberedTables(read);
  q = BoardOf(120, 80, 3);
  const TSignSetParams before = q;
  int32_t flags = 5;
  const TSignFileRead r = ParseSignLayoutFile(bytes, q, read, flags);
  EXPECT_EQ(TSignFileKind::kNone, r.kind);
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(0, std::memcmp(&before, &q, sizeof q));
  EXPECT_EQ(5, flags);
}

TEST(SignLayoutFiles, EachKindHasTheLengthOfItsBody) {
  TSignSetState s;
  FillNumberedTables(s);
  struct TCase {
    int count;
    size_t columns, matrix;
  };
  for (const TCase c : {TCase{1, 97, 117}, TCase{3, 125, 139}, TCase{150, 2183, 1756}, TCase{4000, 56083, 44106}}) {
    SCOPED_TRACE(c.count);
    TSignSetParams p = BoardOf(100, 60, 5);
    p.signCount = c.count;
    p.columns = 1;
    p.rows = c.count;
    EXPECT_EQ(c.columns, BuildColumnSignFile(p, s.columnTable.get()).size());
    EXPECT_EQ(83u + 14u * size_t(c.count), c.columns);
    EXPECT_EQ(c.matrix, BuildMatrixSignFile(p, 8, 2, s.matrixTable.get()).size());
    EXPECT_EQ(106u + 11u * size_t(c.count), c.matrix);
  }
  TSignSetParams p = BoardOf(100, 60, 5);
  p.signCount = 3;
  s.lastLayoutKind = 0;
  EXPECT_EQ(167u, BuildSheetSignFile(p, s).size());
}

TEST(SignLayoutFiles, ASheetFileReadsBackItsLayoutAndSheet) {
  TSignSetState written;
  FillNumberedTables(written);
  TSignSetParams p = BoardOf(100, 60, 5);
  p.signCount = 3;
  p.percent = 60;
  p.sheetWidth = 300;
  p.sheetHeight = 200;
  p.sheetCount = 6;
  p.borderStyle = kSignBorderCutLines;
  written.lastLayoutKind = 0;
  const std::string bytes = BuildSheetSignFile(p, written);
  ASSERT_EQ(std::string("\x08MARVEK_M", 9), bytes.substr(0, 9));

  TSignSetState read;
  TSignSetParams q;
  SetSignSetDefaults(q);
  int32_t flags = 0;
  const TSignFileRead r = ParseSignLayoutFile(bytes, q, read, flags);
  EXPECT_EQ(TSignFileKind::kSheet, r.kind);
  EXPECT_EQ(kSignHasSheet | kSignSheetEditorNext | kSignHasColumns, flags);
  EXPECT_EQ(0, read.lastLayoutKind);
  EXPECT_FLOAT_EQ(60, q.height);
  EXPECT_EQ(3, q.signCount);
  EXPECT_FLOAT_EQ(60, q.percent);
  EXPECT_FLOAT_EQ(300, q.sheetWidth);
  EXPECT_FLOAT_EQ(200, q.sheetHeight);
  EXPECT_EQ(6, q.sheetCount);
  EXPECT_EQ(kSignBorderCutLines, q.borderStyle);
  ASSERT_TRUE(read.columnTable);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(float(1000 + i), read.columnTable[i].height);
  EXPECT_FALSE(read.matrixTable) << "a column body makes no matrix table";
}

TEST(SignLayoutFiles, MatrixRowsBelowColumnsKeepTheOtherColumns) {
  TSignSetState written;
  FillNumberedTables(written);
  TSignSetParams p = BoardOf(100, 60, 5);
  p.columns = 3;
  p.rows = 2;
  const std::string bytes = BuildMatrixSignFile(p, 8, 2, written.matrixTable.get());
  ASSERT_EQ(106u + 22u, bytes.size());
  TSignSetState read;
  FillNumberedTables(read);
  for (int i = 0; i < kSignMatrixEntries; ++i) read.matrixTable[i].width = 7;
  TSignSetParams q;
  SetSignSetDefaults(q);
  int32_t flags = 0;
  EXPECT_EQ(TSignFileKind::kMatrix, ParseSignLayoutFile(bytes, q, read, flags).kind);
  EXPECT_EQ(kSignHasMatrix, flags);
  EXPECT_FLOAT_EQ(500, read.matrixTable[0].width);
  EXPECT_FLOAT_EQ(501, read.matrixTable[1].width);
  EXPECT_FLOAT_EQ(7, read.matrixTable[2].width) << "the third column is not in the file";
  EXPECT_FLOAT_EQ(8, read.rowHeight);
  EXPECT_FLOAT_EQ(2, read.rowGap);
}

TEST(SignLayoutFiles, RowsBeyondTheTableAreSteppedOver) {
  TSignSetState written;
  FillNumberedTables(written);
  TSignSetParams p = BoardOf(100, 60, 5);
  p.columns = 1;
  p.rows = 150;
  p.sheetCount = 77;
  written.lastLayoutKind = 1;
  const std::string bytes = BuildSheetSignFile(p, written);
  ASSERT_EQ(9u + 2u + 97u + 150u * 11u + 40u, bytes.size());
  TSignSetState read;
  TSignSetParams q;
  SetSignSetDefaults(q);
  int32_t flags = 0;
  EXPECT_EQ(TSignFileKind::kSheet, ParseSignLayoutFile(bytes, q, read, flags).kind);
  EXPECT_EQ(kSignHasSheet | kSignSheetEditorNext | kSignHasMatrix, flags);
  EXPECT_EQ(1, read.lastLayoutKind);
  EXPECT_EQ(150, q.rows);
  EXPECT_EQ(77, q.sheetCount) << "the sheet's values follow the whole section";
  EXPECT_FLOAT_EQ(600, read.matrixTable[100].width);
}

TEST(SignLayoutFiles, ADamagedFileIsRefusedAndChangesNothing) {
  TSignSetState written;
  FillNumberedTables(written);
  TSignSetParams p = BoardOf(100, 60, 5);
  p.signCount = 3;
  const std::string columns = BuildColumnSignFile(p, written.columnTable.get());
  written.lastLayoutKind = 0;
  const std::string sheet = BuildSheetSignFile(p, written);
  const TFileCase cases[] = {
      {"count 0", WithValue(columns, 9 + 24, int32_t(0))},
      {"count 4001", WithValue(columns, 9 + 24, int32_t(4001))},
      {"count negative", WithValue(columns, 9 + 24, int32_t(-5))},
      {"body cut by a byte", columns.substr(0, columns.size() - 1)},
      {"record cut", columns.substr(0, 50)},
      {"sheet without its tail", sheet.substr(0, sheet.size() - 1)},
      {"sheet without its kind", sheet.substr(0, 10)},
  };
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSignSetState read;
    TSignSetParams q;
    ExpectRefusedWhole(c.bytes, read, q);
    EXPECT_FLOAT_EQ(1000, read.columnTable[0].height);
  }
  TSignSetState read;
  TSignSetParams q = BoardOf(120, 80, 3);
  int32_t flags = 0;
  std::string foreign = columns;
  foreign[8] = 'X';
  const TSignFileRead r = ParseSignLayoutFile(foreign, q, read, flags);
  EXPECT_EQ(TSignFileKind::kNone, r.kind);
  EXPECT_FALSE(r.refused) << "another magic word is ignored quietly";
}

// A file's table entry that is no number, or beyond any board, would reach
// every sign the editors' rules spread it over: the window opens such a file
// as damaged, and the edits that follow keep the tables numbers.
TEST(SignLayoutFiles, ATableEntryThatIsNoNumberRefusesTheFile) {
  TSignSetState written;
  FillNumberedTables(written);
  TSignSetParams p = BoardOf(100, 60, 5);
  p.signCount = 3;
  p.columns = 1;
  p.rows = 150;
  const std::string columns = BuildColumnSignFile(p, written.columnTable.get());
  written.lastLayoutKind = 1;
  const std::string sheet = BuildSheetSignFile(p, written);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const size_t column = 9 + 74, matrix = 9 + 2 + 97;
  const TFileCase cases[] = {
      {"a weight that is no number", WithValue(columns, column + 14 * 1 + 0, nan)},
      {"a weight beyond the largest", WithValue(columns, column + 14 * 2 + 0, 3e7f)},
      {"a height that is infinite", WithValue(columns, column + 14 * 0 + 4, inf)},
      {"a gap beyond any board", WithValue(columns, column + 14 * 2 + 9, -2e4f)},
      // The fuzzer's find: column 74 of a one-column matrix, taken into the
      // table and spread once the columns are raised.
      {"a width that is no number beyond the columns in use", WithValue(sheet, matrix + 11 * 73 + 0, nan)},
      {"a gap beyond any board", WithValue(sheet, matrix + 11 * 5 + 5, 1e30f)},
  };
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSignSetState read;
    TSignSetParams q;
    ExpectRefusedWhole(c.bytes, read, q);
    // The window's next steps on what the state holds: the matrix raised to
    // 74 columns of 5 rows and the column layout's 3 signs placed; every
    // text line lies at a number.
    q.columns = 74;
    q.rows = 5;
    const TSignMatrixLines lines = GetMatrixLines(q);
    ASSERT_EQ(370, lines.count);
    for (int i = 0; i < lines.count; ++i) {
      const TSignLinePosition at = GetColumnLinePosition(q, read.matrixTable.get(), 1.0f, 5.0f, i);
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.textWidth)) << "matrix line " << i;
    }
    q.signCount = 3;
    for (int i = 0; i < 3; ++i) {
      const TSignLinePosition at = GetRowLinePosition(q, read.columnTable.get(), i, 0, 0);
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.height)) << "sign " << i;
    }
  }
  // The files whole are taken.
  for (const std::string& whole : {columns, sheet}) {
    TSignSetState read;
    TSignSetParams q = BoardOf(120, 80, 3);
    int32_t flags = 0;
    EXPECT_NE(TSignFileKind::kNone, ParseSignLayoutFile(whole, q, read, flags).kind);
  }
}

TEST(SignSetBlock, ValuesAreBroughtIntoTheDialogsLimits) {
  struct TCase {
    const char* what;
    void (*damage)(TSignSetParams&);
    bool (*holds)(const TSignSetParams&);
  };
  const TCase cases[] = {
      {"width not a number", [](TSignSetParams& p) { p.width = std::numeric_limits<float>::quiet_NaN(); },
       [](const TSignSetParams& p) { return p.width == 100.0f; }},
      {"percent below 10", [](TSignSetParams& p) { p.percent = 5; },
       [](const TSignSetParams& p) { return p.percent == 10.0f; }},
      {"margins wider than the board", [](TSignSetParams& p) { p.left = p.right = 60; },
       [](const TSignSetParams& p) { return GetSignUsableWidth(p) == 100.0; }},
      {"heading and footer leave no rows",
       [](TSignSetParams& p) {
         p.heading = 40;
         p.footer = 40;
       },
       [](const TSignSetParams& p) { return p.heading == 0 && p.footer == 0 && GetMatrixUsableHeight(p) > 0; }},
      {"rows beyond the text job with a heading",
       [](TSignSetParams& p) {
         p.columns = 3;
         p.rows = 4000;
         p.heading = 5;
       },
       [](const TSignSetParams& p) { return p.rows == 1333 && CountMatrixLines(p) <= 4000; }},
      {"sign count 0", [](TSignSetParams& p) { p.signCount = 0; },
       [](const TSignSetParams& p) { return p.signCount == 1; }},
      {"alignment letter", [](TSignSetParams& p) { p.alignment = 'x'; },
       [](const TSignSetParams& p) { return p.alignment == 'Z'; }},
      {"order and fitting", [](TSignSetParams& p) {
         p.sheetOrder = 9;
         p.fitMode = 0;
         p.borderStyle = 7;
       },
       [](const TSignSetParams& p) { return p.sheetOrder == 3 && p.fitMode == 1 && p.borderStyle == 0; }},
      {"font longer than 40", [](TSignSetParams& p) { p.font[0] = 200; },
       [](const TSignSetParams& p) { return p.font[0] == 40; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSignSetParams p;
    SetSignSetDefaults(p);
    c.damage(p);
    SanitiseSignSetParams(p);
    EXPECT_TRUE(c.holds(p));
  }
  TSignSetParams p;
  SetSignSetDefaults(p);
  const TSignSetParams defaults = p;
  SanitiseSignSetParams(p);
  EXPECT_EQ(0, std::memcmp(&defaults, &p, sizeof p)) << "the defaults lie within the limits";
  EXPECT_DOUBLE_EQ(80.0, GetSignUsableWidth(p));
  EXPECT_DOUBLE_EQ(80.0, GetSignUsableHeight(p));
}

}  // namespace

}  // namespace sign_layout_files_test
