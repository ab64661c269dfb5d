// The idle screen's background: the skin's own (a picture or a Flash movie), or a picture, Flash
// movie or web page of the background folder chosen from the background menu.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include "controls/WebBrowser.h"
#include <QFileInfo>
#include <QUrl>
#include "foundation/files/DataFolder.h"
#include "foundation/graphics/FrameDIBs.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/window/LogoManagerDialog.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include "player/ui/playback/LoadingPanels.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "platform/vcl/Menus.h"
#include "foundation/utils/ZuvUtils.h"
#include "foundation/zip/UnZipManager.h"
#include "player/ui/skin/SkinNames.h"

namespace {

const QString kBackgroundFilter = QStringLiteral("*.bmp;*.jpg;*.png;*.swf;*.htm;*.html;*.lsf;*.lhf");
constexpr int kFirstFileItem = 5;

QImage imageOf(const TFastDIB& dib) {
  if (dib.Empty() || !dib.PBits()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(dib.PBits()), dib.Width(), dib.Height(), dib.Width() * 4,
                QImage::Format_RGB32)
      .copy();
}

// A list of backgrounds (a name holding listExt) stands for one of its lines, drawn at random
// from all but the last; a line that is no absolute path or address lies in the program's folder.
// A list that cannot be read, or has no line to draw, stands for itself.
QString backgroundListLine(const QString& name, const QString& listExt) {
  if (!name.toUpper().contains(listExt)) return name;
  QFile list(name);
  if (!list.open(QIODevice::ReadOnly)) return name;
  QStringList lines = SplitTextLines(DecodeText(list.read(1 << 20), GetDefaultCodePage()));
  for (QString& l : lines) l = l.trimmed();
  const QString line = lines.isEmpty() ? QString() : lines[QRandomGenerator::global()->bounded(std::max(1, int(lines.size()) - 1))];
  if (line.isEmpty()) return name;
  return QFileInfo(line).isAbsolute() || line.contains(QStringLiteral("://")) ? line : ExpandProgramPath(line);
}

}  // namespace

// The user's background picture, else the skin's.
const TFastDIB& TMainForm::IdleBackgroundPicture() const { return FSkinDIBUser.Empty() ? FrameDIB(fsBackground) : FSkinDIBUser; }

void TMainForm::ShowIdleBackground() {
  if (!MainPanel) return;
  MainPanel->SetIdlePicture(imageOf(IdleBackgroundPicture()), FBackStretch);
}

void TMainForm::FreeFlashBackground() {
  if (!FlashBackgroundControl) return;
  FlashBackgroundControl->Stop();
  ShowLoading(false);
  delete std::exchange(FlashBackgroundControl, nullptr);
  SuspendArrowKeyShortCuts(false);
}

void TMainForm::ClearFlashBackground() {
  FreeFlashBackground();
  FBkgndSWFName.clear();
}

void TMainForm::ClearWebBackground() {
  FBkgndHTMName.clear();
  FBkgndHTM.reset();
}

void TMainForm::LoadCustomBkgnd(const QString& ff) {
  TMenuItem* menu = MenuItem(QStringLiteral("UserBkgndLogoMenu"));
  if (menu) {
    const int index = FBkgndFileList.indexOf(ff);
    const int mark = index >= 0 ? index + kFirstFileItem : 4;
    for (int i = 0; i < menu->Count(); ++i)
      if (menu->Items(i)->RadioItem) menu->Items(i)->Checked = i == mark;
  }
  FBkgndImgName = ff;
  const QString upper = ff.toUpper();
  if (!ff.isEmpty() && QFileInfo(ff).isFile()) {
    if (upper.contains(QStringLiteral(".SWF")) || upper.contains(QStringLiteral(".LSF"))) {
      ClearFlashBackground();
      FBkgndSWFName = ff;
      LoadBkgndSWFFile(ff);
    } else if (upper.contains(QStringLiteral(".HTM")) || upper.contains(QStringLiteral(".LHF"))) {
      ClearWebBackground();
      FBkgndHTMName = ff;
      LoadBkgndHTMFile(ff);
    } else {
      try {
        TFastDIB picture;
        picture.LoadFromFile(ff);
        if (!picture.Empty()) {
          FSkinDIBUser.SetSize(picture.Width(), picture.Height());
          std::copy_n(picture.PBits(), std::size_t(picture.Width()) * std::size_t(picture.Height()), FSkinDIBUser.PBits());
        }
      } catch (...) {
        // An unreadable picture leaves the background as it was.
        LogCaughtException(Q_FUNC_INFO);
      }
      ClearFlashBackground();
      ClearWebBackground();
    }
  } else {
    ClearFlashBackground();
    ClearWebBackground();
    if (upper.startsWith(QStringLiteral("HTTP:"))) {
      FBkgndHTMName = ff;
      LoadBkgndHTMFile(ff);
    } else {
      FSkinDIBUser.Clear();
    }
  }
  ShowIdleBackground();
}

// The idle screen's Flash movie, in a registered Flash player that fills the panel; a ".LSF"
// list names several and one of them is taken at random. It is the idle screen's: while a medium
// plays, its name waits for the next idle state.
void TMainForm::LoadBkgndSWFFile(const QString& file) {
  if (FIsFirstTimeSWFLogoSkip) {
    FIsFirstTimeSWFLogoSkip = false;
    return;
  }
  if (!MainPanel || FSession.FMediaGraphBuilder || FSession.FlashMovieControl) return;
  if (FlashBackgroundControl) {
    FlashBackgroundControl->show();
    return;
  }
  if (!TShockwaveFlash::Installed()) {
    // No player: the panel shows its background colour.
    MainPanel->update();
    return;
  }
  const QString name = backgroundListLine(FBkgndSWFName.isEmpty() ? file : FBkgndSWFName, QStringLiteral(".LSF"));
  auto* control = new TShockWaveControl(MainPanel);
  control->setGeometry(MainPanel->rect());
  if (!control->LoadMovie(name + QStringLiteral("?runtype=a&lang=") + FUILanguage)) {
    delete control;
    SuspendArrowKeyShortCuts(false);
    return;
  }
  // The movie's right button opens the main menu; the arrow keys are the movie's.
  control->FPopupMenu = &FMenus->MainMenu;
  control->show();
  FlashBackgroundControl = control;
  SuspendArrowKeyShortCuts(true);
}

// A movie the skin holds is played from the program's temporary folder, as "ZuvBkgnd.SWF"; any
// other name stands as it is.
QString TMainForm::SkinFlashBackground(const QString& skin, const QString& name) {
  const QByteArray movie = SkinFileBytes(GetSkinStream(skin, name, true, false), MaxSkinFileSize);
  if (movie.isEmpty()) return name;
  const QString written = WriteTempFileInProgramFolder(movie, QStringLiteral(".SWF"));
  if (written.isEmpty()) return name;
  // Written whole, then put in place.
  const QString target = QFileInfo(written).absolutePath() + QStringLiteral("/ZuvBkgnd.SWF");
  QFile::remove(target);
  if (QFile::rename(written, target)) return target;
  QFile::remove(written);
  return name;
}

// The idle screen's web page; a ".LHF" list names several and one of them is taken at random.
void TMainForm::LoadBkgndHTMFile(const QString& file) {
  const QString name = backgroundListLine(FBkgndHTMName.isEmpty() ? file : FBkgndHTMName, QStringLiteral(".LHF"));
  if (!MainPanel) return;
  if (!FBkgndHTM) {
    FBkgndHTM = std::make_unique<TMyWebBrowser>(nullptr);
    FBkgndHTM->Name = QStringLiteral("FBkgndHTM");
    FBkgndHTM->SetHostWidget(MainPanel);
    FBkgndHTM->OnBeforeNavigate = [this](TMyWebBrowser* sender, const QString& url, bool& cancel) {
      BkgndBeforeNavigate(sender, url, cancel);
    };
  }
  FBkgndHTM->SetBounds(0, 0, MainPanel->width(), MainPanel->height());
  FBkgndHTM->Navigate(name);
  ShowWebBackground();
}

// The page shows while nothing plays.
void TMainForm::ShowWebBackground() {
  if (!FBkgndHTM || !MainPanel) return;
  const bool shown = !FSession.FMediaGraphBuilder;
  if (shown) FBkgndHTM->SetBounds(0, 0, MainPanel->width(), MainPanel->height());
  if (FBkgndHTM->Visible() != shown) FBkgndHTM->SetVisible(shown);
}

void TMainForm::ResetBkgndImg() {
  FBkgndFileList.clear();
  TMenuItem* menu = MenuItem(QStringLiteral("UserBkgndLogoMenu"));
  if (!menu) return;
  while (menu->Count() > kFirstFileItem) RemoveGeneratedItem(menu, menu->Count() - 1);
  const QString folder = GetAlbumArtMoviePath();
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    const QString ext = QStringLiteral(".") + f.suffix().toLower();
    // The extension, point included, occurs anywhere in the filter text.
    if (f.suffix().isEmpty() || !kBackgroundFilter.contains(ext)) continue;
    const QString path = folder + f.fileName();
    const int tag = kFirstFileItem + int(FBkgndFileList.size());
    FBkgndFileList << path;
    TMenuItem* item = AddGeneratedItem(menu, std::min(tag, menu->Count()), QStringLiteral("_BkgndLogoMenu%1").arg(tag),
                                       f.fileName(), tag, QStringLiteral("UserBkgndLogoMenuClick"));
    item->RadioItem = true;
    item->Checked = path.compare(FBkgndImgName, Qt::CaseInsensitive) == 0;
  }
}

void TMainForm::UserBkgndLogoMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  switch (tag) {
    case 0: {
      TLogoMagForm dialog(this, GetAlbumArtMoviePath(), QStringLiteral("Pictures|") + kBackgroundFilter);
      dialog.ShowModal();
      ResetBkgndImg();
      break;
    }
    case 1:
      QDir().mkpath(GetAlbumArtMoviePath());
      QDesktopServices::openUrl(QUrl::fromLocalFile(GetAlbumArtMoviePath()));
      break;
    case 2: LoadCustomBkgnd(FBkgndImgName); break;
    case 4: LoadCustomBkgnd(QString()); break;
    default:
      if (tag >= kFirstFileItem && tag - kFirstFileItem < FBkgndFileList.size())
        LoadCustomBkgnd(FBkgndFileList[tag - kFirstFileItem]);
      break;
  }
  MenuClickLog(Sender->Name);
}
