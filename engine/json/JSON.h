// A JSON document: one root value read from text or a stream, written back as
// TAB-indented JSON text, and reached by dotted paths ("0.items.walk.x") with
// typed getters and a setter. Values are in JSONValue.h, reading in
// JSONParser.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JSONValue.h"
#include "platform/stream/Stream.h"

namespace ornivel {

class TJSON {
 public:
  TJSON() = default;

  // A new document on which Read (source) has run.
  static TJSON Create(const TJSONValuePtr& source);
  static TJSON Create(platform::Stream& source);
  static TJSON Create(std::string_view source);

  // Root becomes jsonNull(), then the source's value: a value itself (none
  // for an empty pointer), the first value of a stream's text (its lines read
  // to the end, each followed by LF; the stream stays open), or the first
  // value of a non-empty text. Returns the new Root, or none when there was
  // no value (Root then stays jsonNull()). Text after the first value is not
  // looked at.
  TJSONValuePtr Read(const TJSONValuePtr& source);
  TJSONValuePtr Read(platform::Stream& source);
  TJSONValuePtr Read(std::string_view source);

  // Root's ToSource at level 0, no line end after it. To a stream (left open):
  // 1 when every byte was written. To a file path: written to a temporary
  // file in the same folder and renamed into place, so a failed write keeps
  // any old file whole; 1 on success, 0 on failure or for an empty path.
  int Write(platform::Stream& destination) const;
  int Write(const std::string& path) const;

  // A value unchanged (jsonNull() for an empty pointer); a non-empty text
  // parsed as JSON, jsonNull() when it holds no value; an empty text
  // jsonNull().
  static TJSONValuePtr ParseString(const TJSONValuePtr& source);
  static TJSONValuePtr ParseString(std::string_view source);

  // The value at a dotted path; none as soon as a step finds nothing. An
  // empty path, or "root" in any case, gives Root. Each step asks the value
  // reached so far: an object its member (any text), an array its slot at an
  // all-digit step (an empty step is slot 0), a string, number, boolean or
  // null answers with itself.
  TJSONValuePtr Lookup(std::string_view path);

  // Stores ParseString (source) where the path leads: the steps are followed
  // from Root until the path is used up or a step finds nothing, and the
  // value goes into the container of the last step taken, under that step:
  // by slot index into an array when the step is all digits (growing it as
  // TJSONArray::SetByIndex allows), by name into an object when it is not.
  // Otherwise nothing is stored. The steps after the first missing one are
  // dropped ("a.b.c" with no member b in a stores member b of a).
  void SetValue(std::string_view path, const TJSONValuePtr& source);
  void SetValue(std::string_view path, std::string_view source);

  // Lookup, with jsonNull() for none.
  TJSONValuePtr GetValue(std::string_view path);
  // The number, string text or boolean flag found at the path; 0, "" and 0
  // when the path finds nothing or a value of another kind.
  double GetNumber(std::string_view path);
  std::string GetString(std::string_view path);
  int GetBoolean(std::string_view path);
  // The object or array found at the path, else none.
  std::shared_ptr<TJSONObject> GetObject(std::string_view path);
  std::shared_ptr<TJSONArray> GetArray(std::string_view path);
  // One element per slot of the array at the path (empty without one): a
  // number truncated toward zero and clamped to the 32-bit range (NaN gives
  // 0), a string read by platform::TextToInt, a boolean's flag; 0 for
  // anything else and for an empty slot.
  std::vector<std::int32_t> GetArrayInt(std::string_view path);
  // The same with a number's value and a string read by
  // platform::TextToDouble.
  std::vector<double> GetArrayDouble(std::string_view path);
  // A string, number, boolean or null as its ToString, an object as "{}",
  // an array as "[]", an empty slot as "".
  std::vector<std::string> GetArrayString(std::string_view path);

  std::string ToString() const { return Root->ToString(); }
  std::string ToSource(int level) const { return Root->ToSource(level); }

  // The document's value; never empty.
  TJSONValuePtr Root = jsonNull();
  // Reused for every step of a path: its Value is the step's text.
  TJSONKey LookupKey;

 private:
  // Root becomes the first value of the text (jsonNull() when it has none);
  // returns that value or none.
  TJSONValuePtr ReadText(std::string_view text);
};

}  // namespace ornivel
