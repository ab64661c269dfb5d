/*
 * Binds the folder call by name through the registered module, as a caller of the real DLL would,
 * and checks one known and one unknown id.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "platform/shell/KnownFolders.h"
#include "platform/win32/Library.h"

TEST(KnownFolders, BoundByNameThroughShellModule) {
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  RegisterShellModule();
  HMODULE shell = LoadLibraryW("shell32.dll");
  ASSERT_NE(shell, nullptr);
  using Fn = HRESULT (*)(REFKNOWNFOLDERID, DWORD, HANDLE, LPOLESTR*);
  auto fn = reinterpret_cast<Fn>(GetProcAddress(shell, "SHGetKnownFolderPath"));
  ASSERT_NE(fn, nullptr);
  LPOLESTR path = nullptr;
  ASSERT_EQ(fn(FOLDERID_LocalAppDataLow, 0, nullptr, &path), S_OK);
  EXPECT_EQ(QString::fromUtf16(path), home.path());
  CoTaskMemFree(path);
  // path still holds the freed pointer here, so the null check after this call shows that a
  // failing call clears it.
  EXPECT_EQ(fn("{00000000-0000-0000-0000-00000000ABCD}"_guid, 0, nullptr, &path), E_INVALIDARG);
  EXPECT_EQ(path, nullptr);
  FreeLibrary(shell);
  qunsetenv("XDG_DATA_HOME");
}
