// Objects the page created (images, menus, menu items, trays), handed to it as numeric ids.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace pavrin_lib::shell {

enum class ResourceKind { Image, Menu, MenuItem, Tray };

std::string_view resource_kind_name(ResourceKind kind);

// Ids are never reused, so an id the page kept after closing it stays stale instead of
// silently naming a newer object. The table holds one strong reference per id; closing the id
// drops it, and clearing the table (at exit) drops them all.
class ResourceTable {
 public:
  ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;
  ~ResourceTable() { clear(); }

  std::uint32_t add(ResourceKind kind, std::shared_ptr<void> object);

  // The object under `id` when it is of `kind`; otherwise the error names what went wrong.
  template <class T>
  std::expected<std::shared_ptr<T>, std::string> get(std::uint32_t id, ResourceKind kind) const {
    auto found = find(id, kind);
    if (!found) return std::unexpected(found.error());
    return std::static_pointer_cast<T>(*found);
  }

  // The live id of `object`, issuing one when the page holds none (objects reached through
  // another, like the items of a menu).
  std::uint32_t id_for(ResourceKind kind, std::shared_ptr<void> object);

  // The kind of a live id.
  std::expected<ResourceKind, std::string> kind_of(std::uint32_t id) const;

  std::expected<void, std::string> close(std::uint32_t id);
  void clear();
  std::size_t size() const;

 private:
  struct Entry {
    ResourceKind kind;
    std::shared_ptr<void> object;
  };

  std::expected<std::shared_ptr<void>, std::string> find(std::uint32_t id, ResourceKind kind) const;

  mutable std::mutex mutex_;
  std::map<std::uint32_t, Entry> entries_;
  std::uint32_t next_id_ = 1;
};

// The error for an id that was never issued or is already closed.
std::string unknown_resource_text(std::uint32_t id);

}  // namespace pavrin_lib::shell
