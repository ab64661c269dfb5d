#include "platform/win32/messages/ProcessChannel.h"
#include "platform/win32/SessionFolder.h"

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
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/win32/messages/WindowTable.h"

namespace zuvmsg {

namespace {

// A request is a fixed header, then for WM_COPYDATA the block's bytes; the answer is one fixed
// reply. A connection carries one request after another, so a sender that talks to a window
// often pays for its connection once. Both ends are this program on this machine, so fields are in
// host order.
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
  // Connections whose sent message the owner thread has answered, back to wait for their next
  // request; `returnFd` tells the listener.
  int returnFd = -1;
  std::mutex returnedLock;
  std::vector<int> returned;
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
    // What has arrived already is taken without waiting.
    const ssize_t first = recv(fd, p, size, MSG_DONTWAIT);
    if (first > 0) {
      p += first;
      size -= static_cast<size_t>(first);
      continue;
    }
    if (first == 0) return -1;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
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

// Answered on the owner thread: the listener waits for the connection's next request.
void ReplyAndReturn(int fd, std::uint32_t status, LRESULT result) {
  Reply(fd, status, result);
  auto& ch = Channel();
  std::lock_guard lock(ch.returnedLock);
  const std::uint64_t one = 1;
  if (ch.returnFd < 0 || write(ch.returnFd, &one, sizeof one) < 0) {
    close(fd);  // the channel has stopped
    return;
  }
  ch.returned.push_back(fd);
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
  call->onDone = [fd](LRESULT result) { ReplyAndReturn(fd, kStatusOk, result); };
  if (!QueueSentCall(target, call)) {
    call->onDone = [fd](LRESULT) { ReplyAndReturn(fd, kStatusNoWindow, 0); };
    call->complete(0);
  }
}

// Only this user's processes may talk to our windows.
bool PeerAllowed(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == getuid();
}

enum class TServed { Keep, Closed, Pending };

// One request of a connection that has data (or hung up).
TServed ServeRequest(int fd) {
  auto replyAndKeep = [fd](std::uint32_t status, LRESULT result) {
    Reply(fd, status, result);
    return TServed::Keep;
  };
  auto drop = [fd] {
    close(fd);
    return TServed::Closed;
  };
  const auto deadline = DeadlineIn(kRequestReadMs);
  TWireRequest request{};
  if (ReadAll(fd, &request, sizeof request, deadline) != 1 || request.magic != kMagic) return drop();
  std::vector<char> data;
  if (request.message == WM_COPYDATA) {
    if (request.op != kOpSend || request.cbData > kMaxCopyData) {
      ReplyAndClose(fd, kStatusBadRequest, 0);
      return TServed::Closed;
    }
    data.resize(request.cbData);
    if (request.cbData && ReadAll(fd, data.data(), data.size(), deadline) != 1) return drop();
  }
  const HWND target = WindowFromValue(request.target);
  if (!FindLocalWindow(target)) return replyAndKeep(kStatusNoWindow, 0);
  if (request.op != kOpIsWindow && !ForeignMessageAllowed(target, request.message, static_cast<WPARAM>(request.wParam),
                                                         static_cast<LPARAM>(request.lParam)))
    return replyAndKeep(kStatusOk, 0);
  switch (request.op) {
    case kOpIsWindow:
      return replyAndKeep(kStatusOk, TRUE);
    case kOpPost: {
      const BOOL posted = PostMessage(target, request.message, static_cast<WPARAM>(request.wParam),
                                      static_cast<LPARAM>(request.lParam));
      return replyAndKeep(posted ? kStatusOk : kStatusNoWindow, posted);
    }
    case kOpSend:
      ServeSend(fd, request, std::move(data));
      return TServed::Pending;
  }
  ReplyAndClose(fd, kStatusBadRequest, 0);
  return TServed::Closed;
}

// Connections kept waiting for their next request; beyond this the oldest goes.
constexpr size_t kMaxIdleConnections = 256;

void ListenLoop(int listenFd, int wakeFd, int returnFd) {
  std::vector<int> idle;
  auto keep = [&idle](int fd) {
    if (idle.size() >= kMaxIdleConnections) {
      close(idle.front());
      idle.erase(idle.begin());
    }
    idle.push_back(fd);
  };
  auto serve = [&keep](int fd) {
    if (ServeRequest(fd) == TServed::Keep) keep(fd);
  };
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}, {returnFd, POLLIN, 0}});
    for (int fd : idle) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      qWarning("window message socket: poll failed: %s", strerror(errno));
      break;
    }
    if (fds[1].revents) break;
    if (fds[2].revents & POLLIN) {
      std::uint64_t count = 0;
      if (read(returnFd, &count, sizeof count) < 0 && errno != EAGAIN) qWarning("window message socket: return read failed");
      auto& ch = Channel();
      std::vector<int> back;
      {
        std::lock_guard lock(ch.returnedLock);
        back.swap(ch.returned);
      }
      for (int fd : back) keep(fd);
    }
    // Requests of waiting connections first; a served one is kept again at the end.
    std::vector<int> ready;
    for (size_t k = 3; k < fds.size(); ++k)
      if (fds[k].revents) ready.push_back(fds[k].fd);
    for (int fd : ready) {
      std::erase(idle, fd);
      serve(fd);
    }
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        if (!PeerAllowed(fd)) {
          close(fd);
        } else {
          SetSendTimeout(fd, kRequestReadMs);
          serve(fd);
        }
      }
    }
  }
  for (int fd : idle) close(fd);
}

// This thread's open connections, one per receiving process. One that is in use (its sender
// waits for an answer and meanwhile handles a message that sends there again) is not shared: that
// send opens a connection of its own.
struct TConnection {
  int fd = -1;
  bool busy = false;
  DWORD sendTimeout = 0;
};
struct TConnections {
  std::map<DWORD, TConnection> byProcess;
  ~TConnections() {
    for (auto& [pid, c] : byProcess) close(c.fd);
  }
};
thread_local TConnections Connections;

// A new connection to the process, checked to be that process of this user; -1 with the last
// error set when there is none.
int Connect(DWORD pid, const QByteArray& path, const sockaddr_un& address) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Nobody listens and the process is gone: the socket was left by a process that died.
    if (errno == ECONNREFUSED && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink(path.constData());
    close(fd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != getuid() ||
      cred.pid != static_cast<pid_t>(pid)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return fd;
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
  TWireRequest request{kMagic, op, WindowValue(hwnd), msg, static_cast<std::uint64_t>(wParam),
                       static_cast<std::int64_t>(lParam), 0, 0, 0};
  if (copyData) {
    request.dwData = copyData->dwData;
    request.cbData = copyData->lpData ? copyData->cbData : 0;
  }
  auto send = [&](int fd) {
    return WriteAll(fd, &request, sizeof request) && (!request.cbData || WriteAll(fd, copyData->lpData, request.cbData));
  };
  // The kept connection when it is free, else a new one, kept when none is. A kept connection
  // whose receiver hung up takes nothing: the request goes again on a new one.
  int fd = -1;
  TConnection* kept = nullptr;
  auto it = Connections.byProcess.find(pid);
  if (it != Connections.byProcess.end() && !it->second.busy) {
    kept = &it->second;
    if (kept->sendTimeout != limit) SetSendTimeout(kept->fd, kept->sendTimeout = limit);
    if (send(kept->fd)) {
      fd = kept->fd;
    } else {
      close(kept->fd);
      Connections.byProcess.erase(it);
      kept = nullptr;
    }
  }
  if (fd < 0) {
    fd = Connect(pid, path, address);
    if (fd < 0) return false;
    SetSendTimeout(fd, limit);
    if (Connections.byProcess.find(pid) == Connections.byProcess.end())
      kept = &(Connections.byProcess[pid] = {fd, false, limit});
    if (!send(fd)) {
      if (kept) {
        Connections.byProcess.erase(pid);
      }
      close(fd);
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
  }
  // A failed exchange leaves the connection in an unknown state: it goes.
  bool ok = false;
  struct TRelease {
    int fd;
    DWORD pid;
    bool& ok;
    bool kept;
    ~TRelease() {
      if (!kept) {
        close(fd);
        return;
      }
      auto found = Connections.byProcess.find(pid);
      if (found == Connections.byProcess.end()) return;
      found->second.busy = false;
      if (!ok) {
        close(found->second.fd);
        Connections.byProcess.erase(found);
      }
    }
  } release{fd, pid, ok, kept != nullptr};
  if (kept) kept->busy = true;
  // The receiver may send to this thread's windows before it answers; those are handled here.
  auto queue = CurrentThreadQueue();
  const int got = ReadAll(fd, &reply, sizeof reply, DeadlineIn(limit), queue->sentSignal(),
                          [&] { queue->handleSentMessages(); });
  if (got != 1 || reply.magic != kMagic) {
    SetLastError(got == 0 ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // The exchange is whole: the connection serves the next request.
  ok = reply.status != kStatusBadRequest;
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

QString ChannelFolder() { return SessionFolder(); }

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
  const int returnFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0 || wakeFd < 0 || returnFd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path.constData(), 0600) != 0 || listen(fd, 64) != 0) {
    qWarning("window message socket %s: %s", path.constData(), strerror(errno));
    if (fd >= 0) close(fd);
    if (wakeFd >= 0) close(wakeFd);
    if (returnFd >= 0) close(returnFd);
    unlink(path.constData());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  ch.listenFd = fd;
  ch.wakeFd = wakeFd;
  {
    std::lock_guard returnLock(ch.returnedLock);
    ch.returnFd = returnFd;
  }
  ch.socketPath = path;
  ch.listener = std::thread(ListenLoop, fd, wakeFd, returnFd);
  return true;
}

void StopProcessChannel() {
  auto& ch = Channel();
  std::lock_guard lock(ch.mutex);
  if (ch.listenFd < 0) return;
  const std::uint64_t one = 1;
  if (write(ch.wakeFd, &one, sizeof one) < 0) qWarning("window message socket: wake failed");
  ch.listener.join();
  {
    // Answers still to come close their connections.
    std::lock_guard returnLock(ch.returnedLock);
    for (int returned : ch.returned) close(returned);
    ch.returned.clear();
    close(ch.returnFd);
    ch.returnFd = -1;
  }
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
