// Content encodings of a track: zlib compression and header stripping, undone on each frame
// and, for VobSub tracks, on the codec private data.
#include "demux/mkv/MkvInternal.h"
#include <zlib.h>
#include <algorithm>

namespace {
// Upper bound for the growing output buffer in inflateAll, and for the compressed input as well.
constexpr std::int64_t kMaxInflated = MaxInflatedFrame;

// Inflates one whole zlib stream from data into out. It succeeds when zlib reports the end of the
// stream, so a cut-off stream counts as a failure even if some output was made. out must not be
// the buffer data points into, because out is reassigned before the input is read.
bool inflateAll(const std::uint8_t* data, std::int64_t size, std::vector<std::uint8_t>& out) {
  if (size < 0 || size > kMaxInflated) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // The input size rounded up to a multiple of 256, with 256 as the minimum: 300 gives 512, 0
  // gives 256. It is both the first buffer size and the amount of each growth.
  const std::int64_t step = std::max<std::int64_t>((size + 255) / 256 * 256, 256);
  out.assign(std::size_t(step), 0);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  int rc = Z_OK;
  for (;;) {
    // The output pointer is worked out again on each pass, since the resize below may move the
    // buffer.
    z.next_out = out.data() + z.total_out;
    z.avail_out = uInt(out.size() - z.total_out);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with a full output buffer just asks for more room, so the loop goes on.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) break;
    if (z.avail_out == 0) {
      if (std::int64_t(out.size()) + step > kMaxInflated) {
        rc = Z_MEM_ERROR;
        break;
      }
      out.resize(out.size() + std::size_t(step));
    } else if (z.avail_in == 0) {
      rc = Z_DATA_ERROR;  // the input ended inside the stream
      break;
    }
  }
  const uLong produced = z.total_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  out.resize(produced);
  return true;
}
}  // namespace

bool parse_mkv_content_encodings(TStream* s, std::int64_t end, Tmkv_track* t) {
  std::vector<Tmkv_content_encoding> list;
  const bool ok = EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    if (c.id != 0x6240) return true;
    Tmkv_content_encoding e;
    auto uint = [&](const TEbmlElement& v, std::uint32_t& field) {
      std::uint64_t value = 0;
      if (!EbmlUint(s, v.size, value)) return false;
      // Clamped, not cut: a value of 100000003h would otherwise wrap to 3 and pass for header
      // stripping.
      field = std::uint32_t(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
      return true;
    };
    if (!EbmlForEachChild(s, c.end(), [&](const TEbmlElement& f) {
          switch (f.id) {
            case 0x5031: return uint(f, e.order);
            case 0x5032: return uint(f, e.scope);
            case 0x5033: return uint(f, e._type);
            case 0x5034:
              return EbmlForEachChild(s, f.end(), [&](const TEbmlElement& k) {
                if (k.id == 0x4254) return uint(k, e.comp_algo);
                if (k.id == 0x4255) return EbmlBytes(s, k.size, e.comp_settings);
                return true;
              });
            default: return true;
          }
        }))
      return false;
    const auto at = std::find_if(list.begin(), list.end(), [&](const Tmkv_content_encoding& x) { return x.order >= e.order; });
    list.insert(at, std::move(e));
    return true;
  });
  // The list is built aside, so a failed walk leaves the track with no encodings, not with half of
  // them.
  if (!ok) {
    t->encodings.clear();
    return false;
  }
  t->encodings = std::move(list);
  return true;
}

// The two algorithms tested here are those decode_mkv_content carries out; the two places must
// change together.
bool HasMkvEncodings(const Tmkv_track* t, std::uint32_t mask) {
  for (const Tmkv_content_encoding& e : t->encodings)
    if ((e.scope & mask) && (e.comp_algo == 0 || e.comp_algo == 3)) return true;
  return false;
}

// An empty out with a true result can mean that no encoding applied or that the decoded data is
// empty; HasMkvEncodings tells the cases apart.
bool decode_mkv_content(const Tmkv_track* t, const std::uint8_t* data, std::int64_t size, std::uint32_t mask,
                        std::vector<std::uint8_t>& out) {
  out.clear();
  bool made = false;
  std::vector<std::uint8_t> next;
  for (const Tmkv_content_encoding& e : t->encodings) {
    if (!(e.scope & mask)) continue;
    // The first encoding applied reads the caller's data, later ones read the previous result.
    // Each writes to next, so cur stays valid until the swap.
    const std::uint8_t* cur = made ? out.data() : data;
    const std::int64_t len = made ? std::int64_t(out.size()) : size;
    if (e.comp_algo == 0) {
      if (!inflateAll(cur, len, next)) {
        out.clear();
        return false;
      }
    } else if (e.comp_algo == 3) {
      if (len + std::int64_t(e.comp_settings.size()) > MaxDemuxPacketLen) {
        out.clear();
        return false;
      }
      // The stripped bytes go back in front: 2 bytes of settings and a 100-byte frame give 102
      // bytes.
      next.assign(e.comp_settings.begin(), e.comp_settings.end());
      next.insert(next.end(), cur, cur + len);
    } else {
      continue;
    }
    out.swap(next);
    made = true;
  }
  return true;
}

bool decode_mkv_vobsub_private(Tdemuxer* demuxer) {
  for (Tmkv_track* t : MkvPriv(demuxer)->tracks) {
    // Without the HasMkvEncodings test, a track with nothing to undo would have its private data
    // replaced by an empty out.
    if (t->_type != 17 || t->subtitle_type != stVOBSUB || !HasMkvEncodings(t, 2)) continue;
    std::vector<std::uint8_t> out;
    if (!decode_mkv_content(t, t->private_data.data(), std::int64_t(t->private_data.size()), 2, out)) return false;
    t->private_data = std::move(out);
  }
  return true;
}
