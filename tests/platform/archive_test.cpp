// The archive packer: our "-lh5-" archives read back by liblhasa (our own
// extraction), by the lhasa and bsdtar command-line tools, and archives of
// other packers (jlha, hand-built "-lh0-") extracted by ours; damaged and
// hostile archives refused or their bad entries skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/lh5_encoder.h"
#include "support/work_folder.h"

namespace archive_test {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// Packs small work folders with the project's archive commands, reads them back and compares name
// and content of the files with what went in. The fixture enters a work folder and binds the
// archive library before each test, and both are needed by the commands it sends. The usual path
// is to write files into src, snapshot them, pack, move ERG.LZH out of src, extract into dst and
// compare two maps from name to bytes. Outside tools and archives built byte by byte here stand on
// the other end, so that a mistake shared by our packer and our reader still shows. Failing
// commands are checked for their code and for the files they leave behind.
TBytes ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Replaces an existing file. The stream closes on return, so the bytes are on disk before the next
// command reads them.
void WriteHost(const std::string& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// The same seed gives the same bytes, so a test can call this again for the expected content
// instead of keeping a copy.
TBytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  TBytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}
// Text-like bytes with long repeats near and far (beyond the 8 KB window).
TBytes Repetitive(size_t n) {
  // The generator below has a fixed seed, so a shorter result is the beginning of a longer one and
  // repeated calls agree.
  TBytes b;
  const std::string words[] = {"Layer0.TMP ", "G01 X10.000 Y20.000\r\n", "0000", "HS01 ", "\xFF\xFF\x00\x01"};
  std::mt19937 rng(7);
  while (b.size() < n) {
    const std::string& w = words[rng() % 5];
    b.insert(b.end(), w.begin(), w.end());
    // About one word in fifty is followed by a run of 300 equal bytes, longer than the 256 bytes
    // one lh5 match can cover.
    if (rng() % 50 == 0) b.insert(b.end(), 300, uint8_t(rng()));
  }
  // The last word or run may pass n, so the surplus is cut off; n = 0 gives no bytes at all.
  b.resize(n);
  return b;
}
// Every file of a host folder, by name (in lower case with lower = true:
// readers may lower-case names that DOS packers stored in capitals).
std::map<std::string, TBytes> Files(const std::string& dir, bool lower = false) {
  std::map<std::string, TBytes> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Folders themselves are not recorded, so an empty folder makes no difference to a comparison.
    if (!e.is_regular_file()) continue;
    // Names are relative to dir, which lets the maps of src and dst be compared directly; a file
    // in a subfolder appears as deeper/good.txt.
    std::string name = fs::relative(e.path(), dir).string();
    if (lower)
      for (char& ch : name) ch = char(std::tolower(uint8_t(ch)));
    files[name] = ReadHost(e.path().string());
  }
  return files;
}
// Returns the status of std::system, 0 for success. A tool that is not installed gives a nonzero
// status too, so the test fails rather than passing unnoticed.
int Shell(const std::string& shellLine) { return std::system((shellLine + " >/dev/null 2>&1").c_str()); }

class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.Entered());
    // Commands answer 32792 while the library is not bound, so this comes before any of them.
    plat::BindArchiveLibrary();
    fs::create_directories(Host("src"));
    fs::create_directories(Host("dst"));
  }
  void TearDown() override {
    plat::FreeArchiveLibrary();
    // Leaves src in case a test stopped there, before the work folder object goes away.
    plat::SetCurrentFolder(plat::DosPathOf(work_.Path()));
  }
  std::string Host(const std::string& rel) const { return work_.Path() + "/" + rel; }
  std::string Dos(const std::string& rel) const { return plat::DosPathOf(Host(rel)); }
  // The text a command reports goes to out_, which the tests print on failure and search for the
  // names of skipped entries.
  int32_t Command(const std::string& command) { return plat::RunArchiveCommand(0, command, out_); }
  // Packs src into src/ERG.LZH as the project save does.
  int32_t PackSource() {
    // The command names its archive and files without a folder, so src has to be the current
    // folder while it runs.
    EXPECT_TRUE(plat::SetCurrentFolder(Dos("src")));
    const int32_t r = Command("A ERG *.*");
    // Going back keeps src from being the current folder while tests delete and recreate it.
    plat::SetCurrentFolder(plat::DosPathOf(work_.Path()));
    return r;
  }
  int32_t Extract(const std::string& archiveRel) {
    // The target folder is passed with a closing backslash inside the quotes, as in "...\dst\".
    // The test of entries leaving the folder passes its target without one.
    return Command("X \"" + Dos(archiveRel) + "\" \"" + Dos("dst") + "\\\"");
  }
  torvtest::TWorkFolder work_;
  std::string out_;
};

// One set of files to pack together; what names the set in failure messages.
struct TRoundTrip {
  const char* what;
  std::vector<std::pair<std::string, TBytes>> files;
};

std::vector<TRoundTrip> RoundTrips() {
  std::vector<TRoundTrip> cases;
  cases.push_back({"empty file", {{"EMPTY.TMP", {}}}});
  cases.push_back({"one byte", {{"ONE.TMP", {0x41}}}});
  cases.push_back({"1 MB random", {{"RANDOM.BIN", Random(1 << 20, 1)}}});
  cases.push_back({"1 MB repetitive", {{"Layer0.TMP", Repetitive(1 << 20)}}});
  // 70000 equal bytes exceed both the 8 KB window and 65536, so matches have to be chained across
  // those limits.
  cases.push_back({"one byte value repeated past the window", {{"ZERO.TMP", TBytes(70000, 0)}}});
  TRoundTrip many{"many files", {}};
  // Sizes run from 0 to 39 * 997 = 38883 bytes, so Layer0.TMP puts an empty entry in front of
  // others.
  for (int i = 0; i < 40; ++i) many.files.push_back({"Layer" + std::to_string(i) + ".TMP", Repetitive(size_t(i) * 997)});
  cases.push_back(many);
  // The names are UTF-8. The literal is split before the e because a hex escape would otherwise
  // take that letter as one more digit.
  cases.push_back({"names with umlauts", {{"Gr\xC3\xBC\xC3\x9F" "e.TXT", Repetitive(5000)}, {"\xC3\x84rger.SLD", Random(300, 2)}}});
  return cases;
}

TEST_F(Archive, PackedFilesComeBackByteForByteThroughEveryReader) {
  for (const TRoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.what);
    // Both folders start empty for each case, or files of the previous case would be packed and
    // compared again.
    fs::remove_all(Host("src"));
    fs::remove_all(Host("dst"));
    fs::create_directories(Host("src"));
    fs::create_directories(Host("dst"));
    for (const auto& [name, bytes] : c.files) WriteHost(Host("src/" + name), bytes);
    // Taken before packing, so that ERG.LZH is not among the expected files.
    const auto expected = Files(Host("src"));
    ASSERT_EQ(PackSource(), plat::kArchiveOk) << out_;
    ASSERT_TRUE(fs::exists(Host("src/ERG.LZH")));
    // The archive is created inside the folder it packs and has to leave it before the folder is
    // compared.
    fs::rename(Host("src/ERG.LZH"), Host("ERG.LZH"));
    EXPECT_EQ(Files(Host("src")), expected) << "packing leaves the folder as it was";

    EXPECT_EQ(Command("T \"" + Dos("ERG.LZH") + "\""), plat::kArchiveOk) << out_;
    ASSERT_EQ(Extract("ERG.LZH"), plat::kArchiveOk) << out_;
    EXPECT_EQ(Files(Host("dst")), expected) << "our own extraction";

    // The outside readers: lhasa's tool and libarchive's.
    fs::remove_all(Host("lha"));
    fs::create_directories(Host("lha"));
    // The tool unpacks into its current folder, hence the cd and the archive path that goes one
    // level up.
    EXPECT_EQ(Shell("cd '" + Host("lha") + "' && lha xq ../ERG.LZH"), 0);
    // 0xC3 is the lead byte of the umlauts in UTF-8. Looking at the first name is enough because
    // the umlaut case begins with such a name.
    if (c.files.front().first.find('\xC3') == std::string::npos) {
      fs::remove_all(Host("tar"));
      fs::create_directories(Host("tar"));
      EXPECT_EQ(Shell("bsdtar -xf '" + Host("ERG.LZH") + "' -C '" + Host("tar") + "'"), 0);
      EXPECT_EQ(Files(Host("lha")), expected) << "lhasa";
      EXPECT_EQ(Files(Host("tar")), expected) << "bsdtar";
    } else {
      // lhasa writes the stored Windows code page bytes as they are (not
      // UTF-8; bsdtar refuses such names in a UTF-8 locale); the contents
      // still come back whole.
      const auto lha = Files(Host("lha"));
      // The names cannot be compared here, so the number of files and then each content are
      // matched instead.
      EXPECT_EQ(lha.size(), expected.size());
      for (const auto& [name, bytes] : lha) {
        bool found = false;
        for (const auto& e : expected) found = found || e.second == bytes;
        EXPECT_TRUE(found) << name;
      }
    }
  }
}

// Seeded random inputs of few distinct bytes, runs and repeats (every tree
// shape of a block: one literal, one distance class, no matches, long
// matches) packed into one archive: each comes back whole through liblhasa.
TEST_F(Archive, SeededRandomInputsRoundTrip) {
  std::mt19937 rng(2026);
  for (int i = 0; i < 120; ++i) {
    // Every tenth input gets 70000 bytes on top, which takes it past the window; the others stay
    // below 6000 and may be empty.
    const size_t size = rng() % 6000 + (i % 10 == 0 ? 70000 : 0);
    const int alphabet = int(rng() % 4) + 1;
    TBytes b;
    while (b.size() < size) {
      const uint32_t kind = rng() % 3;
      // The first ten bytes are single letters, so the run and the copy below find a last byte and
      // a nonzero size to divide by.
      if (kind == 0 || b.size() < 10) {
        b.push_back(uint8_t('a' + rng() % uint32_t(alphabet)));
      } else if (kind == 1) {
        b.insert(b.end(), rng() % 300, b.back());
      } else {
        const size_t from = rng() % b.size(), n = std::min<size_t>(rng() % 400, b.size() - from);
        // The piece is copied out first, because a vector must not be given a range of its own
        // elements to insert.
        const TBytes copy(b.begin() + long(from), b.begin() + long(from + n));
        b.insert(b.end(), copy.begin(), copy.end());
      }
    }
    b.resize(size);
    WriteHost(Host("src/F" + std::to_string(i) + ".BIN"), b);
  }
  const auto expected = Files(Host("src"));
  ASSERT_EQ(PackSource(), plat::kArchiveOk) << out_;
  fs::rename(Host("src/ERG.LZH"), Host("ERG.LZH"));
  const TBytes archive = ReadHost(Host("ERG.LZH"));
  // The inputs hold only the letters a to d, so this mark cannot come from stored contents: at
  // least one entry was compressed.
  EXPECT_NE(std::search(archive.begin(), archive.end(), std::begin("-lh5-"), std::end("-lh5-") - 1), archive.end());
  ASSERT_EQ(Extract("ERG.LZH"), plat::kArchiveOk) << out_;
  EXPECT_EQ(Files(Host("dst")), expected);
}

TEST_F(Archive, RepetitiveDataShrinksAndRandomDataIsStored) {
  TBytes packed;
  const TBytes text = Repetitive(1 << 20);
  // Calls the encoder directly, without header or archive around it, so the ratio is that of the
  // coding alone.
  plat::EncodeLh5(text.data(), text.size(), packed);
  EXPECT_LT(packed.size(), text.size() / 4);
  WriteHost(Host("src/R.BIN"), Random(50000, 3));
  ASSERT_EQ(PackSource(), plat::kArchiveOk);
  const TBytes archive = ReadHost(Host("src/ERG.LZH"));
  ASSERT_GT(archive.size(), 30u);
  // An LHA header has its five-character method name at offsets 2 to 6, and the level byte read
  // next lies at offset 20. The size check above covers both.
  EXPECT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), "-lh0-");
  EXPECT_EQ(archive[20], 2) << "header level 2";
  EXPECT_EQ(archive.back(), 0) << "end mark";
}

TEST_F(Archive, AnEmptyFolderPacksNothing) {
  EXPECT_EQ(PackSource(), plat::kArchiveNoFiles);
  EXPECT_FALSE(fs::exists(Host("src/ERG.LZH")));
}

TEST_F(Archive, WithoutTheLibraryEveryCommandGives32792) {
  // SetUp has bound the library, so it is released again here; TearDown then releases it a second
  // time.
  plat::FreeArchiveLibrary();
  WriteHost(Host("src/A.TXT"), {1, 2, 3});
  EXPECT_EQ(PackSource(), 32792);
  EXPECT_FALSE(fs::exists(Host("src/ERG.LZH")));
  // No archive x exists, yet the answer is still 32792: the missing library is reported ahead of
  // the missing file.
  EXPECT_EQ(Command("T \"x\""), 32792);
}

TEST_F(Archive, UnknownCommandsAreRefused) {
  // In turn: nothing, an unknown letter, no target folder, an open quote, no archive name, and a
  // command of two letters.
  for (const char* c : {"", "Q ERG", "X \"a.lzh\"", "X \"a.lzh\" \"unclosed", "T", "AA ERG *.*"})
    EXPECT_EQ(Command(c), plat::kArchiveBadCommand) << c;
}

// Archives of another packer: jlha writes "-lh5-" with header levels 0, 1
// and 2, and stores with "-lh0-".
TEST_F(Archive, ArchivesOfAnotherPackerExtract) {
  WriteHost(Host("src/TEXT.TXT"), Repetitive(40000));
  WriteHost(Host("src/RAND.BIN"), Random(3000, 9));
  const auto expected = Files(Host("src"));
  for (const char* options : {"co50", "co51", "co52", "cz0", "cz1"}) {
    SCOPED_TRACE(options);
    fs::remove(Host("J.LZH"));
    fs::remove_all(Host("dst"));
    fs::create_directories(Host("dst"));
    ASSERT_EQ(Shell("cd '" + Host("src") + "' && jlha " + options + " ../J.LZH TEXT.TXT RAND.BIN"), 0);
    const TBytes archive = ReadHost(Host("J.LZH"));
    const std::string method(archive.begin() + 2, archive.begin() + 7);
    // Checks the input of the test itself: the z options must really have stored the data and the
    // others compressed it.
    EXPECT_EQ(method, options[1] == 'z' ? "-lh0-" : "-lh5-");
    ASSERT_EQ(Extract("J.LZH"), plat::kArchiveOk) << out_;
    EXPECT_EQ(Files(Host("dst"), true), Files(Host("src"), true));
  }
}

// --- hand-built archives ------------------------------------------------------------------------
// One "-lh0-" entry with a level-0 header: the stored name as given.
TBytes Level0Entry(const std::string& name, const TBytes& data) {
  // 22 fixed bytes, the name and a two-byte CRC. HS01.TMP gives 32 bytes, and the first byte then
  // holds 30, as it leaves out itself and the checksum.
  TBytes h(22 + name.size() + 2, 0);
  h[0] = uint8_t(h.size() - 2);
  std::memcpy(&h[2], "-lh0-", 5);
  // Packed size at offset 7 and original size at offset 11, low byte first; they are equal because
  // the data is stored.
  for (int k = 0; k < 4; ++k) h[size_t(7 + k)] = h[size_t(11 + k)] = uint8_t(data.size() >> (8 * k));
  h[19] = 0x20;
  h[20] = 0;
  h[21] = uint8_t(name.size());
  std::memcpy(&h[22], name.data(), name.size());
  // The CRC covers the file's data, not the header, and is stored low byte first behind the name.
  const uint16_t crc = plat::UpdateLhaCrc(0, data.data(), data.size());
  h[22 + name.size()] = uint8_t(crc);
  h[23 + name.size()] = uint8_t(crc >> 8);
  // The header checksum adds the bytes from offset 2 on, modulo 256, so it is computed after name,
  // sizes and CRC are in place.
  uint8_t sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum = uint8_t(sum + h[i]);
  h[1] = sum;
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

TEST_F(Archive, AStoredLevel0ArchiveExtracts) {
  TBytes archive = Level0Entry("HS01.TMP", Repetitive(777));
  const TBytes second = Level0Entry("Layer1.TMP", Random(10, 4));
  archive.insert(archive.end(), second.begin(), second.end());
  // A zero where the next header size would stand ends the archive.
  archive.push_back(0);
  WriteHost(Host("L0.LZH"), archive);
  ASSERT_EQ(Extract("L0.LZH"), plat::kArchiveOk) << out_;
  const auto files = Files(Host("dst"), true);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("hs01.tmp"), Repetitive(777));
  EXPECT_EQ(files.at("layer1.tmp"), Random(10, 4));
}

TEST_F(Archive, NamesWithDosOrWindowsUmlautsArriveAsTheSameLetters) {
  TBytes archive = Level0Entry("\x84rger.TXT", {1});     // DOS code page a-umlaut
  const TBytes win = Level0Entry("Gr\xFC\xDF" "e.TXT", {2});  // Windows code page u-umlaut, sharp s
  // In the Windows code page 0xE1 is an accented a, so the reader has to settle on a code page
  // name by name.
  const TBytes dosSharp = Level0Entry("Fu\xE1.TXT", {3});   // DOS code page sharp s
  archive.insert(archive.end(), win.begin(), win.end());
  archive.insert(archive.end(), dosSharp.begin(), dosSharp.end());
  archive.push_back(0);
  WriteHost(Host("U.LZH"), archive);
  ASSERT_EQ(Extract("U.LZH"), plat::kArchiveOk) << out_;
  EXPECT_TRUE(fs::exists(Host("dst/\xC3\xA4rger.TXT")));
  EXPECT_TRUE(fs::exists(Host("dst/Gr\xC3\xBC\xC3\x9F" "e.TXT")));
  EXPECT_TRUE(fs::exists(Host("dst/Fu\xC3\x9F.TXT")));
  EXPECT_EQ(Files(Host("dst")).size(), 3u);
}

TEST_F(Archive, EntriesLeavingTheFolderAreSkippedAndNamed) {
  fs::create_directories(Host("outside"));
  TBytes archive;
  // Each stored name with whether it may be extracted. The refused ones climb with either slash,
  // start at the root, name a drive or hold a control character.
  const std::pair<const char*, bool> names[] = {
      {"..\\ESCAPE1.TXT", false}, {"../ESCAPE2.TXT", false}, {"/tmp/ESCAPE3.TXT", false},
      {"C:ESCAPE4.TXT", false},   {"sub\\..\\..\\ESCAPE5.TXT", false}, {"BAD\x01.TXT", false},
      {"GOOD.TXT", true},         {"sub\\INNER.TXT", true},
  };
  for (const auto& [name, good] : names) {
    const TBytes e = Level0Entry(name, {uint8_t(good)});
    archive.insert(archive.end(), e.begin(), e.end());
  }
  archive.push_back(0);
  WriteHost(Host("H.LZH"), archive);
  // The target lies one level below dst, so an entry that climbs out lands in dst or the work
  // folder, where the checks below find it.
  fs::create_directories(Host("dst/deeper"));
  const int32_t r = plat::RunArchiveCommand(0, "X \"" + Dos("H.LZH") + "\" \"" + Dos("dst/deeper") + "\"", out_);
  // Skipped entries give a code of their own, while the two good entries are still extracted.
  EXPECT_EQ(r, plat::kArchiveSkippedEntries);
  const auto files = Files(Host("dst"), true);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(files.count("deeper/good.txt"));
  EXPECT_TRUE(files.count("deeper/sub/inner.txt"));
  for (int i = 1; i <= 5; ++i) {
    const std::string n = "ESCAPE" + std::to_string(i) + ".TXT";
    EXPECT_EQ(out_.find(n) != std::string::npos, true) << n << " named: " << out_;
    EXPECT_FALSE(fs::exists(Host("dst/" + n)) || fs::exists(Host(n)) || fs::exists("/tmp/" + n)) << n;
  }
  // The control character is shown as a question mark in the report.
  EXPECT_NE(out_.find("BAD?.TXT"), std::string::npos) << out_;
}

TEST_F(Archive, DamagedArchivesAreRefusedWholeAndExtractNothing) {
  WriteHost(Host("src/A.TXT"), Repetitive(30000));
  WriteHost(Host("src/B.TXT"), Repetitive(500));
  ASSERT_EQ(PackSource(), plat::kArchiveOk);
  const TBytes good = ReadHost(Host("src/ERG.LZH"));
  std::vector<std::pair<std::string, TBytes>> bad;
  // The last cut takes one data byte along with the end mark; losing the end mark alone is
  // accepted, as the end of this test shows.
  for (size_t cut : {size_t(1), size_t(10), size_t(30), good.size() / 2, good.size() - 2})
    bad.push_back({"cut at " + std::to_string(cut), TBytes(good.begin(), good.begin() + long(cut))});
  TBytes flipped = good;
  flipped[good.size() - 5] ^= 0x10;  // in the data of the last entry
  bad.push_back({"data bit flipped", flipped});
  TBytes size = good;
  size[7] ^= 0x40;  // packed size of the first entry
  bad.push_back({"packed size wrong", size});
  TBytes method = good;
  method[5] = '9';  // "-lh9-"
  bad.push_back({"unknown method", method});
  TBytes trailing = good;
  trailing.back() = 'X';  // no end mark, a stray byte instead
  bad.push_back({"stray byte at the end", trailing});
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    WriteHost(Host("BAD.LZH"), bytes);
    EXPECT_EQ(Command("T \"" + Dos("BAD.LZH") + "\""), plat::kArchiveDamaged) << out_;
    EXPECT_EQ(Extract("BAD.LZH"), plat::kArchiveDamaged);
    // Also holds when only the last entry is damaged: the intact first entry must not be written
    // either.
    EXPECT_TRUE(Files(Host("dst")).empty());
  }
  WriteHost(Host("GOOD.LZH"), TBytes(good.begin(), good.end() - 1));
  EXPECT_EQ(Extract("GOOD.LZH"), plat::kArchiveOk) << "an archive without its end mark is whole";
}

TEST_F(Archive, AFullDiskLeavesNoArchiveAndNoHalfFile) {
  WriteHost(Host("src/A.BIN"), Random(20000, 5));
  // Random data does not shrink, so 5000 bytes cannot hold the 20000 and writing stops midway.
  // Setting -1 lifts the limit, which is global and would otherwise reach later tests.
  plat::gDiskBytesLeft = 5000;
  EXPECT_EQ(PackSource(), plat::kArchiveWriteFailed);
  plat::gDiskBytesLeft = -1;
  EXPECT_FALSE(fs::exists(Host("src/ERG.LZH")));
  EXPECT_EQ(Files(Host("src")).size(), 1u) << "no temporary left";
  ASSERT_EQ(PackSource(), plat::kArchiveOk);
  fs::rename(Host("src/ERG.LZH"), Host("ERG.LZH"));
  plat::gDiskBytesLeft = 5000;
  EXPECT_EQ(Extract("ERG.LZH"), plat::kArchiveWriteFailed);
  plat::gDiskBytesLeft = -1;
  // The part of A.BIN that still fitted must be gone as well.
  EXPECT_TRUE(Files(Host("dst")).empty());
}

}  // namespace archive_test
