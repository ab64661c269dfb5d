// The probe of an address a parse reads: started ahead for an open, left to run for a parse
// outside one (the parse goes on when the address has answered), or waited for where nothing
// else runs.
#include <QFileInfo>
#include "foundation/general/UrlHelpers.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"

std::shared_ptr<THTTPParserThread> TPlayListParser::StartProbe(const QString& source, const QString& OldFileName,
                                                               const QString& ext, std::function<void()> onProcessed) {
  if (!FForm || Probe || FHTTPParserThread || skipped(source, OldFileName)) return nullptr;
  const QString s = NormalizeShoutcastUrl(source);
  if (!probedAddress(s)) return nullptr;
  FProbed.reset();
  FHTTPParserThread = std::make_shared<THTTPParserThread>(s, ext, std::move(onProcessed));
  return FHTTPParserThread;
}

bool TPlayListParser::FinishProbe(const std::shared_ptr<THTTPParserThread>& probe) {
  if (!probe || FHTTPParserThread != probe || !probe->Processed()) return false;
  FHTTPParserThread.reset();
  FProbed = TProbed{probe->Url(), probe->Ext(), probeResult(*probe)};
  return true;
}

std::shared_ptr<THTTPParserThread> TPlayListParser::HandedOverProbe(const QString& source, const QString& ext) const {
  const QString s = NormalizeShoutcastUrl(source);
  for (const std::shared_ptr<THTTPParserThread>& probe : FDeferred)
    if (probe->Url() == s && probe->Ext() == ext) return probe;
  return nullptr;
}

bool TPlayListParser::ShareProbe(const std::shared_ptr<THTTPParserThread>& probe) {
  if (!probe || !probe->Processed()) return false;
  FProbed = TProbed{probe->Url(), probe->Ext(), probeResult(*probe)};
  return true;
}

TUrlProbeResult TPlayListParser::probeResult(const THTTPParserThread& probe) {
  const TUrlProbeState& found = probe.Result();
  return {found.Url, found.Ext, found.UrlData, found.Flags};
}

void TPlayListParser::CancelProbe() {
  if (!FHTTPParserThread) return;
  FHTTPParserThread->Terminate();
  FHTTPParserThread.reset();
}

TUrlProbeResult TPlayListParser::waitProbe(const QString& url, const QString& ext) {
  THTTPParserThread probe(url, ext);
  // The probe's transfers have their own time limits: it ends.
  while (!probe.WaitProcessed(1000)) continue;
  return probeResult(probe);
}

void TPlayListParser::deferProbe(int index, const QString& url, const QString& OldFileName, const QString& ext) {
  // The probe's end reaches the window's thread as a posted call; it finds its probe through the
  // slot, filled before anything posted can run, and nothing once the parser is gone. Such
  // probes run side by side: several addresses dropped at once each get theirs.
  auto slot = std::make_shared<std::weak_ptr<THTTPParserThread>>();
  std::weak_ptr<bool> alive = FAlive;
  auto resume = [this, alive, slot, index, url, OldFileName, ext] {
    if (alive.expired()) return;
    const std::shared_ptr<THTTPParserThread> probe = slot->lock();
    if (!probe) return;
    std::erase(FDeferred, probe);
    FProbed = TProbed{probe->Url(), probe->Ext(), probeResult(*probe)};
    int at = index;
    QString entry = url, own = OldFileName;
    if (ParserPlayList(at, entry, own, ext)) return;
    // No list there: the address stands in the list as itself, as a parse that found nothing
    // leaves it to its caller.
    at = index;
    FForm->InsertToList(at, url, QString(), 0, -1);
  };
  FDeferred.push_back(std::make_shared<THTTPParserThread>(url, ext, [post = Post, resume] { post(resume); }));
  *slot = FDeferred.back();
}
