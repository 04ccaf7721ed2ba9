#include "toolkit/image/SharedImageChange.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ImageTestFiles.h"
#include "tests/support/TempDir.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/image/RefCounter.h"

namespace ornivel {
namespace {

using test::Argb;
using test::PixelAt;

// What one "Shared Image Toolkit Changed" fire carried.
struct Announcement {
  std::shared_ptr<QuorObject> object1;
  std::string string1, string2;
  std::int32_t int1 = 0, int2 = 0;
};

class Listener : public QuorObject {
 public:
  std::vector<Announcement> heard;
};

std::int32_t Hear(std::int32_t, const std::shared_ptr<QuorObject>& receiver, quorCallbackData* data) {
  static_cast<Listener&>(*receiver).heard.push_back(
      {data->object1, data->string1, data->string2, data->int1, data->int2});
  return 0;
}

class ChangeSharedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupImageToolKitModule();
    entry = AddCallbackFunction(SharedImageToolKitChangedId, Hear, listener);
    ASSERT_TRUE(entry);
  }
  void TearDown() override { entry->Free(); }

  // A 2 x 2 PNG of one colour.
  std::string Png(const std::string& name, std::uint32_t colour) {
    return dir.Write(name, test::EncodePng(*test::MakeImage(2, 2, [=](int, int) { return colour; })));
  }
  static std::int32_t Count(const std::string& path, int frame) {
    return SharedImageToolKits->CountOf(SharedImageToolKitKey(path, frame));
  }

  test::TempDir dir;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  std::shared_ptr<QuorCallbackFunctionCall> entry;
  const std::uint32_t red = Argb(255, 255, 0, 0);
  const std::uint32_t blue = Argb(255, 0, 0, 255);
};

TEST_F(ChangeSharedTest, NewKeyMovesTheEntryWithItsUsesAndReloads) {
  const std::string a = Png("a.png", red);
  const std::string b = Png("b.png", blue);
  const auto toolkit = LoadImageToolKit(a, 0, 1);
  ASSERT_TRUE(toolkit);
  LoadImageToolKit(a, 0, 1);  // a second holder
  const std::string storedPath = toolkit->path;

  EXPECT_EQ(ChangeSharedImageToolKit(toolkit, b, 0), toolkit);
  EXPECT_EQ(toolkit->sharedKey, SharedImageToolKitKey(b, 0));
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(a, 0)), 0);
  EXPECT_EQ(Count(b, 0), 2);
  EXPECT_EQ(GetSharedImageToolKit(b, 0), toolkit);
  EXPECT_EQ(PixelAt(*toolkit, 1, 1), blue);

  ASSERT_EQ(listener->heard.size(), 1u);
  const Announcement& heard = listener->heard[0];
  EXPECT_EQ(heard.object1, toolkit);
  EXPECT_EQ(heard.string1, storedPath);
  EXPECT_EQ(heard.string2, b);
  EXPECT_EQ(heard.int1, 0);
  EXPECT_EQ(heard.int2, 0);
  // The pooled record is reset once the listeners have run.
  EXPECT_EQ(GetCallbackData()->object1, nullptr);

  toolkit->Free(0);
  EXPECT_EQ(toolkit->isValid(), 1);
  toolkit->Free(0);
  EXPECT_EQ(toolkit->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(b, 0)), 0);
}

TEST_F(ChangeSharedTest, SameKeyOnlyReloadsAndAnnounces) {
  const std::string a = Png("a.png", red);
  const auto toolkit = LoadImageToolKit(a, 0, 1);
  ASSERT_TRUE(toolkit);
  Png("a.png", blue);
  EXPECT_EQ(ChangeSharedImageToolKit(toolkit, a, 0), toolkit);
  EXPECT_EQ(Count(a, 0), 1);
  EXPECT_EQ(PixelAt(*toolkit, 0, 0), blue);
  ASSERT_EQ(listener->heard.size(), 1u);
  EXPECT_EQ(listener->heard[0].object1, toolkit);
  EXPECT_EQ(listener->heard[0].string2, a);
  toolkit->Free(1);
}

// A toolkit moved onto a key that another toolkit holds, with its holders
// letting go afterwards through the object they held or the one returned.
struct MergeCase {
  const char* name;
  // Uses counted on the moving toolkit: on its entry, or on its own
  // refCount when it is unregistered.
  int movingUses;
  bool movingRegistered;
  // Uses counted on the entry that already holds the new key.
  int holderUses;
  // Its holders let go through the moving toolkit (else the returned one).
  bool throughOld;
};

class ChangeSharedMergeTest : public ChangeSharedTest,
                              public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ChangeSharedMergeTest, EveryHolderCountsOnceAndTheLastReleasesThePixels) {
  const MergeCase& c = GetParam();
  const std::string a = Png("a.png", red);
  const std::string b = Png("b.png", blue);
  const auto moving = LoadImageToolKit(a, 0, c.movingRegistered ? 1 : 0);
  ASSERT_TRUE(moving);
  for (int i = 1; i < c.movingUses; ++i) {
    if (c.movingRegistered) {
      LoadImageToolKit(a, 0, 1);
    } else {
      moving->Use();
    }
  }
  const auto holder = LoadImageToolKit(b, 0, 1);
  ASSERT_TRUE(holder);
  for (int i = 1; i < c.holderUses; ++i) LoadImageToolKit(b, 0, 1);
  // The file under the new key changes: the holder shows it once reloaded.
  const std::uint32_t green = Argb(255, 0, 255, 0);
  Png("b.png", green);
  listener->heard.clear();

  EXPECT_EQ(ChangeSharedImageToolKit(moving, b, 0), holder);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(a, 0)), 0);
  EXPECT_EQ(GetSharedImageToolKit(b, 0), holder);
  EXPECT_EQ(Count(b, 0), c.holderUses + c.movingUses);
  ASSERT_EQ(holder->isValid(), 1);
  EXPECT_EQ(PixelAt(*holder, 0, 0), green);
  // The merged toolkit holds no pixels of its own: none would be released.
  EXPECT_EQ(moving->isValid(), 0);
  ASSERT_EQ(listener->heard.size(), 1u);
  EXPECT_EQ(listener->heard[0].object1, holder);
  EXPECT_EQ(listener->heard[0].string1, moving->path);

  // A use taken through the merged toolkit counts on the holder's entry.
  moving->Use();
  EXPECT_EQ(Count(b, 0), c.holderUses + c.movingUses + 1);
  moving->Free(0);

  const auto& letGo = c.throughOld ? moving : holder;
  for (int i = 0; i < c.movingUses; ++i) letGo->Free(0);
  EXPECT_EQ(Count(b, 0), c.holderUses);
  for (int i = 1; i < c.holderUses; ++i) holder->Free(0);
  EXPECT_EQ(holder->isValid(), 1);
  holder->Free(0);
  EXPECT_EQ(holder->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(b, 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeSharedMergeTest,
    ::testing::Values(MergeCase{"OneUseLetGoThroughOld", 1, true, 1, true},
                      MergeCase{"OneUseLetGoThroughNew", 1, true, 1, false},
                      MergeCase{"TwoUsesLetGoThroughOld", 2, true, 1, true},
                      MergeCase{"TwoUsesLetGoThroughNew", 2, true, 1, false},
                      MergeCase{"OntoTwoUsesLetGoThroughOld", 1, true, 2, true},
                      MergeCase{"UnregisteredLetGoThroughOld", 1, false, 1, true},
                      MergeCase{"UnregisteredTwoUsesLetGoThroughOld", 2, false, 1, true},
                      MergeCase{"UnregisteredTwoUsesLetGoThroughNew", 2, false, 1, false}),
    test::CaseName<MergeCase>);

TEST_F(ChangeSharedTest, MergedToolkitStandsForTheToolkitItMergedInto) {
  const std::string a = Png("a.png", red);
  const std::string b = Png("b.png", blue);
  const std::string c = Png("c.png", Argb(255, 0, 255, 0));
  const auto moving = LoadImageToolKit(a, 0, 1);
  const auto holder = LoadImageToolKit(b, 0, 1);
  ASSERT_TRUE(moving && holder);
  ASSERT_EQ(ChangeSharedImageToolKit(moving, b, 0), holder);
  const std::string holderPath = holder->path;

  // Moving the merged toolkit on moves the toolkit that counts its uses.
  EXPECT_EQ(ChangeSharedImageToolKit(moving, c, 0), holder);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(b, 0)), 0);
  EXPECT_EQ(GetSharedImageToolKit(c, 0), holder);
  EXPECT_EQ(Count(c, 0), 2);
  EXPECT_EQ(PixelAt(*holder, 0, 0), Argb(255, 0, 255, 0));
  EXPECT_EQ(listener->heard.back().string1, holderPath);
  moving->Free(0);
  holder->Free(0);
  EXPECT_EQ(holder->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(c, 0)), 0);
}

// A chain of three: a toolkit moved onto a second one's key, then the
// second onto a third one's; the three holders let go in the order given,
// each dropping the object it held.
struct ChainCase {
  const char* name;
  std::array<int, 3> letGoOrder;  // 0 the first toolkit, 1 the second, 2 the third
};

class ChangeSharedChainTest : public ChangeSharedTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChangeSharedChainTest, EveryHolderCountsOnTheEndOfTheChain) {
  const std::string paths[] = {Png("a.png", red), Png("b.png", blue), Png("c.png", Argb(255, 0, 255, 0))};
  std::array<std::shared_ptr<QuorImageToolKit>, 3> held;
  for (int i = 0; i < 3; ++i) held[i] = LoadImageToolKit(paths[i], 0, 1);
  ASSERT_TRUE(held[0] && held[1] && held[2]);
  const std::shared_ptr<QuorImageToolKit> end = held[2];  // watched, not counted
  ASSERT_EQ(ChangeSharedImageToolKit(held[0], paths[1], 0), held[1]);
  ASSERT_EQ(ChangeSharedImageToolKit(held[1], paths[2], 0), end);
  EXPECT_EQ(Count(paths[2], 0), 3);
  listener->heard.clear();  // the announcements hold the toolkits they name

  int left = 3;
  for (const int i : GetParam().letGoOrder) {
    held[i]->Free(0);
    held[i].reset();
    --left;
    EXPECT_EQ(Count(paths[2], 0), left) << "after toolkit " << i;
    EXPECT_EQ(end->isValid(), left > 0 ? 1 : 0) << "after toolkit " << i;
  }
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(paths[2], 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeSharedChainTest,
                         ::testing::Values(ChainCase{"FirstMiddleEnd", {0, 1, 2}}, ChainCase{"FirstEndMiddle", {0, 2, 1}},
                                           ChainCase{"MiddleFirstEnd", {1, 0, 2}}, ChainCase{"MiddleEndFirst", {1, 2, 0}},
                                           ChainCase{"EndFirstMiddle", {2, 0, 1}}, ChainCase{"EndMiddleFirst", {2, 1, 0}}),
                         test::CaseName<ChainCase>);

TEST_F(ChangeSharedTest, ChangingTheChainsStartAfterTheMiddleLetGoMovesItsEndOnce) {
  const std::string a = Png("a.png", red);
  const std::string b = Png("b.png", blue);
  const std::string c = Png("c.png", Argb(255, 0, 255, 0));
  const std::string d = Png("d.png", red);
  auto first = LoadImageToolKit(a, 0, 1);
  auto middle = LoadImageToolKit(b, 0, 1);
  auto end = LoadImageToolKit(c, 0, 1);
  ASSERT_TRUE(first && middle && end);
  ASSERT_EQ(ChangeSharedImageToolKit(first, b, 0), middle);
  ASSERT_EQ(ChangeSharedImageToolKit(middle, c, 0), end);
  listener->heard.clear();  // the announcements hold the toolkits they name
  middle->Free(0);
  middle.reset();

  EXPECT_EQ(ChangeSharedImageToolKit(first, d, 0), end);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(c, 0)), 0);
  EXPECT_EQ(Count(d, 0), 2);
  first->Free(0);
  EXPECT_EQ(Count(d, 0), 1);
  EXPECT_EQ(end->isValid(), 1);
  end->Free(0);
  EXPECT_EQ(end->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(d, 0)), 0);
}

TEST_F(ChangeSharedTest, ChangesBackAndForthKeepEveryHoldersUse) {
  const std::string a = Png("a.png", red);
  const std::string b = Png("b.png", blue);
  const std::string c = Png("c.png", Argb(255, 0, 255, 0));
  const std::string d = Png("d.png", red);
  std::array<std::shared_ptr<QuorImageToolKit>, 4> held = {LoadImageToolKit(a, 0, 1), LoadImageToolKit(b, 0, 1),
                                                           LoadImageToolKit(c, 0, 1), LoadImageToolKit(d, 0, 1)};
  ASSERT_TRUE(held[0] && held[1] && held[2] && held[3]);
  // The first onto the second's key and back: the second's entry moves.
  ASSERT_EQ(ChangeSharedImageToolKit(held[0], b, 0), held[1]);
  ASSERT_EQ(ChangeSharedImageToolKit(held[0], a, 0), held[1]);
  EXPECT_EQ(Count(a, 0), 2);
  ASSERT_EQ(ChangeSharedImageToolKit(held[1], b, 0), held[1]);
  // The third onto it, then all three onto the third's old key.
  ASSERT_EQ(ChangeSharedImageToolKit(held[2], b, 0), held[1]);
  ASSERT_EQ(ChangeSharedImageToolKit(held[2], c, 0), held[1]);
  EXPECT_EQ(Count(c, 0), 3);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(a, 0)) + SharedImageToolKits->Has(SharedImageToolKitKey(b, 0)),
            0);
  // Then the toolkit they count on onto the fourth's key.
  const std::shared_ptr<QuorImageToolKit> end = held[3];  // watched, not counted
  ASSERT_EQ(ChangeSharedImageToolKit(held[0], d, 0), end);
  EXPECT_EQ(Count(d, 0), 4);
  listener->heard.clear();  // the announcements hold the toolkits they name

  // The one in the middle lets go first; the others still reach the end.
  int left = 4;
  for (const int i : {1, 2, 0, 3}) {
    held[i]->Free(0);
    held[i].reset();
    --left;
    EXPECT_EQ(Count(d, 0), left) << "after toolkit " << i;
    EXPECT_EQ(end->isValid(), left > 0 ? 1 : 0) << "after toolkit " << i;
  }
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(d, 0)), 0);
}

TEST_F(ChangeSharedTest, UnregisteredToolkitBringsTheUsesItCounts) {
  const std::string b = Png("b.png", blue);
  const auto toolkit = test::MakeImage(3, 3, [](int, int) { return 0u; });
  toolkit->Use();
  EXPECT_EQ(ChangeSharedImageToolKit(toolkit, b, 0), toolkit);
  EXPECT_EQ(Count(b, 0), 2);
  toolkit->Free(0);
  EXPECT_EQ(toolkit->isValid(), 1);
  toolkit->Free(0);
  EXPECT_EQ(toolkit->isValid(), 0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(b, 0)), 0);
}

TEST_F(ChangeSharedTest, UnregisteredToolkitIsRegisteredUnderTheNewKey) {
  const std::string b = Png("b.png", blue);
  const auto toolkit = test::MakeImage(3, 3, [](int, int) { return 0u; });
  EXPECT_EQ(ChangeSharedImageToolKit(toolkit, b, 0), toolkit);
  EXPECT_EQ(toolkit->shared, 1);
  EXPECT_EQ(GetSharedImageToolKit(b, 0), toolkit);
  EXPECT_EQ(Count(b, 0), 1);
  EXPECT_EQ(toolkit->Width(), 2);
  toolkit->Free(0);
  EXPECT_EQ(SharedImageToolKits->Has(SharedImageToolKitKey(b, 0)), 0);
}

TEST_F(ChangeSharedTest, FailedLoadStaysRegisteredWithoutImageAndIsAnnounced) {
  const std::string a = Png("a.png", red);
  const std::string missing = dir.File("missing.png");
  const auto toolkit = LoadImageToolKit(a, 0, 1);
  ASSERT_TRUE(toolkit);
  EXPECT_EQ(ChangeSharedImageToolKit(toolkit, missing, 3), toolkit);
  EXPECT_EQ(toolkit->isValid(), 0);
  EXPECT_EQ(toolkit->Frame, 3);
  EXPECT_EQ(GetSharedImageToolKit(missing, 3), toolkit);
  ASSERT_EQ(listener->heard.size(), 1u);
  EXPECT_EQ(listener->heard[0].int1, 0);
  EXPECT_EQ(listener->heard[0].int2, 3);
  toolkit->Free(1);

  EXPECT_EQ(ChangeSharedImageToolKit(nullptr, a, 0), nullptr);
  EXPECT_EQ(listener->heard.size(), 1u);
}

}  // namespace
}  // namespace ornivel
