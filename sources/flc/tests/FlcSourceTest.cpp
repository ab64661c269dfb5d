// The animation source on files written here: header and type rules, the chunk decoders' worked
// cases and their bounds, and seeking back to a picture decoded before.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "sources/flc/FlcSource.h"
#include "tests/support/FlcBuilder.h"

namespace {

// Red rises, green falls and blue runs at half speed, so mixed-up channels or entries change the
// colours. Entry 255 comes out as 255, 0, 127.
std::vector<std::uint8_t> grey(int n) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < n; ++i) rgb.insert(rgb.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
  return rgb;
}

// Blocks eight columns wide and four rows high share one value, which gives the run encoder
// something to pack. With seed 0, column 9 of row 5 gets (1 + 0 + 1) * 7 = 14.
TFlcTestPicture picture(int x, int y, int seed) {
  TFlcTestPicture p{x, y, std::vector<std::uint8_t>(std::size_t(x) * y)};
  for (int r = 0; r < y; ++r)
    for (int c = 0; c < x; ++c) p.At(c, r) = std::uint8_t((r / 4 + c / 8 + seed) * 7);
  return p;
}

// Frames 0..n-1: a full first frame, then a moving band as DELTA_FLC, with a palette change at 20.
QByteArray animation(int n, int x = 32, int y = 16) {
  std::vector<TFlcTestFrame> frames;
  TFlcTestPicture prev = picture(x, y, 0);
  // The first frame carries the whole palette and every pixel, so decoding can start here without
  // any earlier picture.
  frames.push_back({{FlcColor256, FlcColorChunk(0, grey(256))}, {FlcByteRun, FlcByteRunChunk(prev)}});
  for (int i = 1; i < n; ++i) {
    TFlcTestPicture next = prev;
    // Frame i fills row i % y with the value i. With 16 rows, frame 17 writes over the row that
    // frame 1 filled.
    for (int c = 0; c < x; ++c) next.At(c, i % y) = std::uint8_t(i);
    TFlcTestFrame f;
    // Frames 10 and 11 left the values 10 and 11 in their rows, and those rows stand until frames
    // 26 and 27. The new colours therefore show in frames 20 to 25 even where no pixel changes.
    if (i == 20) f.push_back({FlcColor256, FlcColorChunk(10, {1, 2, 3, 4, 5, 6})});
    f.push_back({FlcDeltaFlc, FlcDeltaFlcChunk(prev, next)});
    frames.push_back(f);
    // Each delta holds the difference from the frame just before it, so prev has to move on with
    // every frame.
    prev = next;
  }
  return FlcFile(false, x, y, 40, frames);
}

// Each call reuses one name and truncates it, so a directory holds just the bytes written last.
// The QFile closes on return, which flushes them before a source opens the path.
QString writeFile(QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("a.flc"));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

HRESULT loadInto(TFLCSource* src, const QString& path) {
  return src->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr);
}

// The cast is unchecked and relies on pin 0 of this source being its TFLCStreamPin.
TFLCStreamPin* pinOf(TFLCSource* src) { return static_cast<TFLCStreamPin*>(src->GetPin(0)); }

// Samples filled straight from the pin, as its streaming thread would.
struct TPinDriver {
  // Holds the reference that keeps the source alive; src and pin are plain pointers that depend on
  // it. Being declared first, it is released after the allocator.
  ComPtr<IBaseFilter> holder;
  TFLCSource* src;
  TFLCStreamPin* pin;
  ComPtr<IMemAllocator> alloc;
  explicit TPinDriver(const QString& path) : src(new TFLCSource(QStringLiteral("flc"))) {
    holder = src;
    EXPECT_EQ(loadInto(src, path), S_OK);
    pin = pinOf(src);
    TBCMediaType mt;
    EXPECT_EQ(pin->GetMediaType(0, &mt), S_OK);
    // The steps a connection would take, done by hand: the type is set first, then the pin states
    // its buffer needs, then the allocator is committed. GetBuffer fails on an allocator that is
    // not committed.
    pin->SetMediaType(&mt);
    alloc.Attach(TBCMemAllocator::CreateInstance());
    ALLOCATOR_PROPERTIES want{}, got{};
    pin->DecideBufferSize(alloc.Get(), &want);
    alloc->SetProperties(&want, &got);
    alloc->Commit();
  }
  ~TPinDriver() { alloc->Decommit(); }
  // Returns the hash of the next picture, or an empty array at the end of the stream or on a
  // failure. A real hash has 16 bytes, so callers can loop until the result is empty; start is
  // written only when a picture came.
  QByteArray Next(REFERENCE_TIME* start = nullptr) {
    ComPtr<IMediaSample> s;
    if (FAILED(alloc->GetBuffer(s.GetAddressOf(), nullptr, nullptr, 0))) return {};
    if (pin->FillBuffer(s.Get()) != S_OK) return {};
    BYTE* p = nullptr;
    s->GetPointer(&p);
    REFERENCE_TIME a = 0, b = 0;
    s->GetTime(&a, &b);
    if (start) *start = a;
    // The hash is taken over the delivered RGB bytes, so a wrong palette shows up just as wrong
    // pixels do. The sample goes back to the allocator on return, so no pointer into it may be
    // kept.
    return QCryptographicHash::hash(QByteArrayView(p, s->GetActualDataLength()), QCryptographicHash::Md5);
  }
};

}  // namespace

TEST(FlcSource, FrameDurationsFollowTheSpeedUnits) {
  struct TCase {
    std::uint16_t magic, ticks;
    std::int64_t units;
  };
  // FLI speeds count 1/70 second and FLC speeds milliseconds, in units of 100 ns: 5 / 70 s is
  // 714285 with the fraction cut, and 40 ms is 400000. Speed 0 lasts as long as speed 1.
  for (const TCase c : {TCase{FliMagic, 5, 714285}, TCase{FlcMagic, 0, 10000}, TCase{FlcMagic, 1, 10000},
                        TCase{FlcMagic, 40, 400000}, TCase{FliMagic, 0, 142857}}) {
    TFLIC h{};
    h.id = c.magic;
    h.ticks = c.ticks;
    EXPECT_EQ(FlcFrameDuration(h), c.units) << c.magic << " speed " << c.ticks;
  }
}

TEST(FlcSource, OffersOneTopDownRgb32TypeAndRefusesOtherFiles) {
  QTemporaryDir dir;
  TFlcTestPicture pic = picture(320, 200, 1);
  const QString path = writeFile(dir, FlcFile(false, 320, 200, 0, {{{FlcBlack, FlcBlackChunk()}}}, true));
  TPinDriver d(path);
  TBCMediaType mt;
  ASSERT_EQ(d.pin->GetMediaType(0, &mt), S_OK);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB32);
  // 320 * 200 pixels of four bytes each.
  EXPECT_EQ(mt.lSampleSize, 256000u);
  auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
  // A negative height marks a top-down picture.
  EXPECT_EQ(vi->bmiHeader.biHeight, -200);
  EXPECT_EQ(vi->AvgTimePerFrame, 10000);
  // This is a success code, so a loop over the types has to compare for it and cannot rely on
  // FAILED.
  EXPECT_EQ(d.pin->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(d.pin->GetMediaType(-1, &mt), E_INVALIDARG);
  EXPECT_EQ(d.pin->GetMiscFlags(), ULONG(AM_FILTER_MISC_FLAGS_IS_SOURCE));

  QByteArray sixteenBit = FlcFile(false, 8, 8, 1, {{{FlcBlack, {}}}});
  // Byte 12 is the low byte of the header's colour depth.
  sixteenBit[12] = 16;
  // Refused in turn: 16-bit colour, a file without frames, text shorter than the 128-byte header,
  // and a file that ends two bytes into its first frame.
  for (const QByteArray& bad : {sixteenBit, FlcFile(false, 8, 8, 1, {}), QByteArray("AF12 not a header"),
                                FlcFile(false, 8, 8, 1, {{{FlcBlack, {}}}}).left(130)}) {
    TFLCSource* s = new TFLCSource(QStringLiteral("flc"));
    ComPtr<IBaseFilter> hold(s);
    EXPECT_EQ(loadInto(s, writeFile(dir, bad)), E_FAIL);
  }
}

TEST(FlcSource, ChunkDecodersWorkedCases) {
  TFlcPicture pic;
  pic.x = 8, pic.y = 2;
  // One packet of skip 0, count 0: all 256 entries, a full palette.
  QByteArray full = FlcColorChunk(0, grey(256));
  EXPECT_TRUE(DecodeFlcChunk(FlcColor256, reinterpret_cast<const std::uint8_t*>(full.data()), full.size(), pic).fullPalette);
  EXPECT_EQ(pic.palette[255], 0xFF0000u | 0x007Fu);
  // Six-bit values are multiplied by four; a partial palette is not full.
  const std::uint8_t six[] = {1, 0, 3, 1, 10, 15, 63};
  // The bytes read as one packet, skip 3, count 1, then 10, 15, 63, which become 40, 60, 252 or 28
  // 3C FC in hex.
  EXPECT_FALSE(DecodeFlcChunk(FlcColor64, six, sizeof six, pic).fullPalette);
  EXPECT_EQ(pic.palette[3], 0x283CFCu);
  // DELTA_FLC: one line, one packet repeating the pair 12 34 three times from column 1.
  const std::uint8_t delta[] = {1, 0, 1, 0, 1, 0xFD, 0x12, 0x34};
  // 0xFD is -3 as a signed byte, and a negative count repeats a pair. Columns 1 to 6 are filled,
  // while 0 and 7 keep their zeros.
  DecodeFlcChunk(FlcDeltaFlc, delta, sizeof delta, pic);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pic.pixels.data()), 8), QByteArray("\0\x12\x34\x12\x34\x12\x34\0", 8));
  // A last-pixel word comes before the line's packet count.
  const std::uint8_t last[] = {1, 0, 0x77, 0x80, 0, 0};
  // The word is 0x8077: its top bits mark a last-pixel word and its low byte is the pixel. The
  // packet count of 0 after it leaves the rest of the line alone.
  DecodeFlcChunk(FlcDeltaFlc, last, sizeof last, pic);
  EXPECT_EQ(pic.pixels[7], 0x77);
  // BYTE_RUN: a run past the row's end is cut there; a count of 0 ends a row early.
  const std::uint8_t runs[] = {0, 20, 9, 0, 0xFE, 5, 6, 0};
  // Each row opens with a byte that does not limit its packets, here 0. Row 0 asks for twenty 9s
  // and gets eight; in row 1, 0xFE is -2 and copies the two bytes 5 and 6.
  DecodeFlcChunk(FlcByteRun, runs, sizeof runs, pic);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pic.pixels.data()), 16),
            QByteArray("\x09\x09\x09\x09\x09\x09\x09\x09\x05\x06\0\0\0\0\0\0", 16));
}

TEST(FlcSource, RunsNeverLeaveThePictureOrThePalette) {
  TFlcPicture pic;
  pic.x = 4, pic.y = 3;
  // DELTA_FLI at line 2 copying 100 bytes, then a line skip past the end in DELTA_FLC, then
  // colours beyond entry 255: all cut, none written outside.
  std::vector<std::uint8_t> fli = {2, 0, 5, 0, 1, 2, 100};
  fli.resize(fli.size() + 100, 0xAB);
  DecodeFlcChunk(FlcDeltaFli, fli.data(), fli.size(), pic);
  EXPECT_EQ(pic.pixels[8], 0);
  EXPECT_EQ(pic.pixels[10], 0xAB);
  EXPECT_EQ(pic.pixels[11], 0xAB);
  const std::uint8_t skip[] = {2, 0, 0xF0, 0xFF, 1, 0, 0, 0x7F, 1, 2};
  // 0xFFF0 is -16, a skip of sixteen lines in a picture of three.
  DecodeFlcChunk(FlcDeltaFlc, skip, sizeof skip, pic);
  std::vector<std::uint8_t> colors = {1, 0, 250, 20};
  colors.resize(colors.size() + 60, 9);
  // Twenty colours from entry 250 would reach entry 269; the first six fit, up to 255.
  EXPECT_FALSE(DecodeFlcChunk(FlcColor256, colors.data(), colors.size(), pic).fullPalette);
  EXPECT_EQ(pic.palette[255], 0x090909u);
  // Chunks cut short stop where their bytes do.
  for (std::uint16_t type : {FlcColor256, FlcDeltaFlc, FlcDeltaFli, FlcByteRun, FlcCopy})
    for (std::size_t n = 0; n < 6; ++n) DecodeFlcChunk(type, fli.data(), n, pic);
  // 4 * 3 pixels: none of the chunks above made the buffer grow or shrink.
  EXPECT_EQ(pic.pixels.size(), 12u);
}

TEST(FlcSource, SeekingBackDecodesFromAKeyFrameToTheSamePicture) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, animation(60));
  TPinDriver d(path);
  EXPECT_EQ(d.pin->Fframes.size(), 60u);
  std::vector<QByteArray> played;
  for (QByteArray h; !(h = d.Next()).isEmpty();) played.push_back(h);
  ASSERT_EQ(played.size(), 60u);
  // If neighbouring pictures hashed alike, a seek that landed one frame off would go unnoticed
  // below.
  EXPECT_NE(played[3], played[4]);
  // The targets jump both ways, to the first and last frames and across the palette change at 20.
  // Frames 21 and 25 need the changed colours, which a decode from an earlier key frame has to
  // restore.
  for (int target : {3, 25, 0, 59, 21}) {
    LONGLONG at = std::int64_t(target) * d.pin->FAvgTimePerFrame;
    // The flag 0 leaves the stop position as it is.
    ASSERT_EQ(d.pin->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
    REFERENCE_TIME start = -1;
    EXPECT_EQ(d.Next(&start), played[std::size_t(target)]) << "frame " << target;
    // Sample times count from the seek target, so the first picture after each seek starts at 0.
    // The initial -1 keeps a failed Next from passing.
    EXPECT_EQ(start, 0);
  }
}

TEST(FlcSource, DamagedFilesPlayWhatTheyHoldAndEnd) {
  QTemporaryDir dir;
  const QByteArray good = animation(30);
  std::vector<QByteArray> damaged = {good.left(good.size() / 2), good.left(300), good};
  // Flips bits in every 97th byte, starting past the 128-byte file header so that the file is
  // still recognised.
  for (int i = 140; i < good.size(); i += 97) damaged.back()[i] = char(damaged.back()[i] ^ 0x5A);
  QByteArray noise = good.left(128);
  // A fixed sequence that looks random, so a failure can be repeated.
  for (int i = 0; i < 4000; ++i) noise.append(char((i * 2654435761u) >> 13));
  damaged.push_back(noise);
  for (const QByteArray& bytes : damaged) {
    TFLCSource* s = new TFLCSource(QStringLiteral("flc"));
    ComPtr<IBaseFilter> hold(s);
    // Refusing a damaged file is a valid outcome. This first source just probes for that, because
    // TPinDriver expects its own load to succeed.
    if (loadInto(s, writeFile(dir, bytes)) != S_OK) continue;
    TPinDriver d(writeFile(dir, bytes));
    int n = 0;
    while (!d.Next().isEmpty()) ++n;
    // Each frame found at load must yield a picture, even when its chunks are damaged.
    EXPECT_EQ(std::size_t(n), d.pin->Fframes.size());
  }
}
