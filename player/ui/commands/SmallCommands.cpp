// Commands that flip one setting, the wireless-display items, and the line-21 captions handed
// over by the caption renderer's thread.
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include "controls/WebBrowser.h"
#include "codecs/captions/CCDecoder.h"
#include "demux/common/CaptionPosts.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/win32/Path.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/WindowMessages.h"

namespace {
constexpr LPARAM CaptionTimeNowParam = LPARAM(std::uint32_t(0xFF676980));

// A page of the skin itself or of this computer; a remote page could name any file.
bool TrustedPage(const TMyWebBrowser* page) {
  return page && (page->Origin() == TWebPageOrigin::Package || page->Origin() == TWebPageOrigin::LocalFile);
}
}  // namespace

void TMainForm::MsgShowMenuClick(TMenuItem*) {
  const bool shown = !VisibleMessage;
  // Stored first when it turns on, so both the "On" and the "Off" message are seen.
  if (shown) VisibleMessage = true;
  LocalTextEffect(VisibleMessageMsg[shown ? 1 : 0], false, false);
  VisibleMessage = shown;
}

// Items whose mark shows one value: a click switches it, stores it and says so.
void TMainForm::RoleSwitchClick(TMenuItem* Sender) {
  if (!Sender) return;
  const QString name = Sender->Name;
  if (name == QStringLiteral("ShowMainWindowMenu")) {
    if (isMinimized()) showNormal();
    else showMinimized();
  } else {
    static const struct {
      const char16_t* item;
      const char16_t* option;
      const std::array<QString, 2>* message;
    } rows[] = {{u"Caption2TTSMenu", u"TTSUsingSubtitle", &TTSUsingSubtitleMsg},
                {u"Message2TTSMenu", u"TTSUsingMessage", &TTSUsingMessageMsg},
                {u"Title2TTSMenu", u"TTSUsingTitle", &TTSUsingTitleMsg},
                {u"AdvancedMenu", u"AdvancedMenu", nullptr}};
    for (const auto& row : rows) {
      if (name != QString::fromUtf16(row.item)) continue;
      TOptionAreaKey key;
      if (!key.Open(true)) break;
      const std::array<QString, 2> caption{Sender->Caption, Sender->Caption};
      Sender->Checked = SwitchOption(key, row.option, row.message ? *row.message : caption);
      break;
    }
  }
  MenuStateDirty = true;
  MenuClickLog(name);
}

// The wireless display: no such display connects here, so connecting and moving the video to
// it do nothing; the screen type is kept for when one does.
void TMainForm::WidiMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  switch (Sender->Tag) {
    case 1:
    case 2: {
      TOptionAreaKey key;
      if (key.Open(true)) {
        WidiScreenType = Sender->Name == QStringLiteral("WidiClone") ? 1 : 2;
        key.WriteInteger(QStringLiteral("WidiScreenType"), WidiScreenType);
      }
      key.Close();
      if (TMenuItem* parent = Sender->Parent())
        for (int i = 0; i < parent->Count(); ++i)
          if (parent->Items(i)->RadioItem && parent->Items(i)->GroupIndex == Sender->GroupIndex)
            parent->Items(i)->Checked = parent->Items(i) == Sender;
      Sender->Checked = true;
      break;
    }
    case 3:
      // One pixel wider and back: the layout is made anew.
      ResizeInPlace(width() + 1, height());
      QTimer::singleShot(0, this, [this] { ResizeInPlace(width() - 1, height()); });
      break;
    default: break;
  }
  MenuClickLog(Sender->Name);
}

void TMainForm::SkinBrowserBeforeNavigate(TMyWebBrowser* sender, const QString& URL, bool& Cancel) {
  if (!URL.startsWith(QStringLiteral("zuv:"), Qt::CaseInsensitive)) return;
  Cancel = true;
  if (!TrustedPage(sender)) return;
  QString target = URL.mid(4);
  if (target.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) target = QUrl(target).toLocalFile();
  // Only media: a page names no program, folder or settings file to open.
  const QString ext = ExtractFileExt(target);
  if (target.isEmpty() || ext.isEmpty() || !MatchExtensionMask(GetAllExt().toUpper(), u'*' + ext)) return;
  TMyWideStrings list;
  list.Add(target);
  PlayFileList(list, target);
  if (!FSession.FIdleGraphBuilder && !FSession.FMediaGraphBuilder) StartIdleVideo(true, RestoreNormal, false);
}

void TMainForm::BkgndBeforeNavigate(TMyWebBrowser* sender, const QString& URL, bool& Cancel) {
  if (!TrustedPage(sender)) {
    // A page from elsewhere opens nothing of this computer; "zuv:" stays refused there too.
    if (URL.startsWith(QStringLiteral("zuv:"), Qt::CaseInsensitive)) Cancel = true;
    return;
  }
  const QUrl url(URL);
  const QString local = url.isLocalFile() ? url.toLocalFile() : URL.startsWith(u'/') ? URL : QString();
  const QString ext = QFileInfo(local).suffix().toLower();
  if (!local.isEmpty() && QFileInfo(local).isFile() && ext != QStringLiteral("htm") && ext != QStringLiteral("html")) {
    Cancel = true;
    FOpenDialogFileName = local;
    FOpenFileList = QStringList{local};
    const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    PostMessage(FSession.FHandle, MsgMainWindowRequest, 2, alt ? 1 : 0);
    return;
  }
  SkinBrowserBeforeNavigate(sender, URL, Cancel);
}

LRESULT TMainForm::ClosedCaptionMessage(WPARAM wParam, LPARAM lParam) {
  TMessagePayload payload = TakeMessagePayload();
  if (wParam == 0 || CaptionCCToSub != 1) return 0;  // the block goes with the payload
  auto* block = static_cast<TCaptionText*>(payload.get());
  if (!block || reinterpret_cast<WPARAM>(block->text.c_str()) != wParam) return 0;
  auto record = std::make_unique<TTextCaptionPost>();
  record->stream = 0;
  record->text = QString::fromStdU16String(block->text);
  record->start = lParam == CaptionTimeNowParam ? FSession.GetMediaCurrentTime() / 10000 : std::int64_t(std::uint32_t(lParam));
  record->stop = -1000;
  record->type = 0;
  TTextCaptionPost* raw = record.get();
  PostMessageWithPayload(FSession.FHandle, WM_POSTTEXTCAPTION, WPARAM(raw), LPARAM(raw), MakeMessagePayload(std::move(record)));
  return 0;
}
