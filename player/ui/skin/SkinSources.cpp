// Where skin files come from: a folder below "Skins", a ".VOD" package there, or the built-in
// skin in the program's resources; the list of installed skins and the switch between them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QDesktopServices>
#include "foundation/graphics/FrameDIBs.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/zip/UnZipManager.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/ResourceStream.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/skin/SkinNames.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "foundation/utils/CaughtErrors.h"

Q_LOGGING_CATEGORY(lcSkinSources, "rerudoza.skin")

namespace {

// The program folder's skin folder, whatever the case of its name ("Skins", "skins").
QString SkinsFolder() {
  const QDir program(GetProgramFolder());
  for (const QString& entry : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (entry.compare(QStringLiteral("skins"), Qt::CaseInsensitive) == 0) return program.filePath(entry);
  return program.filePath(QStringLiteral("Skins"));
}

std::unique_ptr<TUnZipManager> OpenBuiltInSkin() {
  auto zip = std::make_unique<TUnZipManager>();
  try {
    if (!zip->OpenZipResource(nullptr, QStringLiteral("DEFAULTSKIN"))) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return zip;
}

// The first entry larger than a skin's file can be, or nothing.
QString OversizedSkinEntry(const TUnZipManager& zip) {
  for (std::int32_t i = 0; i < zip.GetFileCount(); ++i)
    if (std::int64_t(zip.GetLocalFile(i).CommonFileHeader.UncompressedSize) > MaxSkinFileSize) return zip.GetLocalFile(i).filename;
  return QString();
}

}  // namespace

bool IsSafeSkinFileName(const QString& name) {
  if (name.isEmpty() || name.contains(u'\0') || name.startsWith(u'/') || name.startsWith(u'\\') ||
      (name.size() >= 2 && name[1] == u':'))
    return false;
  for (const QString& part : QString(name).replace(u'\\', u'/').split(u'/'))
    if (part == QStringLiteral("..")) return false;
  return true;
}

QByteArray SkinFileBytes(TMemoryStream* stream, qint64 limit) {
  if (!stream || stream->GetSize() <= 0 || stream->GetSize() > limit) return {};
  return QByteArray(static_cast<const char*>(stream->Memory()), qsizetype(stream->GetSize()));
}

QString TMainForm::SkinsFolderPath() const { return SkinsFolder(); }

TMemoryStream* TMainForm::GetDefaultSkinStream(const QString& FileName, bool AllowIni) {
  const QString upper = FileName.toUpper();
  if (upper.contains(QStringLiteral(".CUR")) || (!AllowIni && upper.contains(QStringLiteral(".INI")))) return nullptr;
  if (!FDefaultZip) FDefaultZip = OpenBuiltInSkin();
  if (!FDefaultZip) return nullptr;
  FSkinStream = FDefaultZip->GetStreamByFileName(FileName);
  if (FSkinStream) FSkinStream->SetPosition(0);
  return FSkinStream.get();
}

TMemoryStream* TMainForm::GetSkinStream(QString SkinName, const QString& FileName, bool NoError, bool) {
  if (FileName.isEmpty() || !IsSafeSkinFileName(FileName)) return nullptr;
  if (SkinName.isEmpty()) SkinName = QStringLiteral(" ");
  const bool probeIni = NoError && FileName.contains(QStringLiteral(".ini"), Qt::CaseInsensitive);
  if (SkinName.startsWith(u'*')) {
    const QString folder = SkinName.mid(1);
    if (IsSafeSkinFileName(folder) && !folder.contains(u'/') && !folder.contains(u'\\')) {
      const QString base = QDir(SkinsFolder()).filePath(folder);
      const QString path = QDir(base).filePath(QString(FileName).replace(u'\\', u'/'));
      // Only files inside the skin's own folder, also through links.
      const QString real = QFileInfo(path).canonicalFilePath(), realBase = QFileInfo(base).canonicalFilePath();
      if (!real.isEmpty() && !realBase.isEmpty() && real.startsWith(realBase + u'/')) {
        QFile f(real);
        if (f.size() > MaxSkinFileSize) return refuseSkinFile(FileName);
        if (f.open(QIODevice::ReadOnly)) {
          FSkinStream = std::make_unique<TMemoryStream>();
          const QByteArray bytes = f.readAll();
          FSkinStream->Write(bytes.constData(), std::int32_t(bytes.size()));
          FSkinStream->SetPosition(0);
          return FSkinStream.get();
        }
      }
    }
    if (probeIni) return nullptr;
  }
  if (FSkinZip) {
    FSkinStream = FSkinZip->GetStreamByFileName(FileName);
    if (FSkinStream) {
      FSkinStream->SetPosition(0);
      return FSkinStream.get();
    }
  }
  if (probeIni) return nullptr;
  return GetDefaultSkinStream(FileName, false);
}

void TMainForm::FillSkinList() {
  FSkinList.clear();
  QStringList found;
  const QDir dir(SkinsFolder());
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
    if (entry.isDir()) {
      if (!entry.fileName().startsWith(u'.')) found << u'*' + entry.fileName();
    } else if (IsSkinPackageName(entry.fileName())) {
      found << entry.fileName();
    }
  }
  FSkinList << DefaultSkin << found;
  FSkinList.sort();
}

QString TMainForm::GetTouchSkinName() {
  for (const QString& name : FSkinList)
    if (IsTouchSkinName(name)) return name;
  return DefaultSkin;
}

TMemoryStream* TMainForm::refuseSkinFile(const QString& FileName) {
  if (FSkinRefusal.isEmpty()) FSkinRefusal = FileName;
  return nullptr;
}

bool TMainForm::LoadThemedDIB(TStream& stream, TFastDIB& Dib) {
  try {
    Dib.LoadFromStream(stream);
  } catch (const EPictureTooLarge& e) {
    if (FSkinRefusal.isEmpty()) FSkinRefusal = e.Message();
    Dib.SetSize(0, 0);
    return false;
  } catch (...) {
    Dib.SetSize(0, 0);
    return false;
  }
  ApplyColorThemeToDIB(Dib);
  return true;
}

bool TMainForm::LoadSkinBitmap(const QString& SkinName, const QString& FileName, TFastDIB& Dib) {
  TMemoryStream* stream = GetSkinStream(SkinName, FileName, false, false);
  if (!stream) {
    Dib.SetSize(0, 0);
    return false;
  }
  if (!LoadThemedDIB(*stream, Dib)) return false;
  FMainSkinBmpList.push_back({FileName, &Dib});
  return !Dib.Empty();
}

void TMainForm::LoadGeneralSkinImages(const QString& SkinName) {
  const std::pair<const char16_t*, TFastDIB*> images[] = {{u"GENEX.BMP", &FGenExBmp}, {u"GEN.BMP", &FGenBmp}};
  for (auto [name, dib] : images) {
    if (LoadSkinBitmap(SkinName, QString::fromUtf16(name), *dib)) continue;
    QByteArray data;
    const QString resource = QString::fromUtf16(name).section(u'.', 0, 0);
    if (!FindResourceData(RT_RCDATA, resource, data)) continue;
    TMemoryStream s;
    s.Write(data.constData(), std::int32_t(data.size()));
    s.SetPosition(0);
    LoadThemedDIB(s, *dib);
  }
}

// The on-screen display's shared pictures; a skin without one leaves that slot empty.
void TMainForm::LoadFrameDIBs(const QString& skin) {
  auto load = [&](TFastDIB& dib, const QString& name) {
    dib.SetSize(0, 0);
    if (TMemoryStream* stream = GetSkinStream(skin, name, false, false)) LoadThemedDIB(*stream, dib);
  };
  for (int slot = fsTopNormal; slot <= fsVolumeTip; ++slot) load(FrameDIB(slot), QString::fromUtf16(FrameDIBFileName(slot)));
  TFastDIB& back = FrameDIB(fsBackground);
  load(back, QStringLiteral("bg_center.png"));
  if (back.Empty()) load(back, QStringLiteral("Backgrnd.bmp"));
}

void TMainForm::LoadMenuBitmapList(const QString& skin) {
  FSkinRefusal.clear();
  FSkinZip.reset();
  const QString package = QDir(SkinsFolder()).filePath(skin);
  if (!skin.startsWith(u'*') && IsSafeSkinFileName(skin) && QFileInfo(package).isFile()) {
    auto zip = std::make_unique<TUnZipManager>();
    try {
      // A package larger than any skin's file is read where it lies, not loaded whole.
      if (zip->OpenZipFile(package, QFileInfo(package).size() <= MaxSkinFileSize)) FSkinZip = std::move(zip);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  // A package holding a file larger than any skin needs (a packed bomb) is refused before
  // anything of it is unpacked or worn.
  if (FSkinZip && skin != DefaultSkin) FSkinRefusal = OversizedSkinEntry(*FSkinZip);
  if (!FSkinZip || skin == DefaultSkin) FSkinZip = OpenBuiltInSkin();
  if (FSkinRefusal.isEmpty()) wearSkin(skin);
  // A skin with a picture larger than a screen needs is not kept: the built-in skin replaces
  // it, also for the next start.
  if (!FSkinRefusal.isEmpty() && skin != DefaultSkin) {
    qCWarning(lcSkinSources).noquote() << QStringLiteral("Skin %1 refused: %2").arg(skin, FSkinRefusal);
    LoadMenuBitmapList(DefaultSkin);
    LocalTextEffect(CannotLoadSkin, false, false);
  }
}

void TMainForm::wearSkin(const QString& skin) {
  LoadFrameDIBs(skin);
  FOldPlayListSkin.clear();
  FOldControlBoxSkin.clear();
  FOldWebSearchSkin.clear();
  FOldWebSearchPanelSkin.clear();
  FOldBoxSkin.clear();
  FPublicSkinName = skin;
  if (LoadStaticSkin(this, true, true, skin, FCustomSkinName, false)) EnableSkinAlign();
  ReskinOtherWindows(false);
  {
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteString(QStringLiteral("SkinFolder"), skin);
  }
  MainPanelResize();
}

// The other windows keep the INI they used last and take the current skin's images. A playlist
// window never shown yet takes its skin when it first shows.
void TMainForm::ReskinOtherWindows(bool nudge) {
  if (PlayListForm && !PlayListForm->FLastLayout.isEmpty()) PlayListForm->LoadSkin(FPublicSkinName, FOldPlayListSkin);
  ReskinWebSearchWindows();
  // A pixel more and back: every skinned control of the main window aligns again.
  if (nudge && !isMaximized() && !FIsFullScreen) {
    // The size asked before the window manager answered: back to it, not one less than the answer.
    // In place: the native window may still hold an older place, and a bare resize sends it there.
    const QSize size0 = size();
    ResizeInPlace(size0.width(), size0.height() + 1);
    ProcessAllMessages();
    ResizeInPlace(size0.width(), size0.height());
    ProcessAllMessages();
  }
  if (ControlBoxForm && !ControlBoxForm->IsFirst) ControlBoxForm->LoadSkin(FPublicSkinName, FOldControlBoxSkin);
  FDefaultZip.reset();
}

void TMainForm::LoadListedSkin(const QString& skin) {
  FillSkinList();
  LoadMenuBitmapList(skin.isEmpty() || !FSkinList.contains(skin) ? DefaultSkin : skin);
}

void TMainForm::CopyLoadSkinList(const QString& skin) {
  const QFileInfo info(skin);
  const QString name = info.fileName();
  const QString target = QDir(SkinsFolder()).filePath(name);
  QDir().mkpath(SkinsFolder());
  if (info.absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
    QFile::remove(target);
    QFile::copy(info.absoluteFilePath(), target);
  }
  FOldSkinName.clear();
  LoadMenuBitmapList(name);
  FillSkinList();
}

void TMainForm::SkinSelectMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  switch (Sender->Tag) {
    case 0:
    case 1:
    case 2:
    case 3: SelectSkinCtrlIndex(Sender->Tag); break;
    case 4:
      QDir().mkpath(SkinsFolder());
      QDesktopServices::openUrl(QUrl::fromLocalFile(SkinsFolder()));
      break;
    case 5: break;  // no skin download page exists
    case 70: {
      FOldSkinName.clear();
      FCustomSkinName.clear();
      LoadMenuBitmapList(FPublicSkinName);
      if (MainPanel) MainPanel->update();
      LocalTextEffect(Sender->Caption, false, false);
      break;
    }
    default: break;
  }
  MenuClickLog(Sender->Name);
}
