// The playlist files the program writes: ASX, M3U, PLS and its own VUV, as UTF-16 text with CR LF
// after every line, replacing the file whole.
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/AtomicFile.h"
#include "platform/vcl/Encoding.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/win32/Path.h"
#include "playlist/PlayListForm.h"

namespace {

// The list format a name's extension names (1 ASX, 2 M3U, 3 PLS, 4 VUV), 0 for none of them.
int WrittenFormatOfName(const QString& fileName) {
  const QString ext = ExtractFileExt(fileName).toLower();
  return ext == u".asx" ? 1 : ext == u".m3u" ? 2 : ext == u".pls" ? 3 : ext == u".vuv" ? 4 : 0;
}

int FormatOfName(const QString& fileName) {
  const int format = WrittenFormatOfName(fileName);
  return format > 0 ? format : 4;
}

QString ExtensionOfFormat(int format) {
  static const char* const ext[] = {".ASX", ".M3U", ".PLS", ".VUV"};
  return QString::fromLatin1(ext[format - 1]);
}

// ASX is XML: its text and attributes carry "&", "<", ">" and quotes as entities.
QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

using TLineSink = std::function<void(const QString& line)>;

// The lines made by `lines`, written as they are made: a list of a million entries is never
// held as text.
bool WriteLines(const QString& fileName, const std::function<void(const TLineSink&)>& lines) {
  const TEncoding utf16 = TEncoding::Unicode();
  return SaveFileAtomically(fileName, [&](const TPiecePut& put) {
    constexpr qsizetype kPiece = 1 << 16;
    QByteArray piece = utf16.GetPreamble();
    bool ok = true;
    lines([&](const QString& line) {
      piece += utf16.GetBytes(line);
      piece += utf16.GetBytes(u"\r\n");
      if (piece.size() < kPiece) return;
      ok = ok && put(piece);
      piece.clear();
    });
    return ok && put(piece);
  });
}

// A name under the list's own folder is written relative to it.
QString MakeRelativePath(const QString& folder, const QString& fileName) {
  return !folder.isEmpty() && fileName.startsWith(folder, Qt::CaseInsensitive) ? fileName.mid(folder.size()) : fileName;
}

}  // namespace

bool TPlayListForm::SaveToPlayList(int Format, QString FileName, bool SelectedOnly) {
  if (Format < 1 || Format > 4) Format = FormatOfName(FileName);
  const QString ext = ExtensionOfFormat(Format);
  const QString given = ExtractFileExt(FileName);
  // The albums' own ".vpl" files are VUV too.
  if (given.compare(ext, Qt::CaseInsensitive) != 0 && !(Format == 4 && given.compare(QStringLiteral(".vpl"), Qt::CaseInsensitive) == 0))
    FileName += ext;
  const auto lines = [&](const TLineSink& line) {
    const TMyWideStrings& list = *FPlayList;
    auto written = [&](int i) { return !SelectedOnly || OldPlayList->Selected(i); };
    if (Format == 1) {
      line(QStringLiteral("<Asx Version = \"3.0\" >"));
      line(QStringLiteral("<Param Name = \"Name\" Value = \"PlayList\" />"));
      for (int i = 0; i < list.GetCount(); ++i) {
        if (!written(i)) continue;
        line(QStringLiteral("<Entry>"));
        line(QStringLiteral("<Title>\"%1\"</Title>").arg(XmlEscaped(GetListTitle(i))));
        line(QStringLiteral("<Ref href = \"%1\"/>").arg(XmlEscaped(list.Get(i))));
        line(QStringLiteral("</Entry>"));
        line(QString());
      }
      line(QStringLiteral("</Asx>"));
    } else if (Format == 2) {
      const QString folder = ExtractFilePath(FileName);
      line(QStringLiteral("#EXTM3U"));
      for (int i = 0; i < list.GetCount(); ++i) {
        if (!written(i)) continue;
        // Whole seconds, -1 when the running time is not known.
        const std::int32_t ms = list.GetRunTime(i);
        line(QStringLiteral("#EXTINF:%1,%2").arg(ms > 0 ? ms / 1000 : -1).arg(GetListTitle(i)));
        line(MakeRelativePath(folder, list.Get(i)));
      }
    } else {
      line(QStringLiteral("[playlist]"));
      int n = 0;
      for (int i = 0; i < list.GetCount(); ++i) {
        if (!written(i)) continue;
        ++n;
        const TMyWStringItem* item = list.GetItem(i);
        line(QStringLiteral("File%1=%2").arg(n).arg(item->WString1));
        line(QStringLiteral("Title%1=%2").arg(n).arg(item->WString2));
        line(QStringLiteral("Length%1=%2").arg(n).arg(item->RunTime));
        line(QStringLiteral("Played%1=%2").arg(n).arg(reinterpret_cast<std::intptr_t>(item->Objects)));
        line(QStringLiteral("Size%1=%2").arg(n).arg(item->FileSize));
        line(QStringLiteral("ExtAPI%1=%2").arg(n).arg(item->ExtedAPI()));
        line(QStringLiteral("Image%1=%2").arg(n).arg(item->ImageURL()));
      }
      line(QStringLiteral("NumberOfEntries=%1").arg(n));
      line(QStringLiteral("Version=2"));
      if (Format == 4) line(QStringLiteral("CurrentIndex=%1").arg(OldPlayList->ItemIndex()));
    }
  };
  {
    TBCAutoLock lock(&FListLock);
    if (WriteLines(FileName, lines)) {
      FSavedPlayListName = FileName;
      return true;
    }
  }
  MessageBoxW(0, FileName + u'\r' + ErrorSavePlayListMsg, QString(), MB_OK);
  return false;
}

void TPlayListForm::SavePlayList(int SenderTag) {
  if (FPlayList->GetCount() == 0) return;
  TSaveDialog dialog;
  dialog.Filter = PlayListFilter;
  dialog.FilterIndex = 4;
  dialog.DefaultExt = QStringLiteral("vuv");
  if (!dialog.Execute(this)) return;
  // A name that ends in a format this window writes keeps it, whatever filter was chosen.
  const int named = WrittenFormatOfName(dialog.FileName);
  SaveToPlayList(named > 0 ? named : dialog.FilterIndex, dialog.FileName, SenderTag != 0);
}
