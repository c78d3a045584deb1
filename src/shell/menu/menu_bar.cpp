// Window menu bars: the web view moves into a box below the bar the first time one is shown.
#include "shell/menu/menu_bar.hpp"

#include <map>

#include "shell/core/text_cat.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

// Which menu each window shows; holding it keeps the bar's items alive after the page let go.
struct MenuBars {
  std::map<std::string, std::shared_ptr<PageMenu>, std::less<>> shown;
};

// The box that holds the bar and the view, made on first use.
GtkBox* bar_box(WebWindow& window) {
  GtkWindow* toplevel = window.gtk_window();
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(toplevel));
  if (GTK_IS_BOX(child)) return GTK_BOX(child);
  GtkWidget* view = GTK_WIDGET(window.view());
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(toplevel), view);
  gtk_box_pack_end(GTK_BOX(box), view, TRUE, TRUE, 0);
  g_object_unref(view);
  gtk_container_add(GTK_CONTAINER(toplevel), box);
  gtk_widget_show(box);
  return GTK_BOX(box);
}

}  // namespace

std::expected<void, std::string> show_menu_bar(const ShellHandle& app, WebWindow& window, std::shared_ptr<PageMenu> menu) {
  if (menu->owner()) return std::unexpected(std::string("子菜单不能作为菜单栏。"));
  auto bars = app.facility<MenuBars>();
  const std::string& label = window.config().label;
  auto current = bars->shown.find(label);
  if (current != bars->shown.end() && current->second == menu) return {};
  if (menu->lent()) return std::unexpected(std::string("这个菜单已经是另一个窗口的菜单栏。"));

  GtkBox* box = bar_box(window);
  if (current != bars->shown.end()) {
    // The old bar leaves the box before its menu takes its items back.
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* it = children; it; it = it->next) {
      if (GTK_IS_MENU_BAR(it->data)) gtk_container_remove(GTK_CONTAINER(box), GTK_WIDGET(it->data));
    }
    g_list_free(children);
    current->second->lend_items_to(nullptr);
  }
  GtkWidget* bar = gtk_menu_bar_new();
  menu->lend_items_to(bar);
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  gtk_widget_show(bar);
  bars->shown.insert_or_assign(label, std::move(menu));
  return {};
}

}  // namespace pavrin_lib::shell
