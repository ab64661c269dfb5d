/*
 * Runs one translation job at a time against a web service: upload, status, download.
 * UploadSubtitle stores the ticket in FTicketStr and sets FIsProcessing; the other two calls need
 * both and add the ticket to their addresses. ConfirmProcess is meant to be repeated while the job
 * runs, and DownloadSubtitle ends the job whatever its outcome. SetServer has to come first, since
 * an empty address makes each call return before anything is sent.
 */
#include "subtitles/online/ZSubtitle.h"
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {
QString withTicket(const QString& address, const QString& ticket) {
  return address.endsWith(u'/') ? address + ticket : address + u'/' + ticket;
}
}  // namespace

QString TranslationTimestamp(const QDateTime& local) {
  // The date and time are relabelled as UTC, not converted, so the number does not depend on the
  // machine's time zone.
  const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
  // The milliseconds are padded to three digits: 7 becomes "007", which keeps the last three
  // digits the milliseconds.
  return QString::number(asUtc.toSecsSinceEpoch()) + QStringLiteral("%1").arg(local.time().msec(), 3, 10, QChar(u'0'));
}

bool JsonAnswerString(const QByteArray& answer, const char* name, QString& value) {
  value.clear();
  // The service's text (UTF-8) as ASCII: every other character becomes "?".
  const QString text = QString::fromUtf8(answer);
  QByteArray ascii;
  ascii.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // The second half of a surrogate pair is skipped. c still holds the first half, which is above
    // 0x80, so the pair adds a single "?".
    if (QChar::isHighSurrogate(c) && i + 1 < text.size()) ++i;  // one character, one "?"
    ascii += c < 0x80 ? char(c) : '?';
  }
  const QJsonDocument doc = QJsonDocument::fromJson(ascii);
  if (!doc.isObject()) return false;
  const QJsonValue v = doc.object().value(QLatin1String(name));
  // A missing name or a value of another type, such as a number, gives false and leaves value
  // empty.
  if (!v.isString()) return false;
  value = v.toString();
  return true;
}

TZSubtitle::TZSubtitle() {
  FIdHttp.UserAgent = "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)";
  FIdHttp.ConnectTimeoutMs = 5000;
  FIdHttp.ReadTimeoutMs = 5000;
  // 32 << 20 is 33,554,432 bytes.
  FIdHttp.MaxAnswerBytes = 32 << 20;
}

void TZSubtitle::SetServer(const QString& base) {
  // Trimmed before the slashes are chopped, because a blank after the last slash would hide it. An
  // empty base clears all three addresses.
  QString b = base.trimmed();
  while (b.endsWith(u'/')) b.chop(1);
  UploadURL = b.isEmpty() ? QString() : b + QStringLiteral("/subtitle/upload");
  ConfirmURL = b.isEmpty() ? QString() : b + QStringLiteral("/subtitle/query");
  DownloadURL = b.isEmpty() ? QString() : b + QStringLiteral("/subtitle/download");
}

bool TZSubtitle::UploadSubtitle() {
  // Set in advance as the message for the check below, and cleared once that check has passed. The
  // other two calls do the same.
  LastErrorMessage = QStringLiteral("Upload Process : Processing or Input Data Empty");
  if (FIsProcessing || SourceFileName.isEmpty() || SourceLang.isEmpty() || TargetLang.isEmpty() || UploadURL.isEmpty())
    return false;
  // A ticket from an earlier job must not outlive an upload that fails.
  FTicketStr.clear();
  LastErrorMessage.clear();
  // Read once: the same text goes into the hash and into the form, and two readings could differ.
  const QString timestamp = TranslationTimestamp(Now());
  QFile source(SourceFileName);
  if (!source.open(QIODevice::ReadOnly)) {
    LastErrorMessage = QStringLiteral("Upload Process : Processing or Input Data Empty");
    return false;
  }
  const QByteArray bytes = source.readAll();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The order matters: the SHA-256 covers the file's bytes followed by the timestamp's digits, and
  // is sent as lower-case hex.
  hash.addData(bytes);
  hash.addData(timestamp.toUtf8());
  FHashKey = QString::fromLatin1(hash.result().toHex());
  const auto text = [](const char* name, const QString& value) {
    return TFormPart{name, value.toUtf8(), QByteArray(), "text/plain; charset=utf-8", "8bit"};
  };
  const std::vector<TFormPart> form = {
      text("source", SourceLang), text("target", TargetLang), text("timestamp", timestamp),
      text("checkkey", FHashKey), text("videotag", VideoTag),
      {"file", bytes, QFile::encodeName(SourceFileName.mid(SourceFileName.lastIndexOf(u'/') + 1)), "application/octet-stream", QByteArray()}};
  const THttpAnswer answer = FIdHttp.Post(UploadURL, form);
  if (!answer.ok) {
    LastErrorMessage = QStringLiteral("Upload Process : Network Unknown or Server refused or Invalid URL Address");
    return false;
  }
  QString ticket;
  if (JsonAnswerString(answer.body, "ticket", ticket)) {
    FTicketStr = ticket;
    FIsProcessing = true;
    return true;
  }
  QString error;
  // The return value can be ignored, since error is left empty on failure and the general message
  // is then used.
  JsonAnswerString(answer.body, "error", error);
  LastErrorMessage = error.trimmed().isEmpty() ? QStringLiteral("Upload Process : Unknown Error") : error;
  return false;
}

bool TZSubtitle::ConfirmProcess(TZSubStats& AStats) {
  AStats = TZSubStats::zssUnknown;
  LastErrorMessage = QStringLiteral("Confirm Process : Not processing start or Input Data Empty");
  if (!FIsProcessing || FTicketStr.isEmpty() || ConfirmURL.isEmpty()) return false;
  LastErrorMessage.clear();
  const THttpAnswer answer = FIdHttp.Get(withTicket(ConfirmURL, FTicketStr));
  if (!answer.ok) {
    // One failed request ends the job. Clearing the flag allows a new upload, while further status
    // calls are refused.
    FIsProcessing = false;
    LastErrorMessage = QStringLiteral("Confirm Process : Network Unknown or Server refused or Invalid URL Address");
    return false;
  }
  QString status;
  if (!JsonAnswerString(answer.body, "status", status)) {
    FIsProcessing = false;
    LastErrorMessage = QStringLiteral("Confirm Process : Unknown Error");
    return false;
  }
  // The comparison ignores case, so "Processing" and "processing" are the same status.
  status = status.toLower();
  if (status == u"completed") {
    AStats = TZSubStats::zssCompleted;
  } else if (status == u"processing") {
    AStats = TZSubStats::zssProcessing;
  } else {
    AStats = TZSubStats::zssUnknown;
    // Any other status ends the job, yet the call returns true because an answer was read; the
    // caller has to look at AStats. After "completed" the flag stays set, as DownloadSubtitle
    // requires it.
    FIsProcessing = false;
  }
  return true;
}

bool TZSubtitle::DownloadSubtitle() {
  LastErrorMessage = QStringLiteral("Download Process : Not processing start or Input Data Empty");
  // The status is not asked for here, so choosing the moment is left to the caller.
  if (!FIsProcessing || FTicketStr.isEmpty() || TargetFileName.isEmpty() || DownloadURL.isEmpty()) return false;
  LastErrorMessage.clear();
  const THttpAnswer answer = FIdHttp.GetToFile(withTicket(DownloadURL, FTicketStr), TargetFileName);
  // Cleared before the result is known: after a failed download too, another try needs a new
  // upload.
  FIsProcessing = false;
  if (!answer.ok) {
    LastErrorMessage = QStringLiteral("Download Process : Network Unknown or Server refused or Invalid URL Address");
    QFile::remove(TargetFileName);  // no partial file stays
    return false;
  }
  return true;
}
