// Small services of the main window: the stereo balance, the pan-and-scan steps, the history of
// opened web addresses and the end notice of input plug-ins.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "player/MainForm.h"
#include "player/ui/window/AutoPanScan.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"

namespace {

// Hundredths of a decibel between the two sides, the quieter one floored at -100 dB.
LONG balanceOf(double p) {
  constexpr double a = 1e-10;
  const double b = 100 * (10 * std::log10(a + (1 - a) * p) - 10 * std::log10(a + (1 - a) * (1 - p)));
  return LONG(std::nearbyint(b));  // halves to even
}

}  // namespace

LONG BalanceFromPosition(double aPos) { return balanceOf(aPos); }

void TMainForm::SetBalance(double aPos) {
  if (FSession.MainBasicAudio) FSession.MainBasicAudio->put_Balance(balanceOf(aPos));
  UpdateSkinControlStates();
}

void TMainForm::PanScanProcess(int Tag) {
  if (Tag == 1200) {
    AutoPanAndScanUse = !AutoPanAndScanUse;
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteBool(QStringLiteral("AutoPanAndScanUse"), AutoPanAndScanUse);
    key.Close();
    if (AutoPanAndScanUse) {
      ProcessAutoPanScan();
      ScreenSizeCtrl(0, 0, 0, 0, false);
    } else {
      Tag = 0;
    }
  }
  switch (Tag) {
    case 0:
      FPanDx = FPanDy = FPanDw = FPanDh = 0;
      PersistScreenMax(FIsFullScreen || FPersistScreen > 0);
      break;
    case 1: ZoomWindowStep(false, false); break;
    case 2: ZoomWindowStep(true, false); break;
    case 3: ScreenSizeCtrl(1, 0, -2, 0, false); break;
    case 4: ScreenSizeCtrl(-1, 0, 2, 0, false); break;
    case 5: ScreenSizeCtrl(0, -1, 0, 2, false); break;
    case 6: ScreenSizeCtrl(0, 1, 0, -2, false); break;
    case 7: ScreenSizeCtrl(-1, 0, 0, 0, false); break;
    case 8: ScreenSizeCtrl(1, 0, 0, 0, false); break;
    case 9: ScreenSizeCtrl(0, -1, 0, 0, false); break;
    case 10: ScreenSizeCtrl(0, 1, 0, 0, false); break;
    default: break;
  }
  if (!FSession.FIdleAllocator && FSession.FMediaAllocator && !FSession.MediaOpening) FSession.FMediaAllocator->UpdateScreen();
}

// The zoom that takes the configured share of the black bands the picture leaves on the monitor;
// the caller lays the picture out again with the offsets.
void TMainForm::ProcessAutoPanScan() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QSize monitor = s ? s->size() : QSize();
  const int w = FLastVideoWidth > 0 ? FLastVideoWidth : FVideoWidth, h = FLastVideoHeight > 0 ? FLastVideoHeight : FVideoHeight;
  if (w <= 0 || h <= 0 || monitor.isEmpty()) return;
  TAutoPanScan rule;
  const double rw = AutoPanAndScanWidth.toDouble(), rh = AutoPanAndScanHeight.toDouble();
  rule.ratio = rw > 0 && rh > 0 ? rw / rh : 4.0 / 3;
  rule.under = AutoPanAndScanUnder == 1;
  rule.size = AutoPanAndScanSize;
  // The position is kept for subtitled media only, when so chosen.
  const bool captions = FSession.FBaseSmiAnalysis && FSession.FBaseSmiAnalysis->ClassCount() > 0;
  rule.position = !AutoPanAndScanPosCap || captions ? AutoPanAndScanPos : 0;
  const std::array<int, 4> o =
      AutoPanScanOffsets(double(w) / h, double(monitor.width()) / monitor.height(), rule);
  FPanDx = o[0], FPanDy = o[1], FPanDw = o[2], FPanDh = o[3];
}

void TMainForm::AddURLHistroy(const QString& URL) {
  if (!URL.contains(QStringLiteral("http://"), Qt::CaseInsensitive) &&
      !URL.contains(QStringLiteral("https://"), Qt::CaseInsensitive))
    return;
  // A password in an address is never stored.
  const QString url = StripUrlUserInfo(URL);
  const QString path = IdentityKeyPath() + QStringLiteral("\\URLHistroy");
  QStringList names;
  {
    TStoreKeyBlock key(path, true);
    if (!key.Open()) return;
    SettingsStore->GetValueNames(names);
  }
  // The new list goes in beside the old one and replaces it at once, so a failed write keeps
  // the old history.
  const QString fresh = path + QStringLiteral("Next");
  {
    TStoreKeyBlock parent(IdentityKeyPath(), true);
    if (parent.Open()) SettingsStore->DeleteKey(QStringLiteral("URLHistroyNext"));
  }
  if (names.size() > 20) names = names.mid(0, 20);
  names.removeAll(url);
  names.prepend(url);
  {
    TStoreKeyBlock key(fresh, true);
    if (!key.Open()) return;
    for (int i = 0; i < names.size(); ++i) SettingsStore->WriteString(names[i], QString::number(i));
  }
  TStoreKeyBlock parent(IdentityKeyPath(), true);
  if (!parent.Open()) return;
  SettingsStore->DeleteKey(QStringLiteral("URLHistroy"));
  SettingsStore->MoveKey(QStringLiteral("URLHistroyNext"), QStringLiteral("URLHistroy"), true);
}
