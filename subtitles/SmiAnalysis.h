#pragma once
// The subtitle model: language classes of timed caption entries with a style for each character,
// filled from SAMI text, asked for the caption current at a media time, stepped entry by entry.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include "foundation/misc/ZuvMisc.h"
#include "foundation/strings/MyWideStrings.h"
#include "platform/com/Unknown.h"
#include "platform/dshow/BCSync.h"
#include "subtitles/CaptionStylePool.h"
#include "subtitles/CaptionStyleRuns.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SubStream.h"
#include "subtitles/picture/StretchSubImage.h"
#include "subtitles/picture/VobSubImage.h"
#include "subtitles/picture/VobSubIndexLines.h"
#include "subtitles/picture/XSubImage.h"


// One language class: entries (text, start in the object slot, duration as the run time) and
// the style list of each entry.
struct TCaptionClassList {
  QString ClassName;
  std::unique_ptr<TMyWideStrings> SmiList;
  std::vector<TCaptionStyleRuns> StyList;
  std::int32_t SyncTime = 0;
  std::int32_t Level = 0;
};

// One entry index per class.
using TSmiArrayOfInt = std::vector<std::int32_t>;

// The frame rate the subtitle engine assumes; never changed.
constexpr double SubtitleFrameRate = 25.0;
// Colour of a character without a colour of its own.
constexpr TColor CaptionColorNone = 0x1FFFFFFF;
// Face of characters that the face in force cannot show.
inline const QString CaptionTestFontName = QStringLiteral("__*Test*_Font__Caption__");

// Entry start times live in the object slot as 32-bit integers.
inline std::int32_t EntryStart(const TMyWideStrings& list, int k) {
  return std::int32_t(reinterpret_cast<std::intptr_t>(list.GetObj(k)));
}
inline TObjectRef StartObject(std::int32_t ms) { return reinterpret_cast<TObjectRef>(std::intptr_t(ms)); }

class TSmiAnalysis {
 public:
  explicit TSmiAnalysis(TBCCritSec* SubLock);
  virtual ~TSmiAnalysis();
  TSmiAnalysis(const TSmiAnalysis&) = delete;
  TSmiAnalysis& operator=(const TSmiAnalysis&) = delete;

  void Clear();

  // Classes.
  int ClassCount() const { return int(FClassList.size()); }
  void SetClassIndex(int value);
  QString GetClassNames(int index) const;
  void SetDefaultClass(const QString& cls);
  bool MakeDefaultClass();
  int IndexOfClass(const QString& classname);
  int ExpandClass(const QString& classname, bool added);
  // Removes every class of that name (without case); nothing calls it in the player.
  void DeleteClass(const QString& classname);

  // Lookup and stepping.
  void GetCurrentInfoSub(int idx, int exp, std::int64_t mediatime, bool total_smi, QString& CaptionText,
                         TCaptionStyleList& CaptionStyle, TSmiArrayOfInt& CaptionNormalIndex,
                         TSmiArrayOfInt& CaptionForceIndex, TSmiAnalysis*& Img);
  void GetCurrentInfo(std::int64_t mediatime, bool total_smi, QString& CaptionText, TCaptionStyleList& CaptionStyle,
                      TSmiArrayOfInt& CaptionNormalIndex, TSmiArrayOfInt& CaptionForceIndex, TSmiAnalysis*& Img);
  std::int32_t GetNextTime(TSmiArrayOfInt& nowindex, bool Force);
  std::int32_t GetPrevTime(TSmiArrayOfInt& nowindex);
  std::int32_t GetCurrentTime(const TSmiArrayOfInt& nowindex);

  // Editing.
  void SortObject();
  void RemoveForceExistPos(int index, std::int32_t pp);

  // Reading SAMI tokens into the model: the tokenizer's list, or each token a source hands on.
  void Analysis(bool IsClear, std::int32_t SyncPos, bool UnikClass, bool ForceUnusedClear);
  using TSamiTokenSource = std::function<void(const THTMLTokenSink&)>;
  void Analysis(bool IsClear, std::int32_t SyncPos, bool UnikClass, bool ForceUnusedClear, const TSamiTokenSource& tokens);
  // The colours and classes of the style block among the first lines.
  void ReadStyleBlock(const TTextLines& lines);

  // Loading.
  bool LoadSmiFile(const QString& SmiFileName, bool AutoAddBr, std::int32_t ms, bool reset, bool uni_class,
                   bool only_exist);
  bool LoadSmiFileSub(const QString& SmiFileName, bool AutoAddBr, const QString& capcls, bool reset, std::int32_t ms,
                      bool uni_class);
  bool LoadSmiFileMem(const QString& urldata, const QString& SmiFileName, bool AutoAddBr, const QString& capcls,
                      bool Reset, std::int32_t ms, bool uni_class);
  // Picture subtitles: a VobSub set (any of its files); Delay > 0 appends a part shifted by it.
  bool LoadVobSub(const QString& FileName, std::int32_t Delay);
  void ReadIdx(bool BuildClasses, std::int32_t Delay, std::int64_t BaseOffset);
  // Embedded picture streams: the codec header's index lines, then one sample at a time.
  void OpenCustomVobStream(const QString& ClassName, const QString& StreamHead);
  void OpenCustomXSubStream(const QString& ClassName, const QString& StreamHead);
  void AddVobStream(const void* Stream, int len, std::int32_t sms, std::int32_t ems);

  // Text formats converted to SAMI lines (Dst is emptied first); true when Dst holds a line.
  bool ConvertMicroDVD(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertBracedHMS(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertSubRip(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertSetTimeStart(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertSubViewer(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertTMPlayer(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertLRC(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool ConvertTagBlocks(const TTextLines& Src, TTextLines& Dst, const QString& capcls);
  bool LoadAssStyle(const TTextLines& Src, TTextLines& Dst, const QString& capcls, int asstype);

  // The class name converters write: capcls, else the first preferred name.
  QString ConverterClassName(const QString& capcls) const;

  // Picture subtitles: a sync line's picture decoded into FImfRect (its size) at FOrgRect (its
  // place in the FSizeWidth x FSizeHeight reference frame), then drawn into 32-bit bits of
  // width x height (pitch in bytes; a negative height: rows bottom first) over rect. DecodeSub
  // is true when a picture is present.
  virtual bool DecodeSub(const QString& line);
  virtual void BltSub(std::uint32_t* bits, int width, const RECT& rect, int pitch, int height);
  // The outside subtitle library (caption mode 2): loads through it, and the caption style
  // handed to it before it draws.
  void BindSubtitleLibrary();
  bool LoadExternalSubByFile(const QString& SmiFileName, int charset);
  bool LoadExternalSubByMem(int _type, const char* mem, int len, const QString& name, int charset);
  bool LoadExternalSubCreate(int _type, int charset, const AM_MEDIA_TYPE& aMT);
  bool IsExternalFile(const QString& gext, const QString& filename);
  virtual void SetExternalStyle(const struct TExternalCaptionStyle& style);
  // The library's subtitle object as its stream interface, nil without (not referenced).
  ISubStream* SubStream() const;
  RECT FImfRect{0, 0, 0, 0}, FOrgRect{0, 0, 0, 0};
  // The outside library's subtitle object (caption mode 2), nil without.
  IUnknown* FSubStream = nullptr;

  // Fields, as the rest of the player reads and writes them.
  TCaptionStylePool FFontStyleList;
  TBCCritSec* FSubLock;
  bool FIsCustomVob = false;
  bool FIsXSub = false;
  std::int32_t FSmiType = 0;
  QString FInitString;
  std::deque<TCaptionClassList> FClassList;  // a deque: a class stays where it is when one is added at either end
  std::int32_t FDefaultIndex = -1;
  std::int32_t FClassIndex = -1;
  QString FSmiFileName;
  std::unique_ptr<THTMLParser> FHTMLParser;
  std::int32_t FCaptionMode = 0;
  std::int32_t FSizeWidth = 0, FSizeHeight = 0;
  TColor FBaseColor = 0;
  bool FUseParamFix = true;
  std::int32_t FParamFixVal = 2;
  QStringList FDefClassList;
  bool FUseAutoStop = true;
  std::int32_t FAutoStopTime = 1000;
  QString FOldClsString;
  std::int32_t FOldAlign = -1, FOldPos = -1;
  bool FHalfSubImage = false;
  QStringList FIdxList;

  // Picture subtitles: the packet data (nil until needed), palette and custom colours, the
  // display time of the last decoded picture and the two decoders.
  std::unique_ptr<std::vector<std::uint8_t>> FStream;
  // For a VobSub set read from its files: where in FStream the unit an entry's file position
  // names lies (only the units the index names are read), and the end of the positions named so
  // far, from which a later part's positions count. Empty for embedded streams, whose entries
  // name their place in FStream itself.
  QHash<std::int64_t, std::int64_t> FUnitPlaces;
  std::int64_t FUnitPositionEnd = 0;
  TSubPalette FOrgColor = DefaultSubPalette();
  std::array<std::uint32_t, 4> FCusColor{};
  bool FCustomColorOn = false;
  std::int32_t FTriDX = 0;
  std::int32_t FSubDelay = 0;
  std::unique_ptr<TVobSubImage> FVobSubImage;
  std::unique_ptr<TXSubImage> FXSubImage;

  // The outside library and what was last handed to it.
  HMODULE FSubDLL = nullptr;
  std::int32_t FExternalType = 0;
  std::int32_t FExternalSubKind = 0;
  QStringList FExternalExtList;
  QString FOldExternalString;
  TOpenSubtitleByFile OpenSubtitleByFile = nullptr;
  TOpenSubtitleByMem OpenSubtitleByMem = nullptr;
  TAddSubtitle AddSubtitle = nullptr;
  TGetSubCount GetSubCount = nullptr;
  TGetSubText GetSubText = nullptr;
  TApplySubStyle ApplySubStyle = nullptr;
  TGetSubKind GetSubKind = nullptr;
  TNewSubtitle NewSubtitle = nullptr;

 private:
  void openCustomStream(const QString& ClassName, const QString& StreamHead);
  void addExternalSample(const void* Stream, int len, std::int32_t sms, std::int32_t ems);
  void releaseSubtitleLibrary();
  bool openedExternal(bool allStreams);
  void externalLookup(std::int64_t mediatime, QString& CaptionText, TCaptionStyleList& CaptionStyle,
                      TSmiArrayOfInt& CaptionNormalIndex, TSmiArrayOfInt& CaptionForceIndex, TSmiAnalysis*& Img);
  struct TExternalStyleArgs {
    RECT margin{0, 0, 0, 0};
    QString font;
    int align = 0, pos = 0, ow = 0, sd = 0, col1 = 0, col2 = 0, col3 = 0, alp1 = 0, alp2 = 0, alp3 = 0, charset = 0,
        fontsize = 0, videowidth = 0, fsx = 0, fsy = 0, fsp = 0;
    bool fw = false, fi = false, fu = false, fs = false, fb = false, force = false;
    bool operator==(const TExternalStyleArgs& o) const;
  } FOldStyle;
  int shownClass(int exp) const;
  // The palette a VobSub load starts from: its IFO file's when it had one.
  TSubPalette FBasePalette = DefaultSubPalette();
  TStretchScratch FStretchScratch;
  TCaptionClassList newClass(const QString& name) const;
};

// Start of entry I minus start of entry J.
int CompareEntryStart(const TMyWideStrings& List, int I, int J);

// Sorts entries (with their style lists) by start time, then text without case.
void SortClassEntries(TCaptionClassList& cls);

// True when a character's low byte is 8 or less, or 254 or more.
bool ContainsBinaryChars(const QString& text);
