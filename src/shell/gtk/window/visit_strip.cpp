#include "shell/gtk/window/visit_strip.h"

#include "url/url.h"

namespace quillora::shell::gtk {
namespace {

// The theme's own colours, set apart from the page by a line.
constexpr const char* strip_css = R"CSS(
box.quillora-visit {
  background-color: @theme_bg_color;
  border-bottom: 1px solid @borders;
  padding: 4px 8px;
}
box.quillora-visit label.quillora-visit-host {
  font-weight: bold;
}
)CSS";

void style(GtkWidget* widget, GtkCssProvider* provider, const char* css_class) {
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_class(context, css_class);
}

}  // namespace

VisitStrip::VisitStrip(std::string back_label, std::function<void()> back)
    : box_(GObjectPtr<GtkWidget>(
          GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6))))),
      style_(adopt(gtk_css_provider_new())),
      back_(std::move(back)) {
  gtk_css_provider_load_from_data(style_.get(), strip_css, -1, nullptr);
  style(box_.get(), style_.get(), "quillora-visit");

  icon_ = gtk_image_new();
  host_ = gtk_label_new("");
  style(host_, style_.get(), "quillora-visit-host");
  // The whole host, however long: the part that tells sites apart is at its end.
  gtk_label_set_selectable(GTK_LABEL(host_), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(host_), PANGO_ELLIPSIZE_START);
  gtk_widget_set_can_focus(host_, FALSE);
  status_ = gtk_label_new("");
  gtk_style_context_add_class(gtk_widget_get_style_context(status_), "dim-label");
  button_ = gtk_button_new_with_label(back_label.c_str());
  connect_signal(button_, "clicked", on_clicked, this);

  gtk_box_pack_start(GTK_BOX(box_.get()), icon_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_.get()), host_, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box_.get()), status_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(box_.get()), button_, FALSE, FALSE, 0);
  gtk_widget_show(icon_);
  gtk_widget_show(host_);
  gtk_widget_show(status_);
  gtk_widget_show(button_);
  gtk_widget_set_no_show_all(box_.get(), TRUE);
}

VisitStrip::~VisitStrip() {
  // The window may hold the strip's widgets a little longer.
  g_signal_handlers_disconnect_by_data(button_, this);
}

void VisitStrip::show(const std::string& site, Connection connection) {
  const bool secure = connection == Connection::secure;
  gtk_image_set_from_icon_name(GTK_IMAGE(icon_),
                               secure ? "channel-secure-symbolic" : "channel-insecure-symbolic",
                               GTK_ICON_SIZE_BUTTON);
  gtk_label_set_text(GTK_LABEL(host_), site.c_str());
  gtk_label_set_text(GTK_LABEL(status_), secure ? "Secure connection" : "Not secure");
  gtk_widget_show(box_.get());
}

void VisitStrip::hide() {
  gtk_widget_hide(box_.get());
}

bool VisitStrip::shown() const {
  return gtk_widget_get_visible(box_.get()) != FALSE;
}

void VisitStrip::follow(WebKitWebView* view, const ShownDocument& document) {
  if (document.where == NavigationVerdict::home) {
    hide();
    return;
  }
  // Only a page that came over a verified connection is said to be secure; a blank
  // document holds whatever its maker wrote.
  const auto address = url::parse(document.uri);
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags errors{};
  const bool secure = address && address->scheme == "https" &&
                      webkit_web_view_get_tls_info(view, &certificate, &errors) != FALSE &&
                      errors == 0;
  show(site_name(document), secure ? Connection::secure : Connection::not_secure);
}

void VisitStrip::on_clicked(GtkButton*, gpointer self) {
  static_cast<VisitStrip*>(self)->back_();
}

}  // namespace quillora::shell::gtk
