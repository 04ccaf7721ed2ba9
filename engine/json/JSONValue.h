// The JSON value model: objects, arrays, strings, numbers, booleans and null
// under one base, TJSONValue, plus the member key TJSONKey and the one shared
// null value. Each value writes itself as TAB-indented JSON text (ToSource) and
// as a one-line form for inspection (ToString). Reading text is in
// JSONParser.h, documents and dotted paths in JSON.h, number and string text in
// JSONText.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ornivel {

class TJSONValue;
class TJSONKey;

// Values are shared: a container holds its members through these pointers,
// and an empty pointer stands for "none" (or, in an array, an empty slot).
using TJSONValuePtr = std::shared_ptr<TJSONValue>;

// The one null value of the program. Created on first use (a function-local
// static, so it exists before any value is built and lives until the program
// ends); every "null" read and every slot filled by array growth is this
// instance.
const TJSONValuePtr& jsonNull();

// The base of all values. Every value lives in a std::shared_ptr (the
// Create functions and std::make_shared give one); LookupValue answers the
// value itself through it.
class TJSONValue : public std::enable_shared_from_this<TJSONValue> {
 public:
  // The codes of Class.
  static constexpr std::int32_t kNull = 1;
  static constexpr std::int32_t kObject = 2;
  static constexpr std::int32_t kArray = 3;
  static constexpr std::int32_t kString = 4;
  static constexpr std::int32_t kNumber = 5;
  static constexpr std::int32_t kBoolean = 6;

  virtual ~TJSONValue() = default;
  TJSONValue(const TJSONValue&) = delete;
  TJSONValue& operator=(const TJSONValue&) = delete;

  // The slot's content of an array; none for every other value.
  virtual TJSONValuePtr GetByIndex(std::int64_t index) const;
  // The member of that name of an object (either key form); none otherwise.
  virtual TJSONValuePtr GetByName(std::string_view name) const;
  // Stores into an array; every other value ignores it.
  virtual void SetByIndex(std::int64_t index, TJSONValuePtr value);
  // Stores a member of an object; every other value ignores it.
  virtual void SetByName(const TJSONKey& key, TJSONValuePtr value);
  virtual void SetByName(std::string_view key, TJSONValuePtr value);
  // One step of a dotted path. Here: the value itself, so a path that
  // reaches a string, number, boolean or null keeps yielding that value.
  virtual TJSONValuePtr LookupValue(const TJSONKey& key);
  virtual TJSONValuePtr LookupValue(std::string_view key);

  // The JSON text of the value written at nesting depth level (0 for the
  // outermost value): lines end with LF alone, nested lines are indented by
  // TABs, no line end after the value.
  virtual std::string ToSource(int level) const = 0;
  // A one-line form for inspection (not always JSON: a string gives its bare
  // text).
  virtual std::string ToString() const = 0;

  const std::int32_t Class;

 protected:
  explicit TJSONValue(std::int32_t classCode) : Class(classCode) {}
};

// A member key read from quoted text. Not a value: objects copy its text and
// remember that the key was quoted (ToString shows it between quotes).
class TJSONKey {
 public:
  TJSONKey() = default;
  explicit TJSONKey(std::string value) : Value(std::move(value)) {}

  // The text between double quotes, unescaped.
  std::string ToString() const;
  // -1, 0 or 1 as this text sorts before, equal to or after the other key's.
  int Compare(const TJSONKey& other) const;
  // The same against a plain text; 1 (greater) for the empty text.
  int Compare(std::string_view other) const;

  std::string Value;
};

class TJSONNull : public TJSONValue {
 public:
  TJSONNull() : TJSONValue(kNull) {}
  std::string ToSource(int level) const override;
  std::string ToString() const override;
};

// Members in insertion order. A key is a TJSONKey or a plain text; two keys
// of equal text name the same member whichever form each has.
class TJSONObject : public TJSONValue {
 public:
  struct Member {
    std::string name;
    // 1 when the member was set with a TJSONKey, 0 for a plain text key.
    int quotedKey = 0;
    TJSONValuePtr value;
  };

  TJSONObject() : TJSONValue(kObject) {}

  // A TJSONKey of any text (the empty one included) sets a member; a new key
  // is appended, a present one gets the value in place and keeps its place
  // and its key form. A member always has a value: none is ignored.
  void SetByName(const TJSONKey& key, TJSONValuePtr value) override;
  // The same for a plain text key; an empty text is no key and is ignored.
  void SetByName(std::string_view key, TJSONValuePtr value) override;
  TJSONValuePtr GetByName(std::string_view name) const override;
  // A TJSONKey is looked up by its text; a plain text that is empty or all
  // digits gives none, any other by its text.
  TJSONValuePtr LookupValue(const TJSONKey& key) override;
  TJSONValuePtr LookupValue(std::string_view key) override;

  std::string ToSource(int level) const override;
  std::string ToString() const override;

  // The members for lookup: text to position in List.
  const std::map<std::string, std::size_t, std::less<>>& Items() const { return items_; }
  // The members in insertion order (the order of writing).
  const std::vector<Member>& List() const { return list_; }

 private:
  void Set(std::string_view name, int quotedKey, TJSONValuePtr value);

  std::map<std::string, std::size_t, std::less<>> items_;
  std::vector<Member> list_;
};

// Slots in index order, each a value or empty (nullptr). Empty slots are left
// out when written.
class TJSONArray : public TJSONValue {
 public:
  // Growth by SetByIndex stops here: an index above it changes nothing, so a
  // stray index never asks for billions of slots.
  static constexpr std::int64_t kMaxGrowIndex = (1 << 20) - 1;

  TJSONArray() : TJSONValue(kArray) {}

  // A new array of count empty slots (no slots for a count of 0 or less).
  static std::shared_ptr<TJSONArray> Create(std::int64_t count);

  // The slot's content (possibly empty) for 0 <= index < length, else none.
  TJSONValuePtr GetByIndex(std::int64_t index) const override;
  // Inside the array the slot takes the value. At or beyond the end, with
  // AutoGrow 1 and index <= kMaxGrowIndex, the array grows to index + 1 slots,
  // the new ones holding jsonNull(), then the slot takes the value. A negative
  // index, or one beyond the end that may not grow, changes nothing.
  void SetByIndex(std::int64_t index, TJSONValuePtr value) override;
  // An all-digit key's text read as a decimal index; a TJSONKey with empty
  // text reads as index 0, an empty plain text gives none, as does any text
  // with another character.
  TJSONValuePtr LookupValue(const TJSONKey& key) override;
  TJSONValuePtr LookupValue(std::string_view key) override;

  std::string ToSource(int level) const override;
  std::string ToString() const override;

  std::vector<TJSONValuePtr> Items;
  int AutoGrow = 1;

 private:
  TJSONValuePtr SlotAt(std::string_view digits) const;
};

class TJSONString : public TJSONValue {
 public:
  TJSONString() : TJSONValue(kString) {}
  static std::shared_ptr<TJSONString> Create(std::string value);
  // The escaped text between double quotes.
  std::string ToSource(int level) const override;
  // The bare text.
  std::string ToString() const override;

  std::string Value;
};

class TJSONNumber : public TJSONValue {
 public:
  TJSONNumber() : TJSONValue(kNumber) {}
  static std::shared_ptr<TJSONNumber> Create(double value);
  // NumberToString of the value.
  std::string ToSource(int level) const override;
  std::string ToString() const override;

  double Value = 0;
};

class TJSONBoolean : public TJSONValue {
 public:
  TJSONBoolean() : TJSONValue(kBoolean) {}
  // flag: 0 for false, anything else for true.
  static std::shared_ptr<TJSONBoolean> Create(int flag);
  std::string ToSource(int level) const override;
  std::string ToString() const override;

  int Value = 0;
};

}  // namespace ornivel
