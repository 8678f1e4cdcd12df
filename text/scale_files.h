// Scale files: the work file "HS07.TMP" that carries the generator's state
// from one run to the next, and the user's ".SKA" files, copies of it.
//
// "HS07.TMP" and ".SKA", little-endian:
//   OFFSET SIZE   MEANING
//        0   121  TScaleParams; int16 at 114 holds 440, byte 116 the mode
//                 (1 linear, 2 circular) as written
//      121   379  TTextJobHead of the label job; its line count (int16 at
//                 file byte 156) is the number of labels n
//      500 160 n  n label records (TTextParams), label 0 first
// A file is 500 + 160 n bytes, n at most 400.
//
// Reading "HS07.TMP" takes min(count, 400, (size - 500) / 160) labels; a
// file shorter than 500 bytes changes nothing. A ".SKA" file is opened only
// when its count matches its length and is at most 400, and a file without
// labels only when it carries the mark 440 (message 2042 otherwise, nothing
// changed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/scale_params.h"

constexpr const char* kScaleWorkFile = "HS07.TMP";
constexpr int kScaleFileHeadBytes = kScaleParamsBytes + kTextJobHeadBytes;  // 500
constexpr int kScaleLabelCountAt = kScaleParamsBytes + 35;                  // 156
constexpr size_t kScaleFileMarkAt = offsetof(TScaleParams, fileMark);  // 114
constexpr int16_t kScaleFileRefusedMessage = 2042;
constexpr int16_t kScaleFolderBlock = 11;
constexpr const char* kScaleFileExtension = ".SKA";

// The bytes of a scale file for the parameters (mark and mode set) and the
// job's labels.
std::string BuildScaleFileBytes(const TScaleParams& params, uint8_t mode, const TScaleLabelJob& job);
// Takes the bytes of "HS07.TMP" into params and job: false and nothing
// changed below 500 bytes; else the labels the file holds whole (at most
// the count and 400), every field brought into range.
bool ParseScaleFileBytes(const std::string& bytes, TScaleParams& params, TScaleLabelJob& job);
// True when bytes may be opened as a ".SKA" file.
bool IsAcceptableScaleFile(const std::string& bytes);

// save: writes "HS07.TMP" from the run (mode byte and mark set); else reads
// it into the run (a missing file is created empty).
void LoadOrSaveScaleWorkFile(bool save);
// kind 0 open, 1 save, 2 the file dialog only (its folder kept in block 11);
// true when a file was opened or saved.
bool RunScaleFileCommand(int kind);
// Opens name as a scale file into the run: refused with 2042 when not
// acceptable; true when taken.
bool OpenScaleFile(const std::string& name);
// Writes the run into "HS07.TMP" and copies it to name; true when saved.
bool SaveScaleFile(const std::string& name);
