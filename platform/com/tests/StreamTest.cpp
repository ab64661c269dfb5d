#include <cstring>
#include <vector>
#include "platform/com/ComStream.h"
#include "platform/com/StreamAdapter.h"
#include "platform/com/tests/TestObjects.h"

namespace {
LARGE_INTEGER li(LONGLONG v) {
  LARGE_INTEGER r;
  r.QuadPart = v;
  return r;
}
ULARGE_INTEGER uli(ULONGLONG v) {
  ULARGE_INTEGER r;
  r.QuadPart = v;
  return r;
}
ULONGLONG seek(IStream* s, LONGLONG move, DWORD origin) {
  ULARGE_INTEGER pos{};
  EXPECT_EQ(s->Seek(li(move), origin, &pos), S_OK);
  return pos.QuadPart;
}
std::string readAll(IStream* s) {
  seek(s, 0, STREAM_SEEK_SET);
  std::string out(256, '\0');
  ULONG got = 0;
  EXPECT_EQ(s->Read(out.data(), ULONG(out.size()), &got), S_OK);
  out.resize(got);
  return out;
}
ComPtr<IStream> memoryStream(const std::string& data) {
  ComPtr<IStream> s;
  EXPECT_EQ(CreateMemoryStream(data.data(), data.size(), s.ReleaseAndGetAddressOf()), S_OK);
  return s;
}

TEST(MemoryStream, ReadWriteSeekAndSize) {
  auto s = memoryStream("hello");
  char buf[8] = {};
  ULONG got = 99;
  ASSERT_EQ(s->Read(buf, 3, &got), S_OK);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buf, 3), "hel");
  // A read past the end moves what is left and still succeeds.
  ASSERT_EQ(s->Read(buf, 8, &got), S_OK);
  EXPECT_EQ(got, 2u);
  ASSERT_EQ(s->Read(buf, 8, &got), S_OK);
  EXPECT_EQ(got, 0u);

  // A write after a seek past the end fills the gap with zeros.
  EXPECT_EQ(seek(s.Get(), 2, STREAM_SEEK_END), 7u);
  ULONG put = 0;
  ASSERT_EQ(s->Write("!", 1, &put), S_OK);
  EXPECT_EQ(put, 1u);
  EXPECT_EQ(readAll(s.Get()), std::string("hello\0\0!", 8));
  EXPECT_EQ(seek(s.Get(), -3, STREAM_SEEK_END), 5u);
  EXPECT_EQ(seek(s.Get(), 1, STREAM_SEEK_CUR), 6u);

  // Before the start, or an unknown origin: refused, position kept.
  ULARGE_INTEGER pos{};
  EXPECT_EQ(s->Seek(li(-7), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(li(0), 3, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(seek(s.Get(), 0, STREAM_SEEK_CUR), 6u);

  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.type, STGTY_STREAM);
  EXPECT_EQ(st.cbSize.QuadPart, 8u);
  ASSERT_EQ(s->SetSize(uli(2)), S_OK);
  EXPECT_EQ(readAll(s.Get()), "he");
  ASSERT_EQ(s->SetSize(uli(4)), S_OK);
  EXPECT_EQ(readAll(s.Get()), std::string("he\0\0", 4));
  EXPECT_EQ(s->SetSize(uli(1ull << 40)), STG_E_MEDIUMFULL);
  EXPECT_EQ(seek(s.Get(), LONGLONG(1) << 40, STREAM_SEEK_SET), 1ull << 40);
  EXPECT_EQ(s->Write("x", 1, &put), STG_E_MEDIUMFULL);
}

TEST(MemoryStream, ClonesShareBytesNotPosition) {
  auto s = memoryStream("abcdef");
  seek(s.Get(), 2, STREAM_SEEK_SET);
  ComPtr<IStream> c;
  ASSERT_EQ(s->Clone(c.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(seek(c.Get(), 0, STREAM_SEEK_CUR), 2u);
  ASSERT_EQ(c->Write("XY", 2, nullptr), S_OK);
  EXPECT_EQ(seek(s.Get(), 0, STREAM_SEEK_CUR), 2u);
  EXPECT_EQ(readAll(s.Get()), "abXYef");
}

TEST(MemoryStream, CopyToAndInheritedInterface) {
  auto from = memoryStream("0123456789");
  auto to = memoryStream("");
  seek(from.Get(), 4, STREAM_SEEK_SET);
  ULARGE_INTEGER read{}, written{};
  ASSERT_EQ(from->CopyTo(to.Get(), uli(100), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 6u);
  EXPECT_EQ(written.QuadPart, 6u);
  EXPECT_EQ(readAll(to.Get()), "456789");
  seek(from.Get(), 0, STREAM_SEEK_SET);
  ASSERT_EQ(from->CopyTo(to.Get(), uli(3), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 3u);

  // IStream's parent interface is answered, with the same identity.
  auto seq = QueryAs<ISequentialStream>(from.Get());
  ASSERT_TRUE(seq);
  EXPECT_EQ(QueryAs<IUnknown>(seq.Get()), QueryAs<IUnknown>(from.Get()));
  EXPECT_EQ(CreateMemoryStream(nullptr, 3, to.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

// A vector-backed TStream that can be told to fail.
class TVectorStream : public TStream {
 public:
  explicit TVectorStream(bool* destroyed = nullptr) : FDestroyed(destroyed) {}
  ~TVectorStream() override {
    if (FDestroyed) *FDestroyed = true;
  }
  std::int32_t Read(void* buffer, std::int32_t count) override {
    if (FFail) throw EReadError(QStringLiteral("Stream read error"));
    const auto n = std::int32_t(std::min<std::int64_t>(count, std::int64_t(FData.size()) - FPos));
    if (n <= 0) return 0;
    std::memcpy(buffer, FData.data() + FPos, size_t(n));
    FPos += n;
    return n;
  }
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    if (FPos + count > std::int64_t(FData.size())) FData.resize(size_t(FPos + count));
    std::memcpy(FData.data() + FPos, buffer, size_t(count));
    FPos += count;
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPos : std::int64_t(FData.size());
    FPos = std::max<std::int64_t>(0, base + offset);
    return FPos;
  }
  void SetSize(std::int64_t n) override { FData.resize(size_t(n)); }

  std::vector<char> FData;
  std::int64_t FPos = 0;
  bool FFail = false;

 private:
  bool* FDestroyed;
};

TEST(StreamAdapter, ForwardsToTheStream) {
  TVectorStream stream;
  auto s = MakeStreamAdapter(&stream);
  ASSERT_TRUE(s);
  ULONG n = 0;
  ASSERT_EQ(s->Write("media", 5, &n), S_OK);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::string(stream.FData.begin(), stream.FData.end()), "media");
  EXPECT_EQ(seek(s.Get(), -2, STREAM_SEEK_END), 3u);
  EXPECT_EQ(readAll(s.Get()), "media");
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 5u);
  ASSERT_EQ(s->SetSize(uli(2)), S_OK);
  EXPECT_EQ(stream.FData.size(), 2u);

  // A raising stream becomes a read fault, not an exception through the interface.
  stream.FFail = true;
  char buf[4];
  EXPECT_EQ(s->Read(buf, 4, &n), STG_E_READFAULT);
  EXPECT_EQ(n, 0u);
  ComPtr<IStream> clone;
  EXPECT_EQ(s->Clone(clone.ReleaseAndGetAddressOf()), E_NOTIMPL);
}

TEST(StreamAdapter, OwnershipDecidesWhoFreesTheStream) {
  bool destroyed = false;
  auto* owned = new TVectorStream(&destroyed);
  MakeStreamAdapter(owned, TStreamOwnership::soOwned).Reset();
  EXPECT_TRUE(destroyed);

  bool kept = false;
  TVectorStream referenced(&kept);
  MakeStreamAdapter(&referenced).Reset();
  EXPECT_FALSE(kept);
  EXPECT_EQ(MakeStreamAdapter(nullptr).Get(), nullptr);
}
}  // namespace
