// The comment head of every NC dialect.
#include "machine/nc_dialect_header.h"

#include <iterator>
#include <string>

#include "machine/nc_settings.h"

namespace {

// Marks of comment lines.
constexpr TNcCommentMarks kNone{"", "", kNcGuardNone};
// The guard goes with the marks: a closing parenthesis inside the text would end the comment
// early, and the control would read the rest as code. A text "Bohrer (6)" therefore comes out as
// "(Bohrer [6])".
constexpr TNcCommentMarks kParens{"(", ")", kNcGuardParens};
// The blanks belong to the marks, so the text is passed without any. Dialect 50 uses this form.
constexpr TNcCommentMarks kParensSpaced{"( ", " )", kNcGuardParens};
// Only the opening mark differs from kParens. The comment still ends at a plain parenthesis, so
// the text needs the same guard. Dialect 4 uses it.
constexpr TNcCommentMarks kPercentParens{"%(", ")", kNcGuardParens};
// The closing mark ends in a parenthesis, so the parenthesis guard is enough: a "*)" in the text
// turns into "*]" and no longer closes the comment. Dialect 49 uses it.
constexpr TNcCommentMarks kStarParens{"(* ", " *)", kNcGuardParens};
// After ";" the rest of the line is a comment, parentheses included.
constexpr TNcCommentMarks kSemiParens{";(", ")", kNcGuardNone};
// The comment runs to the end of the line, so there is no closing mark, and parentheses in a tool
// or title text can stay as typed.
constexpr TNcCommentMarks kSemi{";", "", kNcGuardNone};
// Works like kSemi: the line end closes the comment and no character needs replacing. Dialects 25,
// 40, 81 and 82 use it.
constexpr TNcCommentMarks kSlashes{"//", "", kNcGuardNone};
// One slash where kSlashes has two; dialect 84 takes it for all three kinds of comment.
constexpr TNcCommentMarks kSlash{"/", "", kNcGuardNone};
// Needs the opposite guard to kParens: square brackets in the text become round ones, and round
// ones pass. Dialect 52 uses it for all comments, 53 and 97 for the rotary comment alone.
constexpr TNcCommentMarks kBrackets{"[", "]", kNcGuardBrackets};
// Neither round nor square brackets mean anything between these marks, so the text keeps both.
// Dialect 62 uses it.
constexpr TNcCommentMarks kCStyle{"/*", "*/", kNcGuardNone};

// Heads shared by several dialects.
constexpr const char* kNoHead = "";
// The usual head, in which one piece stands for the comments. Heads that need a block of their own
// between the comments name {title}, {rotary} and {tools} one by one instead.
constexpr const char* kComments = "{comments}";
// Shared by dialects 20, 39, 59 and 91, so a change here reaches the head of all four. The program
// number comes before the comments.
constexpr const char* kPercent0001 = "~%0001|{comments}";
// Shared by dialects 57 and 65. Dialect 85 has the same number behind a percent line, but spells
// its head out in its own row and does not follow a change made here.
constexpr const char* kO1233 = "~O1233|{comments}";
// Dialects 34 and 92 use it. Heads with a further line after the percent sign, such as those of 84
// and 85, are written out in their rows.
constexpr const char* kPercent = "~%|{comments}";
// The condition stands on the second block only, so M90 is in the head whether or not comments are
// wanted. Dialects 25 and 81 use it; dialect 0 has the same condition without the M90.
constexpr const char* kSwitchedOnAfterM90 = "M90|?wanted:{comments}";
// The diameter block has to stand between the title and the tools, so the head names these pieces
// itself instead of using {comments}. The parentheses round {diameter} are literal text and do not
// come from the row's marks, so this head suits only dialects that comment in parentheses, here 2
// and 78.
constexpr const char* kDiameterBlock = "{title}|?rotaryActive:({diameter})|{tools}";
// The end rows of dialects 69, 73 and 93, which use this head, close with END PGM {name} MM. The
// name has to be the same in both places, so a change to this line needs the same change in
// kEndRows.
constexpr const char* kPgmNamed = "BEGIN PGM {name} MM|{comments}";
// The fixed number is repeated in the end rows of dialects 68 and 99 as END PGM 9001 MM, so the
// two tables have to change together.
constexpr const char* kPgm9001 = "BEGIN PGM 9001 MM|{comments}";
// Used by dialects 72 and 83, whose comments follow as one piece. The two heads below start with a
// similar line but lack the leading "~" and go on with setup blocks.
constexpr const char* kMainProgram = "~%_N_{name}_MPF|{comments}";
// The cylinder surface and face dialects set up their axes in the head.
constexpr const char* kSpinnerMantle =
    "%_N_{name}_MPF|{title}|;Gravur auf Mantelflaeche|{rotary}|{tools}|"
    "GETD(AX5)|TRANS|TRAFOOF|DIAMON|M48|SETMS()|SYNC_OFF|G0 Q1=20|G54";
// Differs from kSpinnerMantle only in the comment that names the engraved surface, so a change to
// the axis setup belongs in both. That comment brings its own semicolon because it is literal
// text. The compiler joins the two string lines into one, so the bar after {tools} must stay, or
// GETD(AX5) would land in the same block as the tools.
constexpr const char* kSpinnerFace =
    "%_N_{name}_MPF|{title}|;Gravur auf Stirnflaeche|{rotary}|{tools}|"
    "GETD(AX5)|TRANS|TRAFOOF|DIAMON|M48|SETMS()|SYNC_OFF|G0 Q1=20|G54";
// The Mazak turning head says how the rotary axis is used.
constexpr const char* kMazakTurning =
    "~O00000001|{title}|?cylinder:~(Mantelfl\xE4" "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code )|"
    "?!cylinder:~(Planseite, kartesisch, T32-Betrieb A-Code )|{rotary}|{tools}";
// Each of the three notes has its own condition, and each brings its own parentheses. The string
// is split after \xDF because a hex escape takes in every hex digit that follows: unsplit, the d
// of "dose" would be read as part of the character code. kMazakTurning splits its text before
// "che" for the same reason.
constexpr const char* kToolMeasuring =
    "{comments}|?laser:~(Werkzeugvermessung mit Laser)|?probe:~(Werkzeugvermessung mit Me\xDF" "dose)|"
    "?nomeasuring:~(keine Werkzeugvermessung)";

// This and kBlocks are names for the two bool columns SetBlocks and ToolBlocks. The compiler
// cannot tell the columns apart, so a swap would go unnoticed.
constexpr bool kRaw = false;
// Most rows give both columns the same value, but 51 sets only ToolBlocks and 64 only SetBlocks,
// so the order matters there. The start number 9001 occurs only in rows 53 and 97, which set both;
// all others have 0.
constexpr bool kBlocks = true;

// The rows most dialects share: the comments in parentheses with nothing
// more in the head, and no head at all.
constexpr TNcHeaderRow kParensCommentsRow = {kParens, kParens, kParens, kRaw, kRaw, 0, kComments};
// Stands for dialects 6, 21, 27, 30, 31, 41, 45, 47, 54 and 60 and also for the generic row, so
// anything added here would turn up in the programs of unknown dialects too. Dialects without
// comment marks that still need a program line, such as 16 or 89, have rows of their own.
constexpr TNcHeaderRow kPlainRow = {kNone, kNone, kNone, kRaw, kRaw, 0, kNoHead};

// clang-format off
const TNcHeaderRow kHeaderRows[kNcDialectSlots] = {
    // Set            Rotary          Tools           SetBlocks ToolBlocks from  Head
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "?wanted:{comments}"},                  // 0
    {kParens,        kSemiParens,    kSemiParens,    kRaw,    kRaw,    0,    kComments},                             // 1
    {kParens,        kParens,        kParens,        kBlocks, kBlocks, 0,    kDiameterBlock},                        // 2
    kParensCommentsRow,                                                                                              // 3
    {kPercentParens, kPercentParens, kPercentParens, kRaw,    kRaw,    0,    kComments},                             // 4
    kParensCommentsRow,                                                                                              // 5
    kPlainRow,                                                                                                       // 6
    kParensCommentsRow,                                                                                              // 7
    kParensCommentsRow,                                                                                              // 8
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    "IMF_PBL|{comments}"},                  // 9
    kParensCommentsRow,                                                                                              // 10
    kParensCommentsRow,                                                                                              // 11
    {kSemi,          kSemi,          kSemi,          kRaw,    kRaw,    0,    kComments},                             // 12
    kParensCommentsRow,                                                                                              // 13
    kParensCommentsRow,                                                                                              // 14
    kParensCommentsRow,                                                                                              // 15
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "~%1"},                                 // 16
    kParensCommentsRow,                                                                                              // 17
    kParensCommentsRow,                                                                                              // 18
    kParensCommentsRow,                                                                                              // 19
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kPercent0001},                          // 20
    kPlainRow,                                                                                                       // 21
    {kSemi,          kSemiParens,    kSemiParens,    kBlocks, kBlocks, 0,    kComments},                             // 22
    kParensCommentsRow,                                                                                              // 23
    kParensCommentsRow,                                                                                              // 24
    {kSlashes,       kSlashes,       kSlashes,       kRaw,    kRaw,    0,    kSwitchedOnAfterM90},                   // 25
    kParensCommentsRow,                                                                                              // 26
    kPlainRow,                                                                                                       // 27
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~O0001;|{comments}"},                  // 28
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "~%10"},                                // 29
    kPlainRow,                                                                                                       // 30
    kPlainRow,                                                                                                       // 31
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kMazakTurning},                         // 32
    kParensCommentsRow,                                                                                              // 33
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kPercent},                              // 34
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "~%|{notes}"},                          // 35
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kComments},                             // 36
    kParensCommentsRow,                                                                                              // 37
    kParensCommentsRow,                                                                                              // 38
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kPercent0001},                          // 39
    {kSlashes,       kSlashes,       kSlashes,       kRaw,    kRaw,    0,    kComments},                             // 40
    kPlainRow,                                                                                                       // 41
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~O0001|{comments}"},                   // 42
    kParensCommentsRow,                                                                                              // 43
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~DEF TEST ( )|~|{title}|~"},           // 44
    kPlainRow,                                                                                                       // 45
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "{comments}|~%%%%"},                    // 46
    kPlainRow,                                                                                                       // 47
    {kSemi,          kSemi,          kSemi,          kRaw,    kRaw,    0,    "~{date}|~Marvek|{comments}"},          // 48
    {kStarParens,    kStarParens,    kStarParens,    kRaw,    kRaw,    0,    "~\x02\r|~(DFS,P 1234, Marvek,RWED)|{comments}"},  // 49
    {kParensSpaced,  kParensSpaced,  kParensSpaced,  kRaw,    kRaw,    0,    kComments},                             // 50
    {kSemi,          kSemi,          kSemi,          kRaw,    kBlocks, 0,    "{paths}|{comments}"},                  // 51
    {kBrackets,      kBrackets,      kBrackets,      kRaw,    kRaw,    0,    kComments},                             // 52
    {kParens,        kBrackets,      kParens,        kBlocks, kBlocks, 9001, "~%PM|{title}|{rotary}|?rotaryActive:({diameter})|{tools}"},  // 53
    kPlainRow,                                                                                                       // 54
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~%{P3} ({commentname})|{comments}"},   // 55
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "{comments}|~%1000"},                   // 56
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kO1233},                                // 57
    kParensCommentsRow,                                                                                              // 58
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kPercent0001},                          // 59
    kPlainRow,                                                                                                       // 60
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~\x12%|{comments}"},                   // 61
    {kCStyle,        kCStyle,        kCStyle,        kRaw,    kRaw,    0,    kComments},                             // 62
    kParensCommentsRow,                                                                                              // 63
    {kSemi,          kSemi,          kSemi,          kBlocks, kRaw,    0,    kComments},                             // 64
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kO1233},                                // 65
    kParensCommentsRow,                                                                                              // 66
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~%PM|~N9001|{comments}"},              // 67
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kPgm9001},                              // 68
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kPgmNamed},                             // 69
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "BEGIN PGM {name} MM"},                 // 70
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "BEGIN PGM {name} MM"},                 // 71
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kMainProgram},                          // 72
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kPgmNamed},                             // 73
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kSpinnerMantle},                        // 74
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kSpinnerFace},                          // 75
    kParensCommentsRow,                                                                                              // 76
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kToolMeasuring},                        // 77
    {kParens,        kParens,        kParens,        kBlocks, kBlocks, 0,    kDiameterBlock},                        // 78
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "~[|~\"{name}\""},                      // 79
    kParensCommentsRow,                                                                                              // 80
    {kSlashes,       kSlashes,       kSlashes,       kRaw,    kRaw,    0,    kSwitchedOnAfterM90},                   // 81
    {kSlashes,       kSlashes,       kSlashes,       kRaw,    kRaw,    0,    "% //Programmstart|{comments}"},        // 82
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kMainProgram},                          // 83
    {kSlash,         kSlash,         kSlash,         kBlocks, kBlocks, 0,    "~%|~O1|{comments}"},                   // 84
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~%|~O1233|{comments}"},                // 85
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~%1|{comments}"},                      // 86
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "{comments}|~%|~(&P01/0000)"},          // 87
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~%1234 ({commentname})|{comments}"},   // 88
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "~O0001"},                              // 89
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    "~00001 ({commentname})|{comments}"},   // 90
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kPercent0001},                          // 91
    {kParens,        kParens,        kParens,        kRaw,    kRaw,    0,    kPercent},                              // 92
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kPgmNamed},                             // 93
    kParensCommentsRow,                                                                                              // 94
    kParensCommentsRow,                                                                                              // 95
    kParensCommentsRow,                                                                                              // 96
    {kParens,        kBrackets,      kParens,        kBlocks, kBlocks, 9001, "~%PM9{P3}|~N9{P3}|{title}|{rotary}|?rotaryActive:({diameter})|{tools}"},  // 97
    {kNone,          kNone,          kNone,          kRaw,    kRaw,    0,    "~&%{name}|~%|~(&%{commentname}/000000\")"},  // 98
    {kSemi,          kSemi,          kSemi,          kBlocks, kBlocks, 0,    kPgm9001},                              // 99
    kPlainRow,                                                                                                       // 100 generic
};
// clang-format on
static_assert(std::size(kHeaderRows) == kNcDialectSlots);

}  // namespace

// Takes the bare text, before the marks are put round it: a finished line "(Titel)" would lose its
// own parentheses and come out as "[Titel]". The text is passed by value, so the caller's string
// stays as it was. An empty text comes back empty.
std::string GuardNcCommentText(TNcCommentGuard guard, std::string text) {
  // Goes through the text by reference and replaces one character by one, so the length does not
  // change. Each character is judged alone, without looking for its partner: a single ")" is
  // replaced as well, and ")(" becomes "][".
  for (char& c : text) {
    // kNcGuardNone meets neither branch, so such a text passes through untouched. Exactly one
    // branch may act on a character: if the bracket swap ran after this one, it would turn each
    // "[" just made back into "(".
    if (guard == kNcGuardParens) {
      // Square brackets already in the text stay, so "a(b[1])" becomes "a[b[1]]". The original
      // cannot be recovered from the result, so a caller that still needs it has to keep it.
      if (c == '(') c = '[';
      else if (c == ')') c = ']';
    } else if (guard == kNcGuardBrackets) {
      // The mirror of the swap above, for comments that themselves stand in square brackets:
      // "Achse [A] (1)" becomes "Achse (A) (1)".
      if (c == '[') c = '(';
      else if (c == ']') c = ')';
    }
  }
  // The parameter is the working copy, so it is moved out to the caller and not copied a second
  // time.
  return text;
}

// Gives the head that belongs to the same number as the end from NcEndRow; both have to be asked
// with the same dialect, since openings such as BEGIN PGM have their counterpart in the end row.
// The reference points into the constant table and stays valid for the whole run.
const TNcHeaderRow& NcHeaderRow(int dialect) {
  // The check comes before the table is touched, because a negative or too large index would read
  // outside it. Both -1 and 101 get row 100, which is kPlainRow, so an unknown dialect gets
  // neither a head nor comment marks.
  if (dialect < 0 || dialect > kNcGenericDialect) return kHeaderRows[kNcGenericDialect];
  // Reached only with 0 to 100. The position in the table decides, not the number noted at the end
  // of the row: 97 has to be the row with the %PM9{P3} head, so a row must not be moved without
  // its dialect.
  return kHeaderRows[dialect];
}
