#pragma once
// Playlist-like sources as playlist entries: shell links, ZIP archives, PLS and VUV, M3U and
// M3U8, RAM, CUE sheets and the ASX family with ".URL" shortcuts. Entries go into the playlist at
// a running position, the playlist file's own entry goes, and the first entry is what to play.
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "platform/vcl/Encoding.h"
#include "player/ui/playback/UrlProbeThread.h"

class TPlayListForm;

// What an http or https source turned out to be: the final address, the kind (an extension),
// its text when it is a text document, and what the probe learnt about the stream.
struct TUrlProbeResult {
  QString Url;
  QString Ext;
  QString Text;
  TUrlProbeFlags Flags;
};
using TUrlProbe = std::function<bool(const QString& url, const QString& ext, TUrlProbeResult& result)>;

class TPlayListParser {
 public:
  explicit TPlayListParser(TPlayListForm* form) : FForm(form) {}

  // True when the source gave at least one entry (for a shell link: when its target was read);
  // s becomes the entry to play.
  bool ParserPlayList(int& index, QString& s, QString& OldFileName, QString ext);

  // Probes http and https sources; by default the probe thread. A parse that starts while a
  // probe runs cancels that probe.
  TUrlProbe Probe;
  // Where the probe's thread hands the rest of a parse, to run on the window's thread: the parse
  // then takes the address at once, and its entries come when the address has answered (an
  // address that is no list is added as itself). Without it the parse waits for its probe (a
  // tool with no window).
  std::function<void(std::function<void()>)> Post;
  // Set by an open for its own parses, whose probe ran ahead: they start none of their own.
  bool AheadOnly = false;
  // The last probe's findings, for the window's stream flags (Ran: the source was probed).
  struct TLastProbe {
    bool Ran = false;
    QString Ext;
    TUrlProbeFlags Flags;
  } LastProbe;

  // The address a saved copy of a remote list came from, for the next parse only: the copy's
  // entries resolve against it as the remote list's would.
  QString ListOrigin;

  // The relative-name rule. A remote list's entries resolve against its address and never name
  // local paths; false when the entry is to be skipped.
  static bool ResolveName(const QString& base, const QString& name, QString& resolved);
  static bool IsExtensionlessHttpUrl(const QString& text);
  static QString FindCueIndexTime(const QStringList& lines, int start);
  // Ends a probe still running (its transfer gives up; the parse waiting for it answers false).
  void CancelProbe();

  // The probe the next parse of source would make, started ahead on its thread for a caller that
  // waits for it in its own way; nil when that parse would not probe (a probe hook is set, a
  // probe runs, or the source is no address the parse probes). onProcessed runs on the probe's
  // thread when it is over, also when it was cancelled.
  std::shared_ptr<THTTPParserThread> StartProbe(const QString& source, const QString& OldFileName, const QString& ext,
                                                std::function<void()> onProcessed);
  // The probe is over: its findings serve the next parse (of its address and kind). False when
  // a newer parse or a teardown cancelled it.
  bool FinishProbe(const std::shared_ptr<THTTPParserThread>& probe);
  bool Probing(const std::shared_ptr<THTTPParserThread>& probe) const { return probe && FHTTPParserThread == probe; }
  // The probe a parse outside an open runs for this source and kind (the window's list took the
  // address a moment ago): an open of it waits for that one rather than ask the server again.
  std::shared_ptr<THTTPParserThread> HandedOverProbe(const QString& source, const QString& ext) const;
  // Its findings serve the next parse too; false while it runs.
  bool ShareProbe(const std::shared_ptr<THTTPParserThread>& probe);

 private:
  struct TRun;
  bool produce(TRun& run, const QString& entry, const QString& title, std::int32_t runTime = -1, std::int64_t size = 0);
  bool shellLink(TRun& run);
  void parseIni(TRun& run);
  void parseM3u(TRun& run, bool utf8);
  void parseRam(TRun& run);
  void parseCue(TRun& run, QStringList lines);
  void parseZip(TRun& run);
  void parseRar(TRun& run);
  // An archive's media members (name, index) as scheme + archive + "," + index entries.
  void produceMembers(TRun& run, const QString& scheme, const std::vector<std::pair<QString, int>>& members,
                      std::initializer_list<const char16_t*> skipped);
  void parseAsx(TRun& run, const QStringList& lines);
  // A list's text: downloaded, or its file (UTF-8 without a mark when utf8 is set), read a
  // line at a time, so that a list of a million entries is never held as text or lines.
  struct TListText {
    QString Text;
    QString File;
    bool Utf8 = false;
    void ForEach(const std::function<void(QString)>& line) const;
    // Each line with its bytes, when the list file is 8-bit text.
    void ForEach(const TTextLineSink& line) const;
    // At least as many as its lines.
    qsizetype LineBound() const;
  };
  TListText listText(const TRun& run, bool utf8) const;
  QStringList textLines(const TRun& run, bool utf8) const;
  // A local entry that is not there, named again by the bytes of its line: a list from another
  // system names its files in their bytes, which the list's text decoding changed.
  QString entryByBytes(const TRun& run, QByteArrayView line, const QString& entry) const;

  TUrlProbeResult waitProbe(const QString& url, const QString& ext);
  void deferProbe(int index, const QString& url, const QString& OldFileName, const QString& ext);
  static TUrlProbeResult probeResult(const THTTPParserThread& probe);
  // Sources no parse takes (a local transcoder's address, an online-video page asked anew).
  static bool skipped(const QString& s, const QString& OldFileName);
  // The addresses a parse probes.
  static bool probedAddress(const QString& s);

  TPlayListForm* FForm;
  std::shared_ptr<THTTPParserThread> FHTTPParserThread;
  // A probe made ahead: its address and kind as asked, and its findings.
  struct TProbed {
    QString Url, Ext;
    TUrlProbeResult Result;
  };
  std::optional<TProbed> FProbed;
  // The probes of parses outside an open, each until its parse goes on (cancelled and joined
  // with the parser).
  std::vector<std::shared_ptr<THTTPParserThread>> FDeferred;
  // What a deferred parse looks at before it goes on: gone with the parser.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
