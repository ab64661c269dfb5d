// Saving the current subtitle: the loaded SAMI text with the sync offset written into its times,
// a text listing of one language, or a SAMI file rebuilt from the model with every offset.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"
#include "player/MainForm.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SamiWriter.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Chooses between a listing and SAMI output in SaveSubtitleSynced and SaveRebuiltSubtitleAs; case
// is ignored.
bool IsTextListing(const QString& fileName) { return fileName.toUpper().contains(QStringLiteral(".TXT")); }

// The extension must bring its dot: "/v/a.b.mkv" with ".SMI" gives "/v/a.b.SMI".
QString SameNameAs(const QString& medium, const QString& ext) {
  const QFileInfo info(medium);
  return info.path() + u'/' + info.completeBaseName() + ext;
}

// The chosen name with ".TXT" when the text filter was chosen without that extension.
QString WithListingExtension(const TSaveDialog& dialog) {
  QString name = dialog.FileName;
  // The extension is appended, not exchanged: "a.smi" becomes "a.smi.TXT", which IsTextListing
  // then recognises.
  if (dialog.FilterIndex == 2 && QFileInfo(name).suffix().toUpper() != QStringLiteral("TXT")) name += QStringLiteral(".TXT");
  return name;
}

}  // namespace

// Works in two passes: the outer finds the SYNC tags, the inner the START and END numbers within
// each. With an offset of -500, Start=1000 becomes Start=500, while numbers outside these tags
// stay as they are.
QString ShiftSamiSyncTimes(const QString& line, int offset) {
  static const QRegularExpression sync(QStringLiteral("<\\s*SYNC\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression time(QStringLiteral("\\b(START|END)(\\s*=\\s*)(\"?)(-?\\d+)(\"?)"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype from = 0;
  for (auto tags = sync.globalMatch(line); tags.hasNext();) {
    const auto tag = tags.next();
    out += QStringView(line).mid(from, tag.capturedStart() - from);
    QString text = tag.captured();
    QString shifted;
    qsizetype at = 0;
    for (auto values = time.globalMatch(text); values.hasNext();) {
      const auto v = values.next();
      // Copies up to the digits, so the attribute's spelling, spacing and opening quote survive;
      // only group 4 is replaced.
      shifted += QStringView(text).mid(at, v.capturedStart(4) - at);
      shifted += QString::number(v.captured(4).toLongLong() + offset);
      at = v.capturedEnd(4);
    }
    shifted += QStringView(text).mid(at);
    out += shifted;
    from = tag.capturedEnd();
  }
  // A line without a SYNC tag comes through whole here.
  out += QStringView(line).mid(from);
  return out;
}

// Only the command ends: what plays goes on.
void TMainForm::ShowSaveFailure(const QString& FileName) {
  MessageBoxW(FSession.FHandle, QStringLiteral("Cannot create file \"%1\".").arg(FileName), ZuvProgramName, MB_OK | MB_ICONERROR);
}

void TMainForm::ShowSavedSubtitleMessage(const QString& FileName) {
  LocalTextEffect(QFileInfo(FileName).fileName() + SaveCaptionMsg, false, false);
}

// The lines are gathered under the lock and written after its release, so a slow disk does not
// hold up other users of the subtitle.
void TMainForm::SaveSubtitleSynced(const QString& FileName) {
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model) return;
  QStringList lines;
  {
    TBCAutoLock l(&FSession.FSubLock);
    if (IsTextListing(FileName)) {
      lines = SubtitleTextListing(*model);
    } else if (model->FHTMLParser) {
      // The shift goes into new strings and leaves the parser's lines alone, so a second save does
      // not add the offset twice.
      for (const QString& line : model->FHTMLParser->Lines) lines << ShiftSamiSyncTimes(line, FSession.FSamiSyncPos);
    }
  }
  if (!WriteUtf16Lines(FileName, lines)) {
    ShowSaveFailure(FileName);
    return;
  }
  ShowSavedSubtitleMessage(FileName);
}

// Builds the document from the model instead of the parsed lines, so it does not need FHTMLParser
// as SaveSubtitleSynced does for SAMI.
void TMainForm::WriteSamiFile(const QString& FileName) {
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model) return;
  QStringList lines;
  {
    TBCAutoLock l(&FSession.FSubLock);
    lines = SamiDocumentLines(*model, FSession.FSamiSyncPos);
  }
  if (!WriteUtf16Lines(FileName, lines)) {
    ShowSaveFailure(FileName);
    return;
  }
  ShowSavedSubtitleMessage(FileName);
}

void TMainForm::SaveSubtitleAs() {
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model) return;
  TSaveDialog dialog;
  dialog.Filter = SaveAsCaptionFilter;
  const QString subtitle = model->FSmiFileName;
  // Suggests the medium's name with the subtitle's extension: "film.mkv" with "x.srt" gives
  // "film.srt". Without a medium on disk the subtitle's own name is offered.
  if (QFileInfo::exists(FSession.FCurrentMediaFile)) {
    const QString ext = QFileInfo(subtitle).suffix();
    dialog.FileName = SameNameAs(FSession.FCurrentMediaFile, ext.isEmpty() ? QStringLiteral(".SMI") : u'.' + ext);
  } else {
    dialog.FileName = subtitle;
  }
  if (!dialog.Execute(this)) return;
  SaveSubtitleSynced(WithListingExtension(dialog));
}

void TMainForm::SaveRebuiltSubtitleAs() {
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model) return;
  TSaveDialog dialog;
  const QFileInfo subtitle(model->FSmiFileName);
  dialog.InitialDir = subtitle.path();
  // The prefix keeps the suggested name off the loaded file.
  dialog.FileName = QStringLiteral("Copy of ") + subtitle.completeBaseName() + QStringLiteral(".smi");
  dialog.Filter = SaveAsCaptionFilter;
  if (!dialog.Execute(this)) return;
  QString name = WithListingExtension(dialog);
  // Comes after the listing extension is settled: "copy" becomes "copy.TXT" under the text filter
  // and "copy.SMI" otherwise.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".SMI");
  if (IsTextListing(name)) SaveSubtitleSynced(name);
  else WriteSamiFile(name);
}

void TMainForm::SubtitleSaveCommand(int tag) {
  TSmiAnalysis* model = GetSmiAnalysis(-1, false);
  if (!model) return;
  bool parsed = false, classes = false;
  QString own;
  {
    // What the cases need is read once under the lock, which is released before a dialog can open.
    TBCAutoLock l(&FSession.FSubLock);
    parsed = model->FHTMLParser && !model->FHTMLParser->Lines.isEmpty();
    classes = model->ClassCount() > 0;
    own = model->FSmiFileName;
  }
  switch (tag) {
    case 700:
      if (!parsed) break;
      // Overwrites the subtitle's own file when it is on disk; otherwise the user is asked for a
      // name.
      if (QFileInfo::exists(own)) SaveSubtitleSynced(own);
      else SaveSubtitleAs();
      break;
    case 701:
      if (parsed) SaveSubtitleAs();
      break;
    case 702:
      if (classes) SaveRebuiltSubtitleAs();
      break;
    case 703:
      if (QFileInfo::exists(own)) {
        const QString target = SameNameAs(FSession.FCurrentMediaFile, u'.' + QFileInfo(own).suffix());
        // When both names mean the same file, the removal below would delete the source before it
        // is copied.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(own).absoluteFilePath()) break;
        // QFile::copy refuses to overwrite, so an existing target has to go first.
        QFile::remove(target);
        QFile::copy(own, target);
      } else {
        // With no file on disk to copy, the text is written from the loaded model.
        SaveSubtitleSynced(SameNameAs(FSession.FCurrentMediaFile, QStringLiteral(".SMI")));
      }
      break;
    case 704: WriteSamiFile(SameNameAs(FSession.FCurrentMediaFile, QStringLiteral(".SMI"))); break;
    default: break;
  }
}
