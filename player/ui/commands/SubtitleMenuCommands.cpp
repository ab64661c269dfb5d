// The subtitle menu: opening, adding, reloading and closing subtitle files, visibility, the draw
// mode, size, style switches, margins, alignment, position, rotation, sync, the next language and
// frame-rate conversion, the 3-D mode; and the one loader every route opens subtitle files through.
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include "foundation/general/UrlHelpers.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"

namespace {

// Posted at the end of CaptionMenuClick; its wParam is 1 when the draw mode changed and 0
// otherwise.
constexpr UINT MsgCaptionRedraw = 0x888;

// Ties a menu tag to the stored option it flips and to the pair of messages SwitchOption gets for
// it.
struct TStyleSwitch {
  int Tag;
  const char16_t* Option;
  const std::array<QString, 2>* Message;
};

// CaptionMenuClick searches this table in its last branch, so a tag added here must not fall in a
// range tested earlier there. 114 lies past 103..105 and 352 before 360..362, for example.
const TStyleSwitch StyleSwitches[] = {
    {10, u"CaptionBold", &CaptionBoldMsg},       {11, u"CaptionItalian", &CaptionItalianMsg},
    {12, u"CaptionTrans", &CaptionTransMsg},     {13, u"CaptionUnderline", &CaptionUnderlineMsg},
    {14, u"CaptionFade", &CaptionFadeMsg},       {15, u"CaptionShadow", &CaptionShadowMsg},
    {16, u"CaptionOutline", &CaptionOutlineMsg}, {17, u"CaptionVert", &CaptionVertMsg},
    {18, u"CaptionBlur", &CaptionBlurMsg},       {19, u"CaptionHTML", &CaptionHTMLMsg},
    {114, u"CaptionBkgnd", &CaptionBkgndMsg},    {350, u"CaptionParaAlign", &CaptionParaAlignMsg},
    {352, u"CaptionIdxSubPos", &CaptionIdxSubPosMsg}, {2000, u"CaptionPutAllLang", &CaptionPutAllLangMsg},
};

// Every entry of every class has its start and end moved to time x a / b.
void ScaleSubtitleTimes(TSmiAnalysis& model, double a, double b) {
  for (TCaptionClassList& cls : model.FClassList) {
    if (!cls.SmiList) continue;
    TMyWideStrings& list = *cls.SmiList;
    for (int i = 0; i < list.GetCount(); ++i) {
      // Both times are read before PutObj changes the start, because the end is the start plus the
      // run time.
      const std::int64_t start = EntryStart(list, i), end = start + list.GetRunTime(i);
      // Rounds to the nearest unit: with a = 25 and b = 23.976 a time of 100000 becomes 104271.
      const auto scaled = [&](std::int64_t t) { return std::int32_t(std::llround(double(t) * a / b)); };
      list.PutObj(i, StartObject(scaled(start)));
      // The run time is the difference of the two rounded ends, so an entry that ended where the
      // next began still does. At a / b = 1.5, start 1001 and run 1001 give 1502 and 3003, a run
      // of 1501; scaling the run by itself would give 1502 and overlap by one.
      list.PutRunTime(i, scaled(end) - scaled(start));
    }
  }
}

}  // namespace

// The tag picks the branch. The settings key is opened once here for writing; branches that lead
// to dialogs, reloads or other handlers close it before they go on.
void TMainForm::CaptionMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  // Copied up front, so the conversion and the log at the end do not depend on what a branch does
  // to the item.
  const QString name = Sender->Name, caption = Sender->Caption, hint = Sender->Hint;
  bool drawModeChanged = false;
  TOptionAreaKey key;
  const bool open = key.Open(true);
  // When the key did not open, the new value still holds for the running player; it is just not
  // stored.
  auto writeInt = [&](const char* setting, int value) {
    if (open) key.WriteInteger(QString::fromLatin1(setting), value);
  };
  if (tag == 0 || (tag >= 81 && tag <= 84)) {
    // OpenSubtitleDialog opens a key of its own and then waits for the user, so this one is
    // released first.
    key.Close();
    OpenSubtitleDialog(tag);
  } else if (tag == 80) {
    key.Close();
    TBCAutoLock l(&FSession.FSubLock);
    // Kind 80 reloads without the RefreshCaption call that ReOpenSubtitle keeps for kind 0.
    if (TSmiAnalysis* m = GetSmiAnalysis(-1, true); m && !m->FSmiFileName.isEmpty())
      ReOpenSubtitle(m->FSmiFileName, nullptr, 80, -1, true, true);
  } else if (tag == 86) {
    key.Close();
    FSession.CloseCurrentSubtitle();
  } else if (tag == 1) {
    CaptionVisible = !CaptionVisible;
    if (open) key.WriteBool(QStringLiteral("CaptionVisible"), CaptionVisible);
    LocalTextEffect(CaptionVisibleMsg[CaptionVisible ? 1 : 0], false, false);
    // Hiding must also remove what is already drawn: the three picture slots are emptied, the
    // caption windows hidden, and the screen updated last so that the redraw finds the slots
    // empty.
    if (!CaptionVisible) {
      TBaseAllocator* presenter = FSession.FIdleAllocator ? FSession.FIdleAllocator.get() : FSession.FMediaAllocator.get();
      if (presenter)
        for (int slot = 0; slot < 3; ++slot) presenter->LoadSubDIB(slot, nullptr, RECT{0, 0, 0, 0});
      TSForm_Close();
      if (OverlayPanel) OverlayPanel->hide();
      if (presenter) presenter->UpdateScreen();
    }
  } else if (tag == 3 || tag == 4 || tag == 3333 || tag == 4444) {
    // 3 and 4 take the first step, 3333 and 4444 the second; 3 and 3333 subtract it, the other two
    // add it.
    const int step = tag == 3 || tag == 4 ? CaptionSyncFirst : CaptionSyncSecond;
    const int sign = tag == 3 || tag == 3333 ? -1 : 1;
    // Rows chosen in the explorer move alone.
    if (CaptionExplorerForm && CaptionExplorerForm->ListBox1->SelCount() > 1) {
      CaptionExplorerForm->ApplySync(sign * step);
    } else {
      // The offset adds up in milliseconds: three clicks with a step of 500 give 1500, shown as
      // 1.5.
      FSession.FSamiSyncPos += sign * step;
      LocalTextEffect(FormatMessageText(CaptionSyncMsg, FSession.FSamiSyncPos / 1000.0), false, false);
    }
    PrintExplorerSync();
  } else if (tag == 5 || tag == 6 || tag == 50) {
    CaptionDrawMode = tag == 5 ? 0 : tag == 6 ? 1 : 2;
    writeInt("CaptionDrawMode", CaptionDrawMode);
    drawModeChanged = true;
    LocalTextEffect(tag == 5 ? CaptionOverlayMsg : tag == 6 ? CaptionImageMsg : CaptionVMRMsg, false, false);
  } else if (tag >= 7 && tag <= 9) {
    int& lines = CaptionLineNum[0];
    // 7 and 8 step by two within 10..100, so 11 goes down to 10 and not 9; 9 restores 45.
    lines = tag == 7 ? std::max(lines - 2, 10) : tag == 8 ? std::min(lines + 2, 100) : 45;
    writeInt("CaptionLineNum", lines);
    LocalTextEffect(FormatMessageText(CaptionLineMsg, lines), false, false);
  } else if (tag >= 20 && tag <= 23) {
    // 20 and 21 change the top-bottom value, 22 and 23 the left-right one; the reference lets both
    // share the code below.
    int& value = tag <= 21 ? CaptionPercent[0] : CaptionLRPercent[0];
    if (tag == 20 || tag == 22) value = std::max(value - 1, -20);
    else value = tag == 21 ? std::min(value + 1, 60) : value + 1;
    writeInt(tag <= 21 ? "CaptionPercent" : "CaptionLRPercent", value);
    LocalTextEffect(FormatMessageText(tag <= 21 ? CaptionTBSpaceMsg : CaptionLRSpaceMsg, value), false, false);
  } else if ((tag >= 100 && tag <= 102) || tag == 1100) {
    // 1100 cycles 0, 1, 2 and back to 0; 100..102 choose the value directly.
    CaptionAlign[0] = tag == 1100 ? (CaptionAlign[0] == 2 ? 0 : CaptionAlign[0] + 1) : tag - 100;
    writeInt("CaptionAlign", CaptionAlign[0]);
    // The clamp keeps the message index inside the table even if the value being cycled began
    // outside 0..2.
    LocalTextEffect(CaptionAlignMsg[std::size_t(std::clamp(CaptionAlign[0], 0, 2))], false, false);
  } else if (tag >= 103 && tag <= 105) {
    // The tag range limits the value to 0..2, so it can index the messages without a clamp.
    CaptionPos[0] = tag - 103;
    writeInt("CaptionPos", CaptionPos[0]);
    LocalTextEffect(CaptionPosMsg[std::size_t(CaptionPos[0])], false, false);
  } else if ((tag >= 200 && tag <= 230) || tag == 250 || tag == 300) {
    // SetBottomMargin writes through this key and closes it itself.
    SetBottomMargin(key, tag);
  } else if (tag >= 360 && tag <= 362) {
    CaptionScreenPos[0] = tag - 360;
    writeInt("CaptionScreenPos", CaptionScreenPos[0]);
    LocalTextEffect(CaptionScreenPosMsg[std::size_t(CaptionScreenPos[0])], false, false);
  } else if (tag >= 600 && tag <= 603) {
    CaptionRotate[0] = tag - 600;
    writeInt("CaptionRotate", CaptionRotate[0]);
    LocalTextEffect(CaptionRotateMsg[std::size_t(CaptionRotate[0])], false, false);
  } else if (tag == 1000) {
    // The next language is chosen by clicking another menu item, whose handler may need the
    // settings, so the key is released first.
    key.Close();
    NextSubtitleLanguage();
  } else if (tag >= 5000 && tag <= 6999) {
    key.Close();
    ConvertSubtitleFrameRate(tag, hint, caption);
  } else if (tag >= 700 && tag <= 704) {
    key.Close();
    SubtitleSaveCommand(tag);
  } else if (tag == 2 || tag == 400 || tag == 2222 || tag == 2500) {
    key.Close();
    SubtitleToolCommand(tag);
  } else {
    // A tag found in no row changes nothing, but the redraw and the log below still follow.
    for (const TStyleSwitch& s : StyleSwitches)
      if (s.Tag == tag && open) SwitchOption(key, s.Option, *s.Message);
  }
  // Several branches have closed the key by now, so Close has to bear a second call.
  key.Close();
  PostMessageOnce(FSession.FHandle, MsgCaptionRedraw, drawModeChanged ? 1 : 0, 0);
  MenuClickLog(name);
}

// The open dialog of the subtitle menu: one file for the append and merge kinds, several for a
// plain open or for adding models.
void TMainForm::OpenSubtitleDialog(int kind) {
  BuildSubtitleExtList();
  QStringList patterns;
  // The entries carry their own dot: ".smi" and ".srt" become "*.smi;*.srt".
  for (const QString& ext : SubtitleExtList) patterns << u'*' + ext;
  TOpenDialog dialog;
  dialog.Filter = SubtitleExtFilterMsgText + u'|' + patterns.join(u';') + QStringLiteral("|*.*|*.*");
  dialog.AllowMultiSelect = kind == 0 || kind == 84;
  QString folder;
  {
    // The block ends the key's life before the dialog opens.
    TOptionAreaKey key;
    if (key.Open()) folder = key.String(QStringLiteral("InitCaptionFolder"), QString());
  }
  // The starting place is the configured folder, else the loaded subtitle if it exists on disk,
  // else a name made from the current medium.
  if (!folder.isEmpty()) {
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    dialog.InitialDir = folder;
  } else if (TSmiAnalysis* m = GetSmiAnalysis(-1, true); m && QFileInfo::exists(m->FSmiFileName)) {
    dialog.FileName = m->FSmiFileName;
  } else if (!FSession.FCurrentMediaFile.isEmpty()) {
    // Only the last extension is replaced: "/v/a.b.mkv" suggests "/v/a.b.smi".
    dialog.FileName = QFileInfo(FSession.FCurrentMediaFile).path() + u'/' + QFileInfo(FSession.FCurrentMediaFile).completeBaseName() +
                      QStringLiteral(".smi");
  }
  if (!dialog.Execute(this)) return;
  // ReOpenSubtitle prefers this name over its own argument in the message it shows.
  FOpenDialogFileName = dialog.FileName;
  // Taken only after the dialog has closed, so that other users of the lock do not wait for the
  // user's choice.
  TBCAutoLock l(&FSession.FSubLock);
  if (kind >= 81 && kind <= 83) {
    ReOpenSubtitle(dialog.Files.front(), nullptr, kind, -1, true, true);
    return;
  }
  // Only the first file is opened with the chosen kind and the rest are added with 84; three files
  // for kind 0 load as 0, 84, 84.
  for (int i = 0; i < dialog.Files.size(); ++i) ReOpenSubtitle(dialog.Files[i], nullptr, i == 0 ? kind : 84, -1, true, true);
}

// Bottom margins: 200..230 choose one, 250 steps by 5 up to 30 and round, 300 switches "only while
// a subtitle is loaded".
void TMainForm::SetBottomMargin(TOptionAreaKey& key, int tag) {
  bool noMargin = key.Bool(QStringLiteral("NoMarginCaption"), true);
  const int old = key.Integer(QStringLiteral("BottomSpace"), 0);
  int value = old;
  if (tag == 300) {
    noMargin = !noMargin;
    key.WriteBool(QStringLiteral("NoMarginCaption"), noMargin);
  } else {
    // 250 moves to the next multiple of five: 0 gives 5, 7 gives 10, 29 gives 30, and 30 or a
    // negative value gives 0. For 200..230 the percent is the tag less 200.
    value = tag == 250 ? (old < 0 || old > 29 ? 0 : old / 5 * 5 + 5) : tag - 200;
    key.WriteInteger(QStringLiteral("BottomSpace"), value);
  }
  key.Close();
  TSmiAnalysis* model = GetSmiAnalysis(-1, true);
  const bool loaded = model && model->ClassCount() > 0;
  // The transform leaves the margin out only while the option is on and no subtitle class is
  // loaded.
  if (TVideoTransform* trans = FSession.GetVideoTrans()) trans->FNoBtmMargin = noMargin && !loaded;
  if (!noMargin || loaded) ApplyCaptionMargin(tag == 300 ? (FSession.GetVideoTrans() && old > 0 ? 0 : old) : old);
  if (tag == 300) LocalTextEffect(CaptionMarginMsg[noMargin ? 1 : 0], false, false);
  else LocalTextEffect(FormatMessageText(CaptionMarginSettingMsg, QString::number(value)), false, false);
}

// Fits the window to a changed bottom margin. With a video transform the movie is reloaded and the
// window grows by the change in output height; without one the size is worked out from OldPercent,
// which is used nowhere else here.
void TMainForm::ApplyCaptionMargin(int OldPercent) {
  if (!FSession.FMediaControl) return;
  int ww = 0, hh = 0;
  GetWindowMarginSize(ww, hh, true);
  if (TVideoTransform* trans = FSession.GetVideoTrans()) {
    // Must be read before the reload, since the growth is measured against it.
    const int oldOut = trans->FOutHeight;
    // Window pixels per output line, so a zoomed window keeps its scale. At 540 pixels for 1080
    // lines the ratio is 0.5, and 108 more lines add 54 pixels. An unknown output height counts as
    // 1.0.
    const double r = oldOut > 0 ? double(height() - hh) / oldOut : 1.0;
    ReLoadMovie(true);
    GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), trans);
    if (FIsFullScreen || isMaximized()) return;
    const int grow = int(std::lround((trans->FOutHeight - oldOut) * r));
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    QRect g = geometry();
    // A window resting on the bottom edge of the usable screen is moved up by the growth, or the
    // added part would fall below it.
    if (s && g.bottom() + 1 == s->availableGeometry().bottom() + 1) g.moveTop(g.top() - grow);
    g.setHeight(g.height() + grow);
    setGeometry(g);
    return;
  }
  if (FIsFullScreen) return PersistScreenMax(true);
  if (isMaximized()) return MainPanelResize();
  // Takes the old margin out of the height: 750 pixels with a margin of 25 percent hold 600 of
  // video.
  const int videoHeight = int(std::trunc((height() - hh) / (OldPercent / 100.0 + 1)));
  SetWindowSize(width() - ww, videoHeight, false);
}

// The next enabled language item after the checked one of the language menu, wrapping to the
// first (or to the combined view while that is offered and off).
void TMainForm::NextSubtitleLanguage() {
  // The search relies on the Checked, Enabled and Visible marks, so the menu is brought up to date
  // before they are read.
  MainMenuPopup(&FMenus->MainMenu);
  TMenuItem* menu = MenuItem(QStringLiteral("CaptionLangMenu"));
  // Positions 1 and 3 are read below, so at least four items are needed.
  if (!menu || menu->Count() < 4) return;
  const int first = menu->Items(3)->Enabled ? 3 : 4;
  TMenuItem* combined = menu->Items(1);
  int checked = -1;
  for (int i = first; i < menu->Count(); ++i)
    if (menu->Items(i)->Checked && !menu->Items(i)->IsLine()) {
      checked = i;
      break;
    }
  // The languages are the radio items of the first group: automatic, classes, renderers, streams.
  auto isLanguage = [](TMenuItem* i) { return i->RadioItem && i->GroupIndex == 10 && i->Enabled && i->Visible && i->OnClick; };
  TMenuItem* chosen = nullptr;
  // With nothing checked, checked is -1 and the search starts at first; with item 5 checked it
  // starts at 6.
  for (int i = std::max(checked + 1, first); i < menu->Count() && !chosen; ++i)
    if (isLanguage(menu->Items(i))) chosen = menu->Items(i);
  if (!chosen) {
    // The combined view comes up only once no language follows the checked one; if it is disabled
    // or already on, the search restarts at the first language.
    if (combined->Enabled && !combined->Checked) chosen = combined;
    else
      for (int i = first; i < menu->Count() && !chosen; ++i)
        if (isLanguage(menu->Items(i))) chosen = menu->Items(i);
  }
  if (!chosen) return;
  const bool isCombined = chosen == combined;
  // Taken before the click, since the menu is refreshed before the message is shown.
  const QString caption = chosen->Caption;
  chosen->Click();
  MainMenuPopup(&FMenus->MainMenu);
  // CaptionPutAllLang is read after the click, so the message tells the new state.
  if (isCombined) LocalTextEffect(CaptionPutAllLangMsg[CaptionPutAllLang ? 1 : 0], false, false);
  else LocalTextEffect(caption + SelectCaptionLanguage, false, false);
}

// Finds a and b for ScaleSubtitleTimes, which multiplies the times by a / b. Tags up to 5006 take
// a from the table and b from the playing video; higher tags read both from the item's hint.
void TMainForm::ConvertSubtitleFrameRate(int tag, const QString& hint, const QString& caption) {
  double a = 0, b = 0;
  if (tag <= 5006) {
    static const double targets[] = {12, 15, 23.976, 24, 25, 29.97, 30};
    if (tag - 5000 > 6) return;
    a = targets[tag - 5000];
    b = FSession.VideoFrameRate;
  } else {
    // The hint holds two numbers parted by a carriage return: "25", then "23.976", gives a = 25
    // and b = 23.976.
    const int cr = hint.indexOf(u'\r');
    if (cr < 0) return;
    a = hint.left(cr).trimmed().toDouble();
    b = hint.mid(cr + 1).trimmed().toDouble();
  }
  // Text that is no number converts to 0, so this also stops a malformed hint, as well as a
  // division by an unknown frame rate.
  if (a <= 0 || b <= 0) return;
  {
    TBCAutoLock l(&FSession.FSubLock);
    if (TSmiAnalysis* m = GetSmiAnalysis(-1, true)) ScaleSubtitleTimes(*m, a, b);
  }
  LocalTextEffect(caption, false, false);
}

// Returns whether the file loaded; the message, margin, history and refresh steps follow only a
// successful load. The list goes only into the log line, while kk and smi_time are handed on to
// LoadSubtitle.
bool TMainForm::ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload,
                               bool update_his) {
  record(QStringLiteral("ReOpenSubtitle %1 %2 %3 %4 %5 %6")
             .arg(fileName, list ? QStringLiteral("list") : QStringLiteral("nil"))
             .arg(kk)
             .arg(smi_time)
             .arg(reload)
             .arg(update_his));
  if (fileName.isEmpty()) return false;
  // A modifier held while a subtitle opens leaves the joined medium's subtitle mode.
  const bool modifier =
      QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  const bool loaded = FSession.LoadSubtitle(fileName, kk, smi_time, !modifier);
  if (reload && loaded) {
    LocalTextEffect(ExtractUrlFileName(FOpenDialogFileName.isEmpty() ? fileName : FOpenDialogFileName) +
                        QStringLiteral("\r") + LoadCaptionFile,
                    false, false);
    FSession.ClearCurrentCaptionState();
    TOptionAreaKey key;
    const bool open = key.Open();
    // The defaults match those in SetBottomMargin: without stored values the margin is tied to a
    // loaded subtitle and is 0 percent.
    const bool noMargin = open ? key.Bool(QStringLiteral("NoMarginCaption"), true) : true;
    const int bottom = open ? key.Integer(QStringLiteral("BottomSpace"), 0) : 0;
    key.Close();
    if (TVideoTransform* trans = FSession.GetVideoTrans()) {
      // A margin held back for want of a subtitle is due now. The flag is cleared first because
      // ApplyCaptionMargin reloads the movie and measures the new output height.
      if (noMargin && trans->FNoBtmMargin && bottom > 0) {
        trans->FNoBtmMargin = false;
        ApplyCaptionMargin(0);
      }
    } else if (int m = 0; GetCaptionBottomMargin(m)) {
      // The old percent is 0 because the window height is taken as holding no margin yet.
      ApplyCaptionMargin(0);
    }
  }
  if (update_his && loaded) UpdateSubFileInfo(fileName);
  if (kk == 0 && loaded) RefreshCaption(true);
  return loaded;
}

// The subtitle 3-D mode items: the mode is the item's tag, stored and said.
void TMainForm::N215Click(TMenuItem* Sender) {
  if (!Sender) return;
  Caption3DMode = Sender->Tag;
  {
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteInteger(QStringLiteral("Caption3DMode"), Caption3DMode);
  }
  // The clamp protects only the message index; the mode is kept and stored as the tag gave it.
  LocalTextEffect(Caption3DModeMsg[std::size_t(std::clamp(Caption3DMode, 0, int(Caption3DModeMsg.size()) - 1))], false, false);
  // Marks go by position, so the items must stand in the order of their modes, starting at 0.
  if (TMenuItem* menu = MenuItem(QStringLiteral("Caption3DMenu")))
    for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->Checked = i == Caption3DMode;
  MenuClickLog(Sender->Name);
}

// The second subtitle's own sync, a step of the small sync either way.
void TMainForm::N554Click(TMenuItem* Sender) { StepSecondSubtitleSync(-CaptionSyncFirst, Sender); }
void TMainForm::N555Click(TMenuItem* Sender) { StepSecondSubtitleSync(CaptionSyncFirst, Sender); }

// Moves FSecSamiSyncPos, kept apart from the first subtitle's FSamiSyncPos, in milliseconds.
void TMainForm::StepSecondSubtitleSync(int step, TMenuItem* Sender) {
  FSession.FSecSamiSyncPos += step;
  LocalTextEffect(FormatMessageText(CaptionSyncMsg, FSession.FSecSamiSyncPos / 1000.0), false, false);
  MenuClickLog(Sender ? Sender->Name : QString());
}
