#include "platform/win32/messages/ProcessChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QtDebug>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include "platform/win32/messages/WindowTable.h"

namespace zuvmsg {

namespace {

// One request per connection: a fixed header, then for WM_COPYDATA the block's bytes; the answer
// is one fixed reply. Both ends are this program on this machine, so fields are in host order.
constexpr std::uint32_t kMagic = 0x315A4D52;
enum : std::uint32_t { kOpIsWindow = 1, kOpPost = 2, kOpSend = 3 };
enum : std::uint32_t { kStatusOk = 0, kStatusNoWindow = 1, kStatusBadRequest = 2 };
constexpr std::uint32_t kMaxCopyData = 64u << 20;
// How long a connected peer may take to deliver its request.
constexpr int kRequestReadMs = 2000;

struct TWireRequest {
  std::uint32_t magic;
  std::uint32_t op;
  std::uint32_t target;
  std::uint32_t message;
  std::uint64_t wParam;
  std::int64_t lParam;
  std::uint64_t dwData;
  std::uint32_t cbData;
  std::uint32_t reserved;
};
static_assert(sizeof(TWireRequest) == 48);

struct TWireReply {
  std::uint32_t magic;
  std::uint32_t status;
  std::int64_t result;
};
static_assert(sizeof(TWireReply) == 16);

struct TChannel {
  std::mutex mutex;
  int listenFd = -1;
  int wakeFd = -1;
  std::thread listener;
  QByteArray socketPath;
};
TChannel& Channel() {
  static TChannel channel;
  return channel;
}

std::atomic<DWORD> timeoutMs{5000};

using TDeadline = std::chrono::steady_clock::time_point;

TDeadline DeadlineIn(DWORD ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// -1 on error, 0 on time-out, 1 when all bytes arrived. While it waits, whatever becomes readable
// on `signalFd` runs `onSignal`.
int ReadAll(int fd, void* buffer, size_t size, TDeadline deadline, int signalFd = -1,
            const std::function<void()>& onSignal = {}) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return 0;
    pollfd fds[2] = {{fd, POLLIN, 0}, {signalFd, POLLIN, 0}};
    const int ready = poll(fds, signalFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    if (signalFd >= 0 && (fds[1].revents & POLLIN)) onSignal();
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = read(fd, p, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return -1;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 1;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
  auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void SetSendTimeout(int fd, DWORD ms) {
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void Reply(int fd, std::uint32_t status, LRESULT result) {
  const TWireReply reply{kMagic, status, static_cast<std::int64_t>(result)};
  WriteAll(fd, &reply, sizeof reply);
}

void ReplyAndClose(int fd, std::uint32_t status, LRESULT result) {
  Reply(fd, status, result);
  close(fd);
}

QByteArray SocketPathFor(DWORD pid) {
  return QFile::encodeName(ChannelFolder()) + '/' + QByteArray::number(pid);
}

bool FillAddress(const QByteArray& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  return true;
}

// The folder exists, is a real folder of ours, and nobody else may enter it.
bool EnsureFolder(const QByteArray& folder) {
  if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return false;
  if ((st.st_mode & 077) != 0 && chmod(folder.constData(), 0700) != 0) return false;
  return true;
}

std::mutex ForeignFilterLock;
std::map<HWND, TForeignMessageFilter> ForeignFilters;

bool ForeignMessageAllowed(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
  TForeignMessageFilter filter = nullptr;
  {
    std::lock_guard<std::mutex> lock(ForeignFilterLock);
    auto it = ForeignFilters.find(target);
    if (it != ForeignFilters.end()) filter = it->second;
  }
  return !filter || filter(msg, wParam, lParam);
}

void ServeSend(int fd, const TWireRequest& request, std::vector<char> data) {
  const HWND target = WindowFromValue(request.target);
  auto call = std::make_shared<TSentCall>();
  call->msg = MSG{target, request.message, static_cast<WPARAM>(request.wParam),
                  static_cast<LPARAM>(request.lParam), 0, {}};
  if (request.message == WM_COPYDATA) {
    call->copyBuffer = std::move(data);
    call->copyData = COPYDATASTRUCT{static_cast<ULONG_PTR>(request.dwData), request.cbData,
                                    request.cbData ? call->copyBuffer.data() : nullptr};
    call->msg.lParam = reinterpret_cast<LPARAM>(&call->copyData);
  }
  // The owner thread answers when its handler has returned.
  call->onDone = [fd](LRESULT result) { ReplyAndClose(fd, kStatusOk, result); };
  if (!QueueSentCall(target, call)) {
    call->onDone = [fd](LRESULT) { ReplyAndClose(fd, kStatusNoWindow, 0); };
    call->complete(0);
  }
}

void ServeConnection(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != getuid()) {
    close(fd);
    return;
  }
  SetSendTimeout(fd, kRequestReadMs);
  const auto deadline = DeadlineIn(kRequestReadMs);
  TWireRequest request{};
  if (ReadAll(fd, &request, sizeof request, deadline) != 1 || request.magic != kMagic) {
    close(fd);
    return;
  }
  std::vector<char> data;
  if (request.message == WM_COPYDATA) {
    if (request.op != kOpSend || request.cbData > kMaxCopyData) {
      ReplyAndClose(fd, kStatusBadRequest, 0);
      return;
    }
    data.resize(request.cbData);
    if (request.cbData && ReadAll(fd, data.data(), data.size(), deadline) != 1) {
      close(fd);
      return;
    }
  }
  const HWND target = WindowFromValue(request.target);
  if (!FindLocalWindow(target)) {
    ReplyAndClose(fd, kStatusNoWindow, 0);
    return;
  }
  if (request.op != kOpIsWindow && !ForeignMessageAllowed(target, request.message, static_cast<WPARAM>(request.wParam),
                                                         static_cast<LPARAM>(request.lParam))) {
    ReplyAndClose(fd, kStatusOk, 0);
    return;
  }
  switch (request.op) {
    case kOpIsWindow:
      ReplyAndClose(fd, kStatusOk, TRUE);
      return;
    case kOpPost: {
      const BOOL posted = PostMessage(target, request.message, static_cast<WPARAM>(request.wParam),
                                      static_cast<LPARAM>(request.lParam));
      ReplyAndClose(fd, posted ? kStatusOk : kStatusNoWindow, posted);
      return;
    }
    case kOpSend:
      ServeSend(fd, request, std::move(data));
      return;
  }
  ReplyAndClose(fd, kStatusBadRequest, 0);
}

void ListenLoop(int listenFd, int wakeFd) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      qWarning("window message socket: poll failed: %s", strerror(errno));
      return;
    }
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) ServeConnection(fd);
    }
  }
}

// One request to the process a handle names. False with the last error set when it cannot be
// delivered or answered.
bool Call(HWND hwnd, std::uint32_t op, UINT msg, WPARAM wParam, LPARAM lParam,
          const COPYDATASTRUCT* copyData, TWireReply& reply) {
  const DWORD pid = WindowProcessId(hwnd);
  sockaddr_un address;
  const QByteArray path = SocketPathFor(pid);
  if (pid == 0 || (WindowValue(hwnd) & kMaxWindows) == 0 || !FillAddress(path, address)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  const DWORD limit = timeoutMs.load();
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  struct TCloser {
    int fd;
    ~TCloser() { close(fd); }
  } closer{fd};
  SetSendTimeout(fd, limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Nobody listens and the process is gone: the socket was left by a process that died.
    if (errno == ECONNREFUSED && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink(path.constData());
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != getuid() ||
      cred.pid != static_cast<pid_t>(pid)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  TWireRequest request{kMagic, op, WindowValue(hwnd), msg, static_cast<std::uint64_t>(wParam),
                       static_cast<std::int64_t>(lParam), 0, 0, 0};
  if (copyData) {
    request.dwData = copyData->dwData;
    request.cbData = copyData->lpData ? copyData->cbData : 0;
  }
  if (!WriteAll(fd, &request, sizeof request) ||
      (request.cbData && !WriteAll(fd, copyData->lpData, request.cbData))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // The receiver may send to this thread's windows before it answers; those are handled here.
  auto queue = CurrentThreadQueue();
  const int got = ReadAll(fd, &reply, sizeof reply, DeadlineIn(limit), queue->sentSignal(),
                          [&] { queue->handleSentMessages(); });
  if (got != 1 || reply.magic != kMagic) {
    SetLastError(got == 0 ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (reply.status == kStatusNoWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (reply.status != kStatusOk) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

QString ChannelFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/')) return QFile::decodeName(runtime) + QStringLiteral("/rerudoza");
  return QStringLiteral("/tmp/rerudoza-%1").arg(getuid());
}

void SetChannelTimeout(DWORD milliseconds) { timeoutMs = milliseconds; }

bool StartProcessChannel() {
  auto& ch = Channel();
  std::lock_guard lock(ch.mutex);
  if (ch.listenFd >= 0) return true;
  const QByteArray folder = QFile::encodeName(ChannelFolder());
  const QByteArray path = SocketPathFor(OwnProcessId());
  sockaddr_un address;
  if (OwnProcessId() > kMaxProcessId || !EnsureFolder(folder) || !FillAddress(path, address)) {
    qWarning("window message socket: cannot use folder %s", folder.constData());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  unlink(path.constData());  // named by our own pid, so any old one is stale
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int wakeFd = eventfd(0, EFD_CLOEXEC);
  if (fd < 0 || wakeFd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path.constData(), 0600) != 0 || listen(fd, 64) != 0) {
    qWarning("window message socket %s: %s", path.constData(), strerror(errno));
    if (fd >= 0) close(fd);
    if (wakeFd >= 0) close(wakeFd);
    unlink(path.constData());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  ch.listenFd = fd;
  ch.wakeFd = wakeFd;
  ch.socketPath = path;
  ch.listener = std::thread(ListenLoop, fd, wakeFd);
  return true;
}

void StopProcessChannel() {
  auto& ch = Channel();
  std::lock_guard lock(ch.mutex);
  if (ch.listenFd < 0) return;
  const std::uint64_t one = 1;
  if (write(ch.wakeFd, &one, sizeof one) < 0) qWarning("window message socket: wake failed");
  ch.listener.join();
  unlink(ch.socketPath.constData());
  close(ch.listenFd);
  close(ch.wakeFd);
  ch.listenFd = ch.wakeFd = -1;
}

bool ChannelIsWindow(HWND hwnd) {
  TWireReply reply{};
  return Call(hwnd, kOpIsWindow, 0, 0, 0, nullptr, reply) && reply.result != 0;
}

BOOL ChannelPost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWireReply reply{};
  return Call(hwnd, kOpPost, msg, wParam, lParam, nullptr, reply) && reply.result ? TRUE : FALSE;
}

LRESULT ChannelSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto* copyData = msg == WM_COPYDATA ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : nullptr;
  if (msg == WM_COPYDATA && !copyData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  TWireReply reply{};
  if (!Call(hwnd, kOpSend, msg, wParam, lParam, copyData, reply)) return 0;
  return static_cast<LRESULT>(reply.result);
}

}  // namespace zuvmsg

void SetForeignMessageFilter(HWND hwnd, TForeignMessageFilter filter) {
  std::lock_guard<std::mutex> lock(zuvmsg::ForeignFilterLock);
  if (filter) zuvmsg::ForeignFilters[hwnd] = filter;
  else zuvmsg::ForeignFilters.erase(hwnd);
}
