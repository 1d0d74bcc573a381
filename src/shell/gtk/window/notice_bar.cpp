#include "shell/gtk/window/notice_bar.h"

#include <utility>

namespace quillora::shell::gtk {

NoticeBar::NoticeBar() : bar_(adopt(GTK_INFO_BAR(g_object_ref_sink(gtk_info_bar_new())))) {
  gtk_info_bar_set_message_type(bar_.get(), GTK_MESSAGE_WARNING);
  label_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  gtk_widget_show(label_);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar_.get())), label_);
  button_ = gtk_info_bar_add_button(bar_.get(), "", GTK_RESPONSE_ACCEPT);
  connect_signal(bar_.get(), "response", on_response, this);
  // Hidden until there is something to say; GTK 3 needs no_show_all for that to hold.
  gtk_widget_set_no_show_all(GTK_WIDGET(bar_.get()), TRUE);
}

NoticeBar::~NoticeBar() {
  g_signal_handlers_disconnect_by_data(bar_.get(), this);
}

void NoticeBar::show(const std::string& text, const std::string& button,
                     std::function<void()> clicked) {
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_button_set_label(GTK_BUTTON(button_), button.c_str());
  clicked_ = std::move(clicked);
  gtk_widget_show(GTK_WIDGET(bar_.get()));
}

void NoticeBar::on_response(GtkInfoBar*, gint response, gpointer self) {
  auto& bar = *static_cast<NoticeBar*>(self);
  if (response == GTK_RESPONSE_ACCEPT && bar.clicked_) bar.clicked_();
}

}  // namespace quillora::shell::gtk
