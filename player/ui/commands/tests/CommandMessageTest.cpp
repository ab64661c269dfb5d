// The command message inside the process: records by pointer, speed, volume and rate queries.
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/dshow/MediaGuids.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/commands/CommandRecords.h"
#include "platform/win32/VirtualKeys.h"
#include <QKeyEvent>

namespace {

// Drives the window's CommandMessage directly: the first argument picks a command or query, the
// second carries a number or the address of a record, and the third says whether another program
// sent it. The tests set a value, ask for it back and, for the subtitle style and the DVD decoder
// switches, also read the stored options. Two tests go around the message: one fills a stream
// format record from faked decoder pins, the other sends key events to the window.
class CommandMessageTest : public PlaybackTest {
 protected:
  // False marks the sender as this process, where an address in l can be followed. Tests that play
  // another program call CommandMessage themselves with true.
  LRESULT Send(WPARAM w, LPARAM l) { return MainForm->CommandMessage(w, l, false); }
};

// A connected input pin whose connection type has the given format block.
struct TConnectedPin {
  // The filters are declared before the pins because the pins take their addresses.
  fake::Filter upFilter{QStringLiteral("up")}, downFilter{QStringLiteral("down")};
  fake::Pin out{&upFilter, PINDIR_OUTPUT, QStringLiteral("out")}, in{&downFilter, PINDIR_INPUT, QStringLiteral("in")};
  std::vector<BYTE> format;
  // The block is moved into the member first, since the pin's type points into that vector. A copy
  // of this struct would still point at the original's bytes.
  TConnectedPin(GUID formatType, GUID subtype, std::vector<BYTE> block) : format(std::move(block)) {
    out.Connect(&in, nullptr);
    in.connectionType.formattype = formatType;
    in.connectionType.subtype = subtype;
    in.connectionType.cbFormat = ULONG(format.size());
    in.connectionType.pbFormat = format.data();
  }
  // The vector owns the bytes and is destroyed before the pins, so the pin gives up its pointer
  // here.
  ~TConnectedPin() { in.connectionType.pbFormat = nullptr; }
};

template <class T>
void Put(std::vector<BYTE>& b, std::size_t at, T v) {
  // Copying bytes works at offsets that are not aligned for T. The caller keeps at + sizeof v
  // within the block.
  std::memcpy(b.data() + at, &v, sizeof v);
}

}  // namespace

TEST_F(CommandMessageTest, SubtitleStyleRecordRoundTrips) {
  TSubtitleStyleRecord in{};
  in.DrawMode = 1;
  in.RenderMode = 0;
  const QString font = QStringLiteral("나눔고딕");
  // Copies the UTF-16 units without a terminator; the zeroed record supplies it.
  std::memcpy(in.FontNameMain, font.utf16(), std::size_t(font.size()) * 2);
  in.LineNum = 33;
  in.PrimColor = 0x123456;
  in.Outline = 1;
  in.Bold = 0;
  in.Italian = 1;
  in.GBlur = 3.25;
  ASSERT_EQ(Send(0x22000E, reinterpret_cast<LPARAM>(&in)), 0);
  TSubtitleStyleRecord out{};
  // With this filler a field the query leaves unwritten cannot pass for a 0, as Bold would in a
  // zeroed record.
  std::memset(&out, 0xEE, sizeof out);
  Send(0x22000D, reinterpret_cast<LPARAM>(&out));
  EXPECT_EQ(out.DrawMode, 1);
  EXPECT_EQ(QString::fromUtf16(out.FontNameMain), font);
  EXPECT_EQ(out.LineNum, 33);
  EXPECT_EQ(out.PrimColor, 0x123456);
  EXPECT_EQ(out.Outline, 1);
  EXPECT_EQ(out.Bold, 0);
  EXPECT_EQ(out.Italian, 1);
  EXPECT_DOUBLE_EQ(out.GBlur, 3.25);
  // Also stored: a fresh load reads the same.
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(key.Integer(QStringLiteral("CaptionLineNum"), 0), 33);
    EXPECT_EQ(key.String(QStringLiteral("CaptionFontNameMain"), QString()), font);
  }
  EXPECT_EQ(Send(0x22000D, 0), 0) << "a null record does nothing";
}

// Another program chooses the subtitle language by its index; an index the subtitle does not
// have changes nothing.
TEST_F(CommandMessageTest, TheSubtitleLanguageIsChosenByIndex) {
  QTemporaryDir dir;
  const QString smi = dir.filePath(QStringLiteral("two.smi"));
  QFile f(smi);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<SAMI><HEAD><STYLE><!--\n.KRCC {Name:Korean; lang:ko-KR;}\n.ENCC {Name:English; lang:en-US;}\n--></STYLE></HEAD>"
          "<BODY><SYNC Start=1000><P Class=KRCC>하나<SYNC Start=1000><P Class=ENCC>one</BODY></SAMI>\n");
  f.close();
  ASSERT_TRUE(MainForm->ReOpenSubtitle(smi, nullptr, 0, -1, false, false));
  CaptionPutAllLang = false;
  // An argument of -1 asks for the number of languages and -2 for the index in use.
  ASSERT_EQ(Send(0x220008, -1), 2);
  EXPECT_EQ(Send(0x220009, 1), 0);
  EXPECT_EQ(Send(0x220008, -2), 1);
  // One past the last index, one below the first and one far outside. Index 1 is in use, so a fall
  // back to 0 would show.
  for (LPARAM wrong : {LPARAM(2), LPARAM(-1), LPARAM(0x41414141)}) {
    Send(0x220009, wrong);
    EXPECT_EQ(Send(0x220008, -2), 1) << wrong;
  }
  EXPECT_EQ(Send(0x220009, 0), 0);
  EXPECT_EQ(Send(0x220008, -2), 0);
}

TEST_F(CommandMessageTest, SpeedVolumeAndRateQueries) {
  // AudioPitch holds tenths of a percent: 1500 is reported as 150, and setting 80 stores 800.
  AudioPitch = 1500;
  EXPECT_EQ(Send(0x220004, 1), 150);
  EXPECT_EQ(Send(0x220004, 0), 0) << "no graph, no rate";
  Send(0x220007, 80);
  EXPECT_EQ(AudioPitch, 800);
  EXPECT_EQ(Send(0x220003, 40), 40);
  // Values outside 0 to 100 are not taken, and the reply is the volume still in force.
  for (LPARAM bad : {101, -1}) EXPECT_EQ(Send(0x220003, bad), 40);
  EXPECT_EQ(Send(0x220002, 0), 0) << "nothing open";
  EXPECT_EQ(Send(0x220000, 0), 0);
  EXPECT_EQ(Send(0x210002, 0), -1);
  EXPECT_TRUE(IsPointerCommandQuery(0x220008, 0));
  // The same query is a pointer query or not depending on its second argument: -2 is a request,
  // not an address.
  EXPECT_FALSE(IsPointerCommandQuery(0x220008, -2));
  EXPECT_EQ(MainForm->CommandMessage(0x22000D, 4096, true), 0) << "another program's number is no address";
}

// The DVD decoder override another program sets reaches the next open's graph building: 1 turns
// the six stored DVD decoder switches on, 2 and above off, 0 leaves them as they are.
TEST_F(CommandMessageTest, TheDvdDecoderOverrideActsOnTheNextOpen) {
  const QStringList switches{"UseVideoCodecDVD", "UseAudioCodecDVD", "CodecMPEG", "CodecA52", "CodecDTS", "CodecMPG2"};
  const auto stored = [&] {
    TOptionAreaKey key;
    EXPECT_TRUE(key.Open());
    QList<bool> values;
    for (const QString& name : switches) values << key.Bool(name, false);
    return values;
  };
  const struct {
    LPARAM mode;
    // Mode 0 runs from both starting values, since one alone could not tell "left as it is" from
    // "switched on" or "switched off".
    bool before, after;
  } cases[] = {{1, false, true}, {2, true, false}, {5, true, false}, {0, true, true}, {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    {
      TOptionAreaKey key;
      ASSERT_TRUE(key.Open(true));
      for (const QString& name : switches) key.WriteBool(name, c.before);
    }
    EXPECT_EQ(MainForm->CommandMessage(0x220012, c.mode, true), 0) << "from another program too";
    EXPECT_EQ(MainForm->FSession.ExternalDecoderMode, c.mode);
    ASSERT_TRUE(OpenAndWait(Fixture("mono64.mp3"), 0, false, false)) << Boxes.join(u'\n').toStdString();
    EXPECT_EQ(stored(), QList<bool>(switches.size(), c.after));
    MainForm->CloseMenuClick();
  }
}

TEST_F(CommandMessageTest, StreamFormatsOfTheDecoderInputs) {
  // The 72 bytes are the video header's fields before its bitmap header, which takes 40. That one
  // starts with its own 4-byte size, so width lies at 76 and height at 80.
  std::vector<BYTE> mpeg2(72 + 40 + 8, 0);
  Put<std::int32_t>(mpeg2, 72 + 4, 720);
  Put<std::int32_t>(mpeg2, 72 + 8, 576);
  TConnectedPin video(FORMAT_MPEG2Video, GUID{}, mpeg2);
  std::vector<BYTE> vorbis(16, 0);
  Put<std::uint16_t>(vorbis, 0, 2);
  Put<std::uint32_t>(vorbis, 4, 44100);
  Put<std::uint32_t>(vorbis, 12, 128000);
  TConnectedPin audio("{6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F}"_guid, GUID{}, vorbis);
  TStreamFormatRecord r{};
  FillStreamFormatRecord(r, &video.in, &audio.in, 0, 0);
  EXPECT_EQ(r.Video.biWidth, 720);
  EXPECT_EQ(r.Video.biHeight, 576);
  EXPECT_EQ(r.Video.biCompression, FourCC("MPG2"));
  EXPECT_EQ(r.Audio.wFormatTag, 0x674F);
  EXPECT_EQ(r.Audio.nChannels, 2);
  EXPECT_EQ(r.Audio.nSamplesPerSec, 44100u);
  // The block gives 128000 bits per second, and 128000 / 8 = 16000 bytes.
  EXPECT_EQ(r.Audio.nAvgBytesPerSec, 16000u);
  EXPECT_EQ(QString::fromUtf16(r.AudioName), QStringLiteral("ogg"));
  // What the source reports wins over the format block.
  FillStreamFormatRecord(r, &video.in, &audio.in, 192, 6);
  // The source's rate is in kilobits: 192 * 1000 / 8 = 24000.
  EXPECT_EQ(r.Audio.nAvgBytesPerSec, 24000u);
  EXPECT_EQ(r.Audio.nChannels, 6);
}

// A key runs the item whose shortcut it is: Space plays, which with nothing to play opens a file.
TEST_F(CommandMessageTest, KeysRunTheirMenuItems) {
  bool asked = false;
  // The comma expression sets the flag and answers false, so the dialog yields no file to open.
  TOpenDialog::SetHandler([&](TOpenDialog&) { return asked = true, false; });
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(MainForm, &space);
  EXPECT_TRUE(asked);
  QKeyEvent faster(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier, QStringLiteral("+"));
  // The keypad modifier makes this VK_ADD rather than the plus key of the main block.
  EXPECT_EQ(ShortCutOfKeyEvent(faster), scShift | VK_ADD);
  AudioPitch = 1000;
  QCoreApplication::sendEvent(MainForm, &faster);
  EXPECT_EQ(AudioPitch, 1050);
}
