#pragma once
// Handles that the library gives its caller (searches, files read in
// sectors) are small positive numbers into a table of its own, so a number
// the library never gave out, or one already closed, can do no harm: it is
// simply not found.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace velto::qzsub {

template <class Item>
class HandleTable {
public:
  // Keeps the item and gives its handle (from 1 upwards).
  std::int32_t Add(std::shared_ptr<Item> item) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (items_.count(next_)) Advance();
    const std::int32_t handle = next_;
    items_.emplace(handle, std::move(item));
    Advance();
    return handle;
  }

  // The item of a handle, or null when the handle is not open.
  std::shared_ptr<Item> Find(std::int32_t handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = items_.find(handle);
    return found == items_.end() ? nullptr : found->second;
  }

  // Takes the item out of the table; null when the handle is not open.
  std::shared_ptr<Item> Remove(std::int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = items_.find(handle);
    if (found == items_.end()) return nullptr;
    std::shared_ptr<Item> item = std::move(found->second);
    items_.erase(found);
    return item;
  }

private:
  void Advance() { next_ = next_ == std::numeric_limits<std::int32_t>::max() ? 1 : next_ + 1; }

  mutable std::mutex mutex_;
  std::map<std::int32_t, std::shared_ptr<Item>> items_;
  std::int32_t next_ = 1;
};

}  // namespace velto::qzsub
