#include "platform/com/RunningObjectTable.h"
#include "platform/com/tests/TestObjects.h"

namespace {
using RunningObjectTableTest = ComClassesTest;

ComPtr<IMoniker> item(const char16_t* name) {
  ComPtr<IMoniker> m;
  EXPECT_EQ(CreateItemMoniker(u"!", name, m.ReleaseAndGetAddressOf()), S_OK);
  return m;
}

TEST_F(RunningObjectTableTest, RegisterFindRevoke) {
  ComPtr<IRunningObjectTable> rot;
  ASSERT_EQ(GetRunningObjectTable(0, rot.ReleaseAndGetAddressOf()), S_OK);
  auto object = MakeComObject<ITestValue, TPlainObject>();
  auto name = item(u"FilterGraph 0000abcd pid 00001234");
  EXPECT_EQ(MonikerDisplayName(name.Get()), QStringLiteral("!FilterGraph 0000abcd pid 00001234"));

  DWORD cookie = 0;
  ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object.Get(), name.Get(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  object.Reset();
  EXPECT_EQ(gDestroyed, 0);  // the table keeps it alive

  // Found through another moniker of the same name, and by binding a parsed name.
  auto same = item(u"FILTERGRAPH 0000ABCD PID 00001234");
  EXPECT_EQ(rot->IsRunning(same.Get()), S_OK);
  ComPtr<IUnknown> found;
  ASSERT_EQ(rot->GetObject(same.Get(), found.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IBindCtx> ctx;
  ASSERT_EQ(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf()), S_OK);
  ULONG eaten = 0;
  ComPtr<IMoniker> parsed;
  ASSERT_EQ(MkParseDisplayName(ctx.Get(), u"!FilterGraph 0000abcd pid 00001234", &eaten, parsed.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ITestValue> bound;
  ASSERT_EQ(parsed->BindToObject(ctx.Get(), nullptr, IID_PPV_ARGS(bound.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(QueryAs<IUnknown>(bound.Get()), QueryAs<IUnknown>(found.Get()));

  DWORD second = 0;
  EXPECT_EQ(rot->Register(0, found.Get(), same.Get(), &second), MK_S_MONIKERALREADYREGISTERED);
  EXPECT_EQ(rot->Revoke(second), S_OK);

  found.Reset();
  bound.Reset();
  EXPECT_EQ(rot->Revoke(cookie), S_OK);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(rot->Revoke(cookie), E_INVALIDARG);
  EXPECT_EQ(rot->IsRunning(name.Get()), S_FALSE);
  EXPECT_EQ(rot->GetObject(name.Get(), found.ReleaseAndGetAddressOf()), MK_E_UNAVAILABLE);
  EXPECT_EQ(name->BindToObject(ctx.Get(), nullptr, IID_PPV_ARGS(bound.ReleaseAndGetAddressOf())), MK_E_UNAVAILABLE);
  EXPECT_EQ(rot->Register(0, nullptr, name.Get(), &cookie), E_INVALIDARG);
}
}  // namespace
