// The codec manager's list of 200 external entries: loaded, ten format lists refilled from it
// and saved back, beside QSettings doing the same reads and writes; and a bar of the effect
// pages moved (its handler reaching memory and its label). Medians of 20 runs, offscreen.
// Targets: at most twice QSettings' time; a bar move under 1 ms. Each page's open is
// zuv_bench_options_window's.
//
//   zuv_bench_codec_manager [--runs N]
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/filterlist/ExtFilterCheckList.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/ConfigEqulizerForm.h"
#include "options/pages/ConfigXtalFilterForm.h"
#include "options/tests/ConfigTestSupport.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "platform/win32/Program.h"

namespace {

// Seeds the program's settings store and a plain QSettings file with 200 entries each, then times
// OurRound and PlainRound in turn, so that both meet the same machine load. The two rounds share
// ten combo boxes, and each writes its entries back, so the next run reads what the last one
// saved. The environment and the program folder are set before the registry and the store are
// created, and seeding follows that. Once the rounds are over, two effect forms are shown and
// BarMove drives one slider on each.
constexpr int kEntries = 200, kRefills = 10;
const char* const kValues[] = {"Disabled", "ftype", "dispname", "path", "name", "clsid", "LoadType", "Merit", "Guid0", "Guid1", "ext"};

// Sorts its own copy, so the caller's samples keep their order. An even count yields the upper of
// the two middle values: with 20 runs that is index 10, the 11th smallest. No samples give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Nanoseconds are divided down because elapsed() counts whole milliseconds, which would turn a
// short bar move into 0.
double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Pads to five digits, so 7 becomes 00007 and names sorted as text stay in numeric order.
QString EntryName(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')); }

void SeedStore() {
  for (int i = 0; i < kEntries; ++i) {
    // The entry's path is given only here, not to WriteExtFilterEntry, so this block has to live
    // until that call is done; it ends with each pass.
    TStoreKeyBlock key(ExtFilterListPath() + u'\\' + EntryName(i), true);
    TFakeFilter f;
    f.name = QStringLiteral("Filter %1").arg(i);
    f.dispname = QStringLiteral("@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\filter%1").arg(i);
    // Disables entries 0, 7, 14 and so on up to 196, 29 of the 200; SeedPlain uses the same rule
    // so that both sides filter alike.
    f.fDisabled = i % 7 == 0;
    f.dwMerit = CodecKindBit(i % CodecKindCount);
    f.guids.Add(GUID_NULL);
    f.guids.Add(GUID_NULL);
    WriteExtFilterEntry(f, SettingsStore.get());
  }
}

void SeedPlain(QSettings& s) {
  s.clear();
  for (int i = 0; i < kEntries; ++i) {
    s.beginGroup(EntryName(i));
    for (const char* v : kValues) s.setValue(QString::fromLatin1(v), QStringLiteral("value %1").arg(i));
    // Overwrites the text the loop just stored, because PlainRound reads Merit and Disabled as
    // numbers and a text such as "value 12" would convert to 0.
    s.setValue(QStringLiteral("Merit"), int(CodecKindBit(i % CodecKindCount)));
    s.setValue(QStringLiteral("Disabled"), i % 7 == 0 ? 1 : 0);
    s.endGroup();
  }
  // Writes the seed out now, so that the first timed round does not pay for it.
  s.sync();
}

// Load, ten refills, save: ours.
void OurRound(QComboBox* combos[kRefills]) {
  TExtFilterCheckList list(nullptr, "CheckListBox1");
  LoadExtFilterCheckList(ExtFilterListPath(), &list);
  std::vector<TExtFilterCombo> lists;
  // The 3 matches the items main puts in each box, which PlainRound keeps as well.
  for (int i = 0; i < kRefills; ++i) lists.push_back({combos[i], 3, CodecKindBit(i)});
  FillExtFilterCombos(lists);  // as a page refills its lists
  SaveExtFilterCheckList(IdentityKeyPath(), ExtFilterListKey, &list);
}

// The same reads and writes through QSettings.
void PlainRound(QSettings& s, QComboBox* combos[kRefills]) {
  struct TRow {
    QString values[std::size(kValues)];
  };
  // Holds every value in memory, since the clear below empties the settings before they are
  // written again.
  std::vector<TRow> rows;
  const QStringList groups = s.childGroups();
  for (const QString& g : groups) {
    s.beginGroup(g);
    TRow row;
    for (std::size_t v = 0; v < std::size(kValues); ++v) row.values[v] = s.value(QString::fromLatin1(kValues[v])).toString();
    rows.push_back(row);
    s.endGroup();
  }
  for (int i = 0; i < kRefills; ++i) {
    while (combos[i]->count() > 3) combos[i]->removeItem(combos[i]->count() - 1);
    // Asks QSettings afresh for each box instead of using rows, so ten refills mean ten passes
    // over all the groups.
    for (const QString& g : s.childGroups()) {
      s.beginGroup(g);
      // Box i takes the entries that are enabled and carry kind bit i; entry 0 is disabled and so
      // lands in no box.
      if (s.value(QStringLiteral("Disabled")).toInt() == 0 && (s.value(QStringLiteral("Merit")).toUInt() & CodecKindBit(i)))
        combos[i]->addItem(QStringLiteral("* ") + s.value(QStringLiteral("name")).toString());
      s.endGroup();
    }
  }
  s.clear();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    s.beginGroup(EntryName(int(r)));
    for (std::size_t v = 0; v < std::size(kValues); ++v) s.setValue(QString::fromLatin1(kValues[v]), rows[r].values[v]);
    s.endGroup();
  }
  s.sync();
}

// One bar moved back and forth, per move.
double BarMove(QSlider* bar, int a, int b) {
  QElapsedTimer t;
  t.start();
  // Alternates the two values because a slider signals only a real change. A call ends on a and
  // the next begins with b, so repeated calls keep moving the bar, provided a and b differ within
  // its range.
  for (int i = 0; i < 100; ++i) bar->setValue(i % 2 ? a : b);
  return Ms(t) / 100;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  // The bound leaves room for the value, so a trailing --runs is ignored, and a count below 1
  // becomes 1.
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
  // The final 0 keeps a platform the caller has already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir dir;
  setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
  setenv("XDG_CONFIG_HOME", (dir.path() + "/xdg").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8().constData(), 1);
  QApplication app(argc, argv);
  QDir().mkpath(dir.path() + "/program/");
  SetProgramFolder(dir.path() + "/program/");
  InitializeZuvRegistry();
  CreateSettingsStore();
  InitializeOptionVariables();
  SeedStore();
  QSettings plain(dir.path() + "/plain.ini", QSettings::IniFormat);
  SeedPlain(plain);

  std::vector<std::unique_ptr<QComboBox>> owned;
  QComboBox* combos[kRefills];
  // The reference to the pointer fills the plain array, while owned keeps the boxes alive until
  // main returns.
  for (auto*& c : combos) {
    owned.push_back(std::make_unique<QComboBox>());
    c = owned.back().get();
    c->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  }
  std::vector<double> ours, theirs;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    OurRound(combos);
    ours.push_back(Ms(t));
    t.restart();
    PlainRound(plain, combos);
    theirs.push_back(Ms(t));
  }
  const double o = Median(ours), p = Median(theirs);
  std::printf("codec manager, %d entries (load, %d refills, save): ours %.2f ms, QSettings %.2f ms, ratio %.2f (target at most 2)\n",
              kEntries, kRefills, o, p, p > 0 ? o / p : 0.0);

  TTestConfigHost host;
  TConfigEqulizerForm equaliser(nullptr, &host);
  equaliser.show();
  TConfigXtalFilterForm xtal(nullptr, &host);
  xtal.show();
  QSlider* echo = xtal.findChild<QSlider*>(QStringLiteral("StatusTrackBar5"));
  std::vector<double> band, effect;
  for (int r = 0; r < runs; ++r) {
    band.push_back(BarMove(equaliser.Bars[4], -35, 20));
    effect.push_back(BarMove(echo, 10, 60));
  }
  std::printf("bar move: equaliser band %.4f ms, crystality echo %.4f ms (target under 1)\n", Median(band), Median(effect));
  return 0;
}
