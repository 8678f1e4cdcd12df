// Feed moves of the NC program writer and the tool-life bookkeeping.
#include "machine/nc_feed_moves.h"

#include <cmath>

#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_sequences.h"
#include "machine/nc_words.h"
#include "machine/nc_preview.h"

namespace {

constexpr size_t kFeedWordsMax = 80;
constexpr size_t kPieceMax = 19;

// Cuts a piece to 19 characters; anything beyond that is lost without notice.
std::string Piece(std::string text) {
  if (text.size() > kPieceMax) text.resize(kPieceMax);
  return text;
}

// The spindle word of a feed block where the path's speed changed; the
// block form is written here, the in-block forms go into words or piece.
void WriteSpindleChange(TNcWriterState& st, const TNcMovesRow& row, std::string& words, std::string& spindlePiece) {
  // Noted as written before the kind is looked at, so a row that writes no spindle word does not
  // meet the same change again at the next block.
  st.LastSpindleSpeed = st.SpindleSpeed;
  const std::string s = FormatSpindleWord(st);
  switch (row.Spindle) {
    case kSpindleBlock:
      WriteNcSequence(st, row.SpindleBlock, {{"S", [&] { return s; }}});
      break;
    case kSpindleAppendM3:
      words += " " + s + " M3";
      break;
    case kSpindlePiece:
      // Goes out later, where the row's linear form has its {sp}.
      spindlePiece = Piece(s);
      break;
    case kSpindleNone:
      break;
    case kSpindleAppend:
      words += " " + s;
      break;
  }
}

// The opening of a linear form that writes nothing but an opening and the
// words ("?moved:G1{w}", "MOVEABS{w}"); false for any other form.
bool PlainLinearOpening(std::string_view form, std::string_view& opening) {
  constexpr std::string_view kMoved = "?moved:";
  constexpr std::string_view kWords = "{w}";
  // The condition can be dropped because WriteFeedBlock has already returned when there are no
  // words. "?moved:G1{w}" thus becomes "G1{w}", and then the opening "G1".
  if (form.substr(0, kMoved.size()) == kMoved) form.remove_prefix(kMoved.size());
  if (form.size() < kWords.size() || form.substr(form.size() - kWords.size()) != kWords) return false;
  form.remove_suffix(kWords.size());
  if (!form.empty() && (form[0] == '?' || form[0] == '~' || form[0] == '^')) return false;
  // A brace or bar left over means further pieces or parts, which only WriteNcSequence can
  // resolve.
  if (form.find_first_of("{}|") != std::string_view::npos) return false;
  opening = form;
  return true;
}

// PlainLinearOpening of a row's form, remembered for the last form asked:
// the forms are constant texts, and every feed block of a run asks for the same.
bool CachedPlainLinearOpening(const char* form, std::string_view& opening) {
  // The form is recognised by its address, not its text, and lastOpening points into that text. A
  // form must therefore stay unchanged in memory for the whole run.
  static const char* lastForm = nullptr;
  static bool lastPlain = false;
  static std::string_view lastOpening;
  if (form != lastForm) {
    lastPlain = PlainLinearOpening(form, lastOpening);
    lastForm = form;
  }
  // Meaningful only when the result is true: a rejected form leaves the opening of an earlier one
  // here.
  opening = lastOpening;
  return lastPlain;
}

}  // namespace

void WriteFeedMove(TNcWriterState& st, const TVectorRecord& target, const TVectorRecord& angles, float feed) {
  if (st.RotaryIncremental == 0) {
    TNcText words;
    TVectorRecord point = target;
    AddPointWords(st, point, words);
    if (((*st.Rows.Moves).Traits & kMovesAngleWords) != 0) AddNcText(words, FormatAngleWords(st, angles));
    else if (words.Size > kFeedWordsMax) words.Size = kFeedWordsMax;
    WriteFeedBlock(st, NcTextView(words), feed);
    return;
  }
  std::string words;
  {
    TVectorRecord& last = st.LastPos;
    // The wound axis gets distances instead of positions. Each is rounded first, and the last
    // position advances by the rounded amount, so the remainder is carried into the next move.
    // With steps of 0.001, a move of 0.0004 writes nothing and leaves the last position alone;
    // another 0.0004 makes 0.0008, which goes out as 0.001. Setting the last position to the
    // target would let these remainders add up to a drift.
    float dx = target.x - last.x;
    float dy = target.y - last.y;
    float dz = target.z - last.z;
    RoundToNcResolution(st, dx);
    RoundToNcResolution(st, dy);
    RoundToNcResolution(st, dz);
    if (dx != 0.0f) {
      words += " W" + FormatNcNumber(st, dx);
      last.x += dx;
    }
    if (dy != 0.0f) {
      // Only the written word is scaled and reversed; the last Y advances by the unscaled
      // distance, in the units of the target.
      words += " H" + FormatNcNumber(st, -st.RotaryFactor * dy);
      last.y += dy;
    }
    if (dz != 0.0f) {
      words += " U" + FormatNcNumber(st, -dz);
      last.z += dz;
    }
  }
  WriteFeedBlock(st, words, feed);
}

void WriteFeedBlock(TNcWriterState& st, std::string_view wordsIn, float feed) {
  // Returns before any state is touched, so a speed, feed or coolant change stays due until a
  // block that really moves.
  if (wordsIn.empty()) return;
  const TNcMovesRow& row = (*st.Rows.Moves);
  const bool rWords = (row.Traits & kMovesRWords) != 0;
  // The usual block of a contour: nothing due but the move itself.
  std::string_view opening;
  // Each test rules out one of the steps further down. A new step there needs its test here as
  // well, or ordinary contour blocks will skip it.
  if (!rWords && st.LastSpindleSpeed == st.SpindleSpeed && st.LastFeed == feed && st.CoolantPending == 0 &&
      ((row.Traits & kMovesCircleMode) == 0 || st.CircleModeWritten != 0) && (row.Traits & kMovesHeadChange) == 0 &&
      CachedPlainLinearOpening(row.Linear, opening)) {
    WriteNcBlockOfParts(st, opening, wordsIn);
    return;
  }
  std::string words(wordsIn);
  std::string feedPiece;
  std::string mPiece;
  std::string spindlePiece;

  if ((row.Traits & kMovesCircleMode) != 0 && st.CircleModeWritten == 0) {
    WriteNcBlock(st, kNcCircleModeWord);
    st.CircleModeWritten = 1;
  }

  // Speed is handled before feed and coolant, which fixes the order of the words in rows that
  // append all three to the move.
  if (st.LastSpindleSpeed != st.SpindleSpeed) WriteSpindleChange(st, row, words, spindlePiece);

  if (st.LastFeed != feed) {
    // Set before the call below, since FormatFeedWord receives only the writer state and no feed
    // of its own.
    st.LastFeed = feed;
    const std::string f = FormatFeedWord(st);
    switch (row.Feed) {
      case kFeedBlock:
        WriteNcBlock(st, f);
        break;
      case kFeedToolCall:
        // G27 is written once after a tool call, in front of the feed word; later feed changes
        // write the feed alone.
        if (st.ToolCallFeedPending != 0) {
          words += " G27";
          st.ToolCallFeedPending = 0;
        }
        // No blank is put in front, unlike the spindle and coolant words.
        words += f;
        break;
      case kFeedPiece:
        feedPiece = Piece(f);
        break;
      case kFeedWordsNone:
        break;
      case kFeedAppend:
        words += f;
        break;
    }
  } else if (rWords) {
    // These rows keep a bare F when the feed is unchanged, just as they keep a bare M further down
    // when no coolant is due.
    feedPiece = " F";
  }

  if (st.CoolantPending != 0) {
    switch (row.Coolant) {
      case kCoolBlock:
        WriteNcBlock(st, GetCoolantWord(st));
        break;
      case kCoolBlockIfOn:
        if (st.Machine.CoolantOn == 1) WriteNcBlock(st, GetCoolantWord(st));
        break;
      case kCoolG0Block: {
        const std::string c = GetCoolantWord(st);
        if (!c.empty()) WriteNcBlock(st, "G0 " + c);
        WriteNcBlock(st, "G1" + words);
        // The move has just been written as its own G1 block. Clearing the words makes "moved"
        // false for the linear form below, so that a form depending on it does not write the move
        // twice.
        words.clear();
        break;
      }
      case kCoolPiece:
        mPiece = Piece(" " + GetCoolantWord(st));
        break;
      case kCoolDrop:
        // Nothing is written, but the request must be cleared or it would keep every later block
        // off the short path.
        st.CoolantPending = 0;
        break;
      case kCoolAppend:
        words += " " + GetCoolantWord(st);
        break;
      case kCoolNone:
        break;
    }
  } else if (rWords) {
    mPiece = " M";
  }

  // Only stations above 1000 count: going from 1001 to 1003 writes a tool word before the move,
  // going from 1003 to 5 writes none here.
  if ((row.Traits & kMovesHeadChange) != 0 && st.ToolStation != st.LastToolStation && st.ToolStation > 1000) {
    st.LastToolStation = st.ToolStation;
    std::string t = FormatToolWord(st);
    // A head change without a head switch-on starts with the line break
    // that would otherwise follow it: no empty block.
    if (t.compare(0, 2, "\r\n") == 0) t.erase(0, 2);
    WriteNcBlock(st, t);
  }
  WriteNcSequence(st, row.Linear,
                  {{"w", [&] { return words; }},
                   {"fp", [&] { return feedPiece; }},
                   {"mp", [&] { return mPiece; }},
                   {"sp", [&] { return spindlePiece; }}},
                  {{"moved", [&] { return !words.empty(); }}});
}

void CheckToolLife(TNcWriterState& st) {
  // A pending approach blocks a second switch before the first is carried out. Reaching the tool
  // life exactly already counts as used up.
  if (st.NeedApproach != 0 || st.PathLength < st.ToolLife) return;
  if (st.Machine.SisterToolOffset <= 0) return;
  st.NeedApproach = 1;
  // The approach leads back to where the cut stopped, at the same depth, so the sister tool
  // carries on from there.
  st.TargetPos = st.LastPos;
  st.ApproachDepth = st.LastPos.z;
  // With an offset of 20, station 5 is followed by 25. The preview call below relies on the new
  // number being in place.
  st.ToolStation += st.Machine.SisterToolOffset;
  st.SisterToolUsed = 1;
  NcPreview.SisterTool(st.TargetPos.x, st.TargetPos.y, st.ToolStation);
}

void PrepareNcLineRoad(const TNcWriterState& st, TNcLineRoad& road) {
  // Cleared first, so that every early return leaves an empty road.
  road = {};
  const TNcMovesRow& row = (*st.Rows.Moves);
  // Rows with these traits may need more in a feed block than an opening and its point words,
  // which is all that is handed over for the road.
  if ((row.Traits & (kMovesRWords | kMovesAngleWords | kMovesHeadChange | kMovesCircleMode)) != 0) return;
  if (((*st.Rows.Rapids).Traits & (kNcIndexedAxisMode | kNcFixtureStations)) != 0) return;
  std::string_view opening;
  if (!PlainLinearOpening(row.Linear, opening)) return;
  PrepareNcLineRoadWords(st, opening, road);
}
