// The playlist window, in process and offscreen: with 10,000 entries, from show to its first
// painted frame and one page scroll; the control box from its creation to its first frame; and
// 50,000 entries written in each of the four list formats beside reading them back with our
// parser. Targets: the first frame under 150 ms, a page scroll under 16 ms, the control box
// under 100 ms, each write no slower than its read. Run by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <cstdio>
#include "foundation/graphics/FastDIB.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"
#include "controls/TransTabSet.h"
#include "playlist/window/ControlBoxForm.h"
#include "playlist/window/ControlBoxHost.h"

namespace {

// Counts the list's paints, so that a frame is a frame the list really drew.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

double untilPainted(TPaintCounter& counter, const std::function<void()>& action) {
  const int before = counter.Paints;
  QElapsedTimer t;
  t.start();
  action();
  while (counter.Paints == before && t.elapsed() < 5000) QCoreApplication::processEvents();
  return t.nsecsElapsed() / 1e6;
}

// A main window that answers nothing, with a frame bitmap: the box's own work is what is timed.
class TQuietControlBoxHost : public THeadlessControlBoxHost {
 public:
  bool LoadWindowSkinBitmap(const QString&, const QString&, TFastDIB& dib) override {
    dib.SetSize(178, 111);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("ZUV_CONFIG_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  InitializeOptionVariables();
  CreateSettingsStore();
  EmptyPlayList = true;
  AutoGetPlayListTitle = false;
  CheckPlayListDuplicate = false;
  THeadlessPlayListHost host;
  auto* form = new TPlayListForm(&host);
  TPlayListParser parser(form);
  host.Parser = [&](int& index, QString& s, QString& old, const QString& ext) { return parser.ParserPlayList(index, s, old, ext); };

  constexpr int kRows = 10000;
  form->FPlayList->BeginUpdate();
  for (int i = 0; i < kRows; ++i)
    form->FPlayList->Add(QStringLiteral("/media/music/album %1/track %2.mp3").arg(i / 12).arg(i, 5, 10, QLatin1Char('0')));
  form->FPlayList->EndUpdate();
  TPaintCounter counter;
  form->OldPlayList->installEventFilter(&counter);
  const double shown = untilPainted(counter, [&] { form->show(); });
  std::printf("playlist window with %d entries, show to first frame: %.1f ms (target < 150)\n", kRows, shown);
  double worst = 0, total = 0;
  constexpr int kScrolls = 50;
  for (int i = 0; i < kScrolls; ++i) {
    const double ms = untilPainted(counter, [&] {
      form->OldPlayList->SetTopIndex(form->OldPlayList->TopIndex() + form->OldPlayList->VisibleRows());
      form->UpdateScrollBar();
    });
    worst = std::max(worst, ms);
    total += ms;
  }
  std::printf("a page scroll: %.2f ms mean, %.2f ms worst of %d (target < 16)\n", total / kScrolls, worst, kScrolls);

  // The control box, as its command makes it.
  TQuietControlBoxHost boxHost;
  TControlBoxForm* box = nullptr;
  TPaintCounter boxPaints;
  QElapsedTimer boxTimer;
  boxTimer.start();
  box = new TControlBoxForm(&boxHost);
  box->Control_Button->installEventFilter(&boxPaints);
  box->show();
  while (boxPaints.Paints == 0 && boxTimer.elapsed() < 5000) QCoreApplication::processEvents();
  std::printf("control box, command to first frame: %.1f ms (target < 100)\n", boxTimer.nsecsElapsed() / 1e6);
  delete box;

  // Writing and reading back 50,000 entries per format.
  constexpr int kEntries = 50000;
  form->FPlayList->BeginUpdate();
  form->FPlayList->Clear();
  for (int i = 0; i < kEntries; ++i) {
    const int row = form->FPlayList->Add(QStringLiteral("/media/video/clip %1 한글.mp4").arg(i));
    form->FPlayList->Put2(row, QStringLiteral("Clip %1 & co").arg(i));
    form->FPlayList->PutRunTime(row, 1000 * (i % 3600));
  }
  form->FPlayList->EndUpdate();
  static const char* const names[] = {"", "ASX", "M3U", "PLS", "VUV"};
  for (int format = 1; format <= 4; ++format) {
    const QString file = home.filePath(QStringLiteral("list.") + QString::fromLatin1(names[format]));
    QElapsedTimer t;
    t.start();
    form->SaveToPlayList(format, file, false);
    const double write = t.nsecsElapsed() / 1e6;
    TPlayListForm reader(&host);
    TPlayListParser readBack(&reader);
    reader.FPlayList->BeginUpdate();
    t.restart();
    int index = -1;
    QString s = form->FSavedPlayListName, old = s;
    readBack.ParserPlayList(index, s, old, QStringLiteral(".") + QString::fromLatin1(names[format]));
    reader.FPlayList->EndUpdate();
    const double read = t.nsecsElapsed() / 1e6;
    std::printf("%s, %d entries: write %.1f ms, read %.1f ms (%d read back), write/read %.2f (target <= 1)\n", names[format],
                kEntries, write, read, reader.FPlayList->GetCount(), read > 0 ? write / read : 0.0);
  }
  delete form;
  return 0;
}
