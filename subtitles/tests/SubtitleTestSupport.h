#pragma once
// Models filled from SAMI text, and the entries of a class as plain values.
#include <gtest/gtest.h>
#include <QString>
#include <memory>
#include <vector>
#include "platform/win32/CodePage.h"
#include "subtitles/SmiAnalysis.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct TEntry {
  std::int32_t Start;
  std::int32_t Duration;
  QString Text;
  bool operator==(const TEntry& o) const { return Start == o.Start && Duration == o.Duration && Text == o.Text; }
};
inline void PrintTo(const TEntry& e, std::ostream* os) {
  *os << "{" << e.Start << ", " << e.Duration << ", \"" << e.Text.toStdString() << "\"}";
}

class TModelFixture {
 public:
  TModelFixture() : Model(std::make_unique<TSmiAnalysis>(&Lock)) {}
  // SAMI text (lines joined with LF) read as a file of that name would be.
  bool Load(const QString& sami, const QString& name = QStringLiteral("test.smi"), bool addBr = true) {
    return Model->LoadSmiFileMem(sami, name, addBr, QString(), true, 0, false);
  }
  std::vector<TEntry> Entries(int cls = 0) const {
    std::vector<TEntry> out;
    const TMyWideStrings& list = *Model->FClassList.at(std::size_t(cls)).SmiList;
    for (int k = 0; k < list.GetCount(); ++k) out.push_back({EntryStart(list, k), list.GetRunTime(k), list.Get(k)});
    return out;
  }
  QString Caption(std::int64_t ms, bool total = false) {
    QString text;
    TCaptionStyleList styles;
    TSmiArrayOfInt normal, force;
    TSmiAnalysis* img = nullptr;
    Model->GetCurrentInfo(ms * 10000, total, text, styles, normal, force, img);
    LastStyles = styles;
    LastNormal = normal;
    LastForce = force;
    return text;
  }

  TBCCritSec Lock;
  std::unique_ptr<TSmiAnalysis> Model;
  TCaptionStyleList LastStyles;
  TSmiArrayOfInt LastNormal, LastForce;
};

// Sets the process default code page for one test.
class TCodePageScope {
 public:
  explicit TCodePageScope(UINT page) : FOld(GetDefaultCodePage()) { SetDefaultCodePage(page); }
  ~TCodePageScope() { SetDefaultCodePage(FOld); }

 private:
  UINT FOld;
};

inline const QString CR = QString(QChar(13));
