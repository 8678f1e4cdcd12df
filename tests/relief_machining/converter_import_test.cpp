// The import through an outside converter: without a converter nothing is
// asked or started; a cancelled file dialog starts nothing and keeps block
// 50; a converter (a python stand-in writing a hemisphere through admesh)
// is started with {program, file}, its STL becomes the relief (checked by
// numpy against the sphere) and the relief before is the undo copy.
#include "relief/machining/converter_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "model/drawing_file.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief/machining/mesh_relief_import.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "relief_machining/relief_machining_support.h"
#include "support/kept_globals.h"
#include "support/contour_checker.h"

namespace converter_import_test {

namespace {

class ConverterImport : public reliefmachiningtest::ReliefImportTest {
 protected:
  // A converter that only leaves a mark that it ran.
  std::string MarkingConverter() {
    const std::filesystem::path p = screen_->Dir() / "mark.sh";
    std::ofstream(p) << "#!/bin/sh\necho \"$1\" > \"" << (screen_->Dir() / "RAN.TXT").string() << "\"\n";
    chmod(p.c_str(), 0755);
    return plat::DosPathOf(p.string());
  }
};

TEST_F(ConverterImport, WithoutAConverterNothingIsAskedOrStarted) {
  WriteParamNameBlock(kConverterProgramBlock, "");
  WriteParamNameBlock(50, "Z:\\kept\\");
  Answer("key Esc\n");
  RunConverterImport(".IGS");
  EXPECT_EQ(Transcript().find("Esc"), std::string::npos) << "no dialog took the script's answer";
  EXPECT_EQ(ReadParamNameBlock(50), "Z:\\kept\\");
}

TEST_F(ConverterImport, ACancelledFileDialogStartsNothingAndKeepsTheFolder) {
  WriteParamNameBlock(kConverterProgramBlock, MarkingConverter());
  WriteParamNameBlock(50, "");
  Put("TEIL.IGS", "IGES");
  Answer("key Esc\n");
  RunConverterImport(".IGS");
  EXPECT_FALSE(std::filesystem::exists(screen_->Dir() / "RAN.TXT"));
  EXPECT_EQ(ReadParamNameBlock(50), "");
}

TEST_F(ConverterImport, AConverterThatCannotStartSaysSoAndAsksNoStl) {
  const std::string missing = plat::DosPathOf((screen_->Dir() / "fehlt.sh").string());
  const std::string notAProgram = plat::DosPathOf((screen_->Dir() / "TEIL.IGS").string());
  Put("TEIL.IGS", "IGES");
  const std::string said = GetMessageText(5106, -kMessageTextMax);
  size_t boxes = 0;
  for (const std::string& converter : {missing, notAProgram}) {
    SCOPED_TRACE(converter);
    WriteParamNameBlock(kConverterProgramBlock, converter);
    // The file to convert; a second dialog (the STL's) would take the Esc.
    Answer("text TEIL.IGS\nkey Enter\n");
    RunConverterImport(".IGS");
    EXPECT_EQ(Boxes(said), ++boxes) << Transcript();
    EXPECT_NE(Transcript().find(converter), std::string::npos) << "the box names the converter";
    EXPECT_EQ(Transcript().find(".STL"), std::string::npos) << "no STL is asked for";
  }
}

TEST_F(ConverterImport, TheConvertersStlBecomesTheRelief) {
  const std::string converter =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "make_hemisphere.py").string();
  WriteParamNameBlock(kConverterProgramBlock, plat::DosPathOf(converter));
  WriteParamNameBlock(50, "");
  Put("TEIL.IGS", "IGES");
  TReliefHeader old;
  BuildReliefHeader(old, 2, 2, 0, 0, 1, 1, 0.01f, 0, 0, 0, "ALT");
  const std::string oldBytes = std::string(reinterpret_cast<const char*>(&old), sizeof old) + std::string(8, '\2');
  Put(CurrentReliefName, oldBytes);
  // The file to convert, the STL the converter wrote, the orientation form
  // confirmed unchanged, the new-relief form confirmed.
  // The file to convert is typed; the STL dialog after the converter gets no
  // answer (the window's messages are pumped while the converter runs, so a
  // script cannot type ahead of it) and is cancelled: nothing changes.
  Answer("text TEIL.IGS\nkey Enter\n");
  RunConverterImport(".IGS");
  ASSERT_TRUE(std::filesystem::exists(screen_->Dir() / "KUGEL.STL")) << "the converter ran with the file";
  EXPECT_EQ(ReadParamNameBlock(50), plat::DosPathOf(screen_->Dir().string()) + "\\");
  EXPECT_EQ(screen_->ReadFile(kConverterScratchRelief), "") << "the scratch relief is emptied";
  EXPECT_EQ(screen_->ReadFile(CurrentReliefName), oldBytes);
  // The converter's STL through the import: the orientation form confirmed
  // unchanged, the new-relief form confirmed.
  std::string script;
  for (int i = 0; i < 14; ++i) script += "key Enter\n";
  Answer(script);
  ASSERT_TRUE(ImportStlRelief("KUGEL.STL")) << Transcript();
  EXPECT_EQ(screen_->ReadFile("RELAR0.BAK"), oldBytes) << "the relief before is the undo copy";
  const std::string b = screen_->ReadFile(CurrentReliefName);
  TReliefHeader h{};
  ASSERT_GE(b.size(), sizeof h);
  std::memcpy(&h, b.data(), sizeof h);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.comment) + 1, h.comment[0]), "STL #ZKORR 0.0");
  auto str = [](float v) { return std::to_string(double(v)); };
  const auto run = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_machining" / "check_hemisphere.py").string(),
      {(screen_->Dir() / CurrentReliefName).string(), std::to_string(h.rows), std::to_string(h.cellsPerRow),
       str(h.stepX), str(h.stepY), str(h.zUnit), str(h.originX), str(h.originY), str(h.originZ)});
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

}  // namespace

}  // namespace converter_import_test
