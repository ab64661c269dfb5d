/*
 * Finds, reads, writes and deletes the shader text files, and reads or sets the profile in their
 * first line. Reading, writing and deleting by name first go through IsShaderFileName, since the
 * name is simply appended to the folder's path.
 */
#include "video/tools/ShaderFiles.h"

#include <QDir>
#include <QFile>
#include "platform/vcl/AtomicFile.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/Program.h"

QString ShaderFolder() { return GetProgramFolder() + QStringLiteral("Shader/"); }

QStringList ShaderFileNames() {
  return QDir(ShaderFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool IsShaderFileName(const QString& name) {
  // "a.TXT" passes; ".txt", "sub/a.txt" and "a..txt" do not.
  return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QStringLiteral("..")) && name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) &&
         name.size() > 4;
}

QString ReadShaderFile(const QString& name) {
  if (!IsShaderFileName(name)) return {};
  QFile f(ShaderFolder() + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Reads at most 1 MiB (1,048,576 bytes); what follows is left out.
  return DecodeShaderText(f.read(1 << 20));
}

QString DecodeShaderText(const QByteArray& bytes) {
  TEncoding encoding = TEncoding::Default();
  int skip = 0;
  if (!TEncoding::DetectPreamble(bytes, encoding, skip)) encoding = TEncoding::Default();
  return encoding.GetString(QByteArrayView(bytes).sliced(skip));
}

bool WriteShaderFile(const QString& name, const QString& text) {
  if (!IsShaderFileName(name)) return false;
  QDir().mkpath(ShaderFolder());
  const TEncoding utf16 = TEncoding::Unicode();
  return SaveFileAtomically(ShaderFolder() + name, utf16.GetPreamble() + utf16.GetBytes(text));
}

bool DeleteShaderFile(const QString& name) { return IsShaderFileName(name) && QFile::remove(ShaderFolder() + name); }

QString ShaderProfileOf(const QString& text) {
  const QString first = text.section(u'\n', 0, 0);
  // "// a.txt=ps_2_0" gives "ps_2_0"; trimming also drops a carriage return at the end of the
  // line.
  const int at = first.indexOf(QStringLiteral("=ps"));
  return at < 0 ? QString() : first.mid(at + 1).trimmed();
}

QString WithShaderProfileLine(const QString& text, const QString& name, const QString& profile) {
  const int end = text.indexOf(u'\n');
  const QString first = end < 0 ? text : text.left(end);
  const int at = first.indexOf(QStringLiteral("=ps"));
  if (at < 0) return QStringLiteral("// ") + name + u'=' + profile + u'\n' + text;
  // The cut at "=ps" loses the line's carriage return, so it is put back: "// a.txt=ps_2_0\r\nx"
  // with ps_3_0 becomes "// a.txt=ps_3_0\r\nx". The rest of the text already begins with its "\n".
  const QString ending = first.endsWith(u'\r') ? QStringLiteral("\r") : QString();
  return first.left(at) + u'=' + profile + ending + (end < 0 ? QString() : text.mid(end));
}
