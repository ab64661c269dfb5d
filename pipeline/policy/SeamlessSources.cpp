// Opens that read more than one file: external audio tracks beside a video, several files of
// one family played as one stream through the splitter's file-list mode, and the own AVI source.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/SourceReaders.h"
#include "pipeline/policy/PolicyCall.h"

namespace policy {

namespace {

// Movie.avi with the item AC3 takes Movie.ac3 and Movie.eng.ac3, not Movie2.ac3.
void findExternalAudioFiles(const QString& fileName, const QString& item, QStringList& list) {
  const QFileInfo info(fileName);
  const QString dir = info.path();
  // Both names are compared in upper case, so the match ignores case even where the file system
  // does not.
  QString base = info.fileName().toUpper();
  const int dot = base.lastIndexOf(u'.');
  if (dot >= 0) base.truncate(dot);
  const QDir folder(dir);
  // Hidden and system files are searched as well.
  for (const QString& entry : folder.entryList({QStringLiteral("*.") + item}, QDir::Files | QDir::Hidden | QDir::System)) {
    // The length is tested before the character after the base is read, so an entry no longer than
    // the base cannot cause a read past its end.
    const QString upper = entry.toUpper();
    if (upper.startsWith(base) && upper.size() > base.size() && upper[base.size()] == u'.')
      list.append(folder.filePath(entry));
  }
}

void buildSeamlessFileList(TCall& c, TMyWideStrings& list) {
  list.Clear();
  list.Add(c.FileName);
  // The index is negative for a file that is not in the playlist. From a known one, only the
  // entries after it are taken.
  const int index = c.window.GetFileIndex(c.FileName);
  if (index >= 0 && !SeamlessUseSameFile)
    for (int i = index + 1; i < c.window.PlayListCount(); ++i) list.Add(c.window.GetListFileName(i));
  // Also true when the current file is the last playlist entry; the folder's files with the same
  // extension then stand in for the playlist.
  if (list.GetCount() == 1) {
    AddFolderFilesByMask(list, QFileInfo(c.FileName).suffix().isEmpty() ? QString() : u'.' + QFileInfo(c.FileName).suffix(), 2);
    list.SortFileList(0);
  }
  // Drops whatever sorts before the current file so that playback starts with it: A, B, C with B
  // current leaves B, C. If the file is not found, the index is -1 and nothing is deleted.
  const int at = list.IndexOf(c.FileName);
  for (int i = 0; i < at; ++i) list.Delete(0);
}

struct TSeamlessFamily {
  // Null means the family has no switch and is always enabled, as in the digital video row.
  const bool* on;
  const GUID* clsid;
  const char16_t* word;
  bool (*applies)(const TCall&);
};

// Searched from the top, and the first enabled row that applies wins.
const TSeamlessFamily kFamilies[] = {
    {&SeamlessAVI, &CLSID_SplitterAVI, u"AVI", [](const TCall& c) { return c.FileType == 6; }},
    {&SeamlessMKV, &CLSID_SplitterMKV, u"MKV", [](const TCall& c) { return c.FileType == 2; }},
    {&SeamlessASF, &CLSID_SplitterASF, u"ASF", [](const TCall& c) { return c.FileType == 1; }},
    {&SeamlessMPEGTS, &CLSID_SplitterMPEGTS, u"MPEG TS", [](const TCall& c) { return c.DetailType == 71; }},
    {&SeamlessMPEGPS, &CLSID_SplitterMPEGPS, u"MPEG 1/2/PS", [](const TCall& c) { return c.FileType == 7; }},
    {&SeamlessReal, &CLSID_SplitterRM, u"RealMedia", [](const TCall& c) { return c.FileType == 3; }},
    {&SeamlessOGM, &CLSID_SplitterOgg, u"OGG/OGM", [](const TCall& c) { return c.FileType == 5; }},
    {&SeamlessMP4, &CLSID_SplitterMOV, u"MOV/MP4", [](const TCall& c) { return c.FileType == 4; }},
    {nullptr, &CLSID_SplitterRawDV, u"Digital Video", [](const TCall& c) { return c.ext == QLatin1String(".DV"); }},
};

}  // namespace

QStringList BuildFileList(TCall& c) {
  QStringList files;
  if (AutoExternalAudio) {
    static const QRegularExpression separators(QStringLiteral("[ ,;]+"));
    for (const QString& item : AudioExtFilterMsg.toUpper().split(separators, Qt::SkipEmptyParts))
      findExternalAudioFiles(c.FileName, item, files);
  }
  // The current file may match an audio mask itself. It is removed here and put back at the front,
  // so it appears once among the files found and always comes first.
  const QString self = c.FileName.toUpper();
  // Runs backwards because removeAt shifts the later entries down.
  for (int i = int(files.size()) - 1; i >= 0; --i)
    if (files[i].toUpper() == self) files.removeAt(i);
  files.insert(0, c.FileName);
  TMyWideStrings& attached = c.window.FExternalAudioList;
  for (int i = 0; i < attached.GetCount(); ++i) files.append(attached.Get(i));
  // The attached tracks belong to one open only; a second call would no longer return them.
  attached.Clear();
  return files;
}

void CreateAviSource(TCall& c) {
  c.SourceName = Named(u" AVI Source Filter");
  TSourceReaderArgs args;
  args.name = c.SourceName;
  ComPtr<IBaseFilter> f;
  if (FAILED(CreateSourceReader(TSourceReaderKind::AVIMedia, args, f.ReleaseAndGetAddressOf()))) return;
  ComPtr<IZuvAVIMediaSource> avi;
  f->QueryInterface(IZuvAVIMediaSource::iid, reinterpret_cast<void**>(avi.ReleaseAndGetAddressOf()));
  if (!avi) return;
  // The window holds the filter while the file opens and lets go of it again if the open does not
  // give S_OK.
  c.window.FAVIMediaSource = f;
  avi->SetUseMultiThread(UseMultiThreadZuvAVI);
  TMyWideStrings files;
  files.Add(c.FileName);
  // An exception from the reader is turned into E_FAIL, so it takes the same clean-up path as a
  // failed open.
  try {
    c.hr = avi->OpenAVIMedia(files, false);
  } catch (...) {
    c.hr = E_FAIL;
  }
  if (c.hr != S_OK) {
    c.window.FAVIMediaSource.Reset();
    return;
  }
  // Set last, so every earlier exit leaves the call's source as it was. SourceName, by contrast,
  // is already changed.
  c.source = f;
}

void CreateSeamlessReader(TCall& c) {
  {
    TStoreKeyBlock key(OptionAreaPath());
    if (key.Open())
      for (const char16_t* name : {u"SeamlessCondition", u"SeamlessUseSameFile", u"SeamlessAVI", u"SeamlessMKV",
                                   u"SeamlessASF", u"SeamlessMPEGPS", u"SeamlessMPEGTS", u"SeamlessReal",
                                   u"SeamlessOGM", u"SeamlessMP4"})
        ReadNamedOption(name);
  }
  // Condition 0 asks the user, 1 joins without asking, 2 joins only when SeamlessNum covers the
  // whole list, and a higher value turns joining off. A forced call counts as 1.
  int cond = c.ForceSeamless ? 1 : SeamlessCondition;
  if (cond > 2) return;
  TMyWideStrings list;
  buildSeamlessFileList(c, list);
  const TSeamlessFamily* family = nullptr;
  for (const TSeamlessFamily& f : kFamilies)
    if ((!f.on || *f.on) && f.applies(c)) {
      family = &f;
      break;
    }
  if (!family) return;
  const QString sourceName = Named(u" Seamless Reader for ") + QString::fromUtf16(family->word);
  ComPtr<IBaseFilter> splitter;
  if (FAILED(CreateMultiSplitter(*family->clsid, c.window.FHandle, splitter.ReleaseAndGetAddressOf()))) return;
  bool forceVideo = false, forceAudio = false;
  // A single file has nothing to join, so the splitter is dropped and c.source stays unset.
  if (list.GetCount() > 1) {
    ComPtr<IFileSourceFilter> fs;
    ComPtr<IZuvFileListSource> files;
    splitter->QueryInterface(IFileSourceFilter::iid, reinterpret_cast<void**>(fs.ReleaseAndGetAddressOf()));
    splitter->QueryInterface(IZuvFileListSource::iid, reinterpret_cast<void**>(files.ReleaseAndGetAddressOf()));
    // The current file is loaded before HasVideoPin is asked, because the answer depends on its
    // content. Files without video are not joined.
    if (!fs || !files || fs->Load(reinterpret_cast<LPCOLESTR>(c.FileName.utf16()), nullptr) != S_OK ||
        !files->HasVideoPin())
      return;
    // Only condition 0 prompts, and the answer 1 cancels the joining.
    if (cond == 0 && c.window.SendMessage(WM_SEAMLESS_PROMPT, 0, 0) == 1) return;
    {
      TStoreKeyBlock key(OptionAreaPath());
      if (key.Open()) {
        // Read again so that values stored while the prompt was open take effect.
        ReadNamedOption(u"SeamlessNum");
        ReadNamedOption(u"SeamlessCondition");
        ReadNamedOption(u"SeamlessUseSameFile");
      }
      cond = c.ForceSeamless ? 1 : SeamlessCondition;
      // SeamlessUseSameFile decides whether the playlist or the folder is used, so the list has to
      // be rebuilt after the new read.
      buildSeamlessFileList(c, list);
      // With five files and SeamlessNum 3, condition 2 gives up here, while condition 1 goes on
      // and the loop below deletes the last two.
      if (cond >= 3 || (cond == 2 && SeamlessNum < list.GetCount())) return;
      while (list.GetCount() > std::max(SeamlessNum, 0)) list.Delete(list.GetCount() - 1);
    }
    {
      TStoreKeyBlock key(OptionAreaPath());
      if (key.Open())
        for (const char16_t* name : {u"SeamlessForceTry", u"SeamlessForceIntVCodec", u"SeamlessForceIntACodec",
                                     u"SeamlessReadOneCaption"})
          ReadNamedOption(name);
      c.window.FSeamlessSubtitleMode = SeamlessReadOneCaption;
    }
    bool otherFormat = false;
    // The count is the number of files accepted, which can be smaller than the list; the decoders
    // are forced only when otherFormat comes back true.
    const int count = files->OpenFileList(list, SeamlessForceTry, otherFormat);
    forceVideo = SeamlessForceIntVCodec && otherFormat;
    forceAudio = SeamlessForceIntACodec && otherFormat;
    if (c.ForceSeamless)
      for (int i = 0; i < count && i < list.GetCount(); ++i) c.window.AddFileToList(list.Get(i), QString(), 0, -1);
    // Fewer than two files make no joined stream: the source stays unset, and the forced decoders
    // are cancelled because they would otherwise affect an ordinary open.
    if (count < 2) {
      forceVideo = forceAudio = false;
    } else {
      c.source = splitter;
      c.SourceName = sourceName;
      ComPtr<ISeamlessControl> control;
      splitter->QueryInterface(ISeamlessControl::iid, reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()));
      c.window.FSeamlessControl = control;
      c.window.SetMediaTitle(c.FileName, QStringLiteral("(+%1) %2").arg(count).arg(ExtractUrlFileName(c.FileName)));
    }
  } else if (c.ForceSeamless) {
    c.window.AddFileToList(c.FileName, QString(), 0, -1);
  }
  if (forceVideo || forceAudio) {
    c.list.Clear();
    // The wildcard pair and F(100) put the internal decoders ahead of the ordinary F(10) ones for
    // any format, so that one decoder can follow the change between the joined files.
    c.Pair(GUID_NULL, GUID_NULL);
    if (forceVideo) c.BuiltIn(CLSID_ZuvVideoCodec, Named(u" Video Codec(for seamless)"), F(100));
    if (forceAudio) c.BuiltIn(CLSID_ZuvAudioCodec, Named(u" Audio Codec(for seamless)"), F(100));
    c.list.Clear();
  }
}

}  // namespace policy
