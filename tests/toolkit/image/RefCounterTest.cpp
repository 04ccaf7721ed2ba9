/*
 * Tests a registry that keeps one object per string key together with a use count, and how a
 * toolkit counts its own uses. An unregistered toolkit counts on its own refCount. Once
 * RegisterSharedToolkit has placed it under a key, its Use and Free count on that registry entry
 * instead. Free(0) takes one use and calls OnFree when the last use goes, while Free(1) releases
 * whatever the count.
 */
#include "toolkit/image/RefCounter.h"

#include <gtest/gtest.h>

#include "toolkit/image/Toolkit.h"

namespace ornivel {
namespace {

// A toolkit that counts how often its pixels were released.
class CountingToolkit : public QuorToolkit {
 public:
  // Counts OnFree calls so each test can see exactly when the pixels would be released.
  void OnFree() override { ++freed; }
  int freed = 0;
};

class RefCounterTest : public ::testing::Test {
 protected:
  std::shared_ptr<CountingToolkit> a = std::make_shared<CountingToolkit>();
  std::shared_ptr<CountingToolkit> b = std::make_shared<CountingToolkit>();
  QuorRefCounter registry;
};

TEST_F(RefCounterTest, AddCountsUsesAndKeepsFirstObject) {
  registry.add("k", a);
  // A second add under an existing key raises the count to 2 but keeps a as the object, so b is
  // never registered and Find gives 0 for it.
  registry.add("k", b);
  EXPECT_EQ(registry.Get("k"), a);
  EXPECT_EQ(registry.CountOf("k"), 2);
  EXPECT_EQ(registry.Find(a.get()), 1);
  EXPECT_EQ(registry.Find(b.get()), 0);

  // An unforced remove takes one use. Going from 2 to 1 returns nullptr, going from 1 to 0 returns
  // the object and drops the key, and a later call on the gone key gives nullptr.
  EXPECT_EQ(registry.remove("k", 0), nullptr);
  EXPECT_EQ(registry.CountOf("k"), 1);
  EXPECT_EQ(registry.remove("k", 0), a);
  EXPECT_EQ(registry.Has("k"), 0);
  EXPECT_EQ(registry.remove("k", 0), nullptr);
}

TEST_F(RefCounterTest, ForcedRemoveTakesEntryWhateverItsCount) {
  registry.add("k", a);
  registry.Use("k");
  registry.Use("k");
  // Flag 1 takes the entry even though its count is 3.
  EXPECT_EQ(registry.remove("k", 1), a);
  EXPECT_EQ(registry.Has("k"), 0);
}

TEST_F(RefCounterTest, UseAndGetOnMissingKey) {
  EXPECT_EQ(registry.Use("none"), nullptr);
  EXPECT_EQ(registry.Get("none"), nullptr);
  registry.add("k", a);
  // Use adds one (1 to 2) and returns the object, whereas Get returns it without counting.
  EXPECT_EQ(registry.Use("k"), a);
  EXPECT_EQ(registry.CountOf("k"), 2);
  EXPECT_EQ(registry.Get("k"), a);
  EXPECT_EQ(registry.CountOf("k"), 2);
}

TEST_F(RefCounterTest, TransferAddsCountsAndRemovesSource) {
  registry.add("k1", a);
  registry.add("k1", a);
  registry.add("k2", b);
  registry.add("k2", b);
  registry.add("k2", b);
  // Counts 2 and 3 merge to 5 under k2, which keeps b, and Transfer returns the target's object.
  EXPECT_EQ(registry.Transfer("k1", "k2"), b);
  EXPECT_EQ(registry.CountOf("k2"), 5);
  EXPECT_EQ(registry.Has("k1"), 0);

  // A key onto itself, or a missing source or target, gives nullptr and leaves the count at 5.
  EXPECT_EQ(registry.Transfer("k2", "k2"), nullptr);
  EXPECT_EQ(registry.CountOf("k2"), 5);
  EXPECT_EQ(registry.Transfer("k2", "missing"), nullptr);
  EXPECT_EQ(registry.Transfer("missing", "k2"), nullptr);
  EXPECT_EQ(registry.CountOf("k2"), 5);
}

TEST_F(RefCounterTest, ChangeMovesEntryReplacingTarget) {
  registry.add("k1", a);
  registry.add("k1", a);
  registry.add("k2", b);
  // The count of 2 and object a move onto k2, replacing b's entry of 1 rather than adding to it.
  EXPECT_EQ(registry.Change("k1", "k2"), a);
  EXPECT_EQ(registry.Get("k2"), a);
  EXPECT_EQ(registry.CountOf("k2"), 2);
  EXPECT_EQ(registry.Has("k1"), 0);

  EXPECT_EQ(registry.Change("k2", "k2"), a);
  EXPECT_EQ(registry.CountOf("k2"), 2);
  EXPECT_EQ(registry.Change("missing", "k3"), nullptr);
  EXPECT_EQ(registry.Has("k3"), 0);
}

TEST_F(RefCounterTest, ClearDropsEntriesWithoutTellingObjects) {
  registry.add("k1", a);
  registry.add("k2", b);
  registry.Clear();
  EXPECT_EQ(registry.Has("k1"), 0);
  EXPECT_EQ(registry.Has("k2"), 0);
  // Clear drops entries without calling any OnFree.
  EXPECT_EQ(a->freed + b->freed, 0);
}

TEST(ToolkitTest, UnsharedCountsItsOwnUses) {
  CountingToolkit toolkit;
  toolkit.Use();
  toolkit.Free(0);
  EXPECT_EQ(toolkit.freed, 0);
  // Unshared, refCount starts at 1. Use makes it 2, the first Free(0) brings it to 1, and the
  // second brings it to 0 and calls OnFree.
  EXPECT_EQ(toolkit.refCount, 1);
  toolkit.Free(0);
  EXPECT_EQ(toolkit.freed, 1);
  EXPECT_EQ(toolkit.refCount, 0);

  CountingToolkit forced;
  forced.Use();
  forced.Use();
  forced.Free(1);
  EXPECT_EQ(forced.freed, 1);
  EXPECT_EQ(forced.refCount, 0);
}

TEST(ToolkitTest, SharedCountsOnItsRegistryEntry) {
  auto registry = std::make_shared<QuorRefCounter>();
  auto toolkit = std::make_shared<CountingToolkit>();
  RegisterSharedToolkit(toolkit, registry, "[a.png][0]");

  toolkit->Use();
  // Once registered, Use counts on the entry (1 to 2), not on refCount.
  EXPECT_EQ(registry->CountOf("[a.png][0]"), 2);
  toolkit->Free(0);
  EXPECT_EQ(toolkit->freed, 0);
  toolkit->Free(0);
  EXPECT_EQ(toolkit->freed, 1);
  EXPECT_EQ(registry->Has("[a.png][0]"), 0);

  // With its entry gone, further calls find nothing and do nothing.
  toolkit->Free(1);
  toolkit->Use();
  EXPECT_EQ(toolkit->freed, 1);
  EXPECT_EQ(registry->Has("[a.png][0]"), 0);
}

TEST(ToolkitTest, StaleHolderLeavesNewEntryUnderSameKeyAlone) {
  auto registry = std::make_shared<QuorRefCounter>();
  auto old = std::make_shared<CountingToolkit>();
  RegisterSharedToolkit(old, registry, "k");
  // The forced Free drops old's entry, so fresh can take the same key, and old's later Use and
  // Free must leave fresh's count of 1 alone.
  old->Free(1);

  auto fresh = std::make_shared<CountingToolkit>();
  registry->add("k", fresh);
  old->Use();
  old->Free(0);
  EXPECT_EQ(registry->Get("k"), fresh);
  EXPECT_EQ(registry->CountOf("k"), 1);
  EXPECT_EQ(fresh->freed, 0);
}

TEST(ToolkitTest, FreeOfToolkitHeldOnlyByRegistryIsSafe) {
  // A toolkit whose release is counted outside it, since it goes with the
  // registry's reference.
  class Watched : public QuorToolkit {
   public:
    explicit Watched(int& freed) : freed_(freed) {}
    void OnFree() override { ++freed_; }

   private:
    int& freed_;
  };
  int freed = 0;
  auto registry = std::make_shared<QuorRefCounter>();
  std::weak_ptr<QuorToolkit> watch;
  QuorToolkit* raw = nullptr;
  {
    auto toolkit = std::make_shared<Watched>(freed);
    RegisterSharedToolkit(toolkit, registry, "k");
    watch = toolkit;
    // After this scope, raw is the only handle left outside the registry, which holds the sole
    // shared_ptr.
    raw = toolkit.get();
  }
  // Only the registry holds it: removing the entry inside Free must keep it
  // alive until OnFree has run.
  raw->Free(0);
  EXPECT_EQ(freed, 1);
  // Expiry shows the registry held the last reference, so this one Free both ran OnFree and
  // destroyed the toolkit.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(registry->Has("k"), 0);
}

}  // namespace
}  // namespace ornivel
