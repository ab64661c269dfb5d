// The main window's skin and heartbeat, in process and offscreen: switching to a generated skin
// of about 5 megapixels (a ZIP of PNG and BMP images) beside QImageReader decoding the same
// images from disk; the heartbeat's tick with about 60 panels, 40 labels and 20 sliders (the
// 100 ms tick and the 500 ms one apart, p50 and p99); the CPU an idle player uses in 5 s.
// Targets: the switch at most 1.5 × the plain decode; tick p99 under 5 ms (20 ms at 500 ms);
// idle under 3 % of a core. Run by hand.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ProgramModules.h"
#include "tools/common/StoredZip.h"

namespace {

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage Noise(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_RGB32);
  std::uint32_t x = 2463534242u + std::uint32_t(seed);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      // Smooth gradients with a little noise, as skin art compresses.
      image.setPixel(i, y, qRgb((i * 255 / w + (x & 7)) & 255, (y * 255 / h) & 255, (seed * 40 + (x >> 29)) & 255));
    }
  return image;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir folder;
  qputenv("ZUV_CONFIG_HOME", folder.path().toUtf8());
  QApplication app(argc, argv);
  SetProgramFolder(folder.path() + u'/');
  QDir().mkpath(folder.path() + QStringLiteral("/Skins"));
  InitialiseProgramModules();
  CreateSettingsStore();

  // The skin: 60 panels (a large PNG background each ~70 kpx), 40 labels, 20 sliders, buttons.
  std::vector<std::pair<QByteArray, QByteArray>> files;
  QByteArray ini = "[Info]\r\nType=INFO\r\n";
  QDir().mkpath(folder.path() + QStringLiteral("/plain"));
  qint64 pixels = 0;
  for (int i = 0; i < 60; ++i) {
    const QImage image = Noise(i % 2 ? 400 : 300, 200, i);
    const bool png = i % 3 != 0;
    const QByteArray name = "p" + QByteArray::number(i) + (png ? ".png" : ".bmp");
    const QByteArray bytes = Encode(image, png ? "PNG" : "BMP");
    files.push_back({name, bytes});
    QFile plain(folder.path() + QStringLiteral("/plain/") + QString::fromLatin1(name));
    plain.open(QIODevice::WriteOnly);
    plain.write(bytes);
    pixels += qint64(image.width()) * image.height();
    ini += "[P" + QByteArray::number(i) + "]\r\nType=PANEL\r\nAlign=" + (i % 2 ? "TOP" : "BOTTOM") +
           "\r\nHeight=4\r\nImage=" + name + "\r\nMargin1=4\r\nMargin2=4\r\n";
  }
  for (int i = 0; i < 40; ++i)
    ini += "[L" + QByteArray::number(i) + "]\r\nType=LABEL\r\nParent=P" + QByteArray::number(i) +
           "\r\nCommand=" + (i % 2 ? "LabelTime" : "MinLabelTime") + "\r\nLeft=10\r\nTop=0\r\nWidth=120\r\nHeight=4\r\n";
  for (int i = 0; i < 20; ++i)
    ini += "[S" + QByteArray::number(i) + "]\r\nType=SLIDER\r\nParent=P" + QByteArray::number(40 + i) +
           "\r\nCommand=" + (i % 2 ? "SliderTrack" : "SliderVolume") + "\r\nLeft=140\r\nTop=0\r\nWidth=-10\r\nHeight=4\r\n";
  files.insert(files.begin(), {"Skin.ini", ini});
  QFile package(folder.path() + QStringLiteral("/Skins/big.VOD"));
  package.open(QIODevice::WriteOnly);
  package.write(Zip(files));
  package.close();

  MainForm = new TMainForm();
  MainForm->resize(1280, 720);
  MainForm->show();
  QCoreApplication::processEvents();
  MainForm->IdleTimer.stop();

  // Plain decode of the same images.
  QElapsedTimer t;
  double plain = 1e9, switched = 1e9;
  for (int run = 0; run < 3; ++run) {
    t.start();
    for (const auto& [name, bytes] : files) {
      if (name.endsWith(".ini")) continue;
      QImageReader reader(folder.path() + QStringLiteral("/plain/") + QString::fromLatin1(name));
      const QImage image = reader.read();
      if (image.isNull()) std::fprintf(stderr, "decode failed\n");
    }
    plain = std::min(plain, t.nsecsElapsed() / 1e6);
    MainForm->FOldSkinName.clear();
    t.start();
    MainForm->LoadMenuBitmapList(QStringLiteral("big.VOD"));
    switched = std::min(switched, t.nsecsElapsed() / 1e6);
  }
  std::printf("skin switch: %.1f ms for %.1f Mpx (%zu panels, %zu labels, %zu sliders); plain decode %.1f ms; ratio %.2f (target <= 1.5)\n",
              switched, pixels / 1e6, MainForm->FSkinPanelList.size(), MainForm->FSkinLabelList.size(),
              MainForm->FSkinSliderList.size(), plain, switched / plain);

  // Ticks: the heartbeat runs its 500 ms steps every fifth tick.
  std::vector<double> fast, slow;
  for (int i = 0; i < 2000; ++i) {
    const bool isSlow = MainForm->IdleTimerCount % 5 == 0;
    t.start();
    MainForm->IdleTimerTimer();
    (isSlow ? slow : fast).push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("tick 100 ms: p50 %.3f ms p99 %.3f ms (target < 5); 500 ms: p50 %.3f ms p99 %.3f ms (target < 20)\n",
              Percentile(fast, 0.5), Percentile(fast, 0.99), Percentile(slow, 0.5), Percentile(slow, 0.99));

  // Idle: the real timer for 5 s.
  MainForm->StartHeartbeat();
  const double cpu0 = CpuSeconds();
  t.start();
  QEventLoop idle;
  QTimer::singleShot(5000, &idle, &QEventLoop::quit);
  idle.exec();
  const double used = (CpuSeconds() - cpu0) / (t.elapsed() / 1000.0) * 100;
  std::printf("idle player: %.2f %% of a core (target < 3)\n", used);
  delete MainForm;
  MainForm = nullptr;
  FinaliseProgramModules();
  return 0;
}
