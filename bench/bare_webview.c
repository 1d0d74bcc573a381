/* The baseline of bench/compare.py: GTK windows with one
   WebKitWebView each, showing argv[1], nothing else. Options after the address:
     --never       hardware acceleration off, as the app does without a GPU render node
     --views N     N views sharing one web process (related views), only the first shown
     --app-engine  the rest of the app's engine set-up: a web context of its own with data
                   and cache folders, cookies kept in SQLite, third-party cookies refused,
                   tracking prevention on
     --sandbox     web processes in the engine's sandbox (bubblewrap), as the app runs them
     --pressure MB with --app-engine, web processes that hold themselves under MB megabytes:
                   with a limit below what the page needs, the engine releases everything it
                   can every second while the page runs (the floor of what it can give back) */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static WebKitWebContext* app_engine_context(unsigned pressure_limit) {
  char* data_dir = g_build_filename(g_get_user_data_dir(), "bare-webview", NULL);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), "bare-webview", NULL);
  char* jar = g_build_filename(data_dir, "cookies.sqlite", NULL);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, NULL);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  webkit_cookie_manager_set_persistent_storage(cookies, jar,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
  webkit_website_data_manager_set_itp_enabled(data, TRUE);
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  if (pressure_limit) {
    webkit_memory_pressure_settings_set_memory_limit(pressure, pressure_limit);
    webkit_memory_pressure_settings_set_poll_interval(pressure, 1.0);
    webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  }
  WebKitWebContext* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                   "memory-pressure-settings", pressure_limit ? pressure : NULL, NULL));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  g_free(jar);
  g_free(cache_dir);
  g_free(data_dir);
  return context;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int never = 0;
  int views = 1;
  int app_engine = 0;
  unsigned pressure_limit = 0;
  WebKitWebContext* context = NULL;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--never") == 0) never = 1;
    if (strcmp(argv[i], "--views") == 0 && i + 1 < argc) views = atoi(argv[++i]);
    if (strcmp(argv[i], "--pressure") == 0 && i + 1 < argc)
      pressure_limit = (unsigned)atoi(argv[++i]);
    if (strcmp(argv[i], "--app-engine") == 0) app_engine = 1;
  }
  if (app_engine) context = app_engine_context(pressure_limit);
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--sandbox") == 0)
      webkit_web_context_set_sandbox_enabled(context ? context : webkit_web_context_get_default(),
                                             TRUE);
  }
  WebKitWebView* first = NULL;
  for (int i = 0; i < views; ++i) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
    GtkWidget* view = first     ? webkit_web_view_new_with_related_view(first)
                      : context ? webkit_web_view_new_with_context(context)
                                : webkit_web_view_new();
    if (!first) {
      first = WEBKIT_WEB_VIEW(view);
      if (never)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(first),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argc > 1 ? argv[1] : "about:blank");
    if (i == 0) gtk_widget_show_all(window);
  }
  gtk_main();
  return 0;
}
