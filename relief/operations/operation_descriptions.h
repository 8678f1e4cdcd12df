// The short description of a relief operation, as a line of the operation
// list window shows it: the picture of its kind, the picture of its
// combination mode, for some kinds an extra picture, and a parameter text of
// at most 50 characters.
//
// Everything comes from the operation's property line (operation_params.h):
// its keyword names the kind, and the values after it, taken one by one as
// words (a quoted file name is one value), are numbered from 1 in line
// order. One table row per kind says which value holds the combination mode,
// which value picks the extra picture, and which pieces make the text:
//   number       value k (FormatParameterNumber), or value k negated
//   name         value k, a file name without folder and extension; or as
//                the line stores it
//   menu text    the menu text of a command (FindMenuTextOfCommand)
//   label        the label of value k in a small table (shape names, methods)
//   and a few fixed words. The pieces are joined by one blank; an empty piece
//   is left out. A value missing at the end of a short line reads as 0 or an
//   empty name, as the kinds' readers take it.
// The "LINE3D" operation shows its start height.
//
// Mode pictures: 0 "RelCopy", 1 "RelOR", 2 "RelAND", 4 "RelADD", 5 "RelSUB",
// 6 "SpiegelnZ", 7 "SkalierungZ", 8 "_RELMINOR", 20 "_RelANDClr"; a mode
// with bit 7 set (inactive) "_RELINACTIV"; other values and a mode value
// that is no byte have none.
#pragma once

#include <cstdint>
#include <string>

constexpr int kOperationTextMax = 50;
constexpr const char* kInactiveModePicture = "_RELINACTIV";

struct TOperationDescription {
  std::string kindPicture;   // empty: no relief operation line
  std::string modePicture;   // empty: no picture for the mode
  std::string extraPicture;  // empty: none
  std::string text;          // at most kOperationTextMax characters
};

// A blank and the value with up to 3 decimals (trailing zeros and a bare
// point dropped), or " 0" when its magnitude is below 0.001.
std::string FormatParameterNumber(double value);
// The picture of a combination mode byte; "" when it has none.
const char* CombineModePicture(int mode);
// The description of a property line (keyword and values); all empty for a
// line that names no relief operation kind.
void DescribePropertyLine(const std::string& line, TOperationDescription& d);
// The description of the operation whose start record has z startZ: its
// object number's property line described; all empty without one.
void DescribeReliefOperation(float startZ, TOperationDescription& d);
