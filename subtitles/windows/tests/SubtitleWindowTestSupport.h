/*
 * Stands in for the player behind the subtitle windows. The fixture publishes its fake host
 * through the global SubtitleWindowHost, so a window must be built between SetUp and TearDown,
 * while that pointer is set. Questions from a window are answered out of plain fields that the
 * test fills beforehand; requests end up in lists, counters and flags that it reads afterwards.
 * Subtitle models are numbered across two members: 0 is Base, and 1 upwards are the Extras.
 */
#pragma once
// A main window as the subtitle windows see it: a base model and extra models filled from SAMI
// text, offsets, a playing position and a record of what the windows asked for.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "controls/dialogs/tests/DialogTestSupport.h"
#include "subtitles/windows/SubtitleWindowHost.h"

class TFakeSubtitleHost : public TSubtitleWindowHost {
 public:
  TFakeSubtitleHost() { Base = std::make_unique<TSmiAnalysis>(&Lock); }
  // A model of that SAMI body (SYNC lines), named as a file.
  static bool Fill(TSmiAnalysis& m, const QString& body, const QString& name) {
    return m.LoadSmiFileMem(QStringLiteral("<SAMI><BODY>\n") + body + QStringLiteral("\n</BODY></SAMI>"), name, true, QString(), true, 0, false);
  }
  // The reference names the model, not its slot in the vector, so it stays good when more extras
  // are added.
  TSmiAnalysis& AddExtra() {
    Extras.push_back(std::make_unique<TSmiAnalysis>(&Lock));
    return *Extras.back();
  }

  QWidget* MainWindowWidget() override { return nullptr; }
  void LoadLanguage(QObject*) override {}
  TSmiAnalysis* GetSmiAnalysis(int index, bool force) override {
    // -1 asks for the current model. Current counts like the model numbers, so 2 means Extras[1];
    // 0 or a number past the end falls back to Base.
    if (index == -1) return Current > 0 && Current <= int(Extras.size()) ? Extras[std::size_t(Current - 1)].get() : Base.get();
    if (index >= 1 && index <= int(Extras.size())) return Extras[std::size_t(index - 1)].get();
    // An unknown index gives null unless force is set, and then Base.
    return index == 0 || force ? Base.get() : nullptr;
  }
  int ExtraModelCount() override { return int(Extras.size()); }
  void MoveSubtitleModel(int from, int to) override {
    std::vector<std::unique_ptr<TSmiAnalysis>> all;
    // Base and the extras are lined up as one list, so a move can also change which model is Base.
    // With B, E1, E2, a move from 2 to 0 gives E2, B, E1. Neither index is checked.
    all.push_back(std::move(Base));
    for (auto& e : Extras) all.push_back(std::move(e));
    auto moved = std::move(all[std::size_t(from)]);
    all.erase(all.begin() + from);
    // The target index applies to the list after the removal.
    all.insert(all.begin() + to, std::move(moved));
    Base = std::move(all.front());
    Extras.clear();
    for (std::size_t i = 1; i < all.size(); ++i) Extras.push_back(std::move(all[i]));
  }
  TBCCritSec* SubLock() override { return &Lock; }
  // Only output 0 has a model; other outputs answer -1.
  int SmiIndex(int output) override { return output == 0 ? Current : -1; }
  TSmiArrayOfInt ForceCaptionIndex(int) override { return Playing; }
  std::atomic<int>& SamiSyncPos() override { return Sync; }
  int SeamlessSyncPos() override { return Seamless; }
  void RefreshCaption(bool) override { ++Refreshes; }
  void LocalTextEffect(const QString& text) override { Messages << text; }
  QString CurrentMediaFile() const override { return Media; }
  std::int64_t GetMediaCurrentTime() override { return Position; }
  double CurrentVideoFrameRate() override { return FrameRate; }
  void SeekExact(std::int64_t position) override { Seeks.push_back(position); }
  void PauseMedia() override { Paused = true; }
  void ResumeMedia() override { Paused = false; }
  bool IsPausedMedia() const override { return Paused; }
  void SetRepeatMode(int mode, std::int64_t position) override {
    Repeats.push_back({mode, position});
    // Every call is recorded, but mode 203 alone flips the running state.
    if (mode == 203) Repeating = !Repeating;
  }
  bool RepeatRunning() override { return Repeating; }
  void SetRepeatCount(int count) override { RepeatCount = count; }
  void PostTextCaption(const QString& text, std::int64_t start) override { Posted.push_back({text, start}); }
  bool ReOpenSubtitleFile(const QString& file) override {
    // Recorded before loading, so a file that fails to load is listed as well.
    Reopened << file;
    return Base->LoadSmiFile(file, true, 0, true, false, false);
  }
  QStringList Reopened;
  void PopupMainMenu(const QString& name, QPoint) override { Menus << name; }
  void CaptionMenuCommand(int tag) override { Commands.push_back(tag); }
  void PlayMenuCommand(int tag) override { Commands.push_back(tag); }
  QString LanguageName(const QString& className) override { return className; }
  bool MainWindowShortCut(QKeyEvent&) override { return false; }
  void RequestMenuRefresh() override {}

  // Declared before the models that hold its address, so it is destroyed after them.
  TBCCritSec Lock;
  std::unique_ptr<TSmiAnalysis> Base;
  std::vector<std::unique_ptr<TSmiAnalysis>> Extras;
  int Current = 0;
  TSmiArrayOfInt Playing;
  std::atomic<int> Sync{0};
  int Seamless = 0, Refreshes = 0, RepeatCount = 0;
  QStringList Messages, Menus;
  QString Media;
  std::int64_t Position = 0;
  double FrameRate = 25.0;
  std::vector<std::int64_t> Seeks;
  bool Paused = false, Repeating = false;
  std::vector<std::pair<int, std::int64_t>> Repeats;
  std::vector<std::pair<QString, std::int64_t>> Posted;
  std::vector<int> Commands;
};

class SubtitleWindowTest : public DialogSettingsTest {
 protected:
  void SetUp() override {
    DialogSettingsTest::SetUp();
    SubtitleWindowHost = &Host;
  }
  void TearDown() override {
    // Cleared first, because Host belongs to the fixture and the global must not outlive it.
    SubtitleWindowHost = nullptr;
    DialogSettingsTest::TearDown();
  }
  TFakeSubtitleHost Host;
};
