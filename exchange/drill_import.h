// The drill holes of printed-circuit work from NC drill files (".NCD"):
// Excellon (import code 3023) and GerberNC (3009). Each hole becomes a drill
// point, a move (11) and a line point (10) at the same (x, y), z 0, drawn as
// a small cross while reading; tool numbers choose layers.
//
//                 Excellon                          GerberNC
//   target        the current layer file            "Layer0.TMP", then the
//                                                   tool's layer file
//   units         METRIC 0.001 mm per unit (the     none: millimetres
//                 default), INCH 0.00254 mm
//   numbers       an integer in file units (",LZ":  the first 3 characters the
//                 its digits from the integer       integer part, the next up
//                 places of 2.4 / 3.3); with a      to 4 the fraction; a "-"
//                 decimal point a decimal in the    right before keeps its sign
//                 file's unit (mm, or inches)
//   coordinates   X and Y modal                     "X": x the first number,
//                                                   y the second
//   tool change   a layer change (128) x = n - 1    the target becomes the
//                 into the same target              layer file of n - 1
//   per line      several statements                one, by its first character
//
// A line starting with "%" ends the header; tool changes count only after it.
// A tool beyond the highest layer hands the sink layer -1: its holes are
// dropped, as are holes beyond every work area; the import report names
// them, and an Excellon file without its M30 as cut. Lines are read up to
// 255 characters.
#pragma once

#include <cstdint>
#include <string>

constexpr double kExcellonMetricUnit = 0.001;  // mm per unit
constexpr double kExcellonInchUnit = 0.00254;  // mm per unit (0.0001 inch)
constexpr int kDrillLineMax = 255;

// Where a reader's holes and tool changes go.
struct TDrillSink {
  virtual ~TDrillSink() = default;
  // A coordinate that does not read comes as NaN: the hole has no place.
  virtual void Hole(double x, double y) = 0;
  // The layer the following holes belong to; -1 for a tool beyond the layers.
  virtual void Layer(int32_t layer) = 0;
};

struct TExcellonState {
  double unit = kExcellonMetricUnit;
  // ",LZ" on the unit line: leading zeros kept, trailing zeros left out, so
  // an integer's digits start at the fixed integer places (2.4 inches, 3.3
  // millimetres). ",TZ" or none: the integer counts file units.
  bool leadingZeros = false;
  bool headerOver = false;
  bool programEnd = false;  // M30 or M00 met
  double x = 0, y = 0;
};

struct TGerberDrillState {
  bool headerOver = false;
};

// One line each (without its line end); highestLayer limits the layers.
void ReadExcellonLine(TExcellonState& state, const std::string& line, int32_t highestLayer, TDrillSink& sink);
void ReadGerberDrillLine(TGerberDrillState& state, const std::string& line, int32_t highestLayer, TDrillSink& sink);

// A whole file's bytes split into lines as the readers see them (CR, LF or
// CR LF end a line; a longer line is cut at 255 characters; an unterminated
// last line counts) and read by the Excellon or GerberNC rules.
void ReadDrillText(const std::string& text, bool excellon, int32_t highestLayer, TDrillSink& sink);

// The import entries of the dispatcher: the file dialog (".NCD", the import
// folder of parameter block 50), then the reader. fileName is the current
// layer file (unused by GerberNC).
void ImportExcellonDrills(const std::string& fileName);
void ImportGerberDrills(const std::string& fileName);
// The readers alone: the drill file into the layer files.
void ReadExcellonFile(const std::string& source, const std::string& target);
void ReadGerberDrillFile(const std::string& source);
