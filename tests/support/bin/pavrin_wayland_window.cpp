// pavrin-wayland-window: a native Wayland client window (GTK 3), for tests on a Wayland compositor.
//
// Usage: pavrin-wayland-window --title TITLE [--app-id APP_ID]
//
// Shows one top-level window with that title; the app id is what the compositor lists as the window's
// desktop file and class (GTK sets it from the program name otherwise). Run it with
// GDK_BACKEND=wayland. It stays until its standard input reaches end of file, or it is ended by a
// signal or its window is closed; exit status 2 for bad usage, 1 when no display can be opened.
#include <gtk/gtk.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "pavrin-wayland-window: " << problem << "\nusage: pavrin-wayland-window --title TITLE [--app-id APP_ID]\n";
  std::exit(2);
}

gboolean on_input(gint fd, GIOCondition, gpointer) {
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) return G_SOURCE_CONTINUE;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  std::string title;
  std::string app_id;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) usage("option " + std::string(arg) + " needs a value");
    if (arg == "--title") title = argv[++i];
    else if (arg == "--app-id") app_id = argv[++i];
    else usage("unknown option " + std::string(arg));
  }
  if (title.empty()) usage("--title is required");
  // GDK's Wayland backend names the xdg-shell app id after the program name, its class failing that.
  if (!app_id.empty()) {
    g_set_prgname(app_id.c_str());
    gdk_set_program_class(app_id.c_str());
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "pavrin-wayland-window: cannot open a display\n";
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 240, 120);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
