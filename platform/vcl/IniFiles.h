#pragma once
// INI files with the run time's TCustomIniFile API. TMemIniFile holds the whole file in memory
// from creation and writes it only in UpdateFile; TIniFile reads and writes the file on every
// call. Shared rules:
// - sections "[name]" and entries "name=value", split at the first "=";
// - section and entry names compared without case, kept as first spelled, in file order;
// - names are trimmed, values are kept verbatim; a present empty value is not a missing one;
// - a repeated entry name: the first one counts (later ones are dropped); a repeated section
//   continues the first;
// - lines starting with ";" and lines without "=" are kept for writing but are no entries;
// - reading honours a UTF-8, UTF-16LE or UTF-16BE byte-order mark, otherwise the encoding given;
//   writing uses the encoding with its mark and CR LF line ends, through an atomic replace.
#include "platform/vcl/Encoding.h"
#include "platform/vcl/Stream.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class EIniFileException : public Exception { using Exception::Exception; };

class TCustomIniFile {
 public:
  explicit TCustomIniFile(const QString& fileName) : FFileName(fileName) {}
  virtual ~TCustomIniFile() = default;
  const QString& FileName() const { return FFileName; }

  virtual QString ReadString(const QString& section, const QString& ident, const QString& def) = 0;
  virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
  // Integers accept "$", "x" and "0x" hex; text that is no number gives the default. Blanks
  // around the number are ignored (files written for the run time had them trimmed away).
  virtual std::int32_t ReadInteger(const QString& section, const QString& ident, std::int32_t def);
  virtual void WriteInteger(const QString& section, const QString& ident, std::int32_t value);
  virtual std::int64_t ReadInt64(const QString& section, const QString& ident, std::int64_t def);
  virtual void WriteInt64(const QString& section, const QString& ident, std::int64_t value);
  // Any non-zero integer is true; written as "1" or "0".
  virtual bool ReadBool(const QString& section, const QString& ident, bool def);
  virtual void WriteBool(const QString& section, const QString& ident, bool value);

  // The lists are replaced: entry names of a section, section names, "name=value" lines.
  virtual void ReadSection(const QString& section, QStringList& strings) = 0;
  virtual void ReadSections(QStringList& strings) = 0;
  virtual void ReadSectionValues(const QString& section, QStringList& strings) = 0;
  // As the run time defines it: the section holds at least one entry.
  virtual bool SectionExists(const QString& section);
  virtual bool ValueExists(const QString& section, const QString& ident);
  virtual void EraseSection(const QString& section) = 0;
  virtual void DeleteKey(const QString& section, const QString& ident) = 0;
  virtual void UpdateFile() = 0;

 protected:
  QString FFileName;
};

class TMemIniFile : public TCustomIniFile {
 public:
  // Without an encoding the file's byte-order mark decides, else the system ANSI code page;
  // UpdateFile then writes the encoding that was found. Raises EFOpenError when the file exists
  // but cannot be read.
  explicit TMemIniFile(const QString& fileName);
  TMemIniFile(const QString& fileName, const TEncoding& encoding);
  ~TMemIniFile() override;

  QString ReadString(const QString& section, const QString& ident, const QString& def) override;
  // The value and whether the entry exists, in one lookup.
  bool FindValue(const QString& section, const QString& ident, QString& value) const;
  void WriteString(const QString& section, const QString& ident, const QString& value) override;
  void ReadSection(const QString& section, QStringList& strings) override;
  void ReadSections(QStringList& strings) override;
  void ReadSectionValues(const QString& section, QStringList& strings) override;
  bool ValueExists(const QString& section, const QString& ident) override;
  void EraseSection(const QString& section) override;
  void DeleteKey(const QString& section, const QString& ident) override;
  // Replaces the file atomically; raises EFCreateError when it cannot be written (the old file
  // is then left whole).
  void UpdateFile() override;

  void Clear();
  // The file's lines as UpdateFile writes them: each section, its lines, then one empty line.
  void GetStrings(QStringList& list) const;
  // Replaces the contents with the given lines, parsed as a file's.
  void SetStrings(const QStringList& list);
  // Replaces the contents with a file's bytes: a byte-order mark decides, else the code page
  // (or UTF-8 with utf8).
  void SetBytes(const QByteArray& bytes, unsigned codePage, bool utf8 = false);
  // Points the object at another file, reading it when reload is set.
  void Rename(const QString& fileName, bool reload);
  const TEncoding& Encoding() const { return FEncoding; }
  void SetEncoding(const TEncoding& encoding) { FEncoding = encoding; }

 protected:
  void LoadValues();

 private:
  struct Data;
  std::unique_ptr<Data> d;
  TEncoding FEncoding;
  bool FAutoEncoding;  // no encoding given: the file's mark chooses
};

class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const QString& fileName);
  ~TIniFile() override;

  QString ReadString(const QString& section, const QString& ident, const QString& def) override;
  // Each write lands in the file at once; raises EIniFileException "Unable to write to <file>".
  void WriteString(const QString& section, const QString& ident, const QString& value) override;
  void ReadSection(const QString& section, QStringList& strings) override;
  void ReadSections(QStringList& strings) override;
  void ReadSectionValues(const QString& section, QStringList& strings) override;
  bool ValueExists(const QString& section, const QString& ident) override;
  void EraseSection(const QString& section) override;
  void DeleteKey(const QString& section, const QString& ident) override;
  // Nothing is held back, so there is nothing to write.
  void UpdateFile() override {}

 private:
  TMemIniFile& current();
  void write();
  struct FileStamp;
  std::unique_ptr<TMemIniFile> FIni;
  std::unique_ptr<FileStamp> FStamp;
};
