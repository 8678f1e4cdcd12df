// The VDA-FS patch export: fitting and writing.
//
// Sections: the writer; the fitting; the run.
#include "relief/machining/relief_vda_export.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"
#include "ui/info_window.h"
#include "ui/prompt_strip.h"
#include "view/graphic_window.h"

namespace {

// Turns a height grid into a text of numbered lines holding bicubic patches, one SURF entity each.
// BuildVdaPatchBytes writes the head, cuts the grid into start blocks and hands each to the
// fitter, which adjusts a 4 x 4 net until the surface meets the tolerance or splits the block and
// tries the parts. Accepted nets are turned into polynomial coefficients and go through the line
// writer into the caller's string. Fitter and writer live for one run and carry its state: the
// current net, the patch count and the line and name counters. The run saves the text only when
// the fit was not stopped.
constexpr int kVdaMaxIterations = 20;
constexpr int kVdaDelayMs = 500;
constexpr uint64_t kVdaSenderMaxBytes = 4096;

// --- the writer ------------------------------------------------------------------------------------

struct TVdaWriter {
  // Must stay the first member: the writer is built as TVdaWriter{out}, and the string has to
  // outlive it.
  std::string& out;
  uint32_t lineCounter = 1;
  uint32_t nameCounter = 1;
  std::string buffer{};

  // Content beyond kVdaLineContent is cut off, shorter content is padded with blanks, and the
  // counter is taken modulo 10,000,000 so that it keeps its seven digits. Every line of the file
  // thus has the same length.
  void Line(const std::string& content) {
    std::string s = content.substr(0, kVdaLineContent);
    s.resize(kVdaLineContent, ' ');
    char number[16];
    std::snprintf(number, sizeof number, " %07u0\r\n", unsigned(lineCounter % 10000000u));
    out += s;
    out += number;
    ++lineCounter;
  }
  // A number and its comma are never split over two lines: when they would fill the line or
  // overrun it, the gathered text is written first. What remains in the buffer after the last
  // number is for the caller to write.
  void Number(double x, bool last) {
    std::string text = FormatVdaNumber(x);
    if (!last) text += ',';
    if (buffer.size() + text.size() >= size_t(kVdaLineContent)) {
      Line(buffer);
      buffer.clear();
    }
    buffer += text;
  }
  std::string NextName() {
    char name[16];
    std::snprintf(name, sizeof name, "%07u", unsigned(nameCounter % 10000000u));
    ++nameCounter;
    return name;
  }
};

void WriteVdaHeader(TVdaWriter& w, const TVdaSender& sender, const std::string& title, const std::string& date,
                    const std::string& comment) {
  const std::string stars(70, '*');
  if (!sender.company.empty()) {
    // The 12 announces the lines up to and including the closing stars: eight fixed ones and four
    // address lines. Adding or dropping a line here means changing the count, as with the 3 of the
    // short head below.
    w.Line("VDADAT    = HEADER / 12");
    w.Line(stars);
    w.Line("VDAFS Version      : 2.0");
    w.Line("-------- ANGABEN UEBER DEN ABSENDER " + std::string(34, '-'));
    w.Line("Sendefirma         : " + sender.company);
    for (const std::string& a : sender.address) w.Line("  Adresse          : " + a);
    w.Line("Erzeugendes System : " + title);
    w.Line("Erzeugungsdatum    : " + date);
    w.Line("Sende-Filename     : " + comment);
    w.Line(stars);
  } else {
    w.Line("VDADAT    = HEADER / 3");
    w.Line(stars);
    w.Line("VDAFS Version      : 2.0");
    w.Line(stars);
  }
}

// --- the fitting -----------------------------------------------------------------------------------

struct TVdaPoint {
  // In the net, x and y are offsets from the rectangle's upper left corner, y growing downwards,
  // and z lacks the origin; Write makes world coordinates of them.
  float x, y, z;
};
using TVdaNet = std::array<std::array<TVdaPoint, 4>, 4>;  // [net row j][net column i]

// Each attempt runs BuildNet, Fit, Write in this order on the one shared net, so an attempt
// overwrites the previous one's. Rectangles may be at most kVdaMaxBlockCells cells wide and high,
// since G has room for no more. The first three members are set by position in BuildVdaPatchBytes.
struct TVdaFitter {
  const TReliefExportGrid& g;
  // In the unit of H, that is cell value times zUnit, not in raw cells as the tolerance of
  // DecomposeRelief.
  float tol;
  TVdaWriter& w;
  uint32_t patches = 0;
  std::vector<float> grid{};  // G, rows of kVdaMaxBlockCells + 1 values
  std::vector<float> px{}, pz{};  // a sampled curve: start point and the samples
  TVdaNet net{};

  float& G(int j, int k) { return grid[size_t(j) * (kVdaMaxBlockCells + 1) + size_t(k)]; }
  float H(int col, int row) const { return float(g.At(col, row)) * g.h.zUnit; }

  void BuildNet(const TReliefRect& r) {
    const int dx = r.x1 - r.x0, dy = r.y1 - r.y0;
    // The inner net columns are rounded to whole cells so that their heights can be read from the
    // grid: dx = 10 gives 0, 3, 7, 10. The spacing is therefore uneven, and x does not run
    // linearly with the curve parameter.
    const int c[4] = {0, int(std::nearbyint(dx / 3.0)), int(std::nearbyint(dx / 3.0 * 2)), dx};
    const int rr[4] = {0, int(std::nearbyint(dy / 3.0)), int(std::nearbyint(dy / 3.0 * 2)), dy};
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        net[size_t(j)][size_t(i)] = {float(c[i]) * g.h.stepX, float(rr[j]) * g.h.stepY, H(r.x0 + c[i], r.y0 + rr[j])};
  }

  // t1 and t2 are the inner control heights with which the cubic would pass through z[1] and z[2]
  // at one and two thirds; the inner heights move a quarter of the way there. Both are computed
  // before either is changed. The ends stay, and a straight line is left as it is. Example: 0, 4,
  // 4, 0 gives t1 = t2 = 6 and becomes 0, 4.5, 4.5, 0.
  static void Damp(float z[4]) {
    const float t1 = -5.0f / 6 * z[0] + 3 * z[1] - 1.5f * z[2] + 1.0f / 3 * z[3];
    const float t2 = 1.0f / 3 * z[0] - 1.5f * z[1] + 3 * z[2] - 5.0f / 6 * z[3];
    z[1] += (t1 - z[1]) / 4;
    z[2] += (t2 - z[2]) / 4;
  }
  // The start point and n samples of the cubic (q, z) into px, pz.
  void Sample(const float q[4], const float z[4], int n) {
    px.assign(1, q[0]);
    pz.assign(1, z[0]);
    for (int k = 1; k <= n; ++k) {
      const float t = float(k) / float(n), s = 1 - t;
      const float b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
      px.push_back(b0 * q[0] + b1 * q[1] + b2 * q[2] + b3 * q[3]);
      pz.push_back(b0 * z[0] + b1 * z[1] + b2 * z[2] + b3 * z[3]);
    }
  }
  // Height at position at between two samples. The cursor i only moves forward, so calls for one
  // curve must come with rising positions and start with i = 1, as p[i - 1] is read. A position
  // slightly past the last sample through rounding is extrapolated from the last span.
  static float Interpolate(const std::vector<float>& p, const std::vector<float>& z, size_t& i, float at) {
    const size_t n = p.size() - 1;
    while (i < n && p[i] < at) ++i;
    const float span = p[i] - p[i - 1];
    if (span == 0) return z[i];
    return z[i - 1] + (at - p[i - 1]) / span * (z[i] - z[i - 1]);
  }

  // Leaves in G the surface heights at the grid points. The first pass puts the curves of the four
  // net rows into G rows 0 to 3; the second takes these four values of each column as control
  // heights of a curve down the rectangle.
  void Evaluate(int dx, int dy) {
    for (int j = 0; j < 4; ++j) {
      float q[4], z[4];
      for (int i = 0; i < 4; ++i) q[i] = net[size_t(j)][size_t(i)].x, z[i] = net[size_t(j)][size_t(i)].z;
      Damp(z);
      Sample(q, z, 2 * dx);
      size_t cursor = 1;
      G(j, 0) = net[size_t(j)][0].z;
      for (int k = 1; k < dx; ++k) G(j, k) = Interpolate(px, pz, cursor, float(k) * g.h.stepX);
      G(j, dx) = net[size_t(j)][3].z;
    }
    for (int k = 0; k <= dx; ++k) {
      float q[4], z[4];
      // All four values must be read before the loop below, which overwrites G rows 1 to 3 of this
      // column with the results.
      for (int j = 0; j < 4; ++j) q[j] = net[size_t(j)][0].y, z[j] = G(j, k);
      Damp(z);
      Sample(q, z, 2 * dy);
      size_t cursor = 1;
      for (int j = 1; j <= dy; ++j) G(j, k) = Interpolate(px, pz, cursor, float(j) * g.h.stepY);
    }
  }

  // Corrects the net until the measured points lie within the tolerance. On false the net keeps
  // its last corrected state, which FitRectangle may still write.
  bool Fit(const TReliefRect& r) {
    const int dx = r.x1 - r.x0, dy = r.y1 - r.y0;
    // Rectangles under 4 cells both ways are accepted unmeasured.
    if (dx < 4 && dy < 4) return true;
    // Four row bands and two column halves, one field for each net point of the two inner columns.
    // For dy = 12 the bands are rows 0-1, 2-5, 6-9 and 10-12.
    const int hc = dx / 2, b1 = std::max(dy / 6, 1), b2 = dy / 2, b3 = 5 * dy / 6;
    for (int iteration = 0;; ++iteration) {
      Evaluate(dx, dy);
      float d[4][2] = {};
      for (int j = 0; j <= dy; ++j) {
        const int band = j < b1 ? 0 : j < b2 ? 1 : j < b3 ? 2 : 3;
        for (int k = 1; k < dx; ++k) {
          const float dev = G(j, k) - H(r.x0 + k, r.y0 + j);
          // The worst deviation of a field is kept with its sign, which gives the correction its
          // direction. The rectangle's first and last column are not measured, and net columns 0
          // and 3 are never corrected.
          float& keep = d[band][k < hc ? 0 : 1];
          if (std::fabs(dev) > std::fabs(keep)) keep = dev;
        }
      }
      bool within = true;
      for (const auto& band : d)
        for (float v : band) within = within && std::fabs(v) <= tol;
      if (within) return true;
      // Tested before correcting, so there are at most 20 corrections and 21 evaluations.
      if (iteration == kVdaMaxIterations) return false;
      // Half the deviation is taken back: a surface 0.4 too high in a field lowers its net point
      // by 0.2.
      for (int band = 0; band < 4; ++band)
        for (int side = 0; side < 2; ++side) net[size_t(band)][size_t(1 + side)].z -= d[band][side] / 2;
    }
  }

  void Write(const TReliefRect& r) {
    // The fit judged the patch whose inner heights are damped along both
    // directions (the curves of Evaluate): that patch is written, not the
    // undamped net, so that the file holds the surface that was checked.
    TVdaNet world = net;
    for (auto& row : world) {
      float z[4] = {row[0].z, row[1].z, row[2].z, row[3].z};
      Damp(z);
      for (int i = 0; i < 4; ++i) row[size_t(i)].z = z[i];
    }
    for (int i = 0; i < 4; ++i) {
      float z[4] = {world[0][size_t(i)].z, world[1][size_t(i)].z, world[2][size_t(i)].z, world[3][size_t(i)].z};
      Damp(z);
      for (int j = 0; j < 4; ++j) world[size_t(j)][size_t(i)].z = z[j];
    }
    for (auto& row : world)
      for (TVdaPoint& p : row) {
        p.x = float(r.x0) * g.h.stepX + p.x + g.h.originX;
        // Net y grows downwards while world Y grows upwards, hence the subtraction from the Y of
        // the rectangle's top row.
        p.y = float(g.rows - 1 - r.y0) * g.h.stepY - p.y + g.h.originY;
        p.z = p.z + g.h.originZ;
      }
    ++patches;
    // Turns control values of a cubic into coefficients of the powers of t; row 1, for example,
    // gives 3 x (p1 - p0) for t. Applied from both sides, A = M x P x transposed M, it does so for
    // both directions.
    static constexpr double M[4][4] = {{1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};
    w.Line("S" + w.NextName() + "  = SURF / 1,1,0.,1.,0.,1.,4,4,");
    w.buffer.clear();
    for (int axis = 0; axis < 3; ++axis) {
      double P[4][4], MP[4][4], A[4][4];
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const TVdaPoint& p = world[size_t(j)][size_t(i)];
          P[j][i] = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        }
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
          MP[a][b] = 0;
          for (int k = 0; k < 4; ++k) MP[a][b] += M[a][k] * P[k][b];
        }
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
          A[a][b] = 0;
          for (int k = 0; k < 4; ++k) A[a][b] += MP[a][k] * M[b][k];
        }
      // A[p][q] belongs to power p down the net rows and power q along the columns; p runs
      // fastest. Each axis gives 16 numbers, and only the last of all 48 goes without a comma.
      for (int q = 0; q < 4; ++q)
        for (int p = 0; p < 4; ++p) w.Number(A[p][q], axis == 2 && q == 3 && p == 3);
    }
    if (!w.buffer.empty()) w.Line(w.buffer);
    w.buffer.clear();
  }

  // The accept step of the split: a rectangle that fits is written at once, one that fails leaves
  // nothing in the file.
  bool FitAndWrite(const TReliefRect& r) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return false;
    BuildNet(r);
    if (!Fit(r)) return false;
    Write(r);
    return true;
  }

  void FitRectangle(TReliefRect r) {
    r.x1 = std::min(r.x1, g.cols - 1);
    r.y1 = std::min(r.y1, g.rows - 1);
    // A block starting on the last grid column or row has no cells: no patch.
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    BuildNet(r);
    if (Fit(r)) {
      Write(r);
      return;
    }
    const TReliefHalves h = HalveReliefRect(r);
    // A side is cut only if its half has more than 2 cells, so from 5 cells on: 5 becomes 3 and 2.
    // If just one side is long enough, only that one is halved, which also ends the recursion.
    if (h.hx > 2 && h.hy > 2) {
      AcceptHalvesOrSplitQuarters(
          h, [this](const TReliefRect& q) { return FitAndWrite(q); }, [this](const TReliefRect& q) { FitRectangle(q); });
    } else if (h.hx > 2) {
      FitRectangle(h.left);
      FitRectangle(h.right);
    } else if (h.hy > 2) {
      FitRectangle(h.top);
      FitRectangle(h.bottom);
    } else {
      Write(r);  // too small to split: the net as the failed fit left it
    }
  }
};

}  // namespace

// --- the writer ----------------------------------------------------------------------------------------

std::string FormatVdaNumber(double x) {
  if (x == 0 || !std::isfinite(x)) return " 0.0000000E+0000";
  char text[64];
  std::snprintf(text, sizeof text, "%.7E", std::fabs(x));  // "d.dddddddE+xx"
  const std::string s = text;
  const size_t e = s.find('E');
  const int exponent = std::atoi(s.c_str() + e + 1);
  char out[40];
  std::snprintf(out, sizeof out, "%c%sE%c%04d", x < 0 ? '-' : ' ', s.substr(0, e).c_str(), exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return out;
}

// The first line is the company, the next four the address; further lines are ignored, and bytes
// beyond 255 in a line are dropped. If the file can't be read or its first line is empty, the
// company stays empty and the short head is written.
TVdaSender ReadVdaSender() {
  TVdaSender sender;
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(kVdaSenderFileName, bytes, kVdaSenderMaxBytes)) return sender;
  std::string* fields[5] = {&sender.company, &sender.address[0], &sender.address[1], &sender.address[2],
                            &sender.address[3]};
  size_t field = 0;
  for (uint8_t b : bytes) {
    if (field >= 5) break;
    if (b == '\n') {
      ++field;
    } else if (b != '\r' && fields[field]->size() < 255) {
      *fields[field] += char(b);
    }
  }
  return sender;
}

uint32_t BuildVdaPatchBytes(const TReliefExportGrid& g, const TVdaSender& sender, const std::string& title,
                            const std::string& date, float tolerance, std::string& out,
                            TFaceCountCallback progress, bool* stopped) {
  out.clear();
  if (stopped != nullptr) *stopped = false;
  TVdaWriter w{out};
  WriteVdaHeader(w, sender, title, date, ReliefComment(g.h));
  // A sixth of the columns, rounded up and capped to what G can hold. With 13 columns the blocks
  // are 3 cells wide and start at 0, 3, 6, 9 and 12; the last has no cells and FitRectangle drops
  // it.
  const int32_t e = std::min((g.cols + 5) / 6, kVdaMaxBlockCells);
  const int32_t f = std::min((g.rows + 5) / 6, kVdaMaxBlockCells);
  TVdaFitter fitter{g, tolerance, w};
  fitter.grid.assign(size_t(kVdaMaxBlockCells + 1) * (kVdaMaxBlockCells + 1), 0.0f);
  // A grid without rows or columns would give a step of 0 and an endless loop; it yields just head
  // and end line.
  if (e > 0 && f > 0) {
    StartProgressBar(int32_t(std::min<int64_t>(int64_t(g.rows) * g.cols, INT32_MAX)));
    bool stop = false;
    for (int32_t row = 0; row < g.rows && !stop; row += f) {
      for (int32_t col = 0; col < g.cols; col += e) {
        fitter.FitRectangle(TReliefRect{col, row, col + e, row + f});
        if (progress != nullptr) progress(fitter.patches);
        if (PollEscapeAbort()) {
          stop = true;
          break;
        }
      }
      AdvanceProgressBar(int32_t(std::min<int64_t>(int64_t(row + f) * g.cols, INT32_MAX)));
    }
    if (stopped != nullptr) *stopped = stop;
  }
  // Written after a stop too, so only *stopped tells a partial surface from a whole one.
  w.Line("VDADAT    = END");
  return fitter.patches;
}

// --- the run -------------------------------------------------------------------------------------------

bool ExportReliefPatches(const std::string& reliefName, const std::string& outName, float tolerance) {
  if (!IsReliefFileNonEmpty(reliefName)) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  TReliefExportGrid g;
  if (!LoadReliefForExport(reliefName, g)) return false;
  DrawPanelBackground();
  std::string bytes;
  bool stopped = false;
  BuildVdaPatchBytes(g, ReadVdaSender(), FormatProgramTitleLine(), FormatDateTimeText(), tolerance, bytes,
                     ShowFaceCount, &stopped);
  // A stopped fit is part of a surface: the old file stays, none is made.
  if (stopped) ShowSaveStopped(outName, plat::FileExists(outName));
  // After a stop the save is not even called, and the function returns false.
  const bool saved = !stopped && SaveWholeFileBytes(outName, bytes.data(), bytes.size());
  DelayMs(kVdaDelayMs);
  ClearGraphicWindow();
  return saved;
}
