/*
 * Stands in for a DVD drive, a TV tuner card and its crossbar, so that player code can be driven
 * through the real COM interfaces without hardware. The navigator turns most commands into short
 * texts in a list and answers queries from public fields that a test sets beforehand. Its commands
 * mostly leave those fields alone, so selecting a stream or angle does not change what is reported
 * as current. The tuner does keep what it is told and gives it back, while the crossbar records
 * routes but reports a fixed routing.
 */
#pragma once
// A recording DVD navigator, TV tuner and crossbar for the DVD, TV and menu tests.
#include <QStringList>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/com/Persist.h"
#include "platform/dshow/DvdInterfaces.h"
#include "platform/dshow/TunerInterfaces.h"

// A state object whose saved form is its text.
class TFakeDvdState final : public TComObject<TBCUnknown, IDvdState, IPersistStream> {
 public:
  HRESULT GetDiscID(ULONGLONG* id) override {
    *id = Disc;
    return S_OK;
  }
  HRESULT GetClassID(CLSID* c) override {
    *c = GUID{};
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  // One read of at most 64 bytes, so a longer text comes back cut. The byte count is passed on
  // explicitly, as the buffer need not end in a zero when it is full.
  HRESULT Load(IStream* s) override {
    char buffer[64] = {};
    ULONG read = 0;
    s->Read(buffer, sizeof buffer, &read);
    Text = QByteArray(buffer, int(read));
    return S_OK;
  }
  // Writes the bare bytes with no length or terminator, so Load finds the end of the text only by
  // the end of the stream.
  HRESULT Save(IStream* s, BOOL) override { return s->Write(Text.constData(), ULONG(Text.size()), nullptr); }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = ULONGLONG(Text.size());
    return S_OK;
  }
  ULONGLONG Disc = 0x0123456789ABCDEFull;
  QByteArray Text;
};

// Control and info sit on one object, so a command and a later query meet in the same fields.
class TFakeNavigator final : public TComObject<TBCUnknown, IDvdControl2, IDvdInfo2> {
 public:
  // Accepted without an entry in Calls, so a test comparing the whole list must not expect one;
  // the same holds for SetOption.
  HRESULT SetDVDDirectory(LPCWSTR) override { return S_OK; }
  HRESULT SetOption(DVD_OPTION_FLAG, BOOL) override { return S_OK; }
  HRESULT PlayPrevChapter(DWORD f, IDvdCmd**) override { return log(QStringLiteral("prev %1").arg(f)); }
  HRESULT PlayNextChapter(DWORD f, IDvdCmd**) override { return log(QStringLiteral("next %1").arg(f)); }
  HRESULT ShowMenu(DVD_MENU_ID m, DWORD f, IDvdCmd**) override { return log(QStringLiteral("menu %1 %2").arg(m).arg(f)); }
  HRESULT Resume(DWORD f, IDvdCmd**) override { return log(QStringLiteral("resume %1").arg(f)); }
  // The speed is written in its shortest form, 2.0 as "fwd 2" and 0.5 as "fwd 0.5". The flags are
  // left out of the text, unlike in the chapter and menu commands.
  HRESULT PlayForwards(double s, DWORD, IDvdCmd**) override { return log(QStringLiteral("fwd %1").arg(s)); }
  HRESULT PlayBackwards(double s, DWORD, IDvdCmd**) override { return log(QStringLiteral("back %1").arg(s)); }
  // One of the few commands with a lasting effect: GetCurrentSubpicture reports the inverted flag
  // afterwards.
  HRESULT SetSubpictureState(BOOL on, DWORD, IDvdCmd**) override {
    SubDisabled = !on;
    return log(QStringLiteral("sub %1").arg(on));
  }
  HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON d) override { return log(QStringLiteral("select %1").arg(d)); }
  HRESULT ActivateButton() override { return log(QStringLiteral("activate")); }
  // The cast is unchecked, so the state passed in must be a TFakeDvdState, such as the one
  // GetState hands out.
  HRESULT SetState(IDvdState* s, DWORD, IDvdCmd**) override {
    return log(QStringLiteral("setstate ") + QString::fromLatin1(static_cast<TFakeDvdState*>(s)->Text));
  }
  HRESULT GetDVDDirectory(LPWSTR, ULONG, ULONG*) override { return E_FAIL; }
  HRESULT GetCurrentButton(ULONG* available, ULONG* current) override {
    *available = Buttons;
    *current = Button;
    return S_OK;
  }
  HRESULT GetCurrentSubpicture(ULONG* available, ULONG* current, BOOL* disabled) override {
    *available = Subpictures, *current = 0, *disabled = SubDisabled;
    return S_OK;
  }
  // The added reference belongs to the caller, who releases it. State must be set before this is
  // called, and each caller gets the same object, not a snapshot.
  HRESULT GetState(IDvdState** s) override {
    State->AddRef();
    *s = static_cast<IDvdState*>(State.Get());
    return S_OK;
  }
  HRESULT GetCurrentAudio(ULONG* available, ULONG* current) override {
    *available = Audios, *current = 0;
    return S_OK;
  }
  // The stream number goes into the language extension, so entries for different streams can be
  // told apart. Fields not assigned here keep what the caller put in them.
  HRESULT GetAudioAttributes(ULONG stream, DVD_AudioAttributes* a) override {
    a->AudioFormat = stream == 0 ? 0 : 6;
    a->bNumberOfChannels = 6;
    a->LanguageExtension = int(stream);
    a->dwFrequency = 48000;
    a->bQuantization = 16;
    return S_OK;
  }
  // Numbers are not padded: 0 h 5 min 7 s, frame 0 with flags 1 gives "time 0:5:7.0 1".
  HRESULT PlayAtTime(DVD_HMSF_TIMECODE* t, DWORD f, IDvdCmd**) override {
    return log(QStringLiteral("time %1:%2:%3.%4 %5").arg(t->bHours).arg(t->bMinutes).arg(t->bSeconds).arg(t->bFrames).arg(f));
  }
  HRESULT ActivateAtPosition(POINT p) override { return log(QStringLiteral("activate at %1,%2").arg(p.x).arg(p.y)); }
  // Logged like the others, but answers S_FALSE, which still passes SUCCEEDED; only a comparison
  // with S_OK tells it apart.
  HRESULT SelectAtPosition(POINT p) override {
    log(QStringLiteral("select at %1,%2").arg(p.x).arg(p.y));
    return S_FALSE;
  }
  HRESULT SelectAudioStream(ULONG s, DWORD, IDvdCmd**) override { return log(QStringLiteral("audio %1").arg(s)); }
  HRESULT SelectSubpictureStream(ULONG s, DWORD, IDvdCmd**) override { return log(QStringLiteral("subpicture %1").arg(s)); }
  HRESULT SelectAngle(ULONG a, DWORD, IDvdCmd**) override { return log(QStringLiteral("angle %1").arg(a)); }
  HRESULT PlayChapterInTitle(ULONG t, ULONG c, DWORD, IDvdCmd**) override {
    return log(QStringLiteral("chapter %1 %2").arg(t).arg(c));
  }
  // The language id appears in decimal, so 0x0412 is logged as "menu language 1042".
  HRESULT SelectDefaultMenuLanguage(LCID l) override { return log(QStringLiteral("menu language %1").arg(l)); }
  HRESULT SelectDefaultAudioLanguage(LCID l, int) override { return log(QStringLiteral("audio language %1").arg(l)); }
  HRESULT SelectDefaultSubpictureLanguage(LCID l, int) override { return log(QStringLiteral("subpicture language %1").arg(l)); }
  HRESULT GetCurrentAngle(ULONG* available, ULONG* current) override {
    *available = Angles, *current = 1;
    return S_OK;
  }
  HRESULT GetNumberOfTitles(ULONG* titles) override {
    *titles = ULONG(Chapters.size());
    return S_OK;
  }
  // Titles count from 1. With Chapters {3, 5}, title 2 gives 5, while titles 0 and 3 fail and
  // leave the output unwritten. Testing for 0 first keeps the unsigned subtraction from wrapping.
  HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) override {
    if (title < 1 || title > Chapters.size()) return E_INVALIDARG;
    *chapters = Chapters[title - 1];
    return S_OK;
  }
  HRESULT GetAudioLanguage(ULONG, LCID* language) override {
    *language = 0x0409;
    return S_OK;
  }
  HRESULT GetSubpictureLanguage(ULONG, LCID* language) override {
    *language = 0x0412;
    return S_OK;
  }
  HRESULT GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* a) override {
    a->LanguageExtension = stream == 0 ? 0 : 9;
    return S_OK;
  }
  HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* t, ULONG* flags) override {
    *t = TotalTime;
    *flags = DVD_TC_FLAG_25fps;
    return S_OK;
  }
  HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* a) override {
    *a = Video;
    return S_OK;
  }
  DVD_HMSF_TIMECODE TotalTime;
  DVD_VideoAttributes Video;
  // Returns S_OK so that a command can log and answer in one statement.
  HRESULT log(const QString& call) {
    Calls << call;
    return S_OK;
  }
  // In order of arrival and not emptied here; a test that wants only later calls clears it itself.
  QStringList Calls;
  BOOL SubDisabled = FALSE;
  ULONG Angles = 1, Buttons = 1, Button = 0, Audios = 1, Subpictures = 1;
  std::vector<ULONG> Chapters;
  ComPtr<TFakeDvdState> State;
};

class TFakeTuner final : public TComObject<TBCUnknown, IAMTVTuner> {
 public:
  // Both limits are inclusive: by default 2 and 13 are accepted, and 14 is refused with the old
  // channel kept. A scan can thus meet a failure at the edge.
  HRESULT put_Channel(long c, long, long) override {
    if (c < Low || c > High) return E_INVALIDARG;
    Channel = c;
    return S_OK;
  }
  HRESULT get_Channel(long* c, long* v, long* a) override {
    *c = Channel, *v = -1, *a = -1;
    return S_OK;
  }
  HRESULT ChannelMinMax(long* low, long* high) override {
    *low = Low, *high = High;
    return S_OK;
  }
  // Channels divisible by 3 carry a signal, so a scan over the default range finds 3, 6, 9 and 12,
  // and the starting channel 5 has none. The result code and the strength agree.
  HRESULT SignalPresent(long* strength) override {
    *strength = Channel % 3 == 0 ? 1 : 0;
    return *strength ? S_OK : S_FALSE;
  }
  // The input index is ignored; one type serves for all inputs.
  HRESULT put_InputType(long, TunerInputType t) override {
    Input = t;
    return S_OK;
  }
  HRESULT get_InputType(long, TunerInputType* t) override {
    *t = Input;
    return S_OK;
  }
  HRESULT GetAvailableModes(long* modes) override {
    *modes = Modes;
    return S_OK;
  }
  HRESULT put_Mode(long mode) override {
    Mode = mode;
    return S_OK;
  }
  HRESULT get_Mode(long* mode) override {
    *mode = Mode;
    return S_OK;
  }
  HRESULT get_NumInputConnections(long* inputs) override {
    *inputs = Inputs;
    return S_OK;
  }
  HRESULT put_ConnectInput(long index) override {
    Connected = index;
    return S_OK;
  }
  HRESULT get_ConnectInput(long* index) override {
    *index = Connected;
    return S_OK;
  }
  long Channel = 5, Low = 2, High = 13, Modes = 1, Mode = 1, Inputs = 1, Connected = 0;
  TunerInputType Input = TunerInputCable;
};

// Output 0 (video) routed to input 1, an S-Video jack; output 1 (audio) to input 2, a line in.
class TFakeCrossbar final : public TComObject<TBCUnknown, IAMCrossbar> {
 public:
  // Fixed counts that match the default type lists below; changing the lists does not change them.
  HRESULT get_PinCounts(long* outputs, long* inputs) override {
    *outputs = 2, *inputs = 3;
    return S_OK;
  }
  // Video output 0 takes inputs 0 and 1, audio output 1 only input 2. A refusal is S_FALSE, a
  // success code, so callers must compare with S_OK.
  HRESULT CanRoute(long out, long in) override { return (out == 0 && in < 2) || (out == 1 && in == 2) ? S_OK : S_FALSE; }
  // Records the request without consulting CanRoute, and get_IsRoutedTo keeps its fixed answer, so
  // tests check Routes.
  HRESULT Route(long out, long in) override {
    Routes.push_back({out, in});
    return S_OK;
  }
  std::vector<std::pair<long, long>> Routes;
  HRESULT get_IsRoutedTo(long out, long* in) override {
    *in = out == 0 ? 1 : 2;
    return S_OK;
  }
  // The size is cast to signed so that a negative index is compared as negative and refused. Input
  // 2 yields 0x1001, output 2 is out of range.
  HRESULT get_CrossbarPinInfo(BOOL input, long index, long* related, long* type) override {
    const std::vector<long>& types = input ? InputTypes : OutputTypes;
    if (index < 0 || index >= long(types.size())) return E_INVALIDARG;
    *related = 0;
    *type = types[std::size_t(index)];
    return S_OK;
  }
  std::vector<long> OutputTypes{2, 3}, InputTypes{2, 3, 0x1001};
};
