#include "shell/gtk/window/title_bar.h"

#include <string>

namespace quillora::shell::gtk {
namespace {

constexpr std::string_view title_bar_css = R"CSS(
headerbar.quillora-blend {
  background: none;
  background-color: @theme_bg_color;
  border: none;
  box-shadow: none;
  min-height: 28px;
  padding-top: 0;
  padding-bottom: 0;
}
headerbar.quillora-blend.quillora-content {
  border-radius: 0;
}
)CSS";

// Read in a world of our own, so the page's scripts cannot change the answer.
constexpr const char* page_background_script =
    "getComputedStyle(document.body || document.documentElement).backgroundColor";
constexpr const char* title_bar_world = "quillora-title-bar";

// Computed colours come as "rgb(r, g, b)" or "rgba(r, g, b, a)"; anything else, and
// fully transparent colours, leave the title bar in the theme's colour.
bool is_opaque_css_colour(std::string_view colour) {
  const bool rgb = colour.starts_with("rgb(") || colour.starts_with("rgba(");
  if (!rgb || !colour.ends_with(')')) return false;
  if (colour.find_first_not_of("rgba(0123456789., )") != std::string_view::npos) return false;
  return !colour.starts_with("rgba(") || !colour.ends_with(", 0)");
}

}  // namespace

std::unique_ptr<TitleBar> TitleBar::create(const WindowOptions& options, bool in_content) {
  const bool transparent = options.title_bar_style == TitleBarStyle::transparent;
  if (!transparent && !options.hidden_title) return nullptr;
  std::unique_ptr<TitleBar> title_bar(new TitleBar());
  GtkWidget* bar = gtk_header_bar_new();
  title_bar->bar_ = bar;
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  if (options.hidden_title) {
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar),
                                    gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  } else {
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), options.title.c_str());
  }
  if (transparent) {
    title_bar->style_ = adopt(gtk_css_provider_new());
    title_bar->set_colour({});
    GtkStyleContext* style = gtk_widget_get_style_context(bar);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(title_bar->style_.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_class(style, "quillora-blend");
    // Square where it sits in the content, with no rounded window frame around it.
    if (in_content) gtk_style_context_add_class(style, "quillora-content");
  }
  gtk_widget_show_all(bar);
  return title_bar;
}

TitleBar::~TitleBar() {
  g_cancellable_cancel(pending_.get());
  if (followed_ != nullptr) g_signal_handlers_disconnect_by_data(followed_, this);
}

void TitleBar::follow(WebKitWebView* view) {
  if (!style_) return;
  followed_ = view;
  connect_signal(view, "load-changed", on_load_changed, this);
}

void TitleBar::set_colour(std::string_view colour) {
  std::string css(title_bar_css);
  if (!colour.empty())
    css += "headerbar.quillora-blend { background-color: " + std::string(colour) + "; }\n";
  gtk_css_provider_load_from_data(style_.get(), css.c_str(), -1, nullptr);
}

void TitleBar::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The title bar takes the page's background, so the two read as one surface.
  webkit_web_view_evaluate_javascript(view, page_background_script, -1, title_bar_world, nullptr,
                                      static_cast<TitleBar*>(self)->pending_.get(),
                                      on_page_background, self);
}

void TitleBar::on_page_background(GObject* view, GAsyncResult* result, gpointer self) {
  GError* raw_error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error);
  GErrorPtr error(raw_error);
  if (value == nullptr) return;  // cancelled (the bar is gone) or no body: keep the theme's
  GObjectPtr<JSCValue> owned(value);
  if (!jsc_value_is_string(value)) return;
  GCharPtr colour(jsc_value_to_string(value));
  if (is_opaque_css_colour(colour.get())) static_cast<TitleBar*>(self)->set_colour(colour.get());
}

}  // namespace quillora::shell::gtk
