// The menu lists a full rebuild takes from the open devices: the capture crossbar's routes, the
// tuner's modes and inputs, the TV standards, the DVD's sub-pictures, audio streams, angles,
// titles and chapters, the registered channels and the optical drives.
#include <QFileInfo>
#include "foundation/general/TextHelpers.h"
#include "platform/vcl/SysUtils.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/MainForm.h"
#include "player/ui/commands/TvStandards.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

QString SubpictureKind(int extension) {
  switch (extension) {
    case 2: return QStringLiteral("(Big)");
    case 3: return QStringLiteral("(Children)");
    case 5: return QStringLiteral("(CC)");
    case 6: return QStringLiteral("(CC Big)");
    case 7: return QStringLiteral("(CC Children)");
    case 9: return QStringLiteral("(Forced)");
    case 13: return QStringLiteral("(Director Comments)");
    case 14: return QStringLiteral("(Director Comments, Big)");
    case 15: return QStringLiteral("(Director Comments, Children)");
    default: return QString();
  }
}

QString AudioKind(int extension) {
  switch (extension) {
    case 1: return QStringLiteral(" (Captions)");
    case 2: return QStringLiteral(" (Visually Impaired)");
    case 3: return QStringLiteral(" (Director Comments 1)");
    case 4: return QStringLiteral(" (Director Comments 2)");
    default: return QString();
  }
}

QString AudioCoding(int format) {
  switch (format) {
    case 0: return QStringLiteral("AC3");
    case 3:
    case 4: return QStringLiteral("MPEG2");
    case 5: return QStringLiteral("LPCM");
    case 6: return QStringLiteral("DTS");
    case 7: return QStringLiteral("SDDS");
    default: return QStringLiteral("MPEG1");
  }
}

void AddSeparator(TMenuItem* menu) { menu->Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-"))); }

}  // namespace

std::function<QStringList()> OpticalDriveLetters = [] {
  // Mounted discs stand for the drive letters from "D" on, in mount order.
  QStringList letters;
  const QStringList roots = OpticalDriveRoots();
  for (int i = 0; i < roots.size() && i < 23; ++i) letters << QString(QChar(u'D' + i));
  return letters;
};

void TMainForm::RebuildDeviceLists() {
  RebuildCaptureLists();
  RebuildDvdLists();
  if (TMenuItem* channels = MenuItem(QStringLiteral("RegChannelMenu"))) {
    RemoveGeneratedItems(channels, 0);
    TMenuItem* wdm = MenuItem(QStringLiteral("WDMCtlMenu"));
    if (!FSession.FWDMChList.isEmpty() && wdm && wdm->Enabled) {
      long current = -1, video = 0, audio = 0;
      if (FSession.FTuner) FSession.FTuner->get_Channel(&current, &video, &audio);
      for (int i = 0; i < FSession.FWDMChList.size(); ++i) {
        const QString& line = FSession.FWDMChList[i];
        const int eq = line.indexOf(u'=');
        const QString number = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        QString caption = number;
        if (const int mark = value.indexOf(QChar(1)); mark > 0) caption += QStringLiteral(" - ") + value.left(mark);
        TMenuItem* item = AddGeneratedItem(channels, channels->Count(), QStringLiteral("_WDMChannelMenu%1").arg(i), caption,
                                           StrToIntDef(number, 0), QStringLiteral("RegChannelClick"));
        item->Checked = item->Tag == current;
        item->Break = i > 0 && i % 35 == 0;
        item->ShortCut = KeyMapShortCut(item->Name);
      }
    }
    channels->Visible = channels->Count() > 0;
  }
  if (TMenuItem* open = MenuItem(QStringLiteral("OpenMenu"))) {
    for (int i = open->Count() - 1; i >= 0; --i)
      if (open->Items(i)->Name.startsWith(QStringLiteral("_OpenCDMenu"))) RemoveGeneratedItem(open, i);
    for (const QString& letter : OpticalDriveLetters()) {
      const int code = letter.at(0).unicode();
      TMenuItem* item = AddGeneratedItem(open, open->Count(), QStringLiteral("_OpenCDMenu%1").arg(code),
                                         OpenCDStr + letter + u':', code, QStringLiteral("OpenCDDriveClick"));
      item->ShortCut = KeyMapShortCut(item->Name);
    }
  }
}

// The crossbar's routes, the tuner's modes and inputs at the end of the capture menu, and the
// analogue decoder's TV standards.
void TMainForm::RebuildCaptureLists() {
  if (TMenuItem* wdm = MenuItem(QStringLiteral("WDMCtlMenu"))) {
    TMenuItem* last = MenuItem(QStringLiteral("N475"));
    const int keep = last && wdm->IndexOf(last) >= 0 ? wdm->IndexOf(last) + 1 : wdm->Count();
    RemoveGeneratedItems(wdm, keep);
    long outputs = 0, inputs = 0;
    if (FSession.FCrossbar && SUCCEEDED(FSession.FCrossbar->get_PinCounts(&outputs, &inputs))) {
      for (long out = 0; out < outputs; ++out) {
        long related = 0, type = 0;
        if (FAILED(FSession.FCrossbar->get_CrossbarPinInfo(FALSE, out, &related, &type))) continue;
        if (type != 12 && (type < 4096 || type > 4105)) continue;
        AddSeparator(wdm);
        for (long in = 0; in < inputs; ++in) {
          if (FSession.FCrossbar->CanRoute(out, in) != S_OK) continue;
          long inRelated = 0, inType = 0;
          FSession.FCrossbar->get_CrossbarPinInfo(TRUE, in, &inRelated, &inType);
          long routed = -1;
          TMenuItem* item = AddGeneratedItem(wdm, wdm->Count(), QString(), GetPhysicalConnectorName(inType),
                                             int(out * 65536 + in), QStringLiteral("CrossbarRouteClick"));
          item->RadioItem = true;
          item->GroupIndex = 40 + int(out);
          item->Checked = SUCCEEDED(FSession.FCrossbar->get_IsRoutedTo(out, &routed)) && routed == in;
        }
      }
    }
    long modes = 0;
    if (FSession.FTuner && SUCCEEDED(FSession.FTuner->GetAvailableModes(&modes))) {
      AddSeparator(wdm);
      long mode = 0;
      FSession.FTuner->get_Mode(&mode);
      for (int bit = 0; bit < 5; ++bit) {
        if (!(modes & (1 << bit))) continue;
        TMenuItem* item = AddGeneratedItem(wdm, wdm->Count(), QString(), WDMTVModeStr[std::size_t(bit)], 1 << bit,
                                           QStringLiteral("TunerModeClick"));
        item->RadioItem = true;
        item->Checked = mode == (1 << bit);
      }
    }
    long count = 0;
    if (FSession.FTVTuner && SUCCEEDED(FSession.FTVTuner->get_NumInputConnections(&count)) && count > 1) {
      AddSeparator(wdm);
      long connected = -1;
      FSession.FTVTuner->get_ConnectInput(&connected);
      for (long i = 0; i < count; ++i) {
        TMenuItem* item = AddGeneratedItem(wdm, wdm->Count(), QString(), QStringLiteral("Input #%1").arg(i + 1), int(i),
                                           QStringLiteral("TVInputClick"));
        item->RadioItem = true;
        item->Checked = i == connected;
      }
    }
  }
  if (TMenuItem* formats = MenuItem(QStringLiteral("TVFormatMenu"))) {
    RemoveGeneratedItems(formats, 0);
    long mask = 0, current = 0;
    if (FSession.FAnalogVideoDecoder && SUCCEEDED(FSession.FAnalogVideoDecoder->get_AvailableTVFormats(&mask))) {
      FSession.FAnalogVideoDecoder->get_TVFormat(&current);
      for (int bit = 0; bit <= 18; ++bit) {
        if (!(mask & (1L << bit))) continue;
        TMenuItem* item = AddGeneratedItem(formats, formats->Count(), QString(), AnalogVideoStandardName(bit), 1 << bit,
                                           QStringLiteral("TVFormatClick"));
        item->RadioItem = true;
        item->Checked = current == (1L << bit);
      }
    }
    formats->Visible = formats->Count() > 0;
  }
}

// The DVD's streams, angles, titles and chapters, only while the DVD menu shows; the details come
// from the new information interface, the counts from either.
void TMainForm::RebuildDvdLists() {
  TMenuItem* dvd = MenuItem(QStringLiteral("DVDCtlMenu"));
  if (!dvd || !dvd->Visible) return;
  auto counts = [this](auto get) -> HRESULT {
    if (FSession.FDvdInfo2) return get(FSession.FDvdInfo2.Get());
    if (FSession.FDvdInfo) return get(FSession.FDvdInfo.Get());
    return E_NOINTERFACE;
  };
  if (TMenuItem* cc = MenuItem(QStringLiteral("CC1"))) cc->Visible = cc->Enabled = FSession.CurrentLine21Decoder != nullptr;
  if (TMenuItem* subs = MenuItem(QStringLiteral("N261"))) {
    RemoveGeneratedItems(subs, 3);
    ULONG available = 0, current = 0;
    BOOL disabled = FALSE;
    if (SUCCEEDED(counts([&](auto* i) { return i->GetCurrentSubpicture(&available, &current, &disabled); }))) {
      if (TMenuItem* shown = MenuItem(QStringLiteral("N1"))) shown->Checked = !disabled;
      for (ULONG s = 0; s < available; ++s) {
        LCID language = 0;
        counts([&](auto* i) { return i->GetSubpictureLanguage(s, &language); });
        DVD_SubpictureAttributes attributes;
        if (FSession.FDvdInfo2) FSession.FDvdInfo2->GetSubpictureAttributes(s, &attributes);
        TMenuItem* item = AddGeneratedItem(subs, subs->Count(), QStringLiteral("_DVDSubPicMenu%1").arg(s),
                                           LCIDToLanguageName(int(language)) + u' ' + SubpictureKind(attributes.LanguageExtension),
                                           int(s), QStringLiteral("DVDSubPictureSelectClick"));
        item->RadioItem = true;
        item->Checked = s == current;
        item->ShortCut = KeyMapShortCut(item->Name);
      }
    }
  }
  if (TMenuItem* audio = MenuItem(QStringLiteral("DVD1"))) {
    RemoveGeneratedItems(audio, 0);
    ULONG available = 0, current = 0;
    if (SUCCEEDED(counts([&](auto* i) { return i->GetCurrentAudio(&available, &current); }))) {
      for (ULONG s = 0; s < available; ++s) {
        LCID language = 0;
        counts([&](auto* i) { return i->GetAudioLanguage(s, &language); });
        QString caption = LCIDToLanguageName(int(language));
        DVD_AudioAttributes a;
        if (FSession.FDvdInfo2 && SUCCEEDED(FSession.FDvdInfo2->GetAudioAttributes(s, &a)))
          caption += AudioKind(a.LanguageExtension) + QStringLiteral(", %1 %2Hz %3bits %4 channel(s)")
                                                          .arg(AudioCoding(a.AudioFormat))
                                                          .arg(a.dwFrequency)
                                                          .arg(a.bQuantization)
                                                          .arg(a.bNumberOfChannels);
        TMenuItem* item = AddGeneratedItem(audio, audio->Count(), QStringLiteral("_DVDAudioMenu%1").arg(s), caption, int(s),
                                           QStringLiteral("DVDAudioSelectClick"));
        item->RadioItem = true;
        item->Checked = s == current;
        item->ShortCut = KeyMapShortCut(item->Name);
      }
    }
    audio->Visible = audio->Count() > 0;
  }
  if (TMenuItem* angles = MenuItem(QStringLiteral("N262"))) {
    RemoveGeneratedItems(angles, 0);
    ULONG available = 0, current = 0;
    if (SUCCEEDED(counts([&](auto* i) { return i->GetCurrentAngle(&available, &current); })) && available > 1)
      for (ULONG n = 1; n <= available; ++n) {
        TMenuItem* item = AddGeneratedItem(angles, angles->Count(), QStringLiteral("_DVDAngleMenu%1").arg(n),
                                           QStringLiteral("Angle %1").arg(n), int(n), QStringLiteral("DVDAngleSelectClick"));
        item->RadioItem = true;
        item->Checked = n == current;
        item->ShortCut = KeyMapShortCut(item->Name);
      }
    angles->Visible = angles->Count() > 0;
  }
  if (TMenuItem* titles = MenuItem(QStringLiteral("N263"))) {
    RemoveGeneratedItems(titles, 0);
    ULONG count = 0;
    if (SUCCEEDED(counts([&](auto* i) { return i->GetNumberOfTitles(&count); })))
      for (ULONG t = 1; t <= count; ++t) {
        TMenuItem* title = AddGeneratedItem(titles, titles->Count(), QString(), QStringLiteral("Title %1").arg(t), 0, QString());
        title->Checked = int(t) == FSession.FDVDCurrentTitle;
        ULONG chapters = 0;
        counts([&](auto* i) { return i->GetNumberOfChapters(t, &chapters); });
        for (ULONG c = 1; c <= chapters; ++c) {
          TMenuItem* chapter = AddGeneratedItem(title, title->Count(), QStringLiteral("_DVDChapterMenu%1_%2").arg(t).arg(c),
                                                QStringLiteral("Chapter %1").arg(c), int((c << 16) | t),
                                                QStringLiteral("DVDChapterSelectClick"));
          chapter->Checked = title->Checked && int(c) == FSession.FDVDCurrentChapter;
          chapter->ShortCut = KeyMapShortCut(chapter->Name);
        }
      }
    titles->Visible = titles->Count() > 0;
  }
}
