/*
 * Drives the asynchronous file reader in two ways: as a filter that loads a file and works out its
 * stream subtype, and as the source end of a connection that gives out bytes through IAsyncReader.
 * The base fixture keeps a temporary folder and the readers it made, with one reference on each,
 * dropped in TearDown. The derived fixture connects a reader to PullFilter, whose pin takes
 * IAsyncReader while connecting, so connect() has to come before pull(). The subtype tests put
 * registry check bytes or trial parsers in place first, then load a file and compare its media
 * type.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QStandardPaths>
#include "AsyncTestSupport.h"
#include "demux/common/Demuxer.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Guid.h"
#include "platform/win32/registry/RegistryApi.h"
#include "sources/async/AsyncReader.h"
#include "sources/async/AsyncSubtype.h"
#include "tests/support/TestChildProcess.h"

using namespace asynctest;

namespace {

constexpr GUID kOgg = "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid;
constexpr GUID kMatroska = "{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}"_guid;
constexpr GUID kTableA = "{5A0F0001-0000-4000-8000-00000000000A}"_guid;
constexpr GUID kTableB = "{5A0F0001-0000-4000-8000-00000000000B}"_guid;

// An input pin that pulls through IAsyncReader, taken (or not) while connecting.
class PullPin final : public TBCBasePin {
 public:
  PullPin(TBCBaseFilter* f, TBCCritSec* lock)
      : TBCBasePin("Pull pin", f, lock, nullptr, QStringLiteral("Input"), PINDIR_INPUT) {}
  ~PullPin() override {
    // BreakConnect clears the pointer, so this releases a reference that is still held when the
    // pin is destroyed without having been disconnected.
    if (reader) reader->Release();
  }
  // The base class check comes first. If it fails, or asksForReader is false, its result stands
  // and no interface is queried. Otherwise the result of QueryInterface decides the connection,
  // and the reference it yields stays in reader until BreakConnect or the destructor.
  HRESULT CheckConnect(IPin* pin) override {
    HRESULT hr = TBCBasePin::CheckConnect(pin);
    if (FAILED(hr) || !asksForReader) return hr;
    return pin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&reader));
  }
  // The pointer is cleared after the release so that a second call, or the destructor, does not
  // release the same reference twice.
  HRESULT BreakConnect() override {
    if (reader) reader->Release();
    reader = nullptr;
    return S_OK;
  }
  // The major type alone counts here, so a stream can connect whatever subtype was found for it.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override { return mt->majortype == MEDIATYPE_Stream ? S_OK : S_FALSE; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  // When false, the pin agrees to connect without taking IAsyncReader, which the reader's pin is
  // expected to answer with VFW_E_NO_TRANSPORT.
  bool asksForReader = true;
  // An owned reference, null while the pin is not connected.
  IAsyncReader* reader = nullptr;
};

// The pin is made in the constructor body, when lock already exists, and deleted in the destructor
// body, before lock is destroyed; the pin holds a pointer to that lock.
class PullFilter final : public TBCBaseFilter {
 public:
  PullFilter() : TBCBaseFilter("Pull filter", nullptr, &lock, GUID_NULL) { pin = new PullPin(this, &lock); }
  ~PullFilter() override { delete pin; }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? pin : nullptr; }
  TBCCritSec lock;
  PullPin* pin;
};

// Adds one reference and returns the same pointer, so a filter can be created and held in one
// expression. Each use is paired with a NonDelegatingRelease.
template <class T>
T* Held(T* f) {
  f->NonDelegatingAddRef();
  return f;
}

class AsyncReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // The variable points at this test's own folder while the test runs, and TearDown removes it
    // again.
    setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1);
  }
  void TearDown() override {
    // FDir is a member and is destroyed after TearDown, so the readers are let go while their
    // files still exist.
    for (auto* r : FReaders) r->NonDelegatingRelease();
    unsetenv("ZUV_CONFIG_HOME");
  }

  // Returns the full path. The QFile closes when it goes out of scope, so the bytes are written
  // out before a caller loads the path.
  QString write(const QString& name, const std::vector<std::uint8_t>& bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
  }
  // The reader starts on a TAsyncIo built with a null stream; the file comes later, through Load.
  // FReaders takes over the reference, so a test must not release the pointer it gets back.
  TAsyncFileReader* reader(int cacheMiB = 0) {
    HRESULT hr = S_OK;
    auto* r = Held(new TAsyncFileReader("Zuv async reader", nullptr, new TAsyncIo(nullptr), &hr, cacheMiB));
    EXPECT_EQ(hr, S_OK);
    FReaders.push_back(r);
    return r;
  }
  TAsyncFileReader* loaded(const std::vector<std::uint8_t>& bytes, int cacheMiB = 0) {
    TAsyncFileReader* r = reader(cacheMiB);
    // reader() has already added its entry, so the first file is f1.bin and the second f2.bin, and
    // several loads in one test do not overwrite each other. The path stays in a local variable
    // because utf16() points into the string.
    const QString path = write(QStringLiteral("f%1.bin").arg(FReaders.size()), bytes);
    EXPECT_EQ(r->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
    return r;
  }
  // Check-byte alternatives of one subtype, as the registry holds them.
  void table(const QString& subkey, const std::vector<QString>& values) {
    // Writes one key named subkey, holding the alternatives as values named "0", "1" and so on.
    HKEY h = nullptr;
    const QString path = QString::fromLatin1(kStreamCheckBytesKey) + QLatin1Char('\\') + subkey;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              LONG(ERROR_SUCCESS));
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The size of a REG_SZ value is in bytes and includes the terminator: "0,4,,52494646" has 13
      // characters, so 26 bytes of UTF-16 and 2 zero bytes make 28.
      QByteArray data(reinterpret_cast<const char*>(values[i].utf16()), values[i].size() * 2);
      data.append(2, '\0');
      ASSERT_EQ(RegSetValueEx(h, QString::number(i), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.constData()),
                              DWORD(data.size())),
                LONG(ERROR_SUCCESS));
    }
    RegCloseKey(h);
  }
  // Anything but S_OK gives the all-F GUID, which no test expects. A missing offer therefore
  // cannot pass for GUID_NULL, which is a real offer at position 1.
  static GUID offered(TAsyncReader* r, int pos, HRESULT* hr = nullptr) {
    TBCMediaType mt;
    const HRESULT h = r->GetMediaType(pos, &mt);
    if (hr) *hr = h;
    return h == S_OK ? mt.subtype : GUID("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"_guid);
  }

  QTemporaryDir FDir;
  // Holds one reference for each entry, released in TearDown.
  std::vector<TAsyncFileReader*> FReaders;
};

// Fills the buffer with 0x11 and copies each text over it without its terminator. strlen ends a
// text at its first zero byte, and position plus length must stay within size: "TAG!" at 596 just
// fits into 600 bytes.
std::vector<std::uint8_t> withBytes(std::size_t size, std::initializer_list<std::pair<std::size_t, const char*>> at) {
  std::vector<std::uint8_t> v(size, 0x11);
  for (auto& [pos, text] : at) std::memcpy(v.data() + pos, text, std::strlen(text));
  return v;
}

// A Video CD image whose first sequence header gives the picture size.
std::vector<std::uint8_t> vcdImage(int width, int height) {
  auto v = withBytes(4000, {{0, "RIFF"}, {8, "CDXA"}});
  // After the start code 00 00 01 B3 come two 12-bit numbers in three bytes. 480 is 0x1E0 and 576
  // is 0x240, which gives 1E 02 40; 352x288 gives 16 01 20.
  const std::uint8_t seq[] = {0, 0, 1, 0xB3, std::uint8_t(width >> 4),
                              std::uint8_t(((width & 15) << 4) | (height >> 8)), std::uint8_t(height & 0xFF)};
  std::memcpy(v.data() + 1500, seq, sizeof seq);
  return v;
}

TEST_F(AsyncReaderTest, SubtypeFromTheFirstBytes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    GUID subtype;
    // How many foreign bytes are expected to be hidden in front of the container. "ftyp" stands at
    // offset 4 of an MP4 file, so finding it at 185 means a head of 181 bytes, and at 214 one of
    // 210.
    DWORD headSize;
  };
  // The two VCD images differ only in the picture size inside the sequence header, and that moves
  // the expected subtype between MPEG-2 program and MPEG-1 system; with no header, MPEG-1 is
  // expected. The short AVI file ends right after its second mark, and the empty file must still
  // load.
  const Case cases[] = {
      {"AVI", withBytes(3000, {{0, "RIFF"}, {8, "AVI "}}), MEDIASUBTYPE_Avi, 0},
      {"Ogg", withBytes(3000, {{0, "OggS"}}), kOgg, 0},
      {"Matroska", withBytes(3000, {{0, "\x1A\x45\xDF\xA3"}}), kMatroska, 0},
      {"MP4 ftyp", withBytes(3000, {{4, "ftyp"}}), MEDIASUBTYPE_QTMovie, 0},
      {"QuickTime moov", withBytes(3000, {{4, "moov"}}), MEDIASUBTYPE_QTMovie, 0},
      {"QuickTime wide", withBytes(3000, {{4, "wide"}}), MEDIASUBTYPE_QTMovie, 0},
      {"MP4 behind 181 bytes", withBytes(3000, {{185, "ftyp"}}), MEDIASUBTYPE_QTMovie, 181},
      {"MP4 behind 210 bytes", withBytes(3000, {{214, "ftyp"}}), MEDIASUBTYPE_QTMovie, 210},
      {"VCD 480x576", vcdImage(480, 576), MEDIASUBTYPE_MPEG2_PROGRAM, 0},
      {"VCD 352x288", vcdImage(352, 288), MEDIASUBTYPE_MPEG1System, 0},
      {"VCD without sequence header", withBytes(3000, {{0, "RIFF"}, {8, "CDXA"}}), MEDIASUBTYPE_MPEG1System, 0},
      {"short AVI head", withBytes(12, {{0, "RIFF"}, {8, "AVI "}}), MEDIASUBTYPE_Avi, 0},
      {"unknown", Pattern(3000), GUID_NULL, 0},
      {"empty", {}, GUID_NULL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAsyncFileReader* r = loaded(c.bytes);
    const TBCMediaType& mt = r->MediaType();
    EXPECT_EQ(mt.majortype, MEDIATYPE_Stream);
    EXPECT_EQ(mt.subtype, c.subtype);
    EXPECT_TRUE(mt.bFixedSizeSamples);
    EXPECT_TRUE(mt.bTemporalCompression);
    EXPECT_EQ(mt.lSampleSize, 1u);
    EXPECT_EQ(mt.cbFormat, 0u);
    HRESULT hr = S_OK;
    // A known subtype is followed by a second offer with a null subtype at position 1, so the list
    // ends at position 2. For an unknown file it already ends at position 1.
    if (c.subtype != GUID_NULL) {
      EXPECT_EQ(offered(r, 1, &hr), GUID_NULL);
      EXPECT_EQ(hr, S_OK);
      offered(r, 2, &hr);
    } else {
      offered(r, 1, &hr);
    }
    EXPECT_EQ(hr, VFW_S_NO_MORE_ITEMS);
    offered(r, -1, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);

    // The hidden head moves every read and shortens the length.
    LONGLONG total = 0, available = 0;
    auto* pin = static_cast<TAsyncOutputPin*>(r->GetPin(0));
    pin->Length(&total, &available);
    // For the MP4 behind 181 bytes this is 3000 - 181 = 2819.
    EXPECT_EQ(total, LONGLONG(c.bytes.size()) - c.headSize);
    // Files too short to give eight bytes after the head, such as the empty one, are not read.
    // With a head of 181, reading at 0 must return the file's bytes 181 to 188.
    if (c.bytes.size() > c.headSize + 8) {
      std::uint8_t b[8];
      EXPECT_EQ(pin->SyncRead(0, 8, b), S_OK);
      EXPECT_EQ(std::vector<std::uint8_t>(b, b + 8), Slice(c.bytes, c.headSize, 8));
    }
  }
}

// Files written by the ffmpeg tool are offered with the subtype of their container.
TEST_F(AsyncReaderTest, SubtypeOfRealFiles) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  // Without the tool there is nothing to compare, so the test counts as skipped and not as failed.
  if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg not installed";
  // 0.4 seconds at 5 frames a second makes a clip of two small frames, which keeps the encoding
  // short.
  const QStringList video = {"-f", "lavfi", "-i", "testsrc=size=32x24:rate=5", "-t", "0.4", "-pix_fmt", "yuv420p"};
  const QStringList audio = {"-f", "lavfi", "-i", "sine=d=0.2", "-c:a", "flac"};
  struct Case {
    const char* file;
    QStringList input;
    GUID subtype;
  };
  // ffmpeg chooses the container by the extension of the output name, so the same video arguments
  // serve five files. MP4 and MOV share one expected subtype, as do MKV and WebM.
  const Case cases[] = {{"clip.avi", video, MEDIASUBTYPE_Avi},     {"clip.mp4", video, MEDIASUBTYPE_QTMovie},
                        {"clip.mov", video, MEDIASUBTYPE_QTMovie}, {"clip.mkv", video, kMatroska},
                        {"clip.webm", video, kMatroska},           {"clip.ogg", audio, kOgg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = FDir.filePath(QString::fromLatin1(c.file));
    QByteArray errors;
    // "-v error" limits the output to real errors, which the assertion prints if the tool returns
    // anything but 0.
    ASSERT_EQ(RunTestProgram(ffmpeg, QStringList{"-v", "error", "-y"} + c.input + QStringList{path}, nullptr, 30000, &errors), 0)
        << errors.toStdString();
    TAsyncFileReader* r = reader();
    ASSERT_EQ(r->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
    EXPECT_EQ(r->MediaType().subtype, c.subtype);
  }
}

TEST_F(AsyncReaderTest, SubtypeFromTheRegistryCheckBytes) {
  struct Case {
    const char* name;
    std::vector<QString> values;
    std::vector<std::uint8_t> file;
    bool matches;
  };
  // Three marks to aim at: "RIFF" at 0, "WAVE" at 8, and "TAG!" in the last four of the 600 bytes.
  auto riff = withBytes(600, {{0, "RIFF"}, {8, "WAVE"}, {596, "TAG!"}});
  // A value holds groups of offset, count, mask and value, the last two in hex; 52494646 is "RIFF"
  // and 57415645 is "WAVE". All groups of one value must match, while one matching value out of
  // several is enough. A negative offset counts from the end: -4 means 600 - 4 = 596, where "TAG!"
  // stands. Offset 598 with count 4 would need bytes up to 601, so it cannot match. Mask FFFF0000
  // leaves the last two bytes out of the comparison, so "RIxx" matches 5249 and "RXxx" does not.
  const Case cases[] = {
      {"whole bytes", {"0,4,,52494646"}, riff, true},
      {"masked: two bytes count", {"0,4,FFFF0000,5249"}, withBytes(600, {{0, "RIxx"}}), true},
      {"masked: differing first bytes", {"0,4,FFFF0000,5249"}, withBytes(600, {{0, "RXxx"}}), false},
      {"count 0 never matches", {"0,0,,"}, riff, false},
      {"two groups, both match", {"0,4,,52494646,8,4,,57415645"}, riff, true},
      {"two groups, second differs", {"0,4,,52494646,8,4,,41564920"}, riff, false},
      {"from the end", {"-4,4,,54414721"}, riff, true},
      {"value longer than count", {"0,2,,524946"}, riff, false},
      {"spaces around fields", {" 0 , 4 , , 52494646 "}, riff, true},
      {"second alternative", {"0,4,,41414141", "8,4,,57415645"}, riff, true},
      {"past the end", {"598,4,,00000000"}, riff, false},
      {"broken group after a good one", {"0,4,,52494646,8,4"}, riff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values of the previous case would otherwise remain. The "second alternative" case writes
    // value "1", which matches this file, and it would make the following "past the end" case
    // match as well. In the first pass there is no key yet, so the result is not checked.
    RegDeleteKey(HKEY_CLASSES_ROOT, QString::fromLatin1(kStreamCheckBytesKey) + "\\" + GuidToString(kTableA));
    table(GuidToString(kTableA), c.values);
    TAsyncFileReader* r = loaded(c.file);
    // The name of the matching key is itself the subtype.
    EXPECT_EQ(r->MediaType().subtype, c.matches ? kTableA : GUID_NULL);
  }
}

TEST_F(AsyncReaderTest, CheckByteTablePassesOverNamesThatAreNotGuids) {
  // Both keys hold check bytes that fit the file, so kTableB as the result shows that the key
  // whose name is not a GUID was passed over.
  table(QStringLiteral("not a guid"), {"0,4,,52494646"});
  table(GuidToString(kTableB), {"0,4,,52494646"});
  EXPECT_EQ(loaded(withBytes(100, {{0, "RIFF"}}))->MediaType().subtype, kTableB);
  // Built-in signatures come first.
  EXPECT_EQ(loaded(withBytes(100, {{0, "RIFF"}, {8, "AVI "}}))->MediaType().subtype, MEDIASUBTYPE_Avi);
}

// Trial parsers: one that opens anything but finds nothing it wants, one that throws, and one
// that wants streams beginning "TRY!".
std::int32_t headerOk(Tdemuxer*) { return 1; }
// Accepts a stream without reading from it, so the verdict is left to the function paired with it
// in the trial list.
std::int32_t openAny(Tdemuxer* d) {
  d->read_header = &headerOk;
  return 1;
}
// Throws instead of returning 0, as a parser may do on damaged data; the search has to go on to
// the next entry.
std::int32_t openThrowing(Tdemuxer*) { throw EReadError(QStringLiteral("damaged")); }
std::int32_t openTry(Tdemuxer* d) {
  char tag[4] = {};
  // A short read counts as a refusal, just like a different tag. The four bytes read also move the
  // stream's position, which the test relies on.
  if (d->stream->Read(tag, 4) != 4 || std::memcmp(tag, "TRY!", 4) != 0) return 0;
  d->read_header = &headerOk;
  return 1;
}
// A null subtype turns the stream down even though the parser opened it.
GUID nothingWanted(Tdemuxer*) { return GUID_NULL; }
GUID wanted(Tdemuxer*) { return MEDIASUBTYPE_MPEG2_TRANSPORT; }

TEST_F(AsyncReaderTest, TrialParsersRunLastAndLeaveTheStreamUsable) {
  // The two unfit parsers stand before the fitting one, so the transport stream subtype shows that
  // neither a null subtype nor an exception ends the search.
  SetAsyncTrialDemuxers({{&openAny, &nothingWanted}, {&openThrowing, &wanted}, {&openTry, &wanted}});
  TAsyncFileReader* r = loaded(withBytes(3000, {{0, "TRY!"}}));
  EXPECT_EQ(r->MediaType().subtype, MEDIASUBTYPE_MPEG2_TRANSPORT);
  std::uint8_t b[4];
  // openTry has read four bytes from the stream by now, and offset 0 must still give the start of
  // the file.
  ASSERT_EQ(static_cast<TAsyncOutputPin*>(r->GetPin(0))->SyncRead(0, 4, b), S_OK);
  EXPECT_EQ(std::memcmp(b, "TRY!", 4), 0);
  // Here openAny finds nothing it wants, openThrowing throws and openTry returns 0, so the subtype
  // stays null.
  EXPECT_EQ(loaded(withBytes(3000, {{0, "NOPE"}}))->MediaType().subtype, GUID_NULL);
  // Signatures win over trials.
  EXPECT_EQ(loaded(withBytes(3000, {{0, "OggS"}}))->MediaType().subtype, kOgg);
  // The list is set through a free function and not on one reader, so it is emptied for the tests
  // that follow.
  SetAsyncTrialDemuxers({});
}

// ParseCheckBytes takes one group off the front of the text, fills the outputs, and leaves the
// rest of the text for the next call.
TEST(ParseCheckBytes, Groups) {
  struct Case {
    QString text;
    bool valid;
    std::int64_t offset, count;
    std::vector<std::uint8_t> mask, value;
    QString rest;
  };
  // An empty mask becomes FF for each of count bytes, and a short one is filled up with FF: "F0"
  // with count 2 gives F0 FF. A short value is filled up with zeros, so 5249 with count 4 gives 52
  // 49 00 00. An unreadable pair such as "zz" counts as 0, and so does an unreadable offset. A
  // value with more pairs than count is refused, as are the counts 0 and 513 and a group with
  // missing fields.
  const Case cases[] = {
      {"0,4,,52494646", true, 0, 4, {0xFF, 0xFF, 0xFF, 0xFF}, {0x52, 0x49, 0x46, 0x46}, ""},
      {"0,4,FFFF0000,5249", true, 0, 4, {0xFF, 0xFF, 0, 0}, {0x52, 0x49, 0, 0}, ""},
      {"8,2,,4142,0,1,,00", true, 8, 2, {0xFF, 0xFF}, {0x41, 0x42}, "0,1,,00"},
      {"-4,2,F0,zz41", true, -4, 2, {0xF0, 0xFF}, {0, 0x41}, ""},
      {"x,2,,41", true, 0, 2, {0xFF, 0xFF}, {0x41, 0}, ""},
      {"0,2,FFFFFF,41", true, 0, 2, {0xFF, 0xFF}, {0x41, 0}, ""},  // extra mask pairs are ignored
      {"0,2,,414243", false, 0, 2, {}, {}, ""},
      {"0,0,,", false, 0, 0, {}, {}, ""},
      {"0,513,,", false, 0, 513, {}, {}, ""},
      {"0,4,", false, 0, 0, {}, {}, ""},
      {"", false, 0, 0, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QString text = c.text;
    // -99 appears in no case, so an output that was not written shows up in the comparison.
    std::int64_t offset = -99, count = -99;
    std::vector<std::uint8_t> value, mask;
    ASSERT_EQ(ParseCheckBytes(text, offset, count, value, mask), c.valid);
    // After a refusal the outputs are not compared, so the numbers in the invalid rows have no
    // effect.
    if (!c.valid) continue;
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(text, c.rest);
  }
}

TEST_F(AsyncReaderTest, LoadAndGetCurFile) {
  TAsyncFileReader* missing = reader();
  const QString nowhere = FDir.filePath("nowhere.avi");
  EXPECT_EQ(missing->Load(reinterpret_cast<LPCOLESTR>(nowhere.utf16()), nullptr), E_FAIL);
  EXPECT_EQ(missing->Io()->Stream(), nullptr);
  // Starting at -1 proves that Length writes the 0 itself when no file is loaded. The second
  // argument may be null here.
  LONGLONG total = -1;
  static_cast<TAsyncOutputPin*>(missing->GetPin(0))->Length(&total, nullptr);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(missing->Load(reinterpret_cast<LPCOLESTR>(FDir.path().utf16()), nullptr), E_FAIL);  // a folder

  TAsyncFileReader* r = reader();
  // The spaces and accented letters check that the name goes through Load and GetCurFile as UTF-16
  // without loss.
  const QString path = write(QStringLiteral("clip \u00e9t\u00e9.avi"), withBytes(500, {{0, "RIFF"}, {8, "AVI "}}));
  ComPtr<IFileSourceFilter> fs;
  ASSERT_EQ(r->QueryInterface(IFileSourceFilter::iid, reinterpret_cast<void**>(fs.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(fs->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
  LPOLESTR name = nullptr;
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(fs->GetCurFile(&name, &mt), S_OK);
  EXPECT_EQ(QString::fromUtf16(name), path);
  // The returned name is expected to end in two zero characters, so the character after the usual
  // terminator is checked too.
  EXPECT_EQ(name[path.size()], 0);
  EXPECT_EQ(name[path.size() + 1], 0);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Stream);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_Avi);
  // GetCurFile hands both the name and the contents of the media type over to the caller, who has
  // to free them.
  CoTaskMemFree(name);
  FreeMediaType(mt);
}

TEST_F(AsyncReaderTest, LoadWithAGivenTypeKeepsItButForcesTwoFields) {
  TAsyncFileReader* r = reader();
  // The file begins like an Ogg stream, so the MPEG audio subtype found afterwards shows that a
  // given type is used in place of detection.
  const QString path = write("given.bin", withBytes(500, {{0, "OggS"}}));
  TBCMediaType given(MEDIATYPE_Stream);
  given.subtype = MEDIASUBTYPE_MPEG1Audio;
  // Each field starts away from what detection would set. Fixed size must stay false, while
  // temporal compression must come back true and the sample size 1 instead of 77.
  given.bFixedSizeSamples = FALSE;
  given.bTemporalCompression = FALSE;
  given.lSampleSize = 77;
  ASSERT_EQ(r->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), &given), S_OK);
  EXPECT_EQ(r->MediaType().subtype, MEDIASUBTYPE_MPEG1Audio);
  EXPECT_FALSE(r->MediaType().bFixedSizeSamples);
  EXPECT_TRUE(r->MediaType().bTemporalCompression);
  EXPECT_EQ(r->MediaType().lSampleSize, 1u);
}

TEST_F(AsyncReaderTest, EachInstanceHasItsOwnClassIdAndOnePin) {
  CLSID a{}, b{};
  reader()->GetClassID(&a);
  reader()->GetClassID(&b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, GUID_NULL);
  TAsyncFileReader* r = reader();
  EXPECT_EQ(r->GetPinCount(), 1);
  EXPECT_EQ(r->GetPin(1), nullptr);
  PIN_INFO info{};
  ASSERT_EQ(r->GetPin(0)->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(QString::fromUtf16(info.achName), QStringLiteral("Output"));
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  // QueryPinInfo adds a reference to the filter it reports, and the caller has to drop it.
  info.pFilter->Release();
}

// Connects the reader's pin straight to a pulling input pin, then pulls the file through it.
class PulledReader : public AsyncReaderTest {
 protected:
  // Keeps a copy of the bytes in FData for later comparison. The null media type leaves the pins
  // to agree on one, and the last check makes sure that the input pin took IAsyncReader on the
  // way.
  void connect(const std::vector<std::uint8_t>& bytes, int cacheMiB = 0) {
    FData = bytes;
    FReader = loaded(bytes, cacheMiB);
    FSink = Held(new PullFilter);
    ASSERT_EQ(FReader->GetPin(0)->Connect(FSink->pin, nullptr), S_OK);
    ASSERT_NE(FSink->pin->reader, nullptr);
  }
  void TearDown() override {
    // FSink is null in a test that never connected. Otherwise both ends are disconnected first,
    // which makes the input pin give up its IAsyncReader reference, and the base class releases
    // the reader last.
    if (FSink) {
      FReader->GetPin(0)->Disconnect();
      FSink->pin->Disconnect();
      FSink->NonDelegatingRelease();
    }
    AsyncReaderTest::TearDown();
  }
  // The pointer is borrowed from the input pin: valid from connect() until TearDown, and not to be
  // released by the test.
  IAsyncReader* pull() { return FSink->pin->reader; }

  std::vector<std::uint8_t> FData;
  TAsyncFileReader* FReader = nullptr;
  PullFilter* FSink = nullptr;
};

TEST_F(PulledReader, ConnectionNeedsTheReaderInterfaceAndAStreamType) {
  connect(withBytes(5000, {{0, "RIFF"}, {8, "AVI "}}));
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(FReader->GetPin(0)->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.majortype, MEDIATYPE_Stream);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_Avi);
  FreeMediaType(mt);

  // A second pair of filters is used because TearDown handles only FSink; this pair is
  // disconnected and the sink released by hand below.
  auto* other = Held(new PullFilter);
  other->pin->asksForReader = false;
  TAsyncFileReader* second = loaded(withBytes(100, {{0, "OggS"}}));
  EXPECT_EQ(second->GetPin(0)->Connect(other->pin, nullptr), VFW_E_NO_TRANSPORT);
  EXPECT_FALSE(second->GetPin(0)->IsConnected());
  EXPECT_FALSE(other->pin->IsConnected());
  other->pin->asksForReader = true;
  TBCMediaType video(MEDIATYPE_Video);
  EXPECT_TRUE(FAILED(second->GetPin(0)->Connect(other->pin, &video)));
  // The same two pins connect after two refused attempts, so a refusal must leave both of them fit
  // for use.
  EXPECT_EQ(second->GetPin(0)->Connect(other->pin, nullptr), S_OK);
  second->GetPin(0)->Disconnect();
  other->pin->Disconnect();
  other->NonDelegatingRelease();
}

TEST_F(PulledReader, QueuedSamplesComeBackInOrderAndTheLastOneIsCut) {
  connect(Pattern(10000));
  // Four buffers of 4096 bytes with no wish for an alignment, which is expected to come back as 1.
  ALLOCATOR_PROPERTIES props{4, 4096, 0, 0};
  IMemAllocator* alloc = nullptr;
  ASSERT_EQ(pull()->RequestAllocator(nullptr, &props, &alloc), S_OK);
  ASSERT_NE(alloc, nullptr);
  ALLOCATOR_PROPERTIES got{};
  alloc->GetProperties(&got);
  EXPECT_EQ(got.cbAlign, 1);
  EXPECT_GE(got.cbBuffer, 4096);
  ASSERT_EQ(alloc->Commit(), S_OK);

  // The third range runs from 8192 to 12288 and so passes the end of the 10000 bytes.
  const std::int64_t starts[3] = {0, 4096, 8192};
  IMediaSample* samples[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(alloc->GetBuffer(&samples[i], nullptr, nullptr, 0), S_OK);
    // Sample times carry byte positions, each byte counting as 10000000 units: position 4096
    // becomes 40960000000.
    REFERENCE_TIME a = starts[i] * 10000000, b = (starts[i] + 4096) * 10000000;
    samples[i]->SetTime(&a, &b);
    ASSERT_EQ(pull()->Request(samples[i], DWORD_PTR(i)), S_OK);
  }
  for (int i = 0; i < 3; ++i) {
    IMediaSample* s = nullptr;
    DWORD_PTR user = 99;
    ASSERT_EQ(pull()->WaitForNext(10000, &s, &user), S_OK);
    EXPECT_EQ(s, samples[i]);
    EXPECT_EQ(user, DWORD_PTR(i));
    // Slice stops at the end of the data, so for the third sample 10000 - 8192 = 1808 bytes are
    // compared.
    EXPECT_EQ(SampleBytes(s), Slice(FData, std::size_t(starts[i]), 4096));
  }
  // The last sample reached past the end: its stop time now marks the end of the data.
  REFERENCE_TIME a = 0, b = 0;
  samples[2]->GetTime(&a, &b);
  EXPECT_EQ(b, REFERENCE_TIME(10000) * 10000000);
  EXPECT_EQ(samples[2]->GetActualDataLength(), 10000 - 8192);

  // The synchronous form, also cut at the end.
  REFERENCE_TIME c = 9000 * REFERENCE_TIME(10000000), d = 9900 * REFERENCE_TIME(10000000);
  // The range from 9000 to 9900 lies within the data, so 900 bytes are expected.
  samples[0]->SetTime(&c, &d);
  EXPECT_EQ(pull()->SyncReadAligned(samples[0]), S_OK);
  EXPECT_EQ(SampleBytes(samples[0]), Slice(FData, 9000, 900));
  // A range larger than the sample's buffer is refused rather than overrun.
  c = 0;
  // 5000 bytes are asked of a sample that was requested with 4096. Both the queued and the
  // synchronous call have to refuse before anything is read.
  d = 5000 * REFERENCE_TIME(10000000);
  samples[0]->SetTime(&c, &d);
  EXPECT_EQ(pull()->Request(samples[0], 0), E_INVALIDARG);
  EXPECT_EQ(pull()->SyncReadAligned(samples[0]), E_INVALIDARG);

  // The samples go back to the allocator before it is decommitted, and the reference from
  // RequestAllocator is dropped last.
  for (IMediaSample* s : samples) s->Release();
  alloc->Decommit();
  alloc->Release();
}

TEST_F(PulledReader, FlushThroughThePinHandsBackQueuedSamples) {
  connect(Pattern(20000));
  SamplePool pool(1000);
  // Keep the worker from running by flushing first: queueing is refused and nothing is lost.
  ASSERT_EQ(pull()->BeginFlush(), S_OK);
  IMediaSample* s = pool.Get(0, 1000);
  EXPECT_EQ(pull()->Request(s, 1), VFW_E_WRONG_STATE);
  // The variable starts out non-null, so the null found after the call must have been written by
  // WaitForNext.
  IMediaSample* back = s;
  EXPECT_EQ(pull()->WaitForNext(0, &back, nullptr), VFW_E_WRONG_STATE);
  EXPECT_EQ(back, nullptr);
  ASSERT_EQ(pull()->EndFlush(), S_OK);
  // The sample refused during the flush is queued again after it, which works because the refusal
  // left it with the test.
  ASSERT_EQ(pull()->Request(s, 1), S_OK);
  ASSERT_EQ(pull()->WaitForNext(10000, &back, nullptr), S_OK);
  EXPECT_EQ(back, s);
  // IPin's flush goes to the same engine.
  ASSERT_EQ(FReader->GetPin(0)->BeginFlush(), S_OK);
  EXPECT_EQ(pull()->Request(s, 1), VFW_E_WRONG_STATE);
  ASSERT_EQ(FReader->GetPin(0)->EndFlush(), S_OK);
  // The pool decommits its allocator when it goes out of scope, so the sample has to go back
  // first.
  s->Release();
}

TEST_F(PulledReader, RequestAllocatorPrefersTheGivenAllocator) {
  connect(Pattern(1000));
  IMemAllocator* mine = TBCMemAllocator::CreateInstance();
  ALLOCATOR_PROPERTIES props{2, 1000, 0, 0};
  IMemAllocator* got = nullptr;
  ASSERT_EQ(pull()->RequestAllocator(mine, &props, &got), S_OK);
  EXPECT_EQ(got, mine);
  // Two references are dropped: the one RequestAllocator added for its result and the one the test
  // got from CreateInstance.
  got->Release();
  mine->Release();
  EXPECT_EQ(pull()->RequestAllocator(nullptr, nullptr, &got), E_POINTER);
}

// An allocator that grants byte alignment only, whatever it is asked.
class UnalignedAllocator final : public IMemAllocator {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IMemAllocator::iid) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the stack, so Release only counts and does not delete. The count starts at
  // 1 for the test itself.
  ULONG AddRef() override { return ULONG(++refs); }
  ULONG Release() override { return ULONG(--refs); }
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* want, ALLOCATOR_PROPERTIES* got) override {
    *got = *want;
    // The call succeeds but grants less than was asked for, so a caller notices it only by looking
    // at the granted properties.
    got->cbAlign = 1;
    return S_OK;
  }
  // This method and those below are not needed, because the allocator is to be dropped after
  // SetProperties.
  HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  HRESULT Commit() override { return E_NOTIMPL; }
  HRESULT Decommit() override { return E_NOTIMPL; }
  HRESULT GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_NOTIMPL; }
  HRESULT ReleaseBuffer(IMediaSample*) override { return E_NOTIMPL; }
  std::atomic<int> refs{1};
};

TEST(AsyncOutputPin, AnAllocatorThatCannotAlignIsPassedOver) {
  HRESULT hr = S_OK;
  // A stream that demands an alignment of 512 is put straight into TAsyncReader, with no file and
  // no connected pin.
  auto* r = Held(new TAsyncReader("Zuv sector reader", nullptr, new TAsyncIo(new ControlledStream(Pattern(8192), 512)), &hr));
  IAsyncReader* pull = nullptr;
  ASSERT_EQ(r->GetPin(0)->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&pull)), S_OK);
  UnalignedAllocator preferred;
  ALLOCATOR_PROPERTIES props{2, 2048, 0, 0};
  IMemAllocator* got = nullptr;
  ASSERT_EQ(pull->RequestAllocator(&preferred, &props, &got), S_OK);
  ASSERT_NE(got, &preferred);
  ALLOCATOR_PROPERTIES actual{};
  got->GetProperties(&actual);
  EXPECT_EQ(actual.cbAlign, 512);
  // Back at 1, the count shows that the allocator that was passed over has been released again.
  EXPECT_EQ(preferred.refs.load(), 1);
  // Its samples take aligned reads: a sample's range is cut at the end rounded up to the alignment.
  ASSERT_EQ(got->Commit(), S_OK);
  IMediaSample* s = nullptr;
  ASSERT_EQ(got->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  // 7680 is 15 times 512, and 2048 bytes from there would reach 9728. The data ends at 8192,
  // itself a multiple of 512, so 8192 - 7680 = 512 bytes remain and the stop time moves to 8192.
  REFERENCE_TIME a = 7680 * REFERENCE_TIME(10000000), b = (7680 + 2048) * REFERENCE_TIME(10000000);
  s->SetTime(&a, &b);
  EXPECT_EQ(pull->SyncReadAligned(s), S_OK);
  EXPECT_EQ(s->GetActualDataLength(), 512);
  s->GetTime(&a, &b);
  EXPECT_EQ(b, 8192 * REFERENCE_TIME(10000000));
  s->Release();
  got->Decommit();
  got->Release();
  pull->Release();
  r->NonDelegatingRelease();
}

TEST_F(PulledReader, ReadsThroughTheCache) {
  connect(Pattern(300000), 1);
  std::vector<std::uint8_t> buf(70000);
  ASSERT_EQ(pull()->SyncRead(200000, 70000, buf.data()), S_OK);
  EXPECT_EQ(buf, Slice(FData, 200000, 70000));
  // 250000 + 70000 passes the end at 300000, so the read reports S_FALSE and only the first 50000
  // bytes of the buffer are compared.
  ASSERT_EQ(pull()->SyncRead(250000, 70000, buf.data()), S_FALSE);
  EXPECT_EQ(Slice(buf, 0, 50000), Slice(FData, 250000, 50000));
  EXPECT_EQ(pull()->SyncRead(0, -1, buf.data()), E_INVALIDARG);
}

}  // namespace
