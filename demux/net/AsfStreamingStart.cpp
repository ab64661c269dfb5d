// The transport of a network ASF address, by its scheme: MMS over TCP first for "mms" and
// "mmst", MMS over HTTP for "mms" (when TCP failed), "http" and "http_proxy".
#include "demux/net/AsfStreaming.h"
#include "demux/net/NetUrl.h"
#include "demux/net/NetworkStream.h"
#include <algorithm>
#include <cctype>

std::int32_t AsfStreamingStart(Tdemuxer* d) {
  if (!d || !d->streaming_ctrl || !d->streaming_ctrl->url) return -1;
  TURL* url = d->streaming_ctrl->url;
  std::string scheme = url->protocol;
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (scheme != "mmst" && scheme != "mmsu" && scheme != "http_proxy" && scheme != "mms" && scheme != "http") return -1;
  if (scheme == "mmst" || scheme == "mms") {
    const std::uint32_t port = url->port;
    const std::int32_t r = AsfMmstStart(d);
    url = d->streaming_ctrl->url;
    url->port = port;
    if (r == 0) return 0;
    if (r == -2) return -1;
  }
  if (scheme == "mms" || scheme == "http" || scheme == "http_proxy") {
    const std::uint32_t port = url->port;
    const std::int32_t r = AsfHttpStart(d);
    // A redirect may have replaced the URL: its own port stays.
    if (d->streaming_ctrl->url == url) url->port = port;
    return r < 0 ? -1 : 0;
  }
  return -1;
}

std::int32_t StartNetworkAsf(Tdemuxer* d, const QString& address) {
  if (!d) return -1;
  TURL* url = UrlNew(address.toLocal8Bit().constData());
  if (!url) return -1;
  auto* ctrl = new Tstreaming_ctrl();
  ctrl->url = url;
  ctrl->url_free = UrlFree;
  d->streaming_ctrl = ctrl;
  delete d->stream;
  d->stream = new TNetworkStream(d);
  return AsfStreamingStart(d);
}
