// QuorRegistryKey over a settings store in a temporary folder.
#include "toolkit/registry/RegistryKey.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/filesystem/FileSystem.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/StoreFolderFixture.h"

namespace ornivel {
namespace {

// gtest takes ownership of the environment. The pointer is kept only so the registration runs
// during static initialization, before any test starts.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::StoreFolderEnvironment);

// The first segment names the root. The tests below write the settings under this key.
constexpr const char* kSettingsPath = "HKEY_CURRENT_USER\\Software\\quor\\ornivel";

using RegistryKeyTest = test::StoreFolderFixture;

TEST(RegistryKeyClassTest, ExtractSegmentsDropsEmptySegments) {
  struct Case {
    const char* path;
    std::vector<std::string> segments;
  };
  // Both backslash and slash separate segments. Empty segments from leading, trailing or doubled
  // separators are dropped, so "\\/a\\/\\b//" gives only a and b, and a path of separators alone
  // gives an empty list.
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\quor\\ornivel", {"HKEY_CURRENT_USER", "Software", "quor", "ornivel"}},
      {"HKEY_CURRENT_USER/Software//quor/ornivel/", {"HKEY_CURRENT_USER", "Software", "quor", "ornivel"}},
      {"\\/a\\/\\b//", {"a", "b"}},
      {"", {}},
      {"//\\", {}},
      {"one", {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(QuorRegistryKey::ExtractSegments(c.path), c.segments) << c.path;
}

TEST(RegistryKeyClassTest, PredefinedKeyMatchesExactly) {
  struct Case {
    const char* name;
    std::uint32_t root;
  };
  // Only the exact uppercase name of a root matches. A lowercase spelling, a trailing space, a
  // short form or an empty name gives 0, which stands for no root.
  const Case cases[] = {
      {"HKEY_CLASSES_ROOT", 0x80000000u}, {"HKEY_CURRENT_USER", 0x80000001u},
      {"HKEY_LOCAL_MACHINE", 0x80000002u}, {"HKEY_USERS", 0x80000003u},
      {"hkey_current_user", 0},         {"HKEY_CURRENT_USER ", 0},
      {"HKCU", 0},                      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QuorRegistryKey::PredefinedKey(c.name), c.root) << c.name;
}

TEST_F(RegistryKeyTest, CreateRegistryKeyTakesTheRootFromTheFirstSegment) {
  struct Case {
    const char* fullPath;
    bool made;
    std::uint32_t root;
    const char* path;
  };
  // A key needs a known root first and at least one segment after it, and the rest is rejoined
  // with single backslashes. For example "HKEY_CURRENT_USER/Software//quor/ornivel/" becomes root
  // HKEY_CURRENT_USER with path "Software\\quor\\ornivel". A root alone, a root with only a
  // separator after it, a lowercase root, or no root at all gives nullptr.
  const Case cases[] = {
      {kSettingsPath, true, platform::kHkeyCurrentUser, "Software\\quor\\ornivel"},
      {"HKEY_CURRENT_USER/Software//quor/ornivel/", true, platform::kHkeyCurrentUser, "Software\\quor\\ornivel"},
      {"HKEY_CURRENT_USER\\Software", true, platform::kHkeyCurrentUser, "Software"},
      {"HKEY_USERS\\x\\y", true, platform::kHkeyUsers, "x\\y"},
      {"HKEY_CURRENT_USER", false, 0, ""},
      {"HKEY_CURRENT_USER\\", false, 0, ""},
      {"hkey_current_user\\Software", false, 0, ""},
      {"Software\\quor", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QuorRegistryKey> key = CreateRegistryKey(c.fullPath);
    ASSERT_EQ(key != nullptr, c.made) << c.fullPath;
    if (!key) continue;
    EXPECT_EQ(key->root, c.root) << c.fullPath;
    EXPECT_EQ(key->path, c.path) << c.fullPath;
    // A key that was made is open and has not read anything yet, so hadLast starts at 0.
    EXPECT_NE(key->handle, 0u) << c.fullPath;
    EXPECT_EQ(key->hadLast, 0) << c.fullPath;
  }
  // Both spellings of the settings key are one key.
  auto slashes = CreateRegistryKey("HKEY_CURRENT_USER/Software//quor/ornivel/");
  ASSERT_EQ(slashes->SetString("lastProjectPath", "/p.ornivel"), 1);
  EXPECT_EQ(CreateRegistryKey(kSettingsPath)->GetString("lastProjectPath"), "/p.ornivel");
  // Software\\quor has a single child, so the two spellings opened one key and did not make two.
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "Software\\quor", ","),
            "Software\\quor\\ornivel");
}

TEST_F(RegistryKeyTest, OpenRegistryKeyOpensOnlyExistingKeys) {
  // Nothing has been created yet: opening fails, and the failed open made no key, because the root
  // lists no children.
  EXPECT_EQ(OpenRegistryKey(kSettingsPath), nullptr);
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "", ","), "");
  EXPECT_EQ(OpenRegistryKey("HKEY_CURRENT_USER"), nullptr);
  CreateRegistryKey(kSettingsPath);
  // Segments match the stored key in any case, yet path keeps the caller's spelling, rejoined with
  // backslashes.
  auto opened = OpenRegistryKey("HKEY_CURRENT_USER/software/QUOR/ornivel");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->path, "software\\QUOR\\ornivel");
  EXPECT_EQ(opened->SetInt("n", 1), 1);
}

TEST_F(RegistryKeyTest, SettingsSurviveClosingAndReopening) {
  // The non-ASCII bytes must come back unchanged after the key is closed and made again.
  const std::string unicodePath = "/data/\xc3\xbc/\xe6\x97\xa5\xe6\x9c\xac/\xd0\xbf.ornivel";  // ü, 日本, п
  {
    auto key = CreateRegistryKey(kSettingsPath);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->SetString("lastProjectPath", unicodePath), 1);
    EXPECT_EQ(key->SetString("lastSourcePath", "C:\\sprites dir"), 1);
    // close releases only the handle. The root and path stay, so the object still names its key.
    key->close();
    EXPECT_EQ(key->handle, 0u);
    EXPECT_EQ(key->path, "Software\\quor\\ornivel");
    EXPECT_EQ(key->root, platform::kHkeyCurrentUser);
  }
  auto key = CreateRegistryKey(kSettingsPath);
  EXPECT_EQ(key->GetString("lastProjectPath"), unicodePath);
  EXPECT_EQ(key->hadLast, 1);
  EXPECT_EQ(key->GetString("LASTSOURCEPATH"), "C:\\sprites dir");
  // A missing name gives "" and hadLast 0. That is how a caller tells it apart from a stored empty
  // string, which gives "" with hadLast 1.
  EXPECT_EQ(key->GetString("missing"), "");
  EXPECT_EQ(key->hadLast, 0);
}

TEST_F(RegistryKeyTest, ValuesReadBackOnlyWithTheirOwnType) {
  auto key = CreateRegistryKey(kSettingsPath);
  // Each setter stores its own value type, and each getter finds only values of that type.
  ASSERT_EQ(key->SetInt("int", -2), 1);
  ASSERT_EQ(key->SetLong("long", 0x123456789ABLL), 1);
  ASSERT_EQ(key->SetLong("negative", -5), 1);
  ASSERT_EQ(key->SetString("text", "abc"), 1);
  ASSERT_EQ(key->SetString("empty", ""), 1);

  EXPECT_EQ(key->GetInt("int"), -2);
  EXPECT_EQ(key->hadLast, 1);
  EXPECT_EQ(key->GetLong("long"), 0x123456789ABLL);
  EXPECT_EQ(key->hadLast, 1);
  EXPECT_EQ(key->GetLong("negative"), -5);
  EXPECT_EQ(key->GetString("empty"), "");
  EXPECT_EQ(key->hadLast, 1);

  // Each read of a value of another type (or none) gives nothing and clears
  // hadLast, even right after a read that succeeded.
  struct Mismatch {
    const char* label;
    std::function<bool(QuorRegistryKey&)> readsNothing;
  };
  const Mismatch mismatches[] = {
      {"GetString of a dword", [](QuorRegistryKey& k) { return k.GetString("int").empty(); }},
      {"GetInt of a string", [](QuorRegistryKey& k) { return k.GetInt("text") == 0; }},
      {"GetLong of a dword", [](QuorRegistryKey& k) { return k.GetLong("int") == 0; }},
      {"GetInt of a qword", [](QuorRegistryKey& k) { return k.GetInt("long") == 0; }},
      {"GetInt of a missing name", [](QuorRegistryKey& k) { return k.GetInt("missing") == 0; }},
      {"GetLong of a string", [](QuorRegistryKey& k) { return k.GetLong("empty") == 0; }},
  };
  for (const Mismatch& m : mismatches) {
    // Each round starts with a read that succeeds, so hadLast is 1 and the check after it shows
    // that the failed read itself cleared it.
    ASSERT_EQ(key->GetString("text"), "abc");
    ASSERT_EQ(key->hadLast, 1);
    EXPECT_TRUE(m.readsNothing(*key)) << m.label;
    EXPECT_EQ(key->hadLast, 0) << m.label;
  }

  // The Has calls test type as well as presence: a dword is not a string, and a qword is not an
  // int.
  EXPECT_EQ(key->HasString("text"), 1);
  EXPECT_EQ(key->HasString("int"), 0);
  EXPECT_EQ(key->HasInt("int"), 1);
  EXPECT_EQ(key->HasInt("long"), 0);
  EXPECT_EQ(key->HasLong("long"), 1);
  EXPECT_EQ(key->HasLong("missing"), 0);

  // Writing replaces a value of any type under the name.
  ASSERT_EQ(key->SetString("int", "now text"), 1);
  // The name keeps no trace of its earlier dword once a string is written over it.
  EXPECT_EQ(key->HasInt("int"), 0);
  EXPECT_EQ(key->GetString("int"), "now text");
}

TEST_F(RegistryKeyTest, StringsEndAtTheFirstZeroByteOrTheStoredSize) {
  auto key = CreateRegistryKey(kSettingsPath);
  // The raw platform write stores exactly the given bytes, with no terminating zero added.
  // SetString adds one, as the size of 2 for "x" further down shows.
  auto setRaw = [&](const char* name, std::string_view bytes) {
    ASSERT_EQ(platform::RegistrySetValue(key->handle, name, platform::kRegistryString,
                                         reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         static_cast<std::uint32_t>(bytes.size())),
              platform::kRegistryOk);
  };
  setRaw("unterminated", "whole");
  setRaw("embedded", std::string_view("cut\0off\0", 8));
  setRaw("no bytes", "");
  // A string ends at the stored size when it has no zero byte, and at the first zero byte when it
  // has one, so "cut\0off\0" reads "cut". A value with no bytes reads "" with hadLast 1.
  EXPECT_EQ(key->GetString("unterminated"), "whole");
  EXPECT_EQ(key->hadLast, 1);
  EXPECT_EQ(key->GetString("embedded"), "cut");
  EXPECT_EQ(key->GetString("no bytes"), "");
  EXPECT_EQ(key->hadLast, 1);
  // A 100000-byte value reads back whole.
  EXPECT_EQ(key->SetString("long", std::string(100000, 'x')), 1);
  EXPECT_EQ(key->GetString("long"), std::string(100000, 'x'));
}

TEST_F(RegistryKeyTest, RemoveValueReportsWhetherItDeleted) {
  auto key = CreateRegistryKey(kSettingsPath);
  ASSERT_EQ(key->SetString("v", "x"), 1);
  // The name matches in any case. The first removal returns 1, and removing the now missing name
  // returns 0.
  EXPECT_EQ(key->RemoveValue("V"), 1);
  EXPECT_EQ(key->HasString("v"), 0);
  EXPECT_EQ(key->RemoveValue("v"), 0);
}

TEST_F(RegistryKeyTest, RemoveWithoutRecursionKeepsAKeyWithSubKeysOpen) {
  auto key = CreateRegistryKey("HKEY_CURRENT_USER\\Software\\quor");
  CreateRegistryKey("HKEY_CURRENT_USER\\Software\\quor\\ornivel");
  std::uint32_t handle = key->handle;
  // Without recursion, a key that has a subkey is not deleted, and its handle stays open and
  // writable.
  EXPECT_EQ(key->remove(0), 0);
  EXPECT_EQ(key->handle, handle);
  EXPECT_EQ(key->SetString("still", "open"), 1);

  auto leaf = OpenRegistryKey(kSettingsPath);
  ASSERT_NE(leaf, nullptr);
  // Removing the leaf closes its handle. Top then has no children, so its own plain remove
  // succeeds, and a second call gives 0 because the handle is now 0.
  EXPECT_EQ(leaf->remove(0), 1);
  EXPECT_EQ(leaf->handle, 0u);
  EXPECT_EQ(OpenRegistryKey(kSettingsPath), nullptr);
  EXPECT_EQ(key->remove(0), 1);
  EXPECT_EQ(key->remove(0), 0);
}

TEST_F(RegistryKeyTest, RecursiveRemoveDeletesATreeOfAnyDepthAndWidth) {
  const std::string longName(300, 'n');
  // Three levels of three names each under Top make 27 leaves that each hold a value, and one name
  // in every group is 300 characters long.
  for (const char* a : {"a", "b", "c"}) {
    for (const char* b : {"x", "y", "z"}) {
      for (const std::string& c : {std::string("1"), std::string("2"), longName}) {
        auto leaf = CreateRegistryKey(std::string("HKEY_CURRENT_USER\\Tree\\Top\\") + a + "\\" + b + "\\" + c);
        ASSERT_NE(leaf, nullptr);
        ASSERT_EQ(leaf->SetInt("depth", 5), 1);
      }
    }
  }
  CreateRegistryKey("HKEY_CURRENT_USER\\Tree\\Sibling");
  auto top = OpenRegistryKey("HKEY_CURRENT_USER\\Tree\\Top");
  // Enumerate lists only the direct children of the given path, with full paths, sorted and joined
  // by the separator.
  EXPECT_EQ(QuorRegistryKey::Enumerate(top->root, "Tree\\Top\\b\\y", "|"),
            "Tree\\Top\\b\\y\\1|Tree\\Top\\b\\y\\2|Tree\\Top\\b\\y\\" + longName);

  // Recursive remove deletes Top with all its leaves and values and closes the handle, while
  // Sibling stays.
  EXPECT_EQ(top->remove(1), 1);
  EXPECT_EQ(top->handle, 0u);
  EXPECT_EQ(OpenRegistryKey("HKEY_CURRENT_USER\\Tree\\Top"), nullptr);
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "Tree", ","), "Tree\\Sibling");
  // A path that no longer exists gives 0. Removing Tree takes Sibling with it and leaves the root
  // with no children.
  EXPECT_EQ(QuorRegistryKey::RemoveRecurse(platform::kHkeyCurrentUser, "Tree\\Top"), 0);
  EXPECT_EQ(QuorRegistryKey::RemoveRecurse(platform::kHkeyCurrentUser, "Tree"), 1);
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "", ","), "");
}

TEST_F(RegistryKeyTest, EnumerateListsFullPathsSortedWithTheSeparator) {
  for (const char* name : {"b", "A", "ab", "a_b"}) CreateRegistryKey(std::string("HKEY_CURRENT_USER\\List\\") + name);
  CreateRegistryKey("HKEY_CURRENT_USER\\List\\ab\\deeper");
  // The expected order is byte order: "A" comes before the lowercase names, and "_" sorts before
  // "b", so a_b comes before ab. The grandchild "deeper" is not listed.
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "List", ", "),
            "List\\A, List\\a_b, List\\ab, List\\b");
  // An empty parent lists the root's direct children. A key with no children, a missing key, or
  // root 0 gives "".
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "", ";"), "List");
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "List\\b", ";"), "");
  EXPECT_EQ(QuorRegistryKey::Enumerate(platform::kHkeyCurrentUser, "Nowhere", ";"), "");
  EXPECT_EQ(QuorRegistryKey::Enumerate(0, "List", ";"), "");
}

TEST_F(RegistryKeyTest, ClosedKeyReadsNothingAndWritesNothing) {
  auto key = CreateRegistryKey(kSettingsPath);
  ASSERT_EQ(key->SetString("v", "x"), 1);
  ASSERT_EQ(key->GetString("v"), "x");
  key->close();
  // A second close is allowed and does nothing more.
  key->close();
  EXPECT_EQ(key->GetString("v"), "");
  EXPECT_EQ(key->hadLast, 0);
  EXPECT_EQ(key->GetInt("v"), 0);
  EXPECT_EQ(key->GetLong("v"), 0);
  EXPECT_EQ(key->HasString("v"), 0);
  EXPECT_EQ(key->SetString("v", "y"), 0);
  EXPECT_EQ(key->SetInt("i", 1), 0);
  EXPECT_EQ(key->SetLong("l", 1), 0);
  EXPECT_EQ(key->RemoveValue("v"), 0);
  EXPECT_EQ(key->remove(1), 0);
  // The value is still "x", so the write after close changed nothing in the store.
  EXPECT_EQ(CreateRegistryKey(kSettingsPath)->GetString("v"), "x");
}

TEST_F(RegistryKeyTest, CloseAndDestructionReleaseTheHandle) {
  auto key = CreateRegistryKey(kSettingsPath);
  std::uint32_t handle = key->handle;
  key.reset();
  // After the owning pointer is reset, closing the old handle reports it invalid, which shows that
  // destruction closed it.
  EXPECT_EQ(platform::RegistryCloseKey(handle), platform::kRegistryInvalidHandle);

  // A key object that holds a predefined root leaves the root usable.
  QuorRegistryKey rootKey;
  rootKey.root = platform::kHkeyCurrentUser;
  // The handle is the root value itself, not a handle that an open returned.
  rootKey.handle = platform::kHkeyCurrentUser;
  EXPECT_EQ(rootKey.SetString("atRoot", "x"), 1);
  rootKey.close();
  EXPECT_EQ(rootKey.handle, 0u);
  std::uint32_t size = 0;
  // The root still answers after close, and a size of 2 for "x" shows the string was stored with
  // its terminating zero.
  EXPECT_EQ(platform::RegistryQueryValue(platform::kHkeyCurrentUser, "atRoot", nullptr, nullptr, &size),
            platform::kRegistryOk);
  EXPECT_EQ(size, 2u);
}

TEST_F(RegistryKeyTest, FailedStoreWritesGiveZeroAndKeepTheOldValue) {
  auto key = CreateRegistryKey(kSettingsPath);
  ASSERT_EQ(key->SetString("lastProjectPath", "/old.ornivel"), 1);
  // A folder where the lock file belongs stops every write, also for root.
  ASSERT_TRUE(platform::DeleteFile(storeFolder + "/settings.lock"));
  ASSERT_TRUE(platform::CreateFolder(storeFolder + "/settings.lock"));
  // Every write, and removing a value, gives 0 while the lock is blocked, and the old value can
  // still be read.
  EXPECT_EQ(key->SetString("lastProjectPath", "/new.ornivel"), 0);
  EXPECT_EQ(key->SetInt("i", 1), 0);
  EXPECT_EQ(key->SetLong("l", 1), 0);
  EXPECT_EQ(key->RemoveValue("lastProjectPath"), 0);
  EXPECT_EQ(key->GetString("lastProjectPath"), "/old.ornivel");
  // A key that does not exist cannot be created, but the existing settings key can still be made,
  // because it is already in the store.
  EXPECT_EQ(CreateRegistryKey("HKEY_CURRENT_USER\\Software\\Other"), nullptr);
  EXPECT_NE(CreateRegistryKey(kSettingsPath), nullptr);
}

}  // namespace
}  // namespace ornivel
