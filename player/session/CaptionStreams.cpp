// Subtitles carried inside a medium: the demultiplexers and the caption render filters post each
// stream's header and every text or picture sample, which go into the stream's subtitle model
// under the subtitle lock; the caption slots then show what the models hold now.
#include "demux/common/CaptionPosts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/session/PlaybackSession.h"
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

TSmiAnalysis* TPlaybackSession::ModelOfCaptionStream(std::intptr_t id) {
  if (id == 0) return FBaseSmiAnalysis.get();
  auto newModel = [&] {
    auto model = std::make_unique<TSmiAnalysis>(&FSubLock);
    model->FSmiFileName = QStringLiteral("eng");
    model->FSmiType = 2;
    model->SetDefaultClass(CaptionDefLang2);
    return model;
  };
  // Any other value than a stream number names the caption render filter that posted.
  if (id < 1 || id > 4096) {
    auto it = FFilterSmiIndex.find(id);
    if (it == FFilterSmiIndex.end() || it->second >= FSmiList.size()) {
      FSmiList.push_back(newModel());
      it = FFilterSmiIndex.insert_or_assign(id, FSmiList.size() - 1).first;
    }
    return FSmiList[it->second].get();
  }
  const std::size_t index = id == 4096 ? 4095 : std::size_t(id + FAddInternalSub - 1);
  while (FSmiList.size() <= index) FSmiList.push_back(newModel());
  return FSmiList[index].get();
}

void TPlaybackSession::ClearCurrentCaptionState() {
  TBCAutoLock l(&FSubLock);
  for (std::size_t i = 0; i < FCurrentCaptionText.size(); ++i) {
    FCurrentCaptionText[i].clear();
    FCurrentColorList[i].clear();
    FCurrentNormalCaptionIndex[i].clear();
    FCurrentForceCaptionIndex[i].clear();
  }
  if (FView) FView->SubtitlesLoaded();
}

void TPlaybackSession::CaptionStreamMessage(UINT msg, LPARAM lParam) {
  // The models are read by the caption threads under the subtitle lock: every change takes it.
  TBCAutoLock l(&FSubLock);
  switch (msg) {
    case WM_POSTCAPTIONINIT:
      if (auto r = takeRecord<TCaptionInitPost>(lParam)) {
        OnCaptionStreamHeader(*r);
        NoteBaseMirror(*r);
      }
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
  if (FView) FView->MenuStateChanged();
}

void TPlaybackSession::NoteBaseMirror(const TCaptionInitPost& r) {
  if (r.stream == 0) {
    FMirrorBase = FBaseSmiAnalysis.get();
    FMirrorOf = nullptr;
    FMirrorType = r.type;
    FMirrorLang = r.lang;
  } else if (FMirrorBase && !FMirrorOf && r.type == FMirrorType && r.lang == FMirrorLang) {
    FMirrorOf = ModelOfCaptionStream(r.stream);
  }
}

int TPlaybackSession::ModelMirroredByBase() const {
  const TSmiAnalysis* base = FBaseSmiAnalysis.get();
  // A file the user loaded into the base model is no copy of a stream.
  if (!base || base != FMirrorBase || !FMirrorOf || base->FSmiType != 2) return 0;
  for (std::size_t i = 0; i < FSmiList.size(); ++i)
    if (FSmiList[i].get() == FMirrorOf) return int(i) + 1;
  return 0;
}

void TPlaybackSession::OnCaptionStreamHeader(const TCaptionInitPost& r) {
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
    if (r.type == stXSUB && m->FSizeWidth <= 0) VideoSize(m->FSizeWidth, m->FSizeHeight);
  }
  if (r.stream == 0 && !name.startsWith(u'*')) name.prepend(u'*');
  if (m->FCaptionMode == 2) name += ExtractFileExt(typeFileName(r.type));
  m->FSmiFileName = name;
  m->FSmiType = 2;
  if (CaptionSecAutoSelect && FSecSmiIndex == -1 && FSmiList.size() > 1 && FSmiList[1].get() == m) FSecSmiIndex = 2;
}

void TPlaybackSession::OnCaptionTextSample(const TTextCaptionPost& r) {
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
  TTextLines& lines = m->FHTMLParser->Lines;
  lines.clear();
  const QString start = QString::number(r.start), stop = QString::number(r.stop);
  if (r.type == stSSA || r.type == stASS || r.type == stASS2) {
    TTextLines source(SplitTextLines(m->FInitString));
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
