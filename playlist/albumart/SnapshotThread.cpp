/*
 * Scans a folder on a detached thread and reports its media files to a window. Resume copies the
 * settings into a TState that the thread shares with its TSnapshotThread; run then walks the
 * folder twice, first to count files and then to handle them. Only Cancelled is atomic, so the
 * setters must be called before Resume. For a file, handleFile finds or makes the thumbnail
 * through audioCover or grabFrame and sends records that live on its own stack.
 */
#include "playlist/albumart/SnapshotThread.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <thread>
#include "foundation/files/DataFolder.h"
#include "platform/vcl/AtomicFile.h"
#include "platform/vcl/HandleStream.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "playlist/albumart/AlbumArtSettings.h"
#include "playlist/albumart/AlbumXml.h"
#include "playlist/tags/FlacFile.h"
#include "playlist/tags/Id3Engine.h"
#include "playlist/tags/WmaFile.h"

namespace {
// Entries are lower case with their dot, the form extensionOf returns. This list also decides
// whether handleFile treats a file as audio.
const QStringList kAudio = {".wav", ".mp3", ".flac", ".ape", ".wma", ".cda", ".m4a", ".mid", ".mka", ".mp2",
                            ".mpa", ".mpc", ".ofr", ".ogg", ".ra",  ".wv",  ".tta", ".ac3", ".dts", ".aac"};
const QStringList kVideo = {".avi", ".mkv", ".mp4", ".mpg", ".mov", ".wmv", ".divx", ".avs", ".ogm", ".vob",
                            ".ts",  ".tp",  ".ps",  ".3g2", ".3gp", ".skm", ".k3g", ".mpeg", ".asf", ".flv"};

// "Song.MP3" gives ".mp3"; a name without a dot gives an empty text, which neither list contains.
QString extensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The folder scanned may come from an archive or a download: a link named like the thumbnail
// must not carry the picture elsewhere.
bool writeThumbnail(const QString& file, const QByteArray& bytes) {
  return !bytes.isEmpty() && SaveFileAtomicallyNoFollow(file, bytes);
}
}  // namespace

// Held by a shared_ptr on both sides, so it lives until both the owner and the scan thread have
// let go.
struct TSnapshotThread::TState {
  QString TargetPath, AlbumName;
  HWND Parent = nullptr;
  bool ChildFolders = false;
  // What the scan reads of the settings, copied when it starts.
  int StoreType = 0, ExcludeAudio = 0;
  QString StorePath, RunType;
  UINT CodePage = 949;
  QString Grabber;
  int Total = 0, Current = 0;
  std::atomic<bool> Cancelled{false};

  // A run type of "video" or "music" wins over ExcludeAudio: with "music", audio is taken even
  // when ExcludeAudio is 1. An extension in neither list is refused in all cases.
  bool takes(const QString& ext) const {
    const bool video = kVideo.contains(ext), audio = kAudio.contains(ext);
    if (RunType.compare(QLatin1String("video"), Qt::CaseInsensitive) == 0) return video;
    if (RunType.compare(QLatin1String("music"), Qt::CaseInsensitive) == 0) return audio;
    return ExcludeAudio == 1 ? video : (video || audio);
  }

  QString thumbnailFolder(const QString& folder) const {
    QString t;
    switch (StoreType) {
      case 0: t = folder; break;
      case 1:
        t = GetAlbumArtThumbnailFolder();
        QDir().mkpath(t);
        break;
      case 2: t = StorePath; break;
      default: t = folder;
    }
    // An empty store path falls back to the media folder. handleFile appends the file name
    // directly, so the result has to end with a separator.
    if (t.isEmpty()) t = folder;
    IncludeBackslash(t);
    return t;
  }

  // SendMessage returns only after the window has handled the message, which is why the record may
  // be a local of the caller.
  void send(UINT msg, void* record) {
    if (!Cancelled) SendMessage(Parent, msg, 0, reinterpret_cast<LPARAM>(record));
  }

  // The folder must end in "/", because names are appended to it as they are. Both passes use the
  // same filter, so the count fits the files handled as long as the folder does not change between
  // them.
  void walk(const QString& folder, bool handle) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
      if (Cancelled) return;
      if (entry.isDir()) {
        // Linked folders are not entered, so a link back to a parent cannot make the walk endless.
        if (ChildFolders && !entry.isSymLink()) walk(folder + entry.fileName() + u'/', handle);
        continue;
      }
      if (!takes(extensionOf(entry.fileName()))) continue;
      if (!handle) ++Total;
      else handleFile(folder, entry.fileName());
    }
  }

  // Covers are read from .mp3, .wma and .flac only; other extensions, a missing picture and a
  // thrown Exception all give false.
  bool audioCover(const QString& file, const QString& ext, const QString& thumbnail) {
    try {
      if (ext == u".mp3") {
        TID3Engine engine(CodePage);
        engine.SetFileName(file);
        engine.SetActive(true);
        QString mime, description;
        std::uint8_t type = 0;
        TMemoryStream image;
        const bool found = engine.GetPicture(mime, description, type, image, 0);
        engine.SetActive(false);
        return found && writeThumbnail(thumbnail, QByteArray(static_cast<const char*>(image.Memory()), image.GetSize()));
      }
      if (ext == u".wma") {
        TWMAfile wma;
        return wma.ReadFromFile(file) && wma.Valid() && writeThumbnail(thumbnail, wma.Picture());
      }
      if (ext == u".flac") {
        // The ID3v2 picture when there is one, else the FLAC picture block.
        TFLACfile flac(CodePage);
        flac.ReadFromFile(file);
        QString mime, description;
        std::uint8_t type = 0;
        TMemoryStream image;
        // A file is accepted when either its FLAC part is valid or an ID3v2 tag exists. Without a
        // picture from the tag the FLAC block is tried, and an empty one makes writeThumbnail
        // return false.
        if ((flac.Valid() || flac.ID3v2().Exists()) && flac.ID3v2().GetPicture(mime, description, type, image))
          return writeThumbnail(thumbnail, QByteArray(static_cast<const char*>(image.Memory()), image.GetSize()));
        return writeThumbnail(thumbnail, flac.Picture());
      }
    } catch (const Exception&) {
    }
    return false;
  }

  // The grabber writes into a folder of our own; the picture then goes beside the file as the
  // covers do.
  bool grabFrame(const QString& file, const QString& thumbnail) {
    if (Grabber.isEmpty()) return false;
    QTemporaryDir own;
    if (!own.isValid()) return false;
    const QString grabbed = own.filePath(QStringLiteral("frame.jpg"));
    // Seeking past the end of a video leaves no picture, so earlier positions follow. A 45 second
    // clip yields nothing at 300 and 60 and its frame at 30. The first picture found ends the
    // search, whatever its outcome.
    for (const char* at : {"300", "60", "30", "3"}) {
      QProcess ffmpeg;
      // The "file:" prefix makes ffmpeg take the name as a local path even if it contains a colon
      // or looks like another protocol.
      ffmpeg.start(Grabber, {"-loglevel", "error", "-ss", at, "-i", "file:" + QFileInfo(file).absoluteFilePath(), "-an",
                             "-vframes", "1", "-y", "file:" + grabbed});
      ffmpeg.waitForFinished(-1);
      const bool ran = ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
      QFile picture(grabbed);
      if (picture.exists()) return ran && picture.open(QIODevice::ReadOnly) && writeThumbnail(thumbnail, picture.readAll());
    }
    return false;
  }

  void handleFile(const QString& folder, const QString& name) {
    try {
      const QString ext = extensionOf(name);
      const QString t = thumbnailFolder(folder);
      // Only the appended name takes ".jpg"; the folders keep their own names.
      const QString thumbnail = t + name + QStringLiteral(".jpg");
      const bool audio = kAudio.contains(ext);
      ALBUMART_XML_ITEM item;
      item.strMediaPath = folder;
      item.strMediaFileName = name;
      item.strThumbnailPath = t;
      item.nMediaType = audio ? 1 : 0;
      // 2 means the picture was already there, 1 that it was made now, 0 that there is none.
      int status = 0;
      if (!audio) {
        item.strThumbnail = name + QStringLiteral(".jpg");
      } else if (QFile::exists(thumbnail)) {
        status = 2;
        item.strThumbnail = name + QStringLiteral(".jpg");
      } else if (audioCover(folder + name, ext, thumbnail)) {
        status = 1;
        item.strThumbnail = name + QStringLiteral(".jpg");
      } else {
        // exists() is also false for a link whose target is missing; remove takes away the link
        // itself.
        QFile::remove(thumbnail);
      }
      ++Current;
      item.nTotalFileCount = Total;
      item.nCurrentFileCount = Current;
      // One file of three gives 33, two give 67. Total is 0 here if the file appeared after the
      // counting pass.
      item.nCompleteRate = Total == 0 ? 0 : int(std::lround(double(Current) / Total * 100));
      // At this point the size is still empty and a video has only its expected thumbnail name.
      // Grabbing a frame can take long, so it comes after this message, and the name is cleared if
      // it fails.
      send(MsgAlbumArtProgress, &item);
      item.strFileSize = AlbumSizeText(QFileInfo(folder + name).size());
      if (!audio) {
        if (QFile::exists(thumbnail)) status = 2;
        else status = grabFrame(folder + name, thumbnail) ? 1 : 0;
        if (status != 1 && status != 2) item.strThumbnail.clear();
      }
      send(MsgAlbumArtFileDone, &item);
    } catch (...) {
    }
  }

  // The final message is sent even when no file matched, but not after a cancel.
  void run() {
    Total = Current = 0;
    walk(TargetPath, false);
    walk(TargetPath, true);
    ALBUMART_XML_DATA data{AlbumName, TargetPath};
    send(MsgAlbumArtScanDone, &data);
  }
};

// "/music/Best of/" gives "Best of". The size check keeps "/" from being chopped to nothing, and
// "d:/" becomes "d:" and then "D [drive]".
QString AlbumNameOfFolder(const QString& folder) {
  QString path = folder;
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  if (path == u"/" || (path.size() == 2 && path[1] == u':')) return path.left(1).toUpper() + QStringLiteral(" [drive]");
  return path.mid(path.lastIndexOf(u'/') + 1);
}

// The constructor is private, so make_unique cannot be used. The argument is ignored: nothing runs
// before Resume.
std::unique_ptr<TSnapshotThread> TSnapshotThread::MyCreate(bool) {
  std::unique_ptr<TSnapshotThread> thread(new TSnapshotThread());
  thread->FState = std::make_shared<TState>();
  return thread;
}

// A scan still running keeps its own state and stops sending; it is never waited for here,
// since its SendMessage would wait for this very thread.
TSnapshotThread::~TSnapshotThread() {
  if (FState) FState->Cancelled = true;
}

void TSnapshotThread::SetTargetPath(const QString& path) {
  FState->TargetPath = path;
  FState->AlbumName = AlbumNameOfFolder(path);
}
void TSnapshotThread::SetParentHandle(HWND window) { FState->Parent = window; }
void TSnapshotThread::SetIsChildFolderSearch(bool value) { FState->ChildFolders = value; }
QString TSnapshotThread::AlbumName() const { return FState->AlbumName; }

// An empty result makes grabFrame return false, so videos without an existing picture are reported
// with no thumbnail.
QString TSnapshotThread::FrameGrabber() {
  const QString beside = GetProgramFolder() + QStringLiteral("ffmpeg");
  if (QFileInfo(beside).isExecutable()) return beside;
  return QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable() ? QStringLiteral("/usr/bin/ffmpeg") : QString();
}

// Settings changed later do not affect a running scan. Call this once per object, since each call
// starts another thread on the same state.
void TSnapshotThread::Resume() {
  const ALBUMART_REGISTRY_DATA& d = AlbumArtRegistryData();
  FState->StoreType = d.nThumbnailStoreType;
  FState->StorePath = d.strThumbnailStorePath;
  FState->RunType = d.wsRunType;
  FState->ExcludeAudio = d.nExcludeAudioFile;
  FState->CodePage = ResolveCodePage(GetDefaultCodePage());
  FState->Grabber = FrameGrabber();
  std::thread([state = FState] { state->run(); }).detach();
}
