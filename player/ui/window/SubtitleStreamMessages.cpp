// Subtitles carried inside a medium: the demultiplexers post each stream's header and every text
// or picture sample to the main window, which feeds them into the stream's subtitle model; and
// the list of subtitle files last used with each medium.
#include <QFileInfo>
#include "demux/common/CaptionPosts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "player/MainForm.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/SubtitleMediaTypes.h"
#include "subtitles/filters/SubtitleCodePages.h"
#include "subtitles/filters/SubtitleRouting.h"

namespace {

// The file name a subtitle type is tested with against the outside library's extensions.
QString typeFileName(int type) {
  static const char* const names[] = {"a.txt", "a.txt", "a.ssa",  "a.ass",  "a.ass2",
                                      "a.usf", "a.ssf", "a.idx", "a.xsub", "a.sup"};
  return type >= 0 && type < 10 ? QString::fromLatin1(names[type]) : QString();
}

// Kinds the user hands to the outside library by extension, and Blu-ray pictures always.
bool routedToLibrary(TSmiAnalysis& m, int type) {
  return type == stHDMVSUB || IsRoutedToSubtitleLibrary(m, typeFileName(type));
}

int subtitleCodePage() { return DetectSubtitleCodePage(CaptionCharset[0], QString()); }

template <class T>
std::unique_ptr<T> takeRecord(LPARAM lParam) {
  TMessagePayload payload = TakeMessagePayload();
  if (!payload || payload.get() != reinterpret_cast<void*>(lParam)) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(payload.release()));
}

}  // namespace

TSmiAnalysis* TMainForm::ModelOfCaptionStream(std::intptr_t id) {
  if (id == 0) return FSession.FBaseSmiAnalysis.get();
  auto newModel = [&] {
    auto model = std::make_unique<TSmiAnalysis>(&FSession.FSubLock);
    model->FSmiFileName = QStringLiteral("eng");
    model->FSmiType = 2;
    model->SetDefaultClass(CaptionDefLang2);
    return model;
  };
  // Any other value than a stream number names the caption render filter that posted.
  if (id < 1 || id > 4096) {
    auto it = FSession.FFilterSmiIndex.find(id);
    if (it == FSession.FFilterSmiIndex.end() || it->second >= FSession.FSmiList.size()) {
      FSession.FSmiList.push_back(newModel());
      it = FSession.FFilterSmiIndex.insert_or_assign(id, FSession.FSmiList.size() - 1).first;
    }
    return FSession.FSmiList[it->second].get();
  }
  const std::size_t index = id == 4096 ? 4095 : std::size_t(id + FSession.FAddInternalSub - 1);
  while (FSession.FSmiList.size() <= index) FSession.FSmiList.push_back(newModel());
  return FSession.FSmiList[index].get();
}

void TMainForm::ClearCurrentCaptionState() {
  for (std::size_t i = 0; i < FSession.FCurrentCaptionText.size(); ++i) {
    FSession.FCurrentCaptionText[i].clear();
    FSession.FCurrentColorList[i].clear();
    FSession.FCurrentNormalCaptionIndex[i].clear();
    FSession.FCurrentForceCaptionIndex[i].clear();
  }
  RequestExplorerRefresh();
}

LRESULT TMainForm::CaptionStreamMessage(UINT msg, LPARAM lParam) {
  // The models are read by the caption threads under the subtitle lock: every change takes it.
  TBCAutoLock l(&FSession.FSubLock);
  switch (msg) {
    case WM_POSTCAPTIONINIT:
      if (auto r = takeRecord<TCaptionInitPost>(lParam)) OnCaptionStreamHeader(*r);
      break;
    case WM_POSTTEXTCAPTION:
      if (auto r = takeRecord<TTextCaptionPost>(lParam)) OnCaptionTextSample(*r);
      break;
    case WM_POSTVOBSUBCAPTION:
    case WM_POSTXSUBCAPTION:
      if (auto r = takeRecord<TVobSubCaptionPost>(lParam)) {
        if (TSmiAnalysis* m = ModelOfCaptionStream(r->stream); m && m->FSmiType != 1) {
          m->FSmiType = 2;
          // Entries go in in order of their start, so the list needs no sort afterwards.
          m->AddVobStream(r->data.constData(), int(r->data.size()), std::int32_t(r->start), std::int32_t(r->stop));
          ClearCurrentCaptionState();
        }
      }
      break;
    case WM_POSTSUBTITLEFILE:
      if (auto r = takeRecord<TSubtitleFilePost>(lParam); r && !r->contents.isNull()) {
        if (TSmiAnalysis* m = GetSmiAnalysis(-1, false)) {
          const bool loaded = routedToLibrary(*m, r->type) &&
                              m->LoadExternalSubByMem(r->type, r->contents.constData(), int(r->contents.size()),
                                                      r->fileName, subtitleCodePage());
          if (!loaded) {
            const QString text = DecodeCodePage(CodePageOfCharset(CaptionCharset[0]), r->contents);
            m->LoadSmiFileMem(text, r->fileName, CaptionAutoAddBR[0], QString(), true, 0, false);
          }
        }
      }
      break;
    default: break;
  }
  MenuStateDirty = true;
  return 0;
}

void TMainForm::OnCaptionStreamHeader(const TCaptionInitPost& r) {
  TSmiAnalysis* m = ModelOfCaptionStream(r.stream);
  if (!m || m->FSmiType == 1) return;
  const QString lang = r.lang.isEmpty() ? QStringLiteral("Eng") : r.lang;
  m->Clear();
  ClearCurrentCaptionState();
  RefreshCaption(false);
  if (r.init.size() >= 4 && r.init.startsWith("\xEF\xBB\xBF")) m->FInitString = QString::fromUtf8(r.init.mid(3));
  else m->FInitString = DecodeCodePage(CodePageOfCharset(CaptionCharset[0]), r.init);
  QString name = lang;
  if (routedToLibrary(*m, r.type)) {
    // A graph filter's stream comes with its own type; the demuxers' get one made.
    const TSubtitleMediaType made(r.type, lang, r.init);
    m->LoadExternalSubCreate(r.type, subtitleCodePage(), r.mediaType.IsValid() ? r.mediaType : made.Type());
  }
  if (m->FCaptionMode != 2) {
    if (r.type == stVOBSUB) m->OpenCustomVobStream(lang, m->FInitString);
    else if (r.type == stXSUB) m->OpenCustomXSubStream(lang, m->FInitString);
    // XSUB pictures are placed in video coordinates: the video is their frame.
    if (r.type == stXSUB && m->FSizeWidth <= 0) m->FSizeWidth = FVideoWidth, m->FSizeHeight = FVideoHeight;
  }
  if (r.stream == 0 && !name.startsWith(u'*')) name.prepend(u'*');
  if (m->FCaptionMode == 2) name += ExtractFileExt(typeFileName(r.type));
  m->FSmiFileName = name;
  m->FSmiType = 2;
  if (CaptionSecAutoSelect && FSession.FSecSmiIndex == -1 && FSession.FSmiList.size() > 1 && FSession.FSmiList[1].get() == m) FSession.FSecSmiIndex = 2;
}

void TMainForm::OnCaptionTextSample(const TTextCaptionPost& r) {
  TSmiAnalysis* m = ModelOfCaptionStream(r.stream);
  if (!m || m->FSmiType == 1) return;
  if (m->FSmiFileName.isEmpty()) m->FSmiFileName = r.stream == 0 ? QStringLiteral("*Eng") : QStringLiteral("Eng");
  m->FSmiType = 2;
  const QString text = !r.text.isEmpty() ? r.text : DecodeCodePage(CodePageOfCharset(CaptionCharset[0]), r.ansi);
  // The outside library takes the text as it came, in UTF-16.
  if (m->FCaptionMode == 2) {
    m->AddVobStream(text.utf16(), int(text.size()) * 2, std::int32_t(r.start), std::int32_t(r.stop));
    ClearCurrentCaptionState();
    return;
  }
  if (m->FCaptionMode == 1) m->Clear();
  QStringList& lines = m->FHTMLParser->Lines;
  lines.clear();
  const QString start = QString::number(r.start), stop = QString::number(r.stop);
  if (r.type == stSSA || r.type == stASS || r.type == stASS2) {
    QStringList source = SplitTextLines(m->FInitString);
    source << QStringLiteral("Embded:") + start + u',' + stop + u',' + text;
    m->LoadAssStyle(source, lines, QString(), r.type == stASS2 ? 2 : 1);
  } else {
    QString body;
    for (const QString& line : SplitTextLines(text)) body += line + QStringLiteral("<br>");
    m->MakeDefaultClass();
    const QString cls = m->FDefClassList.isEmpty() ? QStringLiteral("KRCC") : m->FDefClassList.first();
    const QString sync = r.stop < 0 || r.start >= r.stop
                             ? QStringLiteral("<SYNC Start=%1><P Class=%2>").arg(start, cls)
                             : QStringLiteral("<SYNC Start=%1 End=%2><P Class=%3>").arg(start, stop, cls);
    lines << sync << body;
  }
  m->FHTMLParser->Execute(CaptionAutoAddBR[0]);
  m->Analysis(false, 0, false, false);
  m->FHTMLParser->FreeList();
  ClearCurrentCaptionState();
}

void TMainForm::UpdateSubFileInfo(const QString& subfile) {
  if (subfile.isEmpty() || !GetSmiAnalysis(-1, false) || FSession.FCurrentMediaFile.isEmpty() || !SettingsStore) return;
  TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), true);
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  std::vector<std::pair<QString, QString>> entries;
  for (const QString& name : names) {
    entries.emplace_back(name, SettingsStore->ReadString(name));
    SettingsStore->DeleteValue(name);
  }
  std::erase_if(entries, [&](const auto& e) { return e.first.compare(subfile, Qt::CaseInsensitive) == 0; });
  entries.emplace_back(subfile, FSession.FCurrentMediaFile);
  while (entries.size() > 30) entries.erase(entries.begin());
  for (const auto& [name, media] : entries) SettingsStore->WriteString(name, media);
}

void TMainForm::SeamlessIndexMessage(int index) {
  if (!FSession.FSeamlessControl || FSession.MediaOpening) return;
  const TMyWideStrings* files = FSession.FSeamlessControl->GetFiles();
  if (!files || index < 0 || index >= files->GetCount()) return;
  const QString part = files->Get(index);
  if (FSession.FSeamlessSubtitleMode)
    FSession.OpenSubtitleByFileName(part, true, 0, int(FSession.FSeamlessControl->GetIndexDuration(index) / 10000));
  RefreshCaption(true);
  LocalTextEffect(QFileInfo(part).fileName(), false, false);
}
