// The text job of the drawing: "HS01.TMP", the 379-byte job head (which the
// drawing file shares) followed by the text lines, each 219 bytes: the
// line's parameters and its placement (frame/text_records.h). Every
// operation opens and closes the file itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/checked_files.h"
#include "frame/text_records.h"

extern TTextJobHead TextJobHead;             // the head of "HS01.TMP" as last read or written
extern TTextParams CurrentTextParams;        // the defaults and the line being edited
extern TTextPlacement CurrentTextPlacement;
extern int16_t CurrentTextLineNumber;        // 1-based
// A count above the job's limit in words: "Zeilen im Textauftrag: N", the
// limit, then the lines the command kept or converted (kMsgTextLinesKept,
// kMsgTextLinesConverted) from the job's count as it now stands.
constexpr int16_t kMsgTextJobCount = 4880;
constexpr int16_t kMsgTextJobLimit = 4881;
constexpr int16_t kMsgTextLinesKept = 4882;
constexpr int16_t kMsgTextLinesConverted = 4883;
std::string TextJobLimitText(int32_t count, int16_t whatWasDone, int32_t done = -1);
// The line count above the job's limit that the last CheckTextJobFile found
// (the lines that fit were kept); 0 when the count fitted.
extern int32_t TextJobCountAboveLimit;

constexpr const char* kTextCopyFileName = "HS04.TMP";  // the compaction copy

// --- the job head ---------------------------------------------------------------------
// Offset of record index + 1 behind the head (the caller adds the head's
// size). An index beyond the head's count + 1 is reported and taken as count + 1.
int32_t TextLineFileOffset(int16_t index);
// Reads the head of "HS01.TMP" into `head`; a missing or shorter file is
// given a fresh head.
void ReadOrCreateTextJobHead(TTextJobHead& head);
void ReloadTextJobHead();
// The formatting percentages, angles, number field and object distance of a new job.
void SetTextJobFormattingDefaults(TTextJobHead& head);
// The values of a new job head (drawing layout, default percentages, empty
// note); the current job head is written back without its note and the
// current line number becomes 1.
void InitTextJobHead(TTextJobHead& head);
// Empties the note of the current job head and writes the head back.
void ClearFileNote();
// Writes `head` at the start of "HS01.TMP", its count raised to n first.
void WriteTextJobHead(TTextJobHead& head, int16_t n);
// An empty text job: "HS01.TMP" holds only the head (count 0).
void ResetTextJobFile();

// --- one line -----------------------------------------------------------------------------
// Parameter block 38 (reset when unusable) placed 10 mm below the layout's top margin.
void MakeDefaultTextParams(TTextParams& params);
// Block 38 becomes the current text parameters; invalid ones reset the block.
void LoadTextLineDefaults();
// Line n (1-based) of an open job file, repaired; the defaults when the file
// does not hold it.
void ReadTextLineParams(TFileRec& file, int16_t n, TTextParams& params);
void LoadTextLineParams(int16_t n, TTextParams& params);
// Line n becomes the current line; a line the file lacks is written there
// with the default parameters.
void LoadCurrentTextLine(int16_t n);
void RepairTextParams(TTextParams& params);
bool IsTextLineInvalid(const TTextParams& params);
bool IsTextLineEmptyOrInvalid(const TTextParams& params);
// `text` is the string[100] of a line: true when not empty; a length above 100 is cut.
bool IsTextLineNonEmpty(uint8_t* text);
void ClearTextPlacement(TTextPlacement& placement);
// The number field becomes 1 when 0 or above 100000 in magnitude.
void ValidateTextNumberField(TTextJobHead& head);
// The formatting percentages of the head (larger, smaller, raised, lowered,
// widened, italic slant and the two percentages kept for the layout) left
// at 0, as a drawing of another writer or one without texts may leave them,
// take the defaults: 0 means "not set", not a damage. The count set.
int32_t FillUnsetTextFormatting(TTextJobHead& head);
// True when "HS01.TMP" is longer than its head.
bool HasTextLines();
// Lines with a text on `layer` (-1 any layer) among the head's count.
int16_t CountTextLines(int16_t layer);

// The layer of a text line (bytes 158..159 of its parameters).
uint16_t TextLineLayer(const uint8_t* line);
// Hands each whole line of the text job to the visitor until it returns
// false; a job file whose head is cut off holds no lines.
void VisitTextLines(const std::function<bool(uint8_t* line)>& visit);

// --- passes over the whole job --------------------------------------------------------------
// Checks the head and every line, writes repaired values back; the number of
// repairs. Unset formatting values (FillUnsetTextFormatting) are filled in
// and written back without being counted. A count above the limit keeps the
// lines that fit (at most kMaxTextLines of those the file holds) and is kept
// in TextJobCountAboveLimit for the caller to tell; a negative count keeps none.
int32_t CheckTextJobFile();
// Every line's text becomes a single blank.
void BlankAllTextLines();
// Every line on `layer` gets an empty text.
void ClearTextLinesOfLayer(int16_t layer);
// The lines on `layer` leave the job.
void DeleteTextLinesOfLayer(int16_t layer);
// A copy of the job in `target` with only its non-empty lines; true when
// lines were dropped. False as well when the copy could not be written whole.
bool CopyNonEmptyTextLines(const std::string& source, const std::string& target);
// Drops the lines without text from "HS01.TMP"; the job is replaced only by
// a whole copy. The current job head is not reloaded.
bool CompactTextJobFile();
// The job's formatting values into the command journal (codes 9805, 9806).
void LogTextParameters();

// --- text objects of the drawing ------------------------------------------------------
struct TExtentsPair;
// True when "HS01.TMP" holds a whole head whose line count is above 0; the
// head is read into TextJobHead on the way.
bool AnyTextObjects();
// The extent of the text lines of a layer (-1 all) that hold text: their
// placements in their fonts (ModelTextDoor.placeTextLine), a line on a circle with
// the arcs of its band; the empty extent (100000 / -100000) without any.
// Esc is polled after every 7th line and a confirmed abort ends the scan.
void GetTextObjectsExtent(int layer, TExtentsPair& extent);
// Kinds of TransformTextObjects.
constexpr int kTextShift = 1;  // (vx, vy) added to the positions
constexpr int kTextScale = 4;  // positions scaled about (px, py) by (vx, vy), heights by vx
// Moves or scales the valid text lines of a layer (-1 all) in "HS01.TMP",
// each written back in place with its placement cleared for recomputing.
// Other kinds change nothing. A job shorter than its line count is done as
// far as it holds whole lines; a result a float cannot hold leaves that
// line unchanged. Esc is polled after every 7th line; an abort keeps the
// lines done so far.
void TransformTextObjects(int layer, double px, double py, double vx, double vy, int kind);

// --- per-layer statistics -------------------------------------------------------------
constexpr int kTextStatLayers = 51;  // layers 0 .. 50
#pragma pack(push, 1)
struct TTextLayerEntry {
  int32_t characters;  // characters above the blank (codes 33 and higher)
  int16_t lines;       // non-empty text lines
};
static_assert(sizeof(TTextLayerEntry) == 6);
struct TTextLayerStats {
  TTextLayerEntry layers[kTextStatLayers];
};
#pragma pack(pop)
// Counts the non-empty lines of the text job and their visible characters by
// layer; lines on a layer above 50 are not counted. Reads the job head on the way.
void CountTextPerLayer(TTextLayerStats& stats);
