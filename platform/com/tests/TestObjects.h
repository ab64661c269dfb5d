/*
 * Supplies COM test objects and the fixtures that make them creatable. ComClassesTest registers
 * the plain and inner classes, so TOuterObject can build its inner object with CoCreateInstance
 * only while those registrations stand. The object destructors add to gDestroyed, which SetUp sets
 * back to zero, so a test can tell when its objects have gone. TempRegistry separately points an
 * environment variable at a temporary directory for as long as it lives.
 */
#pragma once
// Small classes the COM tests create, aggregate and register.
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include "platform/com/ClassTable.h"
#include "platform/com/tests/modules/TestInterfaces.h"

inline constexpr GUID CLSID_TestPlain = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F2001}"_guid;
inline constexpr GUID CLSID_TestInner = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F2002}"_guid;
inline constexpr GUID CLSID_Unregistered = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F2FFF}"_guid;

inline std::atomic<int> gDestroyed{0};

// Two interfaces, no aggregation.
class TPlainObject : public TComObject<TBCUnknown, ITestValue, ITestName> {
 public:
  TPlainObject() : TComObject(QStringLiteral("Plain")) {}
  ~TPlainObject() override { ++gDestroyed; }
  LONG GetValue() override { return FValue; }
  void SetValue(LONG v) override { FValue = v; }
  const char* GetName() override { return "plain"; }

 private:
  LONG FValue = 1;
};

// Can live inside an aggregate.
class TInnerObject : public TComObject<TBCUnknown, ITestValue> {
 public:
  explicit TInnerObject(IUnknown* outer) : TComObject(QStringLiteral("Inner"), outer) {}
  ~TInnerObject() override { ++gDestroyed; }
  LONG GetValue() override { return 42; }
  void SetValue(LONG) override {}
};

// Answers ITestName itself and everything else through the inner object it aggregates.
class TOuterObject : public TComObject<TBCUnknown, ITestName> {
 public:
  TOuterObject() : TComObject(QStringLiteral("Outer")) {
    // The inner object gets this object's owner as its outer unknown, and IID_IUnknown is the one
    // interface COM allows to be requested when aggregating. The result is kept because a
    // constructor cannot return it.
    FCreateResult = CoCreateInstance(CLSID_TestInner, GetOwner(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     reinterpret_cast<void**>(FInner.ReleaseAndGetAddressOf()));
  }
  ~TOuterObject() override { ++gDestroyed; }
  const char* GetName() override { return "outer"; }
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // IUnknown must come from the outer object, or the aggregate would show two identities. Other
    // ids go to FInner first and fall back to the base when it is null or refuses.
    if (riid != IID_IUnknown && riid != ITestName::iid && FInner && SUCCEEDED(FInner->QueryInterface(riid, ppv)))
      return S_OK;
    return TComObject::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT FCreateResult;

 private:
  ComPtr<IUnknown> FInner;  // the inner object's non-delegating unknown
};

// Registers the test classes for one test and revokes them after it.
class ComClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FCookies.push_back(RegisterClassFactory(CLSID_TestPlain, &CreateInstanceOf<TPlainObject>));
    FCookies.push_back(RegisterClassFactory(CLSID_TestInner, &CreateInstanceOf<TInnerObject>));
    gDestroyed = 0;
  }
  void TearDown() override {
    // The cookies from SetUp are given back here, so no registration carries over into the next
    // test.
    for (DWORD c : FCookies) RevokeClassFactory(c);
  }
  std::vector<DWORD> FCookies;
};

// A fresh registry database for one test.
class TempRegistry {
 public:
  // FDir is constructed before this body runs, so its path exists by then; the 1 replaces a value
  // already set.
  TempRegistry() { setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1); }
  ~TempRegistry() { unsetenv("ZUV_CONFIG_HOME"); }
  bool valid() const { return FDir.isValid(); }

 private:
  QTemporaryDir FDir;
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
