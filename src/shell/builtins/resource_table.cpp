// The resource table: issuing, finding by kind, closing and releasing page-made objects.
#include "shell/builtins/resource_table.hpp"

#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

// Keeps shared objects in a map under increasing numeric ids, with one mutex around every access
// to it. add issues the next number, id_for first looks for a live entry of the same kind and
// pointer, and find and kind_of turn an id missing from the map into an error text. close and
// clear move references out under the lock and drop them after it is released.
std::string_view resource_kind_name(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Image: return "图片";
    case ResourceKind::Menu: return "菜单";
    case ResourceKind::MenuItem: return "菜单项";
    case ResourceKind::Tray: return "托盘图标";
  }
  return "资源";
}

std::string unknown_resource_text(std::uint32_t id) {
  return cat("资源 ", id, " 不存在或已经关闭。");
}

std::uint32_t ResourceTable::add(ResourceKind kind, std::shared_ptr<void> object) {
  std::lock_guard lock(mutex_);
  std::uint32_t id = next_id_++;
  entries_.emplace(id, Entry{kind, std::move(object)});
  return id;
}

std::uint32_t ResourceTable::id_for(ResourceKind kind, std::shared_ptr<void> object) {
  std::lock_guard lock(mutex_);
  // The map is keyed by id, so finding an object takes a scan, and the lowest matching id wins.
  // Search and insertion share one lock, so two threads cannot both issue an id here.
  for (const auto& [id, entry] : entries_) {
    if (entry.kind == kind && entry.object == object) return id;
  }
  std::uint32_t id = next_id_++;
  entries_.emplace(id, Entry{kind, std::move(object)});
  return id;
}

std::expected<std::shared_ptr<void>, std::string> ResourceTable::find(std::uint32_t id, ResourceKind kind) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::unexpected(unknown_resource_text(id));
  // get casts the untyped pointer statically, so this comparison is its only type check.
  if (it->second.kind != kind) {
    return std::unexpected(
        cat("资源 ", id, " 是", resource_kind_name(it->second.kind), "，不是", resource_kind_name(kind), "。"));
  }
  return it->second.object;
}

std::expected<ResourceKind, std::string> ResourceTable::kind_of(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::unexpected(unknown_resource_text(id));
  return it->second.kind;
}

std::expected<void, std::string> ResourceTable::close(std::uint32_t id) {
  std::shared_ptr<void> doomed;  // released after the lock, since a destructor may reach back here
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::unexpected(unknown_resource_text(id));
    doomed = std::move(it->second.object);
    entries_.erase(it);
  }
  return {};
}

void ResourceTable::clear() {
  std::map<std::uint32_t, Entry> doomed;
  {
    std::lock_guard lock(mutex_);
    // next_id_ is left as it is, so ids issued later still differ from the cleared ones.
    doomed.swap(entries_);
  }
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace pavrin_lib::shell
