// The video CD sector reader: payload lengths and the sectors skipped before a stream starts,
// subtypes from the first bytes, reads across sectors, sectors re-read when their code does not
// check out, and refused files.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "outside/pproc/PProcModules.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/MemoryStream.h"
#include "sources/disc/CDXAReader.h"
#include "sources/disc/CdromEdc.h"
#include "tests/support/TestChildProcess.h"
#include "DiscTestSupport.h"

using namespace disctest;

namespace {
// Stores v low byte first, as RIFF fields and the sector code need it: 0x1234 becomes 34 12 00 00.
// The array must already reach at + 4.
void putLe32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// Builds one raw sector: a sync pattern of 00, ten FF and 00, then the payload, then the code. A
// short payload is padded with zeros and a long one is cut at kXaPayloadSize.
QByteArray sector(const QByteArray& payload, bool goodEdc = true) {
  QByteArray s(kXaSectorSize, '\0');
  s[0] = 0;
  for (int i = 1; i < 11; ++i) s[i] = char(0xFF);
  std::memcpy(s.data() + kXaPayloadAt, payload.constData(), std::size_t(std::min<qsizetype>(payload.size(), kXaPayloadSize)));
  // The code covers bytes 16 to 2347, so it is computed only after the payload is in place; the
  // sync pattern and the 4 header bytes behind it stay outside.
  const std::uint32_t edc = CdromEdc(reinterpret_cast<const std::uint8_t*>(s.constData()) + 16, 2348 - 16);
  // Flipping a few bits of the code alone damages the sector while its payload stays known, so a
  // test can still compare what was served.
  putLe32(s, 2348, goodEdc ? edc : edc ^ 0x1234);
  return s;
}

QByteArray riffHeader(int sectors) {
  QByteArray h(kXaHeaderSize, '\0');
  std::memcpy(h.data(), "RIFF", 4);
  std::memcpy(h.data() + 8, "CDXAfmt ", 8);
  std::memcpy(h.data() + 36, "data", 4);
  // Both lengths must agree with each other. Ten sectors of 2352 bytes give 23520 here and 23556
  // in the outer field, which also counts the 36 header bytes that follow it.
  putLe32(h, 40, std::uint32_t(sectors * kXaSectorSize));
  putLe32(h, 4, std::uint32_t(sectors * kXaSectorSize + 36));
  return h;
}

// A payload block with a pack start and a sequence header of the given size.
QByteArray mpegBlock(int width, int height, int fill) {
  QByteArray p(kXaPayloadSize, char(fill));
  std::memcpy(p.data(), "\x00\x00\x01\xBA", 4);
  // Width and height are 12 bits each, packed into three bytes: 352x240 gives 16 00 F0 and 720x576
  // gives 2D 02 40. The header sits at byte 100, not directly behind the pack start.
  const char seq[] = {0, 0, 1, char(0xB3), char(width >> 4), char((width & 15) << 4 | height >> 8), char(height & 0xFF)};
  std::memcpy(p.data() + 100, seq, sizeof(seq));
  return p;
}

// One sector per payload, all with a valid code, behind a header whose lengths match their number.
QByteArray datFile(const std::vector<QByteArray>& payloads) {
  QByteArray f = riffHeader(int(payloads.size()));
  for (const QByteArray& p : payloads) f += sector(p);
  return f;
}

// A member stream that counts the reads it serves.
class TCountingStream : public TMemoryStream {
 public:
  std::int32_t Read(void* buffer, std::int32_t count) override {
    // Counts calls, not bytes, so a sector fetched again shows up as one more read.
    ++FReads;
    return TMemoryStream::Read(buffer, count);
  }
  int FReads = 0;
};
}  // namespace

// Running the code over the data and its own stored value leaves zero, so an intact sector can be
// recognised without comparing the two.
TEST(VideoCD, EdcOfAnIntactSectorIsZero) {
  const QByteArray s = sector(QByteArray(kXaPayloadSize, 'v'));
  EXPECT_EQ(CdromEdc(reinterpret_cast<const std::uint8_t*>(s.constData()) + 16, kXaSectorSize - 16), 0u);
}

// Each case gives the payloads, the subtype expected from them, the length of the stream and the
// sector it starts in. Sectors before that one must not count towards the length.
TEST(VideoCD, FindsTheStreamAndItsType) {
  QTemporaryDir dir;
  struct TCase {
    const char* what;
    std::vector<QByteArray> payloads;
    GUID subtype;
    std::int64_t length;
    int firstSector;
  };
  std::vector<QByteArray> mpeg1(10, QByteArray(kXaPayloadSize, 'm'));
  mpeg1[0] = mpegBlock(352, 240, 'a');
  std::vector<QByteArray> late(10, QByteArray(kXaPayloadSize, 'm'));
  // Three empty sectors ahead of the first pack: the stream is expected to start in sector 3 and
  // to hold 7 * 2324 = 16268 bytes.
  late[0] = late[1] = late[2] = QByteArray(kXaPayloadSize, '\0');
  late[3] = mpegBlock(352, 288, 'b');
  std::vector<QByteArray> dvd(4, QByteArray(kXaPayloadSize, 'm'));
  dvd[0] = mpegBlock(720, 576, 'c');
  QByteArray avi(kXaPayloadSize, '\0');
  // The RIFF size is 0x3E8 = 1000, so the expected length is 1000 + 8 = 1008 bytes and not the
  // 6972 of three payloads. The literal is split because the A of AVI would otherwise be read as
  // part of the hex escape.
  std::memcpy(avi.data(), "RIFF\xE8\x03\x00\x00" "AVI ", 12);
  QByteArray ogg(kXaPayloadSize, 'o');
  std::memcpy(ogg.data(), "OggS", 4);
  const std::vector<TCase> cases = {
      {"MPEG-1", mpeg1, MEDIASUBTYPE_MPEG1System, 23240, 0},
      {"after three empty sectors", late, MEDIASUBTYPE_MPEG1System, 7 * 2324, 3},
      {"larger than SIF", dvd, MEDIASUBTYPE_MPEG2_PROGRAM, 4 * 2324, 0},
      {"AVI", {avi, avi, avi}, MEDIASUBTYPE_Avi, 1008, 0},
      {"Ogg after one", {QByteArray(kXaPayloadSize, 'x'), ogg, ogg}, "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid, 2 * 2324, 1},
  };
  for (const TCase& c : cases) {
    // Every case overwrites the same file; the reader of the previous one is released at the end
    // of its round.
    const QString path = dir.filePath(QStringLiteral("AVSEQ01.DAT"));
    ASSERT_TRUE(WriteFile(path, datFile(c.payloads)));
    TReaderRef<TCDXAReader> reader;
    ASSERT_EQ(reader.Load(path), S_OK) << c.what;
    EXPECT_EQ(reader.r->MediaType().subtype, c.subtype) << c.what;
    EXPECT_TRUE(reader.r->MediaType().bFixedSizeSamples) << c.what;
    EXPECT_EQ(reader.r->MediaType().lSampleSize, 1u) << c.what;
    auto* s = static_cast<TCDXAStream*>(reader.r->Io()->Stream());
    std::int64_t available = 0;
    EXPECT_EQ(s->Size(available), c.length) << c.what;
    EXPECT_EQ(ReadAt(*s, 0, 8), c.payloads[std::size_t(c.firstSector)].left(8)) << c.what;
  }
}

TEST(VideoCD, ReadsAcrossSectors) {
  std::vector<QByteArray> payloads;
  payloads.push_back(mpegBlock(352, 240, 'a'));
  payloads.push_back(QByteArray(kXaPayloadSize, 'b'));
  payloads.push_back(QByteArray(kXaPayloadSize, 'c'));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.dat"));
  ASSERT_TRUE(WriteFile(path, datFile(payloads)));
  TCDXAStream s;
  ASSERT_TRUE(s.Load(path, nullptr));
  HRESULT hr = E_FAIL;
  // 2300 lies 24 bytes before the end of the first payload, so the read takes 24 bytes there and
  // the other 76 from the next sector, with no header or code bytes in between.
  const QByteArray got = ReadAt(s, 2300, 100, &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(got, payloads[0].right(24) + payloads[1].left(76));
  // At the end: fewer bytes and S_FALSE; a position at the length is refused.
  EXPECT_EQ(ReadAt(s, 3 * 2324 - 10, 100, &hr), payloads[2].right(10));
  EXPECT_EQ(hr, S_FALSE);
  // Three payloads hold 6972 bytes, so 6971 is the last position that can be set.
  EXPECT_EQ(s.SetPointer(3 * 2324), S_FALSE);
  EXPECT_EQ(s.SetPointer(-1), S_FALSE);
}

// A sector whose stored code does not check out is read three times, then served as read.
TEST(VideoCD, ReReadsADamagedSectorThreeTimes) {
  QByteArray raw = sector(mpegBlock(352, 240, 'a'));
  raw += sector(QByteArray(kXaPayloadSize, 'b'), false);
  raw += sector(QByteArray(kXaPayloadSize, 'c'));
  auto* member = new TCountingStream;
  member->Write(raw.constData(), std::int32_t(raw.size()));
  TCDXAStream s;
  ASSERT_TRUE(s.Load(QStringLiteral("member"), member));  // raw sectors from byte 0
  // Taken after Load, whose own reads must not enter the count.
  const int before = member->FReads;
  // 2324 is the first byte of the second payload, the damaged one.
  EXPECT_EQ(ReadAt(s, 2324, 10), QByteArray(10, 'b'));
  EXPECT_EQ(member->FReads - before, 3);
  // The sector stays buffered: reading on inside it costs nothing.
  EXPECT_EQ(ReadAt(s, 2334, 10), QByteArray(10, 'b'));
  EXPECT_EQ(member->FReads - before, 3);
  // An intact sector takes a single read, which brings the total from 3 to 4.
  EXPECT_EQ(ReadAt(s, 2 * 2324, 4), QByteArray(4, 'c'));
  EXPECT_EQ(member->FReads - before, 4);
}

TEST(VideoCD, RefusesWhatIsNoVideoCDTrack) {
  QTemporaryDir dir;
  QByteArray badSize = datFile({mpegBlock(352, 240, 'a')});
  // Replaces the correct outer length, 2352 + 36 = 2388, so that only the disagreement of the two
  // lengths can cause the refusal.
  putLe32(badSize, 4, 5);
  const std::vector<std::pair<const char*, QByteArray>> files = {
      {"inconsistent header", badSize},
      {"no header", QByteArray(3 * kXaSectorSize, 'z')},
      {"nothing recognisable", datFile({QByteArray(kXaPayloadSize, 'q'), QByteArray(kXaPayloadSize, 'r')})},
      {"pack start without sequence header", datFile({QByteArray("\x00\x00\x01\xBA", 4) + QByteArray(2320, 'n')})},
      {"short", QByteArray("RIFF")},
  };
  // A file opened by name needs the RIFF header: the plain 'z' sectors are refused here, while the
  // member stream of the test above starts with raw sectors.
  for (const auto& [what, bytes] : files) {
    const QString path = dir.filePath(QStringLiteral("bad.dat"));
    ASSERT_TRUE(WriteFile(path, bytes));
    TReaderRef<TCDXAReader> reader;
    EXPECT_EQ(reader.Load(path), E_FAIL) << what;
  }
  TReaderRef<TCDXAReader> missing;
  EXPECT_EQ(missing.Load(dir.filePath(QStringLiteral("none.dat"))), E_FAIL);
}

// A vcdimager image and a .DAT cut from it give back the MPEG file they were made of, from its
// first pack on.
TEST(VideoCD, ImageAndDatServeTheOriginalProgramStream) {
  RegisterPProcModules();
  QTemporaryDir dir;
  const QString mpg = dir.filePath(QStringLiteral("in.mpg")), cue = dir.filePath(QStringLiteral("v.cue")),
                bin = dir.filePath(QStringLiteral("v.bin"));
  QByteArray log;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=352x288:rate=25:duration=1",
                                                "-target", "pal-vcd", mpg}, &log, 60000, &log) != 0 ||
      RunTestProgram(QStringLiteral("vcdimager"), {"-t", "vcd2", "-c", cue, "-b", bin, mpg}, &log, 60000, &log) != 0)
    GTEST_SKIP() << "no ffmpeg or vcdimager";
  const QByteArray original = FileBytes(mpg);
  // Track 2 from its pregap at 00:04:00.
  const QByteArray track = FileBytes(bin).mid(300 * kXaSectorSize);
  // The track still carries the sectors ahead of its first pack, so the comparison below holds
  // only if the reader skips them.
  QByteArray dat = riffHeader(int(track.size() / kXaSectorSize)) + track;
  const QString datPath = dir.filePath(QStringLiteral("AVSEQ01.DAT"));
  ASSERT_TRUE(WriteFile(datPath, dat));
  TReaderRef<TISOCDXAReader> image;
  TReaderRef<TCDXAReader> file;
  ASSERT_EQ(image.Load(cue), S_OK);
  ASSERT_EQ(file.Load(datPath), S_OK);
  // Both readers are checked through their common base, so image and file have to give the same
  // type and the same bytes.
  for (TCDXAReader* r : {static_cast<TCDXAReader*>(image.r), static_cast<TCDXAReader*>(file.r)}) {
    EXPECT_EQ(r->MediaType().subtype, MEDIASUBTYPE_MPEG1System);
    auto* s = static_cast<TCDXAStream*>(r->Io()->Stream());
    // Compared as a bool, so a mismatch does not print both files. Only the first original.size()
    // bytes are looked at; what the stream may hold behind them is not checked.
    EXPECT_TRUE(ReadAt(*s, 0, DWORD(original.size())) == original);
  }
  TReaderRef<TISOCDXAReader> notAnImage;
  EXPECT_EQ(notAnImage.Load(mpg), E_FAIL);
}
