#include "foundation/options/FolderFiles.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>
#include "foundation/options/OptionVariables.h"
#include "platform/win32/LocalFiles.h"

namespace {

constexpr int kMaxCompared = 260;

TCaptionFileTest captionFileTest;

QString extensionOf(const QString& upperName) {
  const int dot = upperName.lastIndexOf(u'.');
  return dot < 0 ? QString() : upperName.mid(dot);
}

bool listHas(const QString& list, const QString& ext) {
  return (u'.' + QString(list).replace(u';', u'.')).toUpper().contains(ext + u'.');
}

bool defaultIsCaptionFile(const QString& path) {
  const QString ext = extensionOf(QFileInfo(path).fileName().toUpper());
  return ext.size() > 1 && listHas(SubtitleExtFilterMsg, ext);
}

bool isCaptionFile(const QString& path) { return captionFileTest ? captionFileTest(path) : defaultIsCaptionFile(path); }

// The list of the item's kind, tested in this order; empty when none matches.
QString kindList(const QString& ext) {
  const std::pair<bool, const QString*> kinds[] = {
      {VideoExtFilterUse, &VideoExtFilterMsg},       {AudioExtFilterUse, &AudioExtFilterMsg},
      {ImageExtFilterUse, &ImageExtFilterMsg},       {PlayListExtFilterUse, &PlayListExtFilterMsg},
      {SubtitleExtFilterUse, &SubtitleExtFilterMsg}, {ImgExtFilterUse, &ImgExtFilterMsg},
      {OtherExtFilterUse, &OtherExtFilterMsg},
  };
  for (const auto& [use, list] : kinds)
    if (use && listHas(*list, ext)) return *list;
  return QString();
}

QString trimSeriesNumber(const QString& name) {
  for (int i = 5; i < name.size(); ++i)  // 1-based position above 5
    if (name[i].isDigit() && !name[i - 1].isDigit()) return name.left(i);
  return name;
}

class TDistanceTable {
 public:
  int distance(const QString& a, const QString& b) {
    const int n = std::min<int>(a.size(), kMaxCompared);
    const int m = std::min<int>(b.size(), kMaxCompared);
    for (int i = 0; i <= n; ++i) at(i, 0) = i;
    for (int j = 0; j <= m; ++j) at(0, j) = j;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= m; ++j) {
        const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
        int d = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, at(i - 2, j - 2) + 1);
        at(i, j) = d;
      }
    return at(n, m);
  }

 private:
  int& at(int i, int j) { return cells_[i * (kMaxCompared + 1) + j]; }
  std::vector<int> cells_ = std::vector<int>((kMaxCompared + 1) * (kMaxCompared + 1), 0);
};

int similarity(TDistanceTable& table, const QString& a, const QString& b) {
  const QString ta = trimSeriesNumber(a);
  const QString tb = trimSeriesNumber(b);
  const int m = std::min<int>(std::max(ta.size(), tb.size()), kMaxCompared);
  if (m == 0) return 0;
  return (m - table.distance(ta, tb)) * 100 / m;
}

}  // namespace

void SetCaptionFileTest(TCaptionFileTest test) { captionFileTest = std::move(test); }

int FileNameSimilarity(const QString& a, const QString& b) {
  TDistanceTable table;
  return similarity(table, a, b);
}

void AddFolderFiles(TMyWideStrings& List, bool All) {
  AddFolderFilesByMask(List, QStringLiteral(".*"), All ? 0 : 2);
}

void AddFolderFilesByMask(TMyWideStrings& List, const QString& Mask, int Mode) {
  if (List.GetCount() != 1) return;
  const QString item = List.Get(0);
  if (isCaptionFile(item)) return;
  const QFileInfo info(item);
  const QString folder = info.path();
  if (item.indexOf(u'/') < 0 || folder.contains(QStringLiteral("Temporary Internet Files"))) return;
  const QString upperName = info.fileName().toUpper();
  const QString ext = extensionOf(upperName);
  if (ext.isEmpty() || ext == QStringLiteral(".")) return;
  const QString base = upperName.left(upperName.size() - ext.size());
  const QString kind = kindList(ext);

  const QString pattern = u'*' + Mask;
  const bool every = pattern == QStringLiteral("*.*");  // every file, with an extension or not
  TDistanceTable table;
  for (const TFolderEntry& entry : FolderEntries(folder)) {
    const QString& name = entry.Name;
    if (entry.IsDir || (!every && !QDir::match(pattern, name))) continue;
    const QString upper = name.toUpper();
    const QString foundExt = extensionOf(upper);
    if (foundExt == QStringLiteral(".ZIP") || foundExt == QStringLiteral(".RAR")) continue;
    // A file without an extension is of no kind.
    if (!kind.isEmpty() && (foundExt.size() < 2 || !listHas(kind, foundExt))) continue;
    const QString foundBase = upper.left(upper.size() - foundExt.size());
    if (foundBase == base) continue;
    if (Mode != 0 && similarity(table, foundBase, base) <= 83) continue;
    List.Add(JoinFolderName(folder, name));
  }
  List.SortFileList(0);
}

void AddFilesByMask(const QString& mask, TMyWideStrings& list) {
  const QFileInfo info(mask);
  const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(info.fileName()),
                                   QRegularExpression::CaseInsensitiveOption);
  // Disc file systems differ in the case of their names: the folder is found in any case.
  QString folder = AbsoluteFileName(info.path());
  if (!FileFacts(folder).IsDir) {
    const QFileInfo parent(folder);
    for (const TFolderEntry& sub : FolderEntries(parent.path()))
      if (sub.IsDir && !sub.Hidden() && sub.Name.compare(parent.fileName(), Qt::CaseInsensitive) == 0)
        folder = JoinFolderName(parent.path(), sub.Name);
  }
  for (const TFolderEntry& entry : FolderEntries(folder))
    if (!entry.IsDir && pattern.match(entry.Name).hasMatch()) list.Add(JoinFolderName(folder, entry.Name));
}
