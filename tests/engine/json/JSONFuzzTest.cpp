// Fixed-seed random and mutated texts fed to the reader and the document:
// nothing may crash, read out of bounds or loop, and whatever is read must
// be written as text that reads back, its writing settled after one round.
#include <gtest/gtest.h>

#include <random>

#include "engine/json/JSON.h"
#include "engine/json/JSONParser.h"

namespace ornivel {
namespace {

const char* const kSeeds[] = {
    "{\r\n  name: 'hero',\r\n  \"frames\": [ 1, 2.5, '3', true, , {}, [] ],\r\n  size: { w: 64, h: 32 },\r\n}",
    "[{\"file\": \"atlas_0.png\", \"items\": {\"a\": {\"x\": 6, \"y\": 6, \"width\": 10, \"height\": 10}}}]",
    "[\n\t{ \"k\": [\n\t\t\t\"v\\\"\\\\\\t\",\n\t\t\tnull\n\t\t] },\n\ttrue\n]",
    "{,,a:1 ,, 'b':\"x\\'y\",c:[[[[]]]],d:{e:{f:false}}}",
    "[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]",
};

// Bytes that steer the reader into its branches, plus every other byte now
// and then.
char RandomByte(std::mt19937& random) {
  static const char kAlphabet[] = "{}[],:'\"\\ \t\r\nabcdeflnrstuAZ_-0123456789.";
  std::uniform_int_distribution<int> pick(0, 9);
  if (pick(random) == 0) return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
  return kAlphabet[std::uniform_int_distribution<std::size_t>(0, sizeof kAlphabet - 2)(random)];
}

std::string RandomText(std::mt19937& random) {
  std::string text(std::uniform_int_distribution<std::size_t>(0, 120)(random), '\0');
  for (char& c : text) c = RandomByte(random);
  return text;
}

std::string Mutated(std::mt19937& random) {
  std::string text = kSeeds[std::uniform_int_distribution<std::size_t>(0, std::size(kSeeds) - 1)(random)];
  const int edits = std::uniform_int_distribution<int>(1, 8)(random);
  for (int i = 0; i < edits; ++i) {
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
      case 0: text.insert(at, 1, RandomByte(random)); break;
      case 1: if (at < text.size()) text.erase(at, 1); break;
      case 2: if (at < text.size()) text[at] = RandomByte(random); break;
      case 3: text.insert(at, text.substr(at, std::uniform_int_distribution<std::size_t>(0, 40)(random))); break;
      default: text.resize(at);
    }
  }
  return text;
}

std::string RandomPath(std::mt19937& random) {
  static const char* const kSteps[] = {"0", "1", "2", "a", "b", "", "root", "x", "99999999999999999999", "40"};
  std::string path;
  const int steps = std::uniform_int_distribution<int>(1, 4)(random);
  for (int i = 0; i < steps; ++i) {
    if (i > 0) path += '.';
    path += kSteps[std::uniform_int_distribution<std::size_t>(0, std::size(kSteps) - 1)(random)];
  }
  return path;
}

// Whatever the reader accepts is written as text it reads again, and from
// the second writing on the text no longer changes. The first writing may
// differ from the second, for values the reader never builds from written
// text: an array holding slots that are all empty ("[,]" is written "[  ]",
// which reads as the array without slots, "[]"); a string or key with a
// control byte (written as a \u00 escape, which the reader keeps as six
// characters); a fraction that six decimals round to a whole number ("2.0"
// reads as 2, written "2"); and two keys that the writer's replacement of
// malformed UTF-8 turns into one.
void CheckReadsBack(const TJSONValuePtr& value, const std::string& input) {
  const std::string first = value->ToSource(0);
  TJSONValuePtr reread = TJSONParser(first).Parse();
  ASSERT_NE(reread, nullptr) << "input: " << input << "\nwritten: " << first;
  const std::string second = reread->ToSource(0);
  TJSONValuePtr rereadAgain = TJSONParser(second).Parse();
  ASSERT_NE(rereadAgain, nullptr) << "input: " << input << "\nwritten again: " << second;
  EXPECT_EQ(rereadAgain->ToSource(0), second) << "input: " << input << "\nwritten first: " << first;
  // The one-line form has no fixed shape; it is built for the memory checks.
  (void)value->ToString();
}

TEST(JSONFuzz, RandomAndMutatedTextsNeverBreakTheReader) {
  std::mt19937 random(20240611);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string input = round % 2 == 0 ? RandomText(random) : Mutated(random);
    TJSONParser parser(input);
    TJSONValuePtr value = parser.Parse();
    ASSERT_LE(parser.Index, input.size()) << input;
    if (!value) continue;
    ++accepted;
    CheckReadsBack(value, input);

    TJSON document = TJSON::Create(value);
    // Drawn one after the other: the order in which a call's arguments are
    // evaluated differs between compilers, and so would the inputs.
    const std::string path = RandomPath(random);
    const std::string text = RandomText(random);
    document.SetValue(path, std::string_view(text));
    document.Lookup(RandomPath(random));
    document.GetArrayInt(RandomPath(random));
    document.GetArrayString(RandomPath(random));
    CheckReadsBack(document.Root, input);
  }
  // Both kinds of input must reach the accepting paths, or the test says
  // nothing about them.
  EXPECT_GT(accepted, 2000);
}

TEST(JSONFuzz, DeepUnclosedNestingIsRefused) {
  std::mt19937 random(7);
  const char* const kOpeners[] = {"[", "{a:", "['x',", "{'k':["};
  for (int round = 0; round < 40; ++round) {
    std::string input;
    const int depth = std::uniform_int_distribution<int>(100, 3000)(random);
    for (int i = 0; i < depth; ++i) input += kOpeners[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
    TJSONParser parser(input);
    EXPECT_EQ(parser.Parse(), nullptr);
    EXPECT_LE(parser.Index, input.size());
  }
}

}  // namespace
}  // namespace ornivel
