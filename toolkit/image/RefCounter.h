// QuorRefCounter: a registry that counts uses of toolkits under text keys,
// kept sorted by key. It only counts; the registered objects are never told
// anything (the toolkits' own Free and OnFree live in Toolkit.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ornivel {

class QuorToolkit;

// One registry entry: the registered object and the uses counted on it.
struct QuorRefCounterItem {
  std::shared_ptr<QuorToolkit> context;
  std::int32_t Count = 0;
};

class QuorRefCounter {
 public:
  // An existing entry under key counts one more use and the object given is
  // ignored; otherwise a new entry {object, 1} is made.
  void add(const std::string& key, std::shared_ptr<QuorToolkit> object);
  // An entry with Count <= 1, or force set: the entry is removed and its
  // object returned. Otherwise one use less and nullptr. nullptr without an
  // entry.
  std::shared_ptr<QuorToolkit> remove(const std::string& key, int force);
  // One more use and the entry's object; nullptr without an entry.
  std::shared_ptr<QuorToolkit> Use(const std::string& key);
  // The entry's object, nothing counted; nullptr without an entry.
  std::shared_ptr<QuorToolkit> Get(const std::string& key) const;
  // Drops every entry; the registered objects are not told.
  void Clear();
  int Has(const std::string& key) const;
  // 1 when some entry holds this very object (identity, not equality).
  int Find(const QuorToolkit* object) const;
  // Moves the entry under key to newKey, replacing any entry there, and
  // returns its object; nullptr (nothing moved) without an entry under key.
  std::shared_ptr<QuorToolkit> Change(const std::string& key, const std::string& newKey);
  // When the keys differ and both have entries: the to-entry's Count grows by
  // the from-entry's, the from-entry is removed and the to-entry's object is
  // returned. Otherwise nullptr and nothing changes.
  std::shared_ptr<QuorToolkit> Transfer(const std::string& fromKey, const std::string& toKey);

  // The uses counted under key, 0 without an entry.
  std::int32_t CountOf(const std::string& key) const;

 private:
  std::map<std::string, QuorRefCounterItem> map_;
};

}  // namespace ornivel
