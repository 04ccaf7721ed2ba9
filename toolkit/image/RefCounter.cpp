/*
 * Shared toolkits are kept under string keys, each with a use count. add registers an object or
 * counts one more use, Use counts a use and returns the object, Get returns it without counting,
 * and remove drops one use and erases the entry at its last use (or when forced), handing the
 * object back. Change moves an entry with its count to another key. Transfer folds one key's count
 * into another entry.
 */
#include "toolkit/image/RefCounter.h"

namespace ornivel {

void QuorRefCounter::add(const std::string& key, std::shared_ptr<QuorToolkit> object) {
  auto found = map_.find(key);
  if (found != map_.end()) {
    // The object passed is ignored when the key exists, and the registered one stays.
    ++found->second.Count;
    return;
  }
  map_.emplace(key, QuorRefCounterItem{std::move(object), 1});
}

std::shared_ptr<QuorToolkit> QuorRefCounter::remove(const std::string& key, int force) {
  auto found = map_.find(key);
  if (found == map_.end()) return nullptr;
  // The caller receives the object only when the entry is erased. nullptr means either no such key
  // or that uses remain.
  if (found->second.Count <= 1 || force) {
    std::shared_ptr<QuorToolkit> context = std::move(found->second.context);
    map_.erase(found);
    return context;
  }
  --found->second.Count;
  return nullptr;
}

std::shared_ptr<QuorToolkit> QuorRefCounter::Use(const std::string& key) {
  auto found = map_.find(key);
  if (found == map_.end()) return nullptr;
  ++found->second.Count;
  return found->second.context;
}

std::shared_ptr<QuorToolkit> QuorRefCounter::Get(const std::string& key) const {
  auto found = map_.find(key);
  return found == map_.end() ? nullptr : found->second.context;
}

void QuorRefCounter::Clear() { map_.clear(); }

int QuorRefCounter::Has(const std::string& key) const { return map_.count(key) ? 1 : 0; }

// This is a linear scan that compares object pointers, not keys.
int QuorRefCounter::Find(const QuorToolkit* object) const {
  for (const auto& [key, item] : map_) {
    if (item.context.get() == object) return 1;
  }
  return 0;
}

std::shared_ptr<QuorToolkit> QuorRefCounter::Change(const std::string& key,
                                                    const std::string& newKey) {
  auto found = map_.find(key);
  if (found == map_.end()) return nullptr;
  // Re-keying to the same key changes nothing and still returns the object.
  if (key == newKey) return found->second.context;
  QuorRefCounterItem item = std::move(found->second);
  map_.erase(found);
  std::shared_ptr<QuorToolkit> context = item.context;
  // An entry already under newKey is overwritten, and its object and count are dropped.
  map_.insert_or_assign(newKey, std::move(item));
  return context;
}

std::shared_ptr<QuorToolkit> QuorRefCounter::Transfer(const std::string& fromKey,
                                                      const std::string& toKey) {
  if (fromKey == toKey) return nullptr;
  auto from = map_.find(fromKey);
  auto to = map_.find(toKey);
  if (from == map_.end() || to == map_.end()) return nullptr;
  // The uses of fromKey are added to toKey's, and fromKey's object is dropped from the registry.
  // For example, counts 2 and 3 leave toKey with 5.
  to->second.Count += from->second.Count;
  map_.erase(from);
  return to->second.context;
}

std::int32_t QuorRefCounter::CountOf(const std::string& key) const {
  auto found = map_.find(key);
  return found == map_.end() ? 0 : found->second.Count;
}

}  // namespace ornivel
