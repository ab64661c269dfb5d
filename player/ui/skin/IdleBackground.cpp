// The idle screen's background: the skin's own, or a picture, Flash movie or web page of the
// background folder chosen from the background menu.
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

namespace {

const QString kBackgroundFilter = QStringLiteral("*.bmp;*.jpg;*.png;*.swf;*.htm;*.html;*.lsf;*.lhf");
constexpr int kFirstFileItem = 5;

QImage imageOf(const TFastDIB& dib) {
  if (dib.Empty() || !dib.PBits()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(dib.PBits()), dib.Width(), dib.Height(), dib.Width() * 4,
                QImage::Format_RGB32)
      .copy();
}

}  // namespace

// The user's background picture, else the skin's.
const TFastDIB& TMainForm::IdleBackgroundPicture() const { return FSkinDIBUser.Empty() ? FrameDIB(fsBackground) : FSkinDIBUser; }

void TMainForm::ShowIdleBackground() {
  if (!MainPanel) return;
  MainPanel->SetIdlePicture(imageOf(IdleBackgroundPicture()), FBackStretch);
}

void TMainForm::ClearFlashBackground() { FBkgndSWFName.clear(); }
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

// A Flash background needs the Flash control, which is never installed here: the choice is kept
// and the panel shows its background colour. (A start with a file skips the first load anyway.)
void TMainForm::LoadBkgndSWFFile(const QString&) {
  if (FIsFirstTimeSWFLogoSkip) {
    FIsFirstTimeSWFLogoSkip = false;
    return;
  }
  if (MainPanel) MainPanel->update();
}

// The idle screen's web page; a ".LHF" list names several and one of them is taken at random.
void TMainForm::LoadBkgndHTMFile(const QString& file) {
  QString name = FBkgndHTMName.isEmpty() ? file : FBkgndHTMName;
  if (name.toUpper().contains(QStringLiteral(".LHF"))) {
    QFile list(name);
    if (list.open(QIODevice::ReadOnly)) {
      QStringList lines = QString::fromUtf8(list.read(1 << 20)).split(u'\n');
      for (QString& l : lines) l = l.trimmed();
      // Every line but the last can be drawn.
      if (lines.size() > 1) {
        const QString line = lines[QRandomGenerator::global()->bounded(int(lines.size() - 1))];
        if (!line.isEmpty()) name = QFileInfo(line).isAbsolute() || line.contains(QStringLiteral("://")) ? line : ExpandProgramPath(line);
      }
    }
  }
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
