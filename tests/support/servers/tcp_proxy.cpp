#include "tests/support/servers/tcp_proxy.h"

#include <gio/gio.h>
#include <sys/socket.h>

#include <future>
#include <stdexcept>
#include <vector>

#include "base/glib_handles.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto lifetime = std::chrono::minutes(10);
constexpr size_t chunk_bytes = 64 * 1024;

struct SocketUnref {
  void operator()(GSocket* socket) const {
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
  }
};
using Socket = std::unique_ptr<GSocket, SocketUnref>;

Socket loopback_socket() {
  GError* error = nullptr;
  GSocket* socket =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
  if (socket == nullptr) {
    base::GErrorPtr owned(error);
    throw std::runtime_error(std::string("TcpProxy: socket: ") + error->message);
  }
  return Socket(socket);
}

// A socket address of 127.0.0.1:port, owned.
base::GObjectPtr<GSocketAddress> loopback(int port) {
  base::GObjectPtr<GInetAddress> host(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  return base::GObjectPtr<GSocketAddress>(
      g_inet_socket_address_new(host.get(), static_cast<guint16>(port)));
}

// Listens on `port` (0: the kernel's pick); null if the port is taken.
Socket listen_on(int port) {
  Socket socket = loopback_socket();
  if (!g_socket_bind(socket.get(), loopback(port).get(), TRUE, nullptr)) return nullptr;
  g_socket_set_listen_backlog(socket.get(), 64);
  if (!g_socket_listen(socket.get(), nullptr)) return nullptr;
  g_socket_set_blocking(socket.get(), FALSE);
  return socket;
}

int port_of(GSocket* socket) {
  base::GObjectPtr<GSocketAddress> address(g_socket_get_local_address(socket, nullptr));
  if (!address) return 0;
  return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address.get()));
}

// Closing with a zero linger time makes the kernel send RST instead of FIN.
void reset(Socket socket) {
  const linger abort{1, 0};
  setsockopt(g_socket_get_fd(socket.get()), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

// One side of a relayed connection and what waits to be written to it.
struct End {
  Socket socket;
  std::string outgoing;
};

struct Connection {
  End client;
  End server;
};

}  // namespace

// Everything the relay's thread owns.
class TcpProxy::Relay {
 public:
  explicit Relay(int upstream_port) : upstream_port_(upstream_port), listener_(listen_on(0)) {
    if (!listener_) throw std::runtime_error("TcpProxy: cannot listen on loopback");
    port_ = port_of(listener_.get());
  }

  int port() const { return port_; }

  void reset_all() {
    for (auto& c : connections_) {
      reset(std::move(c.client.socket));
      reset(std::move(c.server.socket));
    }
    connections_.clear();
  }
  void stall(std::chrono::milliseconds length) { stalled_until_ = Clock::now() + length; }
  void outage(std::chrono::milliseconds length) {
    connections_.clear();  // closed the ordinary way: the server went away
    listener_.reset();
    down_until_ = Clock::now() + length;
  }

  // One turn: waits up to 20 ms for something to do, then does it.
  void turn() {
    const auto now = Clock::now();
    if (!listener_ && now >= down_until_) listener_ = listen_on(port_);  // retried until free
    const bool stalled = now < stalled_until_;

    std::vector<GPollFD> fds;
    if (listener_) fds.push_back({g_socket_get_fd(listener_.get()), G_IO_IN, 0});
    // While stalled the connections are not even looked at: a closed one would wake the poll
    // at once, again and again.
    for (auto& c : connections_) {
      if (stalled) break;
      for (auto [from, to] : {std::pair{&c.client, &c.server}, std::pair{&c.server, &c.client}}) {
        gushort events = 0;
        if (to->outgoing.empty()) events |= G_IO_IN;
        if (!from->outgoing.empty()) events |= G_IO_OUT;
        fds.push_back({g_socket_get_fd(from->socket.get()), events, 0});
      }
    }
    g_poll(fds.data(), static_cast<guint>(fds.size()), 20);

    const size_t base = listener_ ? 1 : 0;
    if (!stalled) {
      for (size_t i = connections_.size(); i-- > 0;) {
        auto& c = connections_[i];
        const bool alive = move_bytes(c.client, c.server, fds[base + 2 * i].revents) &&
                           move_bytes(c.server, c.client, fds[base + 2 * i + 1].revents);
        if (!alive) connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (base == 1 && (fds[0].revents & G_IO_IN)) take();
  }

 private:
  void take() {
    GSocket* accepted = g_socket_accept(listener_.get(), nullptr, nullptr);
    if (accepted == nullptr) return;
    Socket client(accepted);
    Socket server = loopback_socket();
    // Loopback connects are answered at once, either way.
    if (!g_socket_connect(server.get(), loopback(upstream_port_).get(), nullptr, nullptr)) return;
    g_socket_set_blocking(client.get(), FALSE);
    g_socket_set_blocking(server.get(), FALSE);
    connections_.push_back({{std::move(client), {}}, {std::move(server), {}}});
  }

  // Reads what `from` has for `to` and writes what waits for `from`. False once the
  // connection is over (either end closed or failed): the other end is then closed too.
  static bool move_bytes(End& from, End& to, gushort events) {
    if (events & (G_IO_ERR | G_IO_NVAL)) return false;
    if ((events & G_IO_OUT) && !from.outgoing.empty()) {
      gssize sent = g_socket_send(from.socket.get(), from.outgoing.data(), from.outgoing.size(),
                                  nullptr, nullptr);
      if (sent < 0) return false;
      from.outgoing.erase(0, static_cast<size_t>(sent));
    }
    if (events & (G_IO_IN | G_IO_HUP)) {
      char buffer[chunk_bytes];
      gssize got = g_socket_receive(from.socket.get(), buffer, sizeof buffer, nullptr, nullptr);
      if (got == 0) {
        // A clean end: what came before it still goes on (a short answer like a 404), as far as
        // the other side takes it now.
        g_socket_send(to.socket.get(), to.outgoing.data(), to.outgoing.size(), nullptr, nullptr);
        return false;
      }
      if (got < 0) return false;
      to.outgoing.append(buffer, static_cast<size_t>(got));
    }
    return true;
  }

  int upstream_port_;
  Socket listener_;
  int port_ = 0;
  std::vector<Connection> connections_;
  Clock::time_point stalled_until_{};
  Clock::time_point down_until_{};
};

TcpProxy::TcpProxy(int upstream_port) : relay_(std::make_unique<Relay>(upstream_port)) {
  port_ = relay_->port();
  thread_ = std::thread([this] {
    const auto end = Clock::now() + lifetime;
    while (!quit_ && Clock::now() < end) {
      std::vector<std::function<void(Relay&)>> tasks;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
      }
      for (auto& task : tasks)
        task(*relay_);
      relay_->turn();
    }
  });
}

TcpProxy::~TcpProxy() {
  quit_ = true;
  thread_.join();
}

std::string TcpProxy::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TcpProxy::in_relay(std::function<void(Relay&)> work) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back([work = std::move(work), done](Relay& relay) {
      work(relay);
      done->set_value();
    });
  }
  // The relay's thread takes tasks every 20 ms at most.
  if (finished.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
    throw std::runtime_error("TcpProxy: the relay does not answer");
}

void TcpProxy::reset_all() {
  in_relay([](Relay& relay) { relay.reset_all(); });
}

void TcpProxy::stall(std::chrono::milliseconds length) {
  in_relay([length](Relay& relay) { relay.stall(length); });
}

void TcpProxy::outage(std::chrono::milliseconds length) {
  in_relay([length](Relay& relay) { relay.outage(length); });
}

}  // namespace testsupport
