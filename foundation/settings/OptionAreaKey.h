#pragma once
// The active option area's key on the settings store, open for the object's life: reads with a
// default (a value of another type counts as missing) and writes. Nothing is read or written
// when the key does not open.
#include <QString>
#include <cstdint>
#include <vector>

class TOptionAreaKey {
 public:
  TOptionAreaKey() = default;
  ~TOptionAreaKey();
  TOptionAreaKey(const TOptionAreaKey&) = delete;
  TOptionAreaKey& operator=(const TOptionAreaKey&) = delete;
  // create: make the key when it does not exist (for writing).
  bool Open(bool create = false);
  // Reads through the key that is open on the store now (a caller's open option area) and
  // leaves it open; opens the option area only when no key is open.
  bool OpenShared();
  // Ends the key early; later reads give their defaults and writes do nothing.
  void Close();
  bool Bool(const QString& key, bool def);
  std::int32_t Integer(const QString& key, std::int32_t def);
  QString String(const QString& key, const QString& def);
  // A binary value read as an array of doubles (size / 8 of them); empty when missing or broken.
  std::vector<double> Doubles(const QString& key);
  void WriteBool(const QString& key, bool value);
  void WriteInteger(const QString& key, std::int32_t value);
  void WriteString(const QString& key, const QString& value);

 private:
  bool FOpen = false;
  bool FShared = false;  // a caller's key: not closed here
};

// A binary value of the key the store has open, as an array of little-endian doubles (size / 8
// of them); empty when missing or broken. The write stores 8 bytes a value (none for an empty list).
std::vector<double> ReadStoredDoubles(const QString& key);
void WriteStoredDoubles(const QString& key, const std::vector<double>& values);
