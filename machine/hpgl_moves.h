// The moves, speeds and arcs of the HPGL-family writer: one move, one feed
// change or one arc turned into the command text of the run's variant.
//
// step(v) = v / PlotterUnit rounded to the nearest integer (halves to even),
// limited to +-1000000; sep = CoordSeparator. Feeds arrive in m/min.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "machine/hpgl_writer.h"

// step(v) as a number and as text; HpglSteps gives step(x) and step(y).
int64_t HpglStep(const THpglJobState& st, double v);
void HpglSteps(const THpglJobState& st, double x, double y, int64_t& sx, int64_t& sy);
std::string HpglStepText(const THpglJobState& st, double v);
// real(v, d): d decimals, leading blanks removed; with 3 decimals trailing
// zeros and a trailing point removed.
std::string HpglReal(double v, int decimals);
// angle text(v): 4 decimals, trailing zeros (and a bare point) removed.
std::string HpglAngleText(double v);
// The feed conversions: mm/s limited to 1..1000, cm/s limited to 0.2..5,
// the VISION level limited to 1..30.
double HpglMmPerSecond(double feed);
double HpglCmPerSecond(double feed);
double HpglSpeedLevel(double feed);
// Round half to even, as every integer of the output is taken.
inline int64_t HpglRound(double v) {
  if (!std::isfinite(v)) return 0;
  // Adding and taking away 1.5 x 2^52 leaves v rounded to an integer, halves
  // to even, as nearbyint does but without the library call; it holds while
  // |v| < 2^51.
  constexpr double kShift = 6755399441055744.0;
  if (std::fabs(v) < 2251799813685248.0) return int64_t((v + kShift) - kShift);
  return int64_t(std::nearbyint(v));
}

// One command put together in place: straight in the output buffer of a
// file or printer run, else in the run's own command text and then sent.
// Every piece is short (a prefix, at most three 20-digit numbers, a speed),
// so the text never comes near the capacity; a piece that would is cut, not
// overrun.
class THpglCommand {
 public:
  explicit THpglCommand(THpglJobState& st) : st_(st), start_(HpglBufferRoom(st, kCapacity + 2)) {
    if (start_ == nullptr) start_ = st.commandText;
    at_ = start_;
  }
  THpglCommand& operator<<(const char* text) {
    char* at = at_;
    char* const end = start_ + kCapacity;
    while (*text != '\0' && at < end) *at++ = *text++;
    at_ = at;
    return *this;
  }
  THpglCommand& operator<<(const std::string& text) {
    for (char c : text) *this << c;
    return *this;
  }
  THpglCommand& operator<<(char c) {
    if (at_ < start_ + kCapacity) *at_++ = c;
    return *this;
  }
  [[gnu::always_inline]] THpglCommand& Int(int64_t v) {
    const std::to_chars_result r = std::to_chars(at_, start_ + kCapacity, v);
    if (r.ec == std::errc{}) at_ = r.ptr;
    return *this;
  }
  THpglCommand& Sep() { return *this << st_.settings.CoordSeparator; }
  THpglCommand& Step(double v) { return Int(HpglStep(st_, v)); }
  THpglCommand& XY(double x, double y) {
    int64_t sx = 0, sy = 0;
    HpglSteps(st_, x, y, sx, sy);
    return Int(sx).Sep().Int(sy);
  }
  THpglCommand& XYZ(double x, double y, double z) { return XY(x, y).Sep().Step(z); }
  // Sends the text as it is / with the line end.
  void Text() {
    const size_t n = size_t(at_ - start_);
    if (start_ == st_.commandText) WriteHpglChars(st_, start_, n);
    else CommitHpglChars(st_, n);
  }
  void Line() {
    *at_++ = '\r';
    *at_++ = '\n';
    Text();
  }

 private:
  static constexpr size_t kCapacity = 254;  // two more for the line end
  THpglJobState& st_;
  char* start_;
  char* at_;
};
static_assert(sizeof(THpglJobState::commandText) >= 256);

// Writes one move of type 10, 11, 12 or 27 to (x, y, z) and updates the
// last values as the variant does.
void WriteHpglMove(THpglJobState& st, uint8_t type, float x, float y, float z);
// Writes the variant's speed command unless f is the speed sent last.
void SendHpglSpeed(THpglJobState& st, float f);
inline void SetHpglSpeed(THpglJobState& st, float f) {
  if (f != st.sentSpeed) SendHpglSpeed(st, f);
}
// Whether a centre record (19) holds only the turn (1 counter-clockwise, 0
// clockwise, -1 a 1 whose z a mirror negated) rather than the arc's signed
// sweep (the arc fitting's form): the sweep then comes from the arc's ends.
inline bool IsArcCentreDirectionForm(const TVectorRecord& centre) {
  return centre.z == 1.0f || centre.z == 0.0f || centre.z == -1.0f;
}
// The signed sweep (radians, positive counter-clockwise) of the arc about a
// centre record from (x0, y0) to (x1, y1). A signed sweep the record holds
// is taken as it stands; a direction form gives the sweep from the ends in
// the record's turn (IsArcCentreCounterClockwise), in (0, 2 pi] or
// [-2 pi, 0): an end on its start is the whole circle. 0 for a centre or an
// end that is not a finite number.
double ComputeArcCentreSweep(const TVectorRecord& centre, double x0, double y0, double x1, double y1);
// Writes the pending arc (PORTATEC, MultiCam, VISION) from the job's last
// point to (endX, endY), moves the last position to its end as the machine
// computes it and clears it. Its sweep is the one the centre record holds
// or, for a centre that holds only the turn, the one from its ends
// (ComputeArcCentreSweep).
void WriteHpglArc(THpglJobState& st, float endX, float endY);
