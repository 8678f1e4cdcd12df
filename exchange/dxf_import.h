// The DXF import: the parser's three work files merged into the drawing.
//
// The parser writes the vectors to "VekAR3.TMP", the texts (160-byte text
// line parameters) to "VekAR2.TMP" and the line types (54-byte records) to
// "Linetype.TMP". The merge turns curves into line points ("VekAR1.TMP"),
// applies the line types as dashes and gaps, joins line pieces into
// contours when the user asks for it, spreads the vectors over the layer
// files by their DXF layers (the layer names may become tool names) and
// appends the texts to the text job "HS01.TMP".
#pragma once

#include <cstdint>
#include <string>

#include "exchange/dxf_parser.h"
#include "frame/layer_colours.h"

constexpr const char* kDxfVectorFile = "VekAR3.TMP";
constexpr const char* kDxfTextFile = "VekAR2.TMP";
constexpr const char* kDxfLineTypeFile = "Linetype.TMP";
constexpr const char* kDxfStoreFile = "VekAR1.TMP";

constexpr int16_t kDxfImportFolderBlock = 50;  // 256 bytes: the folder of the last import
constexpr int kLineTypeRecordBytes = int(sizeof(TDxfLineTypeRecord));
constexpr int kLineTypeDashes = 12;

// Messages.
constexpr int16_t kMsgDxfNotOpened = 28;
constexpr int16_t kMsgDxfWorkFile = 8;
constexpr int16_t kMsgDxfAborted = 4440;
constexpr int16_t kMsgDxfSolids = 807;
constexpr int16_t kMsgJoinPieces = 3721;
constexpr int16_t kMsgNotDxf = 5350;
constexpr int16_t kMsgBinaryDxf = 5351;
constexpr int16_t kMsgDxfDamaged = 5352;
constexpr int16_t kMsgDxfNoGroupCodeInLine = 5353;
constexpr int16_t kMsgDxfSkipped = 5354;
constexpr int16_t kMsgDxfNothingImported = 5355;  // two lines: 5355 and 5356
constexpr int16_t kMsgDxfBlocksNotInserted = 5357;
constexpr int16_t kMsgDxfEndsEarly = 7253;
constexpr int16_t kMsgDxfCutInSection = 7254;
constexpr int16_t kMsgDxfCutAfterLine = 7255;
constexpr int16_t kMsgDrawingUnchanged = 7256;

// Import code 3026: asks for the file (start folder in parameter block 50,
// kept for the next time) and imports it, offering the joining.
void ImportDxf(const std::string& file, uint8_t automatic);
// Parses name and merges it; askJoin 1 offers the joining of line pieces.
// An empty name does nothing; a failed parse is reported and changes nothing.
// A parse that wrote no entity says that nothing was imported and merges
// nothing; otherwise the entities not taken over and the blocks never
// inserted are named in one box after the merge.
void ImportDxfFile(const std::string& name, uint8_t askJoin);
// Reports a parser error byte of the file name (0: nothing): a file that is
// no DXF or a binary one says so, a damaged one names the line, one cut
// short the section and the line it ends in and that the drawing stays as
// it was (LastDxfParse). True when there was one.
bool ReportDxfParseError(uint8_t error, const std::string& name = "");
// The lines naming what the last parse did not take over: the entity kinds
// with their counts, the blocks never inserted; empty when nothing.
std::string DxfSkippedText(const TDxfParseReport& report);
// Everything after a successful parse, from the three work files.
void MergeDxfWorkFiles(uint8_t flags, uint8_t askJoin);

// The merge steps.
// "VekAR1.TMP" with its line type records turned into dashes and gaps, when
// "Linetype.TMP" holds at least two line types; "Linetype.TMP" is deleted.
void ExpandLineTypes();
// Joins the line pieces of "VekAR1.TMP" layer by layer, when askJoin is 1
// and the user agrees.
void JoinImportedContours(uint8_t askJoin);
// The text records of "VekAR2.TMP" as new lines of the text job.
void AppendImportedTextLines();
// After the spread over the layers: when the current layer stayed empty
// (and nothing is selected), the first layer that gained records becomes
// the current one, so that marking finds the imported drawing. Takes the
// record counts from before the spread.
void MakeFirstImportedLayerCurrent(const int32_t (&countsBefore)[kMaxLayerNumber + 1]);
