// Circular arcs of the NC writer in the dialects' forms.
#include "machine/nc_arcs.h"

#include <cmath>
#include <numbers>
#include <string>

#include "model/arcs_to_points.h"
#include "frame/math_constants.h"
#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_feed_moves.h"
#include "machine/nc_words.h"
#include "machine/nc_preview.h"

namespace {

// The signed sweep from the start to the end around the centre: in (0, 2 pi]
// counter-clockwise, in [-2 pi, 0) clockwise.
double ArcSweep(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end, bool ccw,
                double& radius, double& startAngle) {
  // The radius is taken from the end point; the start point supplies only its angle.
  radius = std::hypot(double(end.x) - centre.x, double(end.y) - centre.y);
  startAngle = ComputePointAngleOnCircle(startX, startY, centre.x, centre.y, radius);
  const double endAngle = ComputePointAngleOnCircle(end.x, end.y, centre.x, centre.y, radius);
  // A full turn is added in the direction of travel and the surplus is then taken off. From 0 to
  // 90 degrees this gives 90 counter-clockwise and -270 clockwise. Equal start and end angles keep
  // the whole turn, because the loops stop at exactly 2 pi, so such an arc is a full circle and
  // not an empty one.
  double sweep = endAngle - startAngle + (ccw ? kTwoPi : -kTwoPi);
  while (sweep > kTwoPi) sweep -= kTwoPi;
  while (sweep < -kTwoPi) sweep += kTwoPi;
  return sweep;
}

std::string D3(float v) { return NcThreeDecimals(v); }
std::string D4(float v) { return NcDecimals(v, 4, 20); }

// The centre words of the centre forms of the dialect table.
std::string CentreWords(const TNcWriterState& st, TNcCentreForm form, float i, float j) {
  // Absolute and incremental forms share a case: the caller has already chosen which values to
  // pass, and only the number format differs here.
  switch (form) {
    case kCentreAbsD3: case kCentreIncD3: return " I" + D3(i) + " J" + D3(j);
    case kCentreAbsD4: case kCentreIncD4: return " I" + D4(i) + " J" + D4(j);
    default: return " I" + FormatNcNumber(st, i) + " J" + FormatNcNumber(st, j);
  }
}

bool IsAbsolute(TNcCentreForm form) {
  return form == kCentreAbsN || form == kCentreAbsD3 || form == kCentreAbsD4;
}

}  // namespace

float ComputeArcLength(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end, bool ccw) {
  double r = 0.0, a0 = 0.0;
  const double sweep = ArcSweep(centre, startX, startY, end, ccw, r, a0);
  // A quarter circle of radius 10 gives about 15.708; the sign of the sweep, which only tells the
  // direction, is dropped.
  return static_cast<float>(std::fabs(sweep * r));
}

TVectorRecord ComputeArcMidPoint(const TVectorRecord& centre, float startX, float startY, const TVectorRecord& end,
                                 bool ccw) {
  double r = 0.0, a0 = 0.0;
  const double sweep = ArcSweep(centre, startX, startY, end, ccw, r, a0);
  // Half the signed sweep keeps the point on the side the tool travels: from 0 to 90 degrees it
  // lies at 45 counter-clockwise, but at -135 clockwise.
  const double a = a0 + sweep / 2.0;
  return {10, static_cast<float>(centre.x + r * std::cos(a)), static_cast<float>(centre.y + r * std::sin(a)), end.z};
}

void RoundArcCoordinate(const TNcWriterState& st, float& v) {
  // Coarse dialects round to three decimals, the others to four: 1.23456 becomes 1.235 or 1.2346.
  const bool coarse = ((*st.Rows.Moves).Traits & kMovesCoarseArcs) != 0;
  const double factor = coarse ? 1000.0 : 10000.0;
  v = static_cast<float>(static_cast<double>(RoundHalfEven(double(v) * factor)) / factor);
}

namespace {
void RoundArcEnd(const TNcWriterState& st, TVectorRecord& end) {
  float x = end.x, y = end.y;
  RoundArcCoordinate(st, x);
  RoundArcCoordinate(st, y);
  end.x = x;
  end.y = y;
}
}  // namespace

void FormatArcEndWords(TNcWriterState& st, TVectorRecord& end, std::string& text) {
  // The caller's end point is rounded in place, so the words, LastPos and the preview all work
  // with the same value. The comparisons below then see the rounded coordinate: an axis that has
  // not moved gets no word unless the dialect demands both, and a full circle may therefore carry
  // centre words alone.
  RoundArcEnd(st, end);
  const bool always = ((*st.Rows.Moves).Traits & kMovesBothEndWords) != 0;
  if (end.x != st.LastPos.x || always) {
    text += FormatXWord(st, end.x);
    st.LastPos.x = end.x;
  }
  if (end.y != st.LastPos.y || always) {
    text += FormatYWord(st, end.y);
    st.LastPos.y = end.y;
  }
}

// Builds the arc block in the form the dialect row selects and moves LastPos to the end point. The
// z of the centre record is no coordinate but the direction: nonzero means counter-clockwise.
// Whatever depends on the start point (path length, incremental centre, middle point) has to be
// worked out before LastPos is overwritten. The end record comes back rounded.
void WriteNcArc(TNcWriterState& st, const TVectorRecord& centre, TVectorRecord& end, float feed) {
  const TNcMovesRow& row = (*st.Rows.Moves);
  const bool ccw = centre.z != 0.0f;
  std::string text = ccw ? row.ArcCodes.Ccw : row.ArcCodes.Cw;
  // The mode block goes out ahead of the first arc only; the flag in the state holds it back
  // afterwards.
  if ((row.Traits & kMovesCircleMode) != 0 && st.CircleModeWritten == 0) {
    WriteNcBlock(st, kNcCircleModeWord);
    st.CircleModeWritten = 1;
  }

  st.PathLength += ComputeArcLength(centre, st.LastPos.x, st.LastPos.y, end, ccw);

  const float cx = centre.x, cy = centre.y;
  // An arc starting at (10, 0) around (0, 0) gets -10 and 0.
  const float ii = cx - st.LastPos.x, jj = cy - st.LastPos.y;  // incremental, from the start
  TNcArcForm form = row.Arc;
  TNcCentreForm centreForm = row.Centre;
  // Arc format 1 overrides both the word order and the centre form of the row.
  if ((row.Traits & kMovesFormat1Absolute) != 0 && st.Machine.ArcFormat == 1) {
    form = kArcCentreFirst;
    centreForm = kCentreAbsD4;
  }
  // The fixed-decimal centre words are in mm; an inch dialect writes them
  // in inch like its axis words (its own number format converts them).
  const bool fixedDecimals = centreForm != kCentreAbsN && centreForm != kCentreIncN;
  const float unit = (row.Traits & kMovesInchCentres) != 0 && fixedDecimals ? kNcMmPerInch : 1.0f;
  const std::string centreWords =
      centreForm == kCentreOwn ? std::string()
      : IsAbsolute(centreForm) ? CentreWords(st, centreForm, cx / unit, cy / unit)
                               : CentreWords(st, centreForm, ii / unit, jj / unit);
  bool feedSettled = false;
  switch (form) {
    case kArcCentreFirst:
      text += centreWords;
      FormatArcEndWords(st, end, text);
      break;
    case kArcEndFirst:
      FormatArcEndWords(st, end, text);
      text += centreWords;
      break;
    case kArcNegatedIK:
      FormatArcEndWords(st, end, text);
      text += " I" + FormatNcNumber(st, -cx) + " K" + FormatNcNumber(st, cy);
      break;
    case kArcSplitWords:
      // Rounded to the resolution of the number format here, not to the fixed decimals of the
      // other forms. Each centre word follows its own axis word and is written even when that axis
      // word is left out.
      end.x = RoundedToNcResolution(st, end.x);
      end.y = RoundedToNcResolution(st, end.y);
      if (end.x != st.LastPos.x) {
        text += " X" + FormatNcNumber(st, end.x);
        st.LastPos.x = end.x;
      }
      text += " I" + FormatNcNumber(st, cx);
      if (end.y != st.LastPos.y) {
        text += FormatYWord(st, end.y);
        st.LastPos.y = end.y;
      }
      text += " J" + FormatNcNumber(st, cy);
      break;
    case kArcSwappedAc:
      // The axes are exchanged: K takes the centre's X and J its Y with the sign reversed.
      text += " K=AC(" + FormatNcNumber(st, cx) + ")" + " J=AC(" + FormatNcNumber(st, -cy) + ")";
      FormatArcEndWords(st, end, text);
      break;
    case kArcAc:
      text += " I=AC(" + FormatNcNumber(st, cx) + ")" + " J=AC(" + FormatNcNumber(st, cy) + ")";
      FormatArcEndWords(st, end, text);
      break;
    case kArcCobalm:
      RoundArcEnd(st, end);
      // Both end coordinates are written whether or not they changed, so LastPos is updated here
      // by hand.
      text += FormatXWord(st, end.x) + " " + FormatNcNumber(st, cx) + FormatYWord(st, end.y) + " " +
              FormatNcNumber(st, cy) + " Z" + FormatNcNumber(st, st.LastPos.z);
      st.LastPos.x = end.x;
      st.LastPos.y = end.y;
      break;
    case kArcKuka: {
      RoundArcEnd(st, end);
      // Needs the start point still in LastPos, and the rounded end, so it stands between the
      // rounding and the update.
      const TVectorRecord mid = ComputeArcMidPoint(centre, st.LastPos.x, st.LastPos.y, end, ccw);
      const std::string xw = FormatXWord(st, end.x);
      // The first character of the X word is cut off; the empty case is tested because substr(1)
      // on an empty string throws.
      text += "X " + FormatNcNumber(st, mid.x) + ", Y " + FormatNcNumber(st, mid.y) + "},{" +
              (xw.empty() ? xw : xw.substr(1)) + "," + FormatYWord(st, end.y) + "}";
      st.LastPos.x = end.x;
      st.LastPos.y = end.y;
      break;
    }
    case kArcCircleCentre: {
      const bool withR = (row.Traits & kMovesRWords) != 0;
      RoundArcEnd(st, end);
      // The centre goes out as a block of its own before the arc, and the arc text then starts
      // afresh, replacing the row's arc code.
      WriteNcBlock(st, "CC X" + FormatNcNumber(st, cx) + " Y" + FormatNcNumber(st, cy));
      text = "C X" + FormatNcNumber(st, end.x) + " Y" + FormatNcNumber(st, end.y);
      if (withR) text += ccw ? " DR+ R" : " DR- R";
      else text += ccw ? " DR+" : " DR-";
      if (feed != st.LastFeed) {
        st.LastFeed = feed;
        text += FormatFeedWord(st);
        if (withR) text += " M";
      } else if (withR) {
        text += " F M";
      }
      st.LastPos.x = end.x;
      st.LastPos.y = end.y;
      feedSettled = true;
      break;
    }
  }

  if (!feedSettled && feed != st.LastFeed) {
    // FormatFeedWord receives only the state, so the new feed has to be stored first. Depending on
    // the row the word becomes a block ahead of the arc, joins the arc block, or is left out while
    // the feed is still remembered.
    st.LastFeed = feed;
    if (row.Feed == kFeedBlock) WriteNcBlock(st, FormatFeedWord(st));
    else if (row.Feed != kFeedWordsNone) text += FormatFeedWord(st);
  }
  WriteNcBlock(st, text);
  if (!((row.Traits & kMovesCentreModeUnmarked) != 0 && st.Machine.Dialect55Mode == 1)) {
    NcPreview.ArcEnd(end.x, end.y);
  }
  CheckToolLife(st);
}
