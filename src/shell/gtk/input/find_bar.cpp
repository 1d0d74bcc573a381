#include "shell/gtk/input/find_bar.h"

#include <gdk/gdkkeysyms.h>

#include "shell/gtk/input/key_modifiers.h"

namespace quillora::shell::gtk {
namespace {

// Every match lit, whatever its case, and stepping past the last goes round to the first.
constexpr guint32 find_options =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// Enough for any page a person reads; counting stops there.
constexpr guint most_counted = 1000;

constexpr const char* bar_css = R"CSS(
box.quillora-find {
  background-color: @theme_bg_color;
  border-top: 1px solid @borders;
  padding: 4px 8px;
}
)CSS";

// `name` is what a screen reader says: without it, it would read the icon's name ("Up").
GtkWidget* icon_button(const char* icon, const char* name, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  atk_object_set_name(gtk_widget_get_accessible(button), name);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  // Clicking a button leaves the keyboard in the text, as browsers' bars do.
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

std::string match_count_text(bool searched, unsigned count) {
  if (!searched) return "";
  if (count == 0) return "No matches";
  if (count == 1) return "1 match";
  if (count >= most_counted) return "More than " + std::to_string(most_counted - 1) + " matches";
  return std::to_string(count) + " matches";
}

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      controller_(webkit_web_view_get_find_controller(view)),
      box_(GObjectPtr<GtkWidget>(
          GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4))))),
      style_(adopt(gtk_css_provider_new())) {
  gtk_css_provider_load_from_data(style_.get(), bar_css, -1, nullptr);
  GtkStyleContext* context = gtk_widget_get_style_context(box_.get());
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(style_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_class(context, "quillora-find");

  entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Find in page");
  atk_object_set_name(gtk_widget_get_accessible(entry_), "Find in page");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 24);
  count_ = gtk_label_new("");
  gtk_style_context_add_class(gtk_widget_get_style_context(count_), "dim-label");
  previous_ = icon_button("go-up-symbolic", "Previous match", "Previous match (Shift+Return)");
  next_ = icon_button("go-down-symbolic", "Next match", "Next match (Return)");
  close_ = icon_button("window-close-symbolic", "Close find bar", "Close (Escape)");

  gtk_box_pack_start(GTK_BOX(box_.get()), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_.get()), previous_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_.get()), next_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_.get()), count_, FALSE, FALSE, 4);
  gtk_box_pack_end(GTK_BOX(box_.get()), close_, FALSE, FALSE, 0);
  gtk_widget_show_all(box_.get());
  gtk_widget_hide(box_.get());
  gtk_widget_set_no_show_all(box_.get(), TRUE);

  connect_signal(entry_, "changed", on_changed, this);
  connect_signal(entry_, "key-press-event", on_entry_key, this);
  connect_signal(previous_, "clicked", on_previous, this);
  connect_signal(next_, "clicked", on_next, this);
  connect_signal(close_, "clicked", on_close, this);
  connect_signal(controller_, "counted-matches", on_counted, this);
  connect_signal(controller_, "failed-to-find-text", on_failed, this);
}

FindBar::~FindBar() {
  // The bar's widgets stay in the window until it goes, which may be after this.
  for (GtkWidget* widget : {entry_, previous_, next_, close_})
    g_signal_handlers_disconnect_by_data(widget, this);
  g_signal_handlers_disconnect_by_data(controller_, this);
}

void FindBar::open() {
  const bool was_open = is_open();
  gtk_widget_show(box_.get());
  gtk_widget_grab_focus(entry_);  // selects the text, so typing replaces it
  if (!was_open) search();
}

void FindBar::close() {
  if (!is_open()) return;
  webkit_find_controller_search_finish(controller_);
  gtk_widget_hide(box_.get());
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::step(bool forward) {
  if (!is_open()) {
    open();
    return;
  }
  if (gtk_entry_get_text_length(GTK_ENTRY(entry_)) == 0) return;
  if (forward)
    webkit_find_controller_search_next(controller_);
  else
    webkit_find_controller_search_previous(controller_);
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (text == nullptr || *text == 0) {
    webkit_find_controller_search_finish(controller_);
    gtk_label_set_text(GTK_LABEL(count_), match_count_text(false, 0).c_str());
    return;
  }
  webkit_find_controller_search(controller_, text, find_options, most_counted);
  webkit_find_controller_count_matches(controller_, text, find_options, most_counted);
}

void FindBar::on_changed(GtkEditable*, gpointer self) {
  static_cast<FindBar*>(self)->search();
}

gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto& bar = *static_cast<FindBar*>(self);
  const auto modifiers = shortcut_modifiers(event->state);
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      if (modifiers == 0 || modifiers == GDK_SHIFT_MASK) {
        bar.step(modifiers == 0);
        return TRUE;
      }
      return FALSE;
    case GDK_KEY_Escape:
      bar.close();
      return TRUE;
    default:
      return FALSE;
  }
}

void FindBar::on_counted(WebKitFindController*, guint count, gpointer self) {
  auto& bar = *static_cast<FindBar*>(self);
  gtk_label_set_text(GTK_LABEL(bar.count_), match_count_text(true, count).c_str());
}

void FindBar::on_failed(WebKitFindController*, gpointer self) {
  auto& bar = *static_cast<FindBar*>(self);
  gtk_label_set_text(GTK_LABEL(bar.count_), match_count_text(true, 0).c_str());
}

void FindBar::on_previous(GtkButton*, gpointer self) {
  static_cast<FindBar*>(self)->step(false);
}

void FindBar::on_next(GtkButton*, gpointer self) {
  static_cast<FindBar*>(self)->step(true);
}

void FindBar::on_close(GtkButton*, gpointer self) {
  static_cast<FindBar*>(self)->close();
}

}  // namespace quillora::shell::gtk
