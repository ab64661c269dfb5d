// Reading the tokenizer's SAMI tokens into the model's classes, entries and character styles.
#include <algorithm>
#include "foundation/utils/ZuvUtils.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SamiText.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/SmiClassLookup.h"

namespace {

// Open start before the first SYNC; while it stands, no text is collected and no entry is stored.
constexpr std::int64_t kNoStart = -1000000000;

// Lets a numbered class match a preferred name: "krcc1" gives "KRCC".
QString withoutDigits(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name)
    if (c < u'0' || c > u'9') out += c;
  return out.toUpper();
}

// Holds one open entry at a time. SYNC sets its start, text and style tags fill it, and the next
// SYNC, a P after text or Finish stores it in the class current at that moment. The model needs a
// class before construction, because text without a P class goes to the front one.
class TSamiReader {
 public:
  TSamiReader(TSmiAnalysis& model, std::int32_t syncPos, bool unikClass)
      : FModel(model), FClasses(model), FSyncPos(std::max(syncPos, 0)), FLyric(model.FSmiFileName == u"Lyric"),
        FCheckFace(FaceCoverageApplies()) {
    // With two classes already in the model the suffix is "_2", so KRCC is read as "KRCC_2" and
    // does not join an earlier KRCC.
    if (unikClass) FSuffix = u'_' + QString::number(model.ClassCount());
    FCurrentClass = &model.FClassList.front();
    FCurrent = FCurrentClass->SmiList.get();
  }

  void Feed(const THTMLToken& token) {
    if (!token.IsTag) text(token.Name);
    else tag(token);
  }
  void Finish() {
    // The last entry has no following SYNC to store it. A negative start, kNoStart included, is
    // skipped.
    if (FOpenStart >= 0) store();
  }

 private:
  TCaptionClassList& current() { return *FCurrentClass; }

  // Runs at each SYNC, so a B or FONT left open does not style the next entry.
  void resetStyles() {
    FBold.clear(), FItalic.clear(), FUnder.clear(), FStrike.clear(), FFonts.clear();
    FColor = CaptionColorNone;
    FFace.clear();
    FB = FI = FU = FS = -1;
  }

  // The face is a parameter so that text can ask for the test face while colour, flags and ruby
  // state stay as they are.
  TCaptionStyle* style(const QString& face) {
    TFontStyles set = 0;
    if (FB > 0) set |= fsBold;
    if (FI > 0) set |= fsItalic;
    if (FU > 0) set |= fsUnderline;
    if (FS > 0) set |= fsStrikeOut;
    return FModel.FFontStyleList.Get(face, FColor, set, FRuby);
  }

  // Text before the first SYNC is never stored: it is not collected either.
  bool synced() const { return FOpenStart != kNoStart; }
  static bool blank(const QString& s) { return QStringView(s).trimmed().isEmpty(); }

  void appendBreak() {
    if (!synced() || FPending.size() >= MaxCaptionText) return;
    FPending += QChar(13);
    // A break needs a style like any other character, or the styles would fall out of step with
    // the text.
    FPendingStyles.push_back(style(FFace));
  }

  void store() {
    qsizetype n = FPending.size();
    while (n > 0 && (FPending[n - 1] == QChar(13) || FPending[n - 1] == u' ')) --n;
    FPending.truncate(n);
    // Styles match characters one for one, so trimmed breaks and spaces take theirs with them.
    if (FPendingStyles.size() > std::size_t(n)) FPendingStyles.resize(std::size_t(n));
    // The entry is kept as long as the model: without the room its collection grew.
    if (FPending.capacity() > FPending.size()) FPending.squeeze();
    TCaptionClassList& cls = current();
    const std::int32_t start = std::int32_t(std::uint32_t(FOpenStart));
    const int k = cls.SmiList->AddObject(FPending, StartObject(start));
    // START 1000 and END 3000 with a shift of 500 become 1500 and 3500, a run time of 2000.
    // Without END it is 500 - 1500 = -1000.
    cls.SmiList->PutRunTime(k, std::int32_t(std::uint32_t(FOpenEnd - FOpenStart)));
    cls.StyList.emplace_back(FPendingStyles);
    FPending.clear();
    FPendingStyles.clear();
  }

  // Works out the new times first, then settles the open entry, and only then overwrites the open
  // times, because store still needs the old ones.
  void sync(const THTMLToken& token) {
    resetStyles();
    std::int64_t start = kNoStart, end = 0;
    bool hasStart = false;
    const auto& attrs = token.Attributes;
    for (std::size_t a = 0; a < attrs.size(); ++a) {
      // On a SUBTITLE tag each attribute is read as a clock time whatever its name, and the last
      // one wins.
      if (token.Name == u"SUBTITLE") {
        start = ReadSamiClockTime(attrs[a].Value);
        hasStart = true;
      } else if (attrs[a].Name == u"START") {
        // An empty START takes its number from the name of the next attribute, where the value
        // stands as an attribute of its own.
        const QString& v = attrs[a].Value.isEmpty() && a + 1 < attrs.size() ? attrs[a + 1].Name : attrs[a].Value;
        start = ReadSamiWholeNumber(v);
        hasStart = true;
      } else if (attrs[a].Name == u"BEGIN") {
        start = ReadSamiClockTime(attrs[a].Value);
        hasStart = true;
      } else if (attrs[a].Name == u"END") {
        end = ReadSamiWholeNumber(attrs[a].Value);
      }
    }
    start += FSyncPos;
    end += FSyncPos;
    // A SYNC without a time, or one repeating the open start, begins a millisecond later: a second
    // SYNC at 5000 becomes 5001. The test follows the shift because FOpenStart is already shifted.
    if (!hasStart || start == FOpenStart) start = FOpenStart + 1;
    bool dropped = false;
    // A blank entry shorter than 500 ms is dropped: one at 5000 goes when the next SYNC is at 5300
    // and stays when it is at 5500. FSyncSeen is false after a change of class, which keeps the
    // first blank there whatever its length.
    if (FSyncSeen && start > FOpenStart && start - FOpenStart < 500 && blank(FPending)) dropped = true;
    if (FOpenStart > kNoStart && !dropped) store();
    FPending.clear();
    FPendingStyles.clear();
    FOpenStart = start;
    FOpenEnd = end;
    FRuby = 0;
    FSyncSeen = true;
  }

  void paragraph(const THTMLToken& token) {
    // With two classes under one SYNC, the first text must be stored before the class changes, or
    // it would land in the second class. Both entries get the same start.
    if (!blank(FPending) && FOpenStart > kNoStart) store();
    if (token.Attributes.empty()) {
      appendBreak();
      return;
    }
    for (const THTMLAttribute& a : token.Attributes) {
      if (a.Name != u"CLASS") continue;
      TCaptionClassList& cls = FClasses.Find(a.Value.toUpper() + FSuffix);
      TMyWideStrings* found = cls.SmiList.get();
      if (found != FCurrent) FSyncSeen = false;
      FCurrent = found;
      FCurrentClass = &cls;
    }
  }

  // The outer value is saved, so after B, B, /B the text is still bold, and a second /B brings
  // back -1. A closing tag with nothing saved also gives -1, which is off.
  static void push(std::vector<int>& stack, int& value) {
    stack.push_back(value);
    value = 1;
  }
  static void pop(std::vector<int>& stack, int& value) {
    if (stack.empty()) {
      value = -1;
    } else {
      value = stack.back();
      stack.pop_back();
    }
  }

  void tag(const THTMLToken& token) {
    const QString& n = token.Name;
    if (n == u"SYNC" || n == u"TIME" || n == u"SUBTITLE") sync(token);
    else if (n == u"P") paragraph(token);
    else if (n == u"BR" || n == u"/BR" || n == u"/P") {
      // Breaks ahead of the entry's first character are skipped; store trims those at its end.
      if (!FPending.isEmpty()) appendBreak();
    } else if (n == u"FONT") {
      // Face and colour are saved as a pair even when the tag sets just one, so /FONT can restore
      // both.
      FFonts.emplace_back(FFace, FColor);
      for (const THTMLAttribute& a : token.Attributes) {
        if (a.Name == u"COLOR") FColor = a.Value.trimmed().isEmpty() ? CaptionColorNone : ParseSamiColor(a.Value);
        else if (a.Name == u"FACE") FFace = a.Value;
      }
    } else if (n == u"/FONT") {
      if (FFonts.empty()) {
        FColor = CaptionColorNone;
      } else {
        FFace = FFonts.back().first;
        FColor = FFonts.back().second;
        FFonts.pop_back();
      }
    } else if (n == u"B") push(FBold, FB);
    else if (n == u"I") push(FItalic, FI);
    else if (n == u"U") push(FUnder, FU);
    else if (n == u"STRIKE") push(FStrike, FS);
    else if (n == u"/B") pop(FBold, FB);
    else if (n == u"/I") pop(FItalic, FI);
    else if (n == u"/U") pop(FUnder, FU);
    else if (n == u"/STRIKE") pop(FStrike, FS);
    else if (n == u"RUBY" || n == u"RB") FRuby = 1;
    else if (n == u"RT") {
      // The ruby state goes from 0 to 1 for the base and 2 for the RT text. An RT with no RUBY or
      // RB before it stays at 0.
      if (FRuby == 1) FRuby = 2;
    } else if (n == u"/RUBY" || n == u"/RT") {
      FRuby = 0;
      FInRP = false;
    } else if (n == u"RP") FInRP = true;
    else if (n == u"/RP") FInRP = false;
  }

  void text(QString run) {
    if (FInRP || !synced()) return;
    if (!FLyric && FPending.isEmpty()) {
      qsizetype lead = 0;
      while (lead < run.size() && run[lead] == u' ') ++lead;
      // A run made of spaces only is left whole here.
      if (lead < run.size()) run.remove(0, lead);
    }
    // An entry keeps as much text as the tokenizer keeps of one run.
    if (FPending.size() + run.size() > MaxCaptionText) run.truncate(std::max<qsizetype>(0, MaxCaptionText - FPending.size()));
    if (run.isEmpty()) return;
    TCaptionStyle* own = style(FFace);
    const bool check = FCheckFace && !faceShowsAll(run);
    if (!check) {
      FPendingStyles.insert(FPendingStyles.end(), std::size_t(run.size()), own);
    } else {
      // In a mixed run only the characters the face lacks get the test face; their neighbours keep
      // the face in force.
      TCaptionStyle* test = style(CaptionTestFontName);
      for (QChar c : run) FPendingStyles.push_back(FaceShowsChar(FFace, c) ? own : test);
    }
    // The run is moved from, so this must come after the styles have read its length and
    // characters.
    if (FPending.isEmpty()) FPending = std::move(run);
    else FPending += run;
  }

  // The face test passes every character of a plain ASCII or Hangul run.
  bool faceShowsAll(const QString& run) const {
    for (QChar c : run)
      if (!FaceShowsChar(FFace, c)) return false;
    return true;
  }

  TSmiAnalysis& FModel;
  TSmiClassLookup FClasses;
  TCaptionClassList* FCurrentClass = nullptr;  // the class of FCurrent
  const std::int32_t FSyncPos;
  const bool FLyric;
  const bool FCheckFace;
  QString FSuffix;
  TMyWideStrings* FCurrent = nullptr;
  // Text and styles of the open entry, equal in length between tokens.
  QString FPending;
  TCaptionStyleList FPendingStyles;
  std::int64_t FOpenStart = kNoStart, FOpenEnd = 0;
  QString FFace;
  TColor FColor = CaptionColorNone;
  int FB = -1, FI = -1, FU = -1, FS = -1;
  std::vector<int> FBold, FItalic, FUnder, FStrike;
  std::vector<std::pair<QString, TColor>> FFonts;
  std::int32_t FRuby = 0;
  bool FInRP = false;
  // True once a SYNC has come since the class last changed.
  bool FSyncSeen = false;
};

}  // namespace

void TSmiAnalysis::Analysis(bool IsClear, std::int32_t SyncPos, bool UnikClass, bool ForceUnusedClear) {
  Analysis(IsClear, SyncPos, UnikClass, ForceUnusedClear, [this](const THTMLTokenSink& sink) {
    for (THTMLToken& token : FHTMLParser->parsed) sink(token);
  });
}

// The reader takes pointers to the classes when it is built. Clearing and adding the first class
// therefore come before it, and erasing and sorting, which move classes, come after Finish.
void TSmiAnalysis::Analysis(bool IsClear, std::int32_t SyncPos, bool UnikClass, bool ForceUnusedClear,
                            const TSamiTokenSource& tokens) {
  if (FCaptionMode != 0) return;
  if (IsClear) {
    for (TCaptionClassList& c : FClassList) {
      c.SmiList->Clear();
      c.StyList.clear();
      c.SyncTime = 0;
    }
  }
  if (FClassList.empty()) FClassList.push_back(newClass(QString()));

  TSamiReader reader(*this, SyncPos, UnikClass);
  tokens([&reader](THTMLToken& token) { reader.Feed(token); });
  reader.Finish();

  if (ForceUnusedClear) {
    // Goes from the back, so an erase does not shift the indexes still to be checked.
    for (int j = ClassCount() - 1; j >= 0; --j)
      if (FClassList[std::size_t(j)].SmiList->GetCount() == 0) FClassList.erase(FClassList.begin() + j);
  }
  if (FClassIndex >= ClassCount()) FClassIndex = -1;
  FDefaultIndex = -1;

  // Preferred classes sort ahead of the others. With KRCC and ENCC preferred, the classes ENCC,
  // KRCC, FRCC get levels 100, 1 and 10002, and the order becomes KRCC, ENCC, FRCC.
  for (int j = 0; j < ClassCount(); ++j) FClassList[std::size_t(j)].Level = 10000 + j;
  for (int k = 0; k < FDefClassList.size(); ++k)
    for (int j = 0; j < ClassCount(); ++j)
      if (withoutDigits(FClassList[std::size_t(j)].ClassName) == FDefClassList[k])
        FClassList[std::size_t(j)].Level = k * 100 + j;
  std::stable_sort(FClassList.begin(), FClassList.end(),
                   [](const TCaptionClassList& a, const TCaptionClassList& b) { return a.Level < b.Level; });

  // The default is the first class matching the earliest preferred name that has a match. Failing
  // that it is the class with the most entries, the first one on a tie, or class 0 when nothing
  // was counted, as with no preferred names.
  int most = -1, mostCount = 0;
  for (const QString& preferred : std::as_const(FDefClassList)) {
    if (FDefaultIndex >= 0) break;
    for (int j = 0; j < ClassCount(); ++j) {
      const int count = FClassList[std::size_t(j)].SmiList->GetCount();
      if (count > mostCount) {
        most = j;
        mostCount = count;
      }
      if (FDefaultIndex < 0 && withoutDigits(FClassList[std::size_t(j)].ClassName) == preferred) FDefaultIndex = j;
    }
  }
  const QString firstName = FDefClassList.isEmpty() ? QStringLiteral("KRCC") : FDefClassList.first();
  for (TCaptionClassList& c : FClassList) {
    if (c.ClassName.isEmpty()) c.ClassName = firstName;
    // Entries stand in reading order, which need not be time order, for example when a second text
    // adds to a class kept from the first.
    if (c.SmiList->GetCount() >= 2) SortClassEntries(c);
  }
  if (FDefaultIndex < 0) FDefaultIndex = most < 0 ? 0 : most;
}

// Called before Analysis when loading, so the declared classes are there to be filled, and those
// left empty can be dropped. The search stops after 50 lines even without a closing tag, and a
// later colour replaces an earlier one.
void TSmiAnalysis::ReadStyleBlock(const TTextLines& lines) {
  bool inBlock = false;
  const int n = std::min<int>(50, int(lines.size()));
  for (int i = 0; i < n; ++i) {
    const QString& raw = lines[i];
    if (!inBlock) {
      if (!raw.contains(QStringView(u"<STYLE"), Qt::CaseInsensitive)) continue;
      inBlock = true;
    } else if (raw.contains(QStringView(u"</STYLE"), Qt::CaseInsensitive)) {
      break;
    }
    const qsizetype colour = raw.indexOf(QStringView(u"COLOR:"), 0, Qt::CaseInsensitive);
    if (colour >= 0) {
      QString value;
      if (StrScanFormat(raw.mid(colour).toUpper(), QStringLiteral("COLOR:%s;"), {&value}) == 1)
        FBaseColor = ParseSamiColor(value);
    }
    const QString line = raw.trimmed();
    if (line.startsWith(u'.') && line.contains(u' ')) {
      // In ".KRCC {" the first space is at index 5, so the four characters after the dot give
      // "KRCC".
      const QString name = line.mid(1, line.indexOf(u' ') - 1).toUpper();
      if (IndexOfClass(name) < 0) ExpandClass(name, false);
    }
  }
}
