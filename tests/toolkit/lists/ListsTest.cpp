/*
 * Tests list helpers that insert beside a link or move one within a std::list, and string-array
 * helpers that search and filter a vector of strings. Insertion finds the first element equal to a
 * given value and returns the new link, or end() with the list unchanged when nothing matches.
 * Each move returns the moved link, or end() when given end().
 */
#include "toolkit/lists/Lists.h"
#include "toolkit/lists/StringArrays.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace ornivel {
namespace {

using Texts = std::list<std::string>;

// Both inserts go next to the first "a", not the last one.
TEST(ListsTest, InsertNextToTheFirstLinkHoldingAValue) {
  Texts list = {"a", "b", "a"};
  auto link = ListInsertBefore(list, std::string("x"), std::string("a"));
  ASSERT_NE(link, list.end());
  EXPECT_EQ(*link, "x");
  EXPECT_EQ(list, (Texts{"x", "a", "b", "a"}));
  link = ListInsertAfter(list, std::string("y"), std::string("a"));
  ASSERT_NE(link, list.end());
  EXPECT_EQ(list, (Texts{"x", "a", "y", "b", "a"}));
  EXPECT_EQ(ListInsertBefore(list, std::string("z"), std::string("missing")), list.end());
  EXPECT_EQ(ListInsertAfter(list, std::string("z"), std::string("missing")), list.end());
  EXPECT_EQ(list.size(), 5u);
}

// shared_ptr compares by the pointer it holds, so twin, though equal in value, matches no link.
TEST(ListsTest, ObjectsAreFoundByIdentity) {
  auto first = std::make_shared<int>(1);
  auto twin = std::make_shared<int>(1);
  std::list<std::shared_ptr<int>> list = {first};
  EXPECT_EQ(ListInsertAfter(list, std::make_shared<int>(2), twin), list.end());
  EXPECT_NE(ListInsertAfter(list, std::make_shared<int>(2), first), list.end());
  EXPECT_EQ(list.size(), 2u);
}

TEST(ListsTest, MovesRelinkTheElementOrLeaveTheListAsItIs) {
  using Move = Texts::iterator (*)(Texts&, Texts::iterator);
  const struct {
    const char* name;
    Move move;
    const char* moved;
    Texts expected;
  } cases[] = {
      {"to first", &ListMoveToFirst<std::string>, "c", {"c", "a", "b", "d"}},
      {"first to first", &ListMoveToFirst<std::string>, "a", {"a", "b", "c", "d"}},
      {"to last", &ListMoveToLast<std::string>, "b", {"a", "c", "d", "b"}},
      {"last to last", &ListMoveToLast<std::string>, "d", {"a", "b", "c", "d"}},
      {"up", &ListMoveUp<std::string>, "c", {"a", "c", "b", "d"}},
      {"first up", &ListMoveUp<std::string>, "a", {"a", "b", "c", "d"}},
      {"down", &ListMoveDown<std::string>, "b", {"a", "c", "b", "d"}},
      {"next to last down", &ListMoveDown<std::string>, "c", {"a", "b", "d", "c"}},
      {"last down", &ListMoveDown<std::string>, "d", {"a", "b", "c", "d"}},
  };
  // Moving an element that is already at the end it moves toward leaves the order unchanged, but
  // still returns its link.
  for (const auto& c : cases) {
    Texts list = {"a", "b", "c", "d"};
    const auto link = std::find(list.begin(), list.end(), c.moved);
    const auto result = c.move(list, link);
    EXPECT_EQ(list, c.expected) << c.name;
    ASSERT_NE(result, list.end()) << c.name;
    EXPECT_EQ(*result, c.moved) << c.name;
    // end() is refused without touching the list.
    EXPECT_EQ(c.move(list, list.end()), list.end()) << c.name;
  }
}

TEST(StringArraysTest, ContainsIndexOfAndRemoveEmpty) {
  const std::vector<std::string> array = {"a", "", "B", "a"};
  // Matching is case sensitive ("b" misses "B"), the empty string counts as an element, and
  // IndexOf gives the first match, 0 rather than 3.
  EXPECT_EQ(StringArrayContains(array, "a"), 1);
  EXPECT_EQ(StringArrayContains(array, "b"), 0);
  EXPECT_EQ(StringArrayContains(array, ""), 1);
  EXPECT_EQ(StringArrayIndexOf(array, "a"), 0);
  EXPECT_EQ(StringArrayIndexOf(array, "B"), 2);
  EXPECT_EQ(StringArrayIndexOf(array, "b"), -1);
  EXPECT_EQ(StringArrayIndexOf({}, "a"), -1);
  // RemoveEmpty keeps order and duplicates and returns a new array, leaving the const input as it
  // was.
  EXPECT_EQ(StringArrayRemoveEmpty(array), (std::vector<std::string>{"a", "B", "a"}));
  EXPECT_TRUE(StringArrayRemoveEmpty({"", "", ""}).empty());
  EXPECT_TRUE(StringArrayRemoveEmpty({}).empty());
}

}  // namespace
}  // namespace ornivel
