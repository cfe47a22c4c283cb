#include "web_player/browser/browser_component.h"

#include <gtkmm/widget.h>

#include "base/title_text.h"
#include "forms/runtime_error.h"
#include "forms/twips.h"
#include "web_player/browser/safe_web_view.h"
#include "web_player/browser/unopenable_page.h"
#include "web_player/browser/web_address.h"
#include "web_player/browser/web_sandbox.h"

namespace web_player {
namespace {

// The title is read in a script world of our own, out of reach of the page's scripts.
constexpr const char* kTitleWorld = "sorvanti-browser";

// Asked of the page: once it is parsed, its title if one of its players waits for a press of
// play (preloads nothing, has something to play, has loaded nothing), else null. Such a player
// holds back WebKit's end of the load once the page's downloads are over.
constexpr const char* kOnlyWaitingScript = R"(
if (document.readyState === 'loading')
  await new Promise((parsed) => document.addEventListener('DOMContentLoaded', parsed, {once: true}));
const waitsForPlay = (m) => m.preload === 'none' && !m.autoplay && m.paused && !m.error &&
    m.readyState === 0 && (m.hasAttribute('src') || m.querySelector('source[src]') !== null);
return [...document.querySelectorAll('audio, video')].some(waitsForPlay) ? document.title : null;
)";

// What a question to the page answered: its value, or nothing once the browser is gone.
struct PageAnswer {
  GObjectPtr<JSCValue> value;
  bool browser_gone = false;
};

template <typename Finish>
PageAnswer take_answer(GObject* view, GAsyncResult* result, Finish finish) {
  GError* raw_error = nullptr;
  PageAnswer answer{GObjectPtr<JSCValue>(finish(WEBKIT_WEB_VIEW(view), result, &raw_error))};
  base::GErrorPtr error(raw_error);
  answer.browser_gone = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  return answer;
}

std::string view_title(WebKitWebView* view) {
  const char* title = webkit_web_view_get_title(view);
  return title != nullptr ? title : "";
}

// Ends that leave the page as it was: a newer load took over, or the browser refused what
// came (a download).
bool leaves_page_alone(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

}  // namespace

// What a title question needs when its answer comes back.
struct BrowserComponent::TitleQuery {
  BrowserComponent* self;
  unsigned generation;
};

BrowserComponent::BrowserComponent(const BrowserState& state)
    : state_(state),
      context_(shared_web_context()),
      view_(make_safe_web_view(context_.get())),
      widget_(Glib::wrap(GTK_WIDGET(view_.get()))),
      cancellable_(g_cancellable_new()),
      signals_(std::make_unique<SignalGuard>(view_.get())),
      loads_(std::make_unique<PageLoads>(view_.get(), [this] {
        // A player the page made since it was asked may be what is left.
        settle_if_only_waiting();
        ask_if_only_waiting();
      })) {
  widget_->set_size_request(forms::to_pixels(himetric_to_twips(state_.extent_width)),
                            forms::to_pixels(himetric_to_twips(state_.extent_height)));
  signals_->connect("load-changed", G_CALLBACK(on_load_changed), this);
  signals_->connect("load-failed", G_CALLBACK(on_load_failed), this);
  signals_->connect("notify::title", G_CALLBACK(on_title_changed), this);
  signals_->connect("web-process-terminated", G_CALLBACK(on_process_terminated), this);
  // The start location is kept, not loaded: the window navigates when it loads.
}

BrowserComponent::~BrowserComponent() {
  g_cancellable_cancel(cancellable_.get());
  signals_.reset();
  loads_.reset();
  // The page has nothing left to do. Its web process is ended rather than asked to close: one
  // spinning in a script would not hear the request and would live on for seconds.
  webkit_web_view_terminate_web_process(view_.get());
  gtk_widget_destroy(GTK_WIDGET(view_.get()));
}

forms::Variant BrowserComponent::invoke(forms::DispId id, forms::CallKind kind,
                                        std::span<const forms::Variant> args) {
  const auto expect = [&](forms::CallKind wanted, std::size_t arg_count) {
    if (kind != wanted) throw forms::RuntimeError::member_not_supported();
    if (args.size() != arg_count) throw forms::RuntimeError::invalid_argument();
  };
  switch (id) {
    case kDispIdNavigate:
      expect(forms::CallKind::Method, 1);
      navigate(args[0].to_string());
      return {};
    case kDispIdBusy:
      expect(forms::CallKind::PropertyGet, 0);
      return forms::Variant(busy_);
    case kDispIdLocationName:
      expect(forms::CallKind::PropertyGet, 0);
      return forms::Variant(location_name());
    default:
      throw forms::RuntimeError::member_not_supported();
  }
}

// The page's title or address is the page's to choose: a caption gets it as one line, cut.
std::string BrowserComponent::location_name() const {
  if (!title_.empty()) return base::title_text(title_);
  const char* uri = webkit_web_view_get_uri(view_.get());
  return base::title_text(uri != nullptr ? uri : state_.start_location);
}

void BrowserComponent::navigate(const std::string& address) {
  begin_navigation();
  requested_ = address;
  if (!web_pages_allowed()) {
    // Station pages carry other people's scripts: without the sandbox, none is run. No web
    // process starts; the caption says why.
    title_ = kNoSandboxTitle;
    busy_ = false;
    return;
  }
  if (is_web_address(address))
    webkit_web_view_load_uri(view_.get(), address.c_str());
  else
    webkit_web_view_load_html(view_.get(),
                              unopenable_page(address, Unopenable::NotWebAddress).c_str(), nullptr);
}

void BrowserComponent::begin_navigation() {
  ++generation_;
  busy_ = true;
  committed_ = false;
  waiting_title_.reset();
}

void BrowserComponent::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<BrowserComponent*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // Every load is a navigation of its own, also one the page starts while still loading (a
    // script's redirect, a meta refresh): what the page being left said or still loads
    // counts no more.
    self->begin_navigation();
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->committed_ = true;
    self->ask_if_only_waiting();  // answered as soon as the page is parsed
  } else if (event == WEBKIT_LOAD_FINISHED && !webkit_web_view_is_loading(view)) {
    // A load that a newer one replaced finishes too; only the last one counts.
    self->ask_title();
  }
}

gboolean BrowserComponent::on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri,
                                          GError* error, gpointer data) {
  if (leaves_page_alone(error)) return TRUE;
  // The failed load's own end counts no more: the browser's page takes its place.
  static_cast<BrowserComponent*>(data)->begin_navigation();
  webkit_web_view_load_alternate_html(
      view, unopenable_page(uri != nullptr ? uri : "", Unopenable::LoadFailed).c_str(), uri,
      nullptr);
  return TRUE;  // WebKit's own error page is not shown
}

void BrowserComponent::on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<BrowserComponent*>(data);
  // A page that renames itself later; during a navigation the name waits for its end (a page
  // that said its player waits for play keeps its newest name for then).
  if (!self->busy_)
    self->title_ = view_title(view);
  else if (self->waiting_title_)
    self->waiting_title_ = view_title(view);
}

void BrowserComponent::on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                             gpointer data) {
  static_cast<BrowserComponent*>(data)->begin_navigation();
  const char* uri = webkit_web_view_get_uri(view);
  webkit_web_view_load_alternate_html(
      view, unopenable_page(uri != nullptr ? uri : "", Unopenable::PageCrashed).c_str(), uri,
      nullptr);
}

void BrowserComponent::ask_title() {
  auto* query = new TitleQuery{this, generation_};
  webkit_web_view_evaluate_javascript(view_.get(), "document.title", -1, kTitleWorld, nullptr,
                                      cancellable_.get(), on_title_answer, query);
}

void BrowserComponent::on_title_answer(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TitleQuery> query(static_cast<TitleQuery*>(data));
  const PageAnswer answer = take_answer(view, result, webkit_web_view_evaluate_javascript_finish);
  if (answer.browser_gone || webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view))) return;
  std::string title = answer.value && jsc_value_is_string(answer.value.get())
                          ? take_string(jsc_value_to_string(answer.value.get()))
                          : view_title(WEBKIT_WEB_VIEW(view));
  query->self->settle(query->generation, std::move(title));
}

void BrowserComponent::ask_if_only_waiting() {
  if (!busy_ || !committed_) return;
  auto* query = new TitleQuery{this, generation_};
  webkit_web_view_call_async_javascript_function(view_.get(), kOnlyWaitingScript, -1, nullptr,
                                                 kTitleWorld, nullptr, cancellable_.get(),
                                                 on_waiting_answer, query);
}

void BrowserComponent::on_waiting_answer(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TitleQuery> query(static_cast<TitleQuery*>(data));
  const PageAnswer answer =
      take_answer(view, result, webkit_web_view_call_async_javascript_function_finish);
  BrowserComponent* self = query->self;
  if (answer.browser_gone || query->generation != self->generation_) return;
  if (answer.value && jsc_value_is_string(answer.value.get()))
    self->waiting_title_ = take_string(jsc_value_to_string(answer.value.get()));
  else
    self->waiting_title_.reset();
  self->settle_if_only_waiting();
}

// Downloads that began since the page answered are waited for: their end looks again.
void BrowserComponent::settle_if_only_waiting() {
  if (busy_ && committed_ && waiting_title_ && loads_->none()) settle(generation_, *waiting_title_);
}

void BrowserComponent::settle(unsigned generation, std::string title) {
  if (!busy_ || generation != generation_) return;
  // WebKit refuses some ports (mail, news...) without a word: an empty page takes the
  // address's place. The listener is told instead.
  const char* uri = webkit_web_view_get_uri(view_.get());
  if (title.empty() && uri != nullptr && std::string_view(uri) == "about:blank" &&
      is_web_address(requested_)) {
    begin_navigation();
    webkit_web_view_load_html(view_.get(),
                              unopenable_page(requested_, Unopenable::LoadFailed).c_str(), nullptr);
    return;
  }
  title_ = std::move(title);
  busy_ = false;
  raise_event(kEventDownloadComplete);
}

std::unique_ptr<forms::HostedComponent> make_browser_component(
    std::span<const std::uint8_t> stored_state) {
  return std::make_unique<BrowserComponent>(decode_browser_state(stored_state));
}

}  // namespace web_player
