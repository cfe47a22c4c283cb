/*
 * Opens one TCP or TLS connection to a Location within a time limit, blocking the calling thread.
 * connect_route makes a private GMainContext thread-default and looks up the system proxy. It then
 * connects straight, through GIO's own proxy handling, or itself to a plain HTTP proxy. run()
 * turns the context for each async step until that step's callback sets Attempt::done. One Attempt
 * gathers results, errors and certificate flags, and failure_of turns them into an OpenFailure
 * kind and message.
 */
#include "player/engine/reader/connector.h"

#include <memory>
#include <optional>
#include <utility>

#include "player/engine/reader/credentials.h"

namespace player::reader {
namespace {

using base::GErrorPtr;
using base::GObjectPtr;

// What GIO's calls of one connect leave, and what it saw on the way. Everything here runs on the
// streaming thread, inside the private main context that connect_route() turns.
struct Attempt {
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};  // the outer one's, or the limit's
  // run() clears this before each step, and the step's callback sets it.
  bool done = false;
  // Set by the time-limit source, so that its cancellation can be reported as a timeout rather
  // than a cancel.
  bool over_limit = false;
  base::GStrvPtr proxies;
  GObjectPtr<GSocketConnection> connection;
  GErrorPtr error;
  GTlsCertificateFlags certificate_errors = static_cast<GTlsCertificateFlags>(0);
  // The TLS connection being set up, watched for what its certificate check found.
  GObjectPtr<GTlsConnection> tls;
  std::unique_ptr<base::SignalGuard> tls_watch;  // after `tls`: disconnected first
};

// Cancels `inner` when `outer` is, for as long as it lives.
class CancellableLink {
 public:
  CancellableLink(GCancellable* outer, GCancellable* inner) : outer_(outer) {
    if (outer_)
      id_ = g_cancellable_connect(outer_, G_CALLBACK(+[](GCancellable*, gpointer other) {
                                    g_cancellable_cancel(G_CANCELLABLE(other));
                                  }),
                                  inner, nullptr);
  }
  ~CancellableLink() {
    // g_cancellable_connect returns 0 when outer is already cancelled, having run the handler at
    // once, and then there is nothing to disconnect.
    if (outer_ && id_) g_cancellable_disconnect(outer_, id_);
  }
  CancellableLink(const CancellableLink&) = delete;
  CancellableLink& operator=(const CancellableLink&) = delete;

 private:
  GCancellable* outer_;
  gulong id_ = 0;
};

// The address as GIO's proxy resolver and socket client take it: they choose by its scheme.
std::string uri_of(const Location& location) {
  const bool ipv6 = location.host.find(':') != std::string::npos;
  std::string host = ipv6 ? "[" + location.host + "]" : location.host;
  return location.scheme + "://" + host + ":" + std::to_string(location.port) + "/";
}

// An HTTP proxy that a plain-http request is sent to in absolute form.
struct HttpProxy {
  std::string host;
  std::uint16_t port = 0;
  std::string authorization;
};

// nullopt: go straight there, or leave the proxy to GIO (a tunnel for https, SOCKS for all).
std::optional<HttpProxy> http_proxy_of(const Location& location, const char* proxy_uri) {
  // Only plain http is sent to a proxy in absolute form; a TLS address needs a tunnel, which GIO
  // builds.
  if (location.tls() || !proxy_uri) return std::nullopt;
  // A proxy address that cannot be read is left to GIO, which says what is wrong with it.
  base::GUriPtr uri(g_uri_parse(
      proxy_uri, static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED), nullptr));
  if (!uri || g_strcmp0(g_uri_get_scheme(uri.get()), "http") != 0 || !g_uri_get_host(uri.get()))
    return std::nullopt;
  HttpProxy proxy;
  proxy.host = g_uri_get_host(uri.get());
  const int port = g_uri_get_port(uri.get());
  // A proxy address without a port, for which g_uri_get_port gives -1, uses 80.
  proxy.port = static_cast<std::uint16_t>(port > 0 ? port : 80);
  if (const char* userinfo = g_uri_get_userinfo(uri.get()))
    proxy.authorization = basic_credentials(userinfo);
  return proxy;
}

// Runs `attempt`'s context until its current step is done.
void run(GMainContext* context, Attempt& attempt) {
  attempt.done = false;
  // Blocks on the private context. The async callbacks, the TLS signal and the timer all run
  // inside these iterations, on this thread.
  while (!attempt.done)
    g_main_context_iteration(context, TRUE);
}

void on_proxies(GObject* resolver, GAsyncResult* result, gpointer data) {
  auto& attempt = *static_cast<Attempt*>(data);
  GError* raw_error = nullptr;
  attempt.proxies.reset(
      g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, &raw_error));
  // Resetting with a null error on success clears any error left by an earlier step.
  attempt.error.reset(raw_error);
  attempt.done = true;
}

void on_connected(GObject* client, GAsyncResult* result, gpointer data) {
  auto& attempt = *static_cast<Attempt*>(data);
  GError* raw_error = nullptr;
  attempt.connection.reset(
      g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, &raw_error));
  attempt.error.reset(raw_error);
  attempt.done = true;
}

gboolean on_certificate(GTlsConnection*, GTlsCertificate*, GTlsCertificateFlags errors,
                        gpointer data) {
  static_cast<Attempt*>(data)->certificate_errors = errors;
  // Only the flags are recorded here; the handshake then fails, and failure_of names the flags.
  return FALSE;  // what GIO's checks refuse stays refused
}

void on_client_event(GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                     GIOStream* connection, gpointer data) {
  auto& attempt = *static_cast<Attempt*>(data);
  // Only the TLS handshake step matters. The TLS connection is held so its signal stays connected
  // while the attempt lasts.
  if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CONNECTION(connection)) return;
  // The old watch is dropped before the connection it watches is replaced.
  attempt.tls_watch.reset();
  attempt.tls.reset(G_TLS_CONNECTION(g_object_ref(connection)));
  attempt.tls_watch = std::make_unique<base::SignalGuard>(attempt.tls.get());
  attempt.tls_watch->connect("accept-certificate", G_CALLBACK(on_certificate), &attempt);
}

std::string certificate_trouble(GTlsCertificateFlags errors) {
  std::string out;
  auto add = [&](GTlsCertificateFlags flag, const char* text) {
    if (!(errors & flag)) return;
    if (!out.empty()) out += ", ";
    out += text;
  };
  add(G_TLS_CERTIFICATE_UNKNOWN_CA, "signed by an authority that is not trusted");
  add(G_TLS_CERTIFICATE_BAD_IDENTITY, "made out to another host name");
  add(G_TLS_CERTIFICATE_NOT_ACTIVATED, "not valid yet");
  add(G_TLS_CERTIFICATE_EXPIRED, "expired");
  add(G_TLS_CERTIFICATE_REVOKED, "revoked");
  add(G_TLS_CERTIFICATE_INSECURE, "signed with an insecure algorithm");
  add(G_TLS_CERTIFICATE_GENERIC_ERROR, "unusable");
  // A refusal can arrive as a bad-certificate error with no flag recorded, and then it reads as
  // "refused".
  return out.empty() ? "refused" : out;
}

OpenFailure failure_of(const Attempt& attempt, const Location& location,
                       const std::optional<HttpProxy>& proxy) {
  using Kind = OpenFailure::Kind;
  const GError* error = attempt.error.get();
  const std::string where =
      proxy ? "the proxy " + proxy->host + ":" + std::to_string(proxy->port) : location.host;
  const std::string message = error ? error->message : "unknown error";
  // The limit's timer also cancels, so over_limit must be checked before CANCELLED for the failure
  // to show as a timeout.
  if (attempt.over_limit) return {Kind::TimedOut, 0, "no connection to " + where + " in time"};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return {Kind::Cancelled, 0, ""};
  // Recorded certificate flags take precedence over the error, which is then only a failed
  // handshake.
  if (attempt.certificate_errors ||
      g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE))
    return {Kind::CertificateRejected, 0,
            "the certificate of " + location.host + " is " +
                certificate_trouble(attempt.certificate_errors)};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PROXY_NEED_AUTH) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PROXY_AUTH_FAILED))
    return {Kind::ProxyAuthRequired, 407, "the proxy wants credentials: " + message};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PROXY_FAILED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PROXY_NOT_ALLOWED))
    return {Kind::ProxyRefused, 0, "the proxy refused: " + message};
  const std::string why = "connecting to " + where + ": " + message;
  // With a plain HTTP proxy the socket goes to the proxy itself, so any other failure is laid on
  // the proxy.
  if (proxy) return {Kind::ProxyRefused, 0, why};
  // A name that cannot be resolved counts as HostNotFound only when no such proxy is in the path.
  if (error && error->domain == G_RESOLVER_ERROR) return {Kind::HostNotFound, 0, why};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return {Kind::TimedOut, 0, why};
  return {Kind::Unreachable, 0, why};
}

// Looks up the system's proxy for `location`; the first one given is taken.
std::optional<OpenFailure> look_up_proxy(GMainContext* context, Attempt& attempt,
                                         const Location& location,
                                         std::optional<HttpProxy>& proxy) {
  g_proxy_resolver_lookup_async(g_proxy_resolver_get_default(), uri_of(location).c_str(),
                                attempt.cancellable.get(), on_proxies, &attempt);
  run(context, attempt);
  // A failed lookup leaves proxies null, and a generic error at this step concerns the proxy
  // settings, not the station.
  if (!attempt.proxies) {
    auto failure = failure_of(attempt, location, std::nullopt);
    if (failure.kind == OpenFailure::Kind::Unreachable) {
      failure.kind = OpenFailure::Kind::ProxyRefused;
      failure.why = "the system's proxy settings could not be read: " + failure.why;
    }
    return failure;
  }
  proxy = http_proxy_of(location, attempt.proxies.get()[0]);
  return std::nullopt;
}

}  // namespace

Routed connect_route(const Location& location, std::chrono::seconds limit,
                     GCancellable* cancellable) {
  // The fresh context is made thread-default, so GIO's async calls deliver their callbacks here
  // and not on the application's main loop.
  base::GMainContextPtr context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  Attempt attempt;
  CancellableLink link(cancellable, attempt.cancellable.get());
  base::GSourcePtr timer(g_timeout_source_new(
      static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count())));
  g_source_set_callback(
      timer.get(),
      +[](gpointer data) -> gboolean {
        auto& over = *static_cast<Attempt*>(data);
        over.over_limit = true;
        // Cancelling stops whichever lookup or connect is pending, and that step's callback then
        // sets done, ending run().
        g_cancellable_cancel(over.cancellable.get());
        return G_SOURCE_REMOVE;
      },
      &attempt, nullptr);
  // One timer covers the proxy lookup and the connect together.
  g_source_attach(timer.get(), context.get());

  std::optional<HttpProxy> proxy;
  // Overwritten on both branches below.
  Routed routed = OpenFailure{OpenFailure::Kind::Cancelled, 0, ""};
  if (auto failure = look_up_proxy(context.get(), attempt, location, proxy)) {
    routed = std::move(*failure);
  } else {
    GObjectPtr<GSocketClient> client(g_socket_client_new());
    // GIO's own socket timeout, in whole seconds, alongside the overall timer.
    g_socket_client_set_timeout(client.get(), static_cast<guint>(limit.count()));
    base::SignalGuard events(client.get());
    events.connect("event", G_CALLBACK(on_client_event), &attempt);
    // The lookup succeeded, so proxies is not null here.
    const bool direct = g_strcmp0(attempt.proxies.get()[0], "direct://") == 0;
    if (proxy) {
      // The proxy is handled here, so GIO must not add one of its own. TLS stays off, since only
      // plain http reaches this branch.
      g_socket_client_set_enable_proxy(client.get(), FALSE);
      g_socket_client_connect_to_host_async(client.get(), proxy->host.c_str(), proxy->port,
                                            attempt.cancellable.get(), on_connected, &attempt);
    } else {
      // Straight there, or through GIO's tunnel or SOCKS proxy.
      g_socket_client_set_enable_proxy(client.get(), !direct);
      // For https the socket client adds TLS on top, after any tunnel GIO sets up.
      g_socket_client_set_tls(client.get(), location.tls());
      g_socket_client_connect_to_uri_async(client.get(), uri_of(location).c_str(), location.port,
                                           attempt.cancellable.get(), on_connected, &attempt);
    }
    run(context.get(), attempt);
    // The route records whether a proxy is in the path and the credentials for it, for the request
    // that follows.
    if (attempt.connection)
      routed = Route{std::move(attempt.connection), proxy.has_value(),
                     proxy ? proxy->authorization : std::string()};
    else
      routed = failure_of(attempt, location, proxy);
  }
  // The timer is released while the Attempt its callback points at is still alive.
  timer.reset();
  g_main_context_pop_thread_default(context.get());
  return routed;
}

}  // namespace player::reader
