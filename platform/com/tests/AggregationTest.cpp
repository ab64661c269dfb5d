#include <thread>
#include <vector>
#include "platform/com/tests/TestObjects.h"

namespace {
using AggregationTest = ComClassesTest;

ComPtr<IUnknown> identity(IUnknown* p) { return QueryAs<IUnknown>(p); }

TEST_F(AggregationTest, PlainObjectHasOneIdentityAndCountsReferences) {
  ComPtr<ITestValue> value;
  ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(value.ReleaseAndGetAddressOf())), S_OK);
  ComPtr<ITestName> name = value.As<ITestName>();
  ASSERT_TRUE(name);
  EXPECT_STREQ(name->GetName(), "plain");
  EXPECT_EQ(identity(value.Get()), identity(name.Get()));
  EXPECT_NE(identity(value.Get()).Get(), nullptr);

  ComPtr<IClassFactory> none;
  EXPECT_EQ(value.As(none), E_NOINTERFACE);
  EXPECT_EQ(none.Get(), nullptr);

  value.Reset();
  EXPECT_EQ(gDestroyed, 0);
  name.Reset();
  EXPECT_EQ(gDestroyed, 1);
}

struct ITestExtra : IUnknown {
  static constexpr GUID iid = "{6A1D0C4E-3B1F-4C55-9E2B-7D1E5A0F0003}"_guid;
  virtual int Extra() = 0;
};

// A class that adds an interface to a class that already has some.
class TExtendedObject : public TComObject<TPlainObject, ITestExtra> {
 public:
  int Extra() override { return 7; }
};

TEST_F(AggregationTest, DerivedClassAddsInterfaces) {
  auto extra = MakeComObject<ITestExtra, TExtendedObject>();
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->Extra(), 7);
  auto value = extra.As<ITestValue>();
  auto name = extra.As<ITestName>();
  ASSERT_TRUE(value && name);
  EXPECT_EQ(value->GetValue(), 1);
  EXPECT_EQ(identity(extra.Get()), identity(value.Get()));
  EXPECT_EQ(identity(name.Get()), identity(value.Get()));
  EXPECT_EQ(value.As<ITestExtra>(), extra);
  extra.Reset();
  value.Reset();
  name.Reset();
  EXPECT_EQ(gDestroyed, 1);
}

TEST_F(AggregationTest, InnerObjectAnswersForTheOuterObject) {
  auto outer = MakeComObject<ITestName, TOuterObject>();
  ASSERT_TRUE(outer);
  ASSERT_EQ(static_cast<TOuterObject*>(outer.Get())->FCreateResult, S_OK);

  // The outer object hands out the inner object's interface...
  ComPtr<ITestValue> value = outer.As<ITestValue>();
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetValue(), 42);
  // ...whose own queries go back to the outer object.
  ComPtr<ITestName> back = value.As<ITestName>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back.Get(), outer.Get());
  EXPECT_EQ(identity(value.Get()), identity(outer.Get()));

  // References taken through the inner interface keep the whole aggregate alive.
  outer.Reset();
  back.Reset();
  EXPECT_EQ(gDestroyed, 0);
  EXPECT_EQ(value->GetValue(), 42);
  value.Reset();
  EXPECT_EQ(gDestroyed, 2);
}

TEST_F(AggregationTest, AggregationErrors) {
  auto outer = MakeComObject<ITestName, TOuterObject>();
  void* p = reinterpret_cast<void*>(1);
  // A class that cannot be aggregated.
  EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  // An aggregatable class asked for anything but IUnknown.
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_TestInner, outer.Get(), CLSCTX_INPROC_SERVER, ITestValue::iid, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
}

TEST_F(AggregationTest, CreationResults) {
  struct Case {
    const char* what;
    GUID clsid;
    DWORD context;
    GUID iid;
    HRESULT expected;
  } cases[] = {
      {"unknown class", CLSID_Unregistered, CLSCTX_INPROC_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {"out-of-process only", CLSID_TestPlain, CLSCTX_LOCAL_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {"no context", CLSID_TestPlain, 0, IID_IUnknown, E_INVALIDARG},
      {"missing interface", CLSID_TestPlain, CLSCTX_INPROC_SERVER, IClassFactory::iid, E_NOINTERFACE},
      {"all contexts", CLSID_TestPlain, CLSCTX_ALL, ITestValue::iid, S_OK},
      {"server or handler", CLSID_TestPlain, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, ITestName::iid, S_OK},
  };
  for (const auto& c : cases) {
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, c.iid, &p), c.expected) << c.what;
    EXPECT_EQ(p == nullptr, FAILED(c.expected)) << c.what;
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  EXPECT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(AggregationTest, NewerRegistrationHidesOlderUntilRevoked) {
  const DWORD cookie = RegisterClassFactory(CLSID_TestPlain, &CreateInstanceOf<TInnerObject>);
  ASSERT_NE(cookie, 0u);
  ComPtr<ITestValue> v;
  ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(v.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(v->GetValue(), 42);
  EXPECT_EQ(RevokeClassFactory(cookie), S_OK);
  EXPECT_EQ(RevokeClassFactory(cookie), E_INVALIDARG);
  ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(v.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(v->GetValue(), 1);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TestPlain, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(factory->CreateInstance(nullptr, ITestName::iid, reinterpret_cast<void**>(v.ReleaseAndGetAddressOf())), S_OK);
}

HRESULT divertingCreate(REFCLSID clsid, IUnknown* outer, DWORD ctx, REFIID riid, void** ppv) {
  if (clsid == CLSID_Unregistered) return CoCreateInstanceUnhooked(CLSID_TestPlain, outer, ctx, riid, ppv);
  return CoCreateInstanceUnhooked(clsid, outer, ctx, riid, ppv);
}

TEST_F(AggregationTest, ReplacementSeesEveryCreation) {
  ASSERT_EQ(SetCoCreateInstanceHook(&divertingCreate), nullptr);
  ComPtr<ITestValue> v;
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(v.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(SetCoCreateInstanceHook(nullptr), &divertingCreate);
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(v.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);
}

HRESULT threadDivertingCreate(REFCLSID clsid, IUnknown* outer, DWORD ctx, REFIID riid, void** ppv) {
  if (clsid == CLSID_Unregistered) return CoCreateInstanceBelowThreadHook(CLSID_TestPlain, outer, ctx, riid, ppv);
  return CoCreateInstanceBelowThreadHook(clsid, outer, ctx, riid, ppv);
}

TEST_F(AggregationTest, ThreadReplacementSeesOnlyItsThread) {
  auto create = [] {
    ComPtr<ITestValue> v;
    return CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(v.ReleaseAndGetAddressOf()));
  };
  {
    TCoCreateInstanceDiversion diversion(&threadDivertingCreate);
    EXPECT_EQ(ThreadCoCreateInstanceHook(), &threadDivertingCreate);
    EXPECT_EQ(create(), S_OK);
    HRESULT other = S_OK;
    std::thread([&] { other = create(); }).join();
    EXPECT_EQ(other, REGDB_E_CLASSNOTREG);
    // The thread hook comes first and passes on to the process-wide one.
    ASSERT_EQ(SetCoCreateInstanceHook(&divertingCreate), nullptr);
    HRESULT processWide = S_OK;
    std::thread([&] { processWide = create(); }).join();
    EXPECT_EQ(processWide, S_OK);
    EXPECT_EQ(SetCoCreateInstanceHook(nullptr), &divertingCreate);
  }
  EXPECT_EQ(ThreadCoCreateInstanceHook(), nullptr);
  EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);
}

TEST_F(AggregationTest, ReferenceCountingAcrossThreads) {
  ComPtr<ITestValue> v;
  ASSERT_EQ(CoCreateInstance(CLSID_TestPlain, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(v.ReleaseAndGetAddressOf())), S_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([p = v.Get()] {
      for (int i = 0; i < 20000; ++i) {
        p->AddRef();
        p->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(v->AddRef(), 2u);
  EXPECT_EQ(v->Release(), 1u);
  EXPECT_EQ(gDestroyed, 0);
}
}  // namespace
