// How the relief operations are started, edited and replayed: one table of
// the relief kinds with each kind's generator entry and replay routine, the
// edit of the operation a list command has put into the vector store, and
// the recompute of the relief from the operation list.
//
// The recompute walks the operation list file (operation_list.h) from its
// start, object by object by the list's one rule, hands each operation's
// records to its kind's replay routine (in memory, into the vector store when
// the routine reads them there: HandReplayedContours), which
// combines the operation's relief copy "RO<n>.TMR" into the relief or
// computes the operation anew and keeps its new copy. Kinds without a replay
// routine (no property line, an unknown keyword, the drilling and pocket
// kinds, kinds not built yet) are passed over. Esc in a computation (or any
// failure that sets ErrorCode) ends the walk after that operation.
#pragma once

#include <cstdint>

#include "model/property_store.h"

// A kind's generator entry: 0 edits the operation in the vector store, any
// other value makes a new one from marked contours.
using TReliefGeneratorEntry = void (*)(uint8_t mode);
// A kind's replay routine: the operation with that object number, its chain
// in the vector store.
using TReliefReplayRoutine = void (*)(int32_t n);

// --- kinds computed above this folder: the textures' door -----------------------------------------
// The relief textures (relief/textures) fill their kinds' entry and replay
// here at start (InstallReliefTextureKinds); a kind whose entry is not set
// says it is not yet available, one without replay is passed over.
struct TReliefTextureKind {
  TReliefGeneratorEntry entry = nullptr;
  TReliefReplayRoutine replay = nullptr;
  void (*edit)() = nullptr;  // kinds edited by a routine of their own
};
struct TReliefTextureDoor {
  TReliefTextureKind sand;           // SAND__
  TReliefTextureKind ornamentPoint;  // ORNPKT
  TReliefTextureKind cord;           // KORDEL
  TReliefTextureKind chain;          // RKETTE
  TReliefTextureKind crossSection;   // RWEAVE
  TReliefTextureKind weaveStrand;    // RWEAS1
  TReliefTextureKind spiral;         // RSCHNE
  TReliefTextureKind ellipse;        // ELLIPS
  TReliefTextureKind hammer;         // HAMMER
  TReliefTextureKind masonry;        // RMAUER
  TReliefTextureKind grid;           // GITTER
  TReliefTextureKind lineEngraving;  // LINGRA: its entry with 0 edits the line
  TReliefTextureKind surfaceEffect;  // FLAE3D
  TReliefTextureKind segmentArea;    // STREKA
  TReliefTextureKind areaPattern;    // MUSTFL
  TReliefTextureKind linePattern;    // MUSTLI
  TReliefTextureKind scatteredCaps;  // STREUF: its edit splits the shape list off first
};
extern TReliefTextureDoor ReliefTextureDoor;

// --- the kinds ---------------------------------------------------------------------------------
// One row per relief kind, -995 .. -957 (the keyword is the property
// store's, PropertyKindKeyword).
struct TReliefKind {
  TPropertyKind code;
  uint8_t editState;            // the selection state an edit needs (1, 2, 4); 0 any
  TReliefGeneratorEntry entry;  // new (non-zero) and edit (0)
  void (*edit)();               // kinds edited by a routine of their own; else null
  TReliefReplayRoutine replay;  // null: none
};
constexpr int kReliefKindCount = 39;
extern const TReliefKind ReliefKinds[kReliefKindCount];
// The row of a kind; null for codes that are no relief operation.
const TReliefKind* FindReliefKind(TPropertyKind code);

// A new operation of the kind with that keyword (e.g. "KOZYLI") through its
// generator entry: a 0 gives 0 (edit), else the entry gets 1 + (b != 0); b
// is the inclined plane's second argument (three points), the other kinds
// are called with b 0 and so see 1.
void ReliefOperationEntry(const char* keyword, int a, int b);
// Edits the one operation the vector store holds in its kind's dialog: the
// kind of the store's object number, its entry with 0 when the store's
// selection state (ClassifyContoursInFile mode 1) fits the kind, else
// nothing; an object of no relief kind is drawn and the store emptied.
void EditSelectedReliefOperation();

// --- the recompute ---------------------------------------------------------------------------------
// Rebuilds the relief from the list; reset first empties the relief (or
// asks for a new one). A list under two records: message 42.
void ReplayReliefOperations(bool reset);
// The operations of the list file (each object counted once, however many
// starts it has), for the status line.
int32_t CountOperationStarts();
// The next operation from record position on into "VekAR1.TMP" (drawn in
// colour 12): records before it are passed over, its type-10 and type-12
// records and its starts are copied, other records in it passed over;
// position ends on the record after it. n 0 when none is left.
void FetchNextOperationObject(int32_t& position, int32_t& n);
// Room for one relief copy per operation and one more: none, the question
// (2266-2270, 15); true when the recompute must not go on. Sets
// ReliefCopyFreeSpaceGuard (0, or the relief's size after a Yes).
bool CheckDiskSpaceForReplay(int32_t total);
// The relief made empty (every cell 0, its range 0) from its header; without
// a relief the new-relief dialog (ErrorCode 1 when cancelled). A 16-bit
// relief is emptied in memory where it can be and held there: the caller
// ends the hold (ReleaseReliefFromMemory), which writes its file.
void ResetReliefForReplay();
