#include "foundation/general/TextHelpers.h"
#include <QDateTime>
#include <QLocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/vcl/SysUtils.h"
#include "platform/win32/FileNames.h"

void QuoteSplit(const QString& command, QString& first, QString& rest) {
  const QString c = Trim(command);
  first.clear();
  rest.clear();
  if (c.startsWith(u'"')) {
    const qsizetype close = c.indexOf(u'"', 1);
    if (close < 0) {
      rest = c;
      return;
    }
    first = c.left(close + 1);
    rest = c.mid(close + 1);
    return;
  }
  const qsizetype blank = c.indexOf(u' ');
  if (blank < 0) {
    first = c;
    return;
  }
  first = c.left(blank + 1);
  rest = c.mid(blank + 1);
}

QString SecondsToTimeText(std::int64_t s) {
  return QString::asprintf("%.2lld:%.2lld:%.2lld", (long long)(s / 3600), (long long)(s / 60 % 60), (long long)(s % 60));
}

QString FormatPlayTime(std::int64_t s, bool plain, bool isShort) {
  if (plain) return QString::number(s);
  if (isShort) return QString::asprintf("%.2lld:%.2lld", (long long)(s / 60), (long long)(s % 60));
  return SecondsToTimeText(s);
}

QString FormatProgressText(int mode, bool withPercent, bool inSeconds, bool isShort, std::int64_t position,
                           std::int64_t total) {
  const std::int64_t unit = inSeconds ? 1 : 10'000'000;
  const std::int64_t pos = position / unit, tot = total / unit;
  auto t = [&](std::int64_t v) { return FormatPlayTime(v, inSeconds, isShort); };
  QString text;
  double percent = 0;
  switch (mode) {
    case 0:
      text = t(tot - pos);
      if (tot != 0) percent = double(tot - pos) * 100.0 / double(tot);
      break;
    case 1: text = t(pos); break;
    case 2: text = t(pos) + u'/' + t(tot); break;
    case 3: text = t(tot); break;
    case 4:
      text = u'[' + QLocale().toString(QTime::currentTime(), QLocale::ShortFormat) + QStringLiteral("] ") + t(pos) + u'/' +
             t(tot);
      break;
    default: break;
  }
  if (mode != 0 && tot != 0) percent = double(pos) * 100.0 / double(tot);
  if (withPercent) text += QString::asprintf("(%.2f%%)", percent);
  return text;
}

QString AccessKeyPrefix(int position) {
  const QChar key = position < 9 ? QChar(u'1' + position) : position == 9 ? QChar(u'0') : QChar(u'A' + (position - 10));
  return QStringLiteral("&") + key + QStringLiteral(" - ");
}

QString FormatThousands(std::int64_t value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(qlonglong(value));
}

QString FileSizeText(const QString& fileName) {
  const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return QStringLiteral("Unknown");
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return QStringLiteral("Unknown");
  static const char* units[] = {"B", "KB", "MB", "GB"};
  std::int64_t size = st.st_size;
  int unit = 0;
  while (size > 10240 && unit < 3) {
    size /= 1024;
    ++unit;
  }
  return QStringLiteral("%1%2 (%3 bytes)").arg(size).arg(QLatin1String(units[unit])).arg(FormatThousands(st.st_size));
}

QString EscapeScriptString(const QString& text) {
  QString s = text;
  s.replace(u'\\', QLatin1String("\\\\"));
  s.replace(u'"', QLatin1String("\\\""));
  return s;
}

QString UrlEncode(const QByteArray& text) {
  QString out;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '+') out += QLatin1String("%2B");
    else if (b == ' ') out += QLatin1String("%20");
    else if (b >= 0x21 && b <= 0x7E) out += QChar(b);
    else out += QString::asprintf("%%%02X", b);
  }
  return out;
}

namespace {
QString dropStarDot(const QString& s) { return s.startsWith(QLatin1String("*.")) ? s.mid(2) : s; }

bool matchOne(const QString& mask, const QString& name) {
  if (mask.isEmpty() || name.isEmpty()) return false;
  const qsizetype n = std::min(mask.size(), name.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (mask[i] == u'*') return true;
    if (mask[i] != u'?' && mask[i] != name[i]) return false;
  }
  return mask.size() == name.size();
}
}  // namespace

bool MatchExtensionMask(const QString& masks, const QString& name) {
  const QString n = dropStarDot(name.toUpper());
  for (const QString& m : masks.split(u';')) {
    if (matchOne(dropStarDot(m.trimmed()), n)) return true;
  }
  return false;
}

int CompareByObjectValue(std::intptr_t value1, std::intptr_t value2) { return int(value1 - value2); }
