/*
 * Gives registry tests a fixture that points ZUV_CONFIG_HOME at a new temporary folder, so the
 * store opens a database of the test's own, and clears the variable afterwards. The variable
 * belongs to the whole process, so threads and programs started by a test use the same database.
 * The helpers wrap the Win32-style calls: some return the error code for the test to judge, others
 * record a test failure themselves when a call goes wrong. Handles from create() are the caller's
 * to close.
 */
#pragma once
// A fresh registry database per test, never the user's own.
#include "platform/win32/registry/RegistryApi.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1);
  }
  void TearDown() override { unsetenv("ZUV_CONFIG_HOME"); }

  QString dir() const { return FDir.path(); }

  // Creates (or opens) a key below HKEY_CURRENT_USER with every right.
  HKEY create(const QString& path, HKEY root = HKEY_CURRENT_USER) {
    HKEY h = nullptr;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value; the
    // test goes on with whatever handle is left.
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              LONG(ERROR_SUCCESS))
        << path.toStdString();
    return h;
  }

  // Stores the bytes as given, so text needs its terminator in the data already, as utf16z()
  // supplies it.
  static LONG setBytes(HKEY h, const QString& name, DWORD type, const QByteArray& data) {
    return RegSetValueEx(h, name, 0, type, reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size()));
  }
  static LONG setDword(HKEY h, const QString& name, DWORD v) {
    return RegSetValueEx(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  }

  // The two-step read: type and size first, then the data.
  static LONG query(HKEY h, const QString& name, DWORD* type, QByteArray* data) {
    DWORD size = 0;
    LONG rc = RegQueryValueEx(h, name, nullptr, type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    data->resize(size);
    DWORD got = size;
    rc = RegQueryValueEx(h, name, nullptr, type, reinterpret_cast<BYTE*>(data->data()), &got);
    // Both steps must agree on the size; a difference is reported as an error even though the read
    // itself succeeded.
    if (rc == ERROR_SUCCESS && got != size) return ERROR_INVALID_DATA;
    return rc;
  }

  static QString enumKey(HKEY h, DWORD index, LONG* rc) {
    WCHAR name[300];
    // Goes in as the room in characters, including the terminator, and comes back as the name's
    // length without it. It is therefore set anew for each call.
    DWORD len = 300;
    *rc = RegEnumKeyEx(h, index, name, &len, nullptr, nullptr, nullptr, nullptr);
    return *rc == ERROR_SUCCESS ? QString(reinterpret_cast<const QChar*>(name), len) : QString();
  }
  static std::vector<QString> keyNames(HKEY h) {
    std::vector<QString> names;
    LONG rc = ERROR_SUCCESS;
    for (DWORD i = 0;; ++i) {
      QString n = enumKey(h, i, &rc);
      if (rc != ERROR_SUCCESS) break;
      names.push_back(n);
    }
    // The loop stops at any error, so this tells the normal end of the list from a failure that
    // would silently shorten it.
    EXPECT_EQ(rc, LONG(ERROR_NO_MORE_ITEMS));
    return names;
  }
  static std::vector<QString> valueNames(HKEY h) {
    std::vector<QString> names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[300];
      // Also in characters. A name that does not fit ends the loop with another code than
      // ERROR_NO_MORE_ITEMS and fails the test.
      DWORD len = 300;
      LONG rc = RegEnumValue(h, i, name, &len, nullptr, nullptr, nullptr, nullptr);
      if (rc != ERROR_SUCCESS) {
        EXPECT_EQ(rc, LONG(ERROR_NO_MORE_ITEMS));
        break;
      }
      names.push_back(QString(reinterpret_cast<const QChar*>(name), len));
    }
    return names;
  }

  // Where the registry stands now; a failure when no stamp can be given.
  static TRegistryStamp stamp() {
    TRegistryStamp s;
    EXPECT_TRUE(RegistryChangeStamp(&s));
    return s;
  }

  static QByteArray utf16z(const QString& s) {
    // Sizes are in bytes, two per UTF-16 unit: "ab" gives 4 bytes plus a 2-byte terminator, 6 in
    // all.
    QByteArray b(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    b.append(2, '\0');
    return b;
  }

 private:
  // Removes the folder when the fixture is destroyed, which is after TearDown, so handles and
  // connections should be finished with by then.
  QTemporaryDir FDir;
};

// Lets gtest print QString and stamps in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const TRegistryStamp& s, std::ostream* os) { *os << s.path.toStdString() << '@' << s.generation; }
