/*
 * Checks module loading and object creation against a real test module copied into a temporary
 * program folder, and the registered-class fallback against a class defined here. The two
 * implementations return different values, 4711 and 7, so a test can tell which route made the
 * object.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/tests/modules/TestInterfaces.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

namespace {
// Each test gets its own folder, and TearDown clears the global program folder so that no later
// test sees a path that is gone.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir.path() + "/Core");
    ASSERT_TRUE(QFile::copy(ZUV_COM_TEST_SERVER, dir.path() + "/Core/testserver.so"));
    SetProgramFolder(dir.path() + "/");
  }
  void TearDown() override { SetProgramFolder(QString()); }
  QTemporaryDir dir;
};

class TRegisteredValue : public TComObject<TBCUnknown, ITestValue> {
 public:
  TRegisteredValue() : TComObject(QStringLiteral("Registered")) {}
  LONG GetValue() override { return 7; }
  void SetValue(LONG) override {}
};
}  // namespace

TEST_F(ProgramFolder, ObjectFromModuleInProgramSubfolder) {
  ITestValue* value = nullptr;
  PDllModuleRecord module = CreateObjectFromDll(false, "Core/testserver.so", CLSID_ModuleTestObject,
                                                ITestValue::iid, reinterpret_cast<void**>(&value));
  ASSERT_NE(module, nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(module->FullPath);
  EXPECT_EQ(value->GetValue(), 4711);
  EXPECT_NE(GetDllProc(module, "DllGetClassObject"), nullptr);
  EXPECT_EQ(GetDllProc(module, "NoSuchExport"), nullptr);
  // The object goes first, since its Release runs code inside the module that the next call frees.
  value->Release();
  FreeDllObjectModule(module);
}

TEST_F(ProgramFolder, MissingModuleFallsBackToRegisteredClass) {
  const GUID clsid = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F10AA}"_guid;
  DWORD cookie = RegisterClassFactory(clsid, MakeClassFactory<TRegisteredValue>().Get());
  ITestValue* value = nullptr;
  EXPECT_EQ(CreateObjectFromDll(false, "Core/missing.ax", clsid, ITestValue::iid, reinterpret_cast<void**>(&value)),
            nullptr);
  // A null record together with a set object is how the fallback route shows itself.
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetValue(), 7);
  value->Release();
  RevokeClassFactory(cookie);

  // With the factory revoked and the path absent, both routes fail and the pointer must stay null.
  value = nullptr;
  EXPECT_EQ(CreateObjectFromDll(true, "/nowhere/x.so", clsid, ITestValue::iid, reinterpret_cast<void**>(&value)),
            nullptr);
  EXPECT_EQ(value, nullptr);
}

TEST(BaseUtils, CreateFromNilRecordFails) {
  // Starting from a non-null value proves that the function clears the output before it fails.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateFromDllModule(nullptr, GUID_NULL, IUnknown::iid, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  FreeDllModule(nullptr);
  FreeDllObjectModule(nullptr);
}

TEST(BaseUtils, SafeFreeAndNilClearsFirstAndSwallows) {
  struct Throws {
    // Destructors are noexcept by default; without noexcept(false) the throw would end the process
    // before SafeFreeAndNil could catch it.
    ~Throws() noexcept(false) { throw std::runtime_error("destructor"); }
  };
  Throws* p = new Throws;
  SafeFreeAndNil(p);
  EXPECT_EQ(p, nullptr);
  int* none = nullptr;
  SafeFreeAndNil(none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ProgramFolder, NeverLoadsFromTheCurrentFolder) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QFile::copy(ZUV_COM_TEST_SERVER, elsewhere.path() + "/onlyhere.so"));
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  // The file does exist in the current folder, so a null result shows that this folder was not
  // searched.
  EXPECT_EQ(LoadAppLibrary("onlyhere.so"), nullptr);
  EXPECT_EQ(LoadAppLibrary("onlyhere.dll"), nullptr);
  // Restored before the temporary folder is deleted, and so that later tests do not inherit it.
  QDir::setCurrent(previous);
  // A load from the program folder must still work, which rules out that the loader simply refuses
  // everything.
  HMODULE fromProgram = LoadAppLibrary("Core/testserver.so");
  EXPECT_NE(fromProgram, nullptr);
  if (fromProgram) FreeLibrary(fromProgram);
}
