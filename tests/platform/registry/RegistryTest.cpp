// The registry calls over the store: handles, values, keys, enumeration,
// access rights, and the store's files seen from outside.
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/filesystem/FileSystem.h"
#include "platform/registry/SettingsStore.h"
#include "tests/platform/registry/StoreFolderFixture.h"

namespace ornivel::platform {
namespace {

// Registering during static initialisation gives code that runs outside any fixture its own
// temporary store folder. gtest owns the environment object, and the pointer is kept only so the
// call runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::StoreFolderEnvironment);

// The "all" case in the access-rights test expects this mask to allow query, set, create and
// enumerate alike.
constexpr std::uint32_t kAll = 15;

class RegistryTest : public test::StoreFolderFixture {
 protected:
  // On failure the status mismatch is recorded without stopping the test, and the returned handle
  // is 0.
  RegistryHandle Create(std::string_view path, std::uint32_t access = kAll) {
    RegistryHandle handle = 0;
    EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, path, access, &handle), kRegistryOk) << path;
    return handle;
  }

  // The bytes go in exactly as given, with no terminator added; a caller that wants a trailing NUL
  // puts it in the view.
  RegistryStatus SetString(RegistryHandle key, std::string_view name, std::string_view bytes) {
    return RegistrySetValue(key, name, kRegistryString, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size()));
  }

  // Asks once with no buffer to learn the size, then reads into a string of exactly that size.
  // Failures come back as marker strings, so a test sees a plain mismatch rather than an abort.
  std::string QueryString(RegistryHandle key, std::string_view name) {
    std::uint32_t size = 0;
    if (RegistryQueryValue(key, name, nullptr, nullptr, &size) != kRegistryOk) return "<missing>";
    std::string data(size, '\0');
    if (RegistryQueryValue(key, name, nullptr, reinterpret_cast<std::uint8_t*>(data.data()), &size) !=
        kRegistryOk) {
      return "<unreadable>";
    }
    return data;
  }

  std::vector<std::string> SubKeys(RegistryHandle key) {
    std::vector<std::string> names;
    std::string name;
    // Enumeration stops at the first status other than Ok, so access denied or a deleted key
    // yields a short or empty list rather than an error.
    for (std::uint32_t i = 0; RegistryEnumKey(key, i, &name) == kRegistryOk; ++i) names.push_back(name);
    return names;
  }

  // The store file behind the current-user root, inside the fixture's temporary folder.
  std::string UserFile() const { return storeFolder + "/current_user.settings"; }
};

TEST_F(RegistryTest, CreatesParentsOpensExistingAndMatchesNamesFolded) {
  // Creating three levels at once also creates the missing parents Software and Quor.
  RegistryHandle created = Create("Software\\Quor\\Ornivel");
  ASSERT_NE(created, 0u);
  EXPECT_FALSE(IsPredefinedRoot(created));

  RegistryHandle software = 0;
  // The upper-case name finds the key created as Software, and its listing keeps the first
  // spelling, Quor.
  ASSERT_EQ(RegistryOpenKey(kHkeyCurrentUser, "SOFTWARE", kAll, &software), kRegistryOk);
  EXPECT_EQ(SubKeys(software), std::vector<std::string>{"Quor"});

  // Creating an existing path opens it: the handle differs, but both handles see the same values.
  RegistryHandle again = Create("software\\quor\\ornivel");
  EXPECT_NE(again, created);
  ASSERT_EQ(SetString(created, "Name", "x"), kRegistryOk);
  EXPECT_EQ(QueryString(again, "NAME"), "x");

  RegistryHandle below = 0;
  // Paths may be opened relative to any open key, not only from a root.
  ASSERT_EQ(RegistryOpenKey(software, "quor\\ornivel", kAll, &below), kRegistryOk);
  EXPECT_EQ(QueryString(below, "name"), "x");

  RegistryHandle missing = 0;
  // A failed open leaves the output handle at 0.
  EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Software\\Nobody", kAll, &missing), kRegistryNotFound);
  EXPECT_EQ(missing, 0u);
  for (RegistryHandle handle : {created, software, again, below}) EXPECT_EQ(RegistryCloseKey(handle), kRegistryOk);
}

TEST_F(RegistryTest, RefusesBadArguments) {
  RegistryHandle handle = 0;
  // Both 0 and a number never handed out are refused as handles.
  EXPECT_EQ(RegistryCreateKey(0, "a", kAll, &handle), kRegistryInvalidHandle);
  EXPECT_EQ(RegistryCreateKey(12345, "a", kAll, &handle), kRegistryInvalidHandle);
  // A doubled separator is an empty path segment, and it counts as a bad parameter rather than a
  // missing key.
  EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, "a\\\\b", kAll, &handle), kRegistryInvalidParameter);
  EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, "a", kAll, nullptr), kRegistryInvalidParameter);
  EXPECT_EQ(RegistryDeleteKey(kHkeyCurrentUser, ""), kRegistryInvalidParameter);
  EXPECT_EQ(RegistryEnumKey(kHkeyCurrentUser, 0, nullptr), kRegistryInvalidParameter);
  EXPECT_EQ(RegistryCloseKey(0), kRegistryInvalidHandle);
  // Closing a predefined root is accepted, while closing 0 is not.
  EXPECT_EQ(RegistryCloseKey(kHkeyUsers), kRegistryOk);

  RegistryHandle key = Create("Values");
  struct Case {
    const char* name;
    std::uint32_t type;
    std::uint32_t size;
  };
  const std::uint8_t bytes[16] = {};
  // A dword must be exactly 4 bytes and a qword exactly 8. Type codes 3 and 99 are refused
  // whatever their size.
  const Case refused[] = {
      {"dword of 8 bytes", kRegistryDword, 8},
      {"dword of 3 bytes", kRegistryDword, 3},
      {"qword of 4 bytes", kRegistryQword, 4},
      {"binary type", 3, 4},
      {"unknown type", 99, 1},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(RegistrySetValue(key, c.name, c.type, bytes, c.size), kRegistryInvalidParameter) << c.name;
  }
  // Null data is refused when a size is given but accepted for a zero-length value.
  EXPECT_EQ(RegistrySetValue(key, "null data", kRegistryString, nullptr, 1), kRegistryInvalidParameter);
  EXPECT_EQ(RegistrySetValue(key, "empty", kRegistryString, nullptr, 0), kRegistryOk);
  std::uint8_t data[4];
  // A buffer passed with no size to say how big it is gets refused.
  EXPECT_EQ(RegistryQueryValue(key, "empty", nullptr, data, nullptr), kRegistryInvalidParameter);
  RegistryCloseKey(key);
}

TEST_F(RegistryTest, QueryReportsTypeSizeAndTooSmallBuffers) {
  RegistryHandle key = Create("Values");
  const std::uint8_t dword[4] = {0x78, 0x56, 0x34, 0x12};
  ASSERT_EQ(RegistrySetValue(key, "count", kRegistryDword, dword, 4), kRegistryOk);
  // The string is stored with its terminating NUL, so its size is 4.
  ASSERT_EQ(SetString(key, "path", std::string("abc\0", 4)), kRegistryOk);

  std::uint32_t type = 0;
  std::uint32_t size = 0;
  ASSERT_EQ(RegistryQueryValue(key, "COUNT", &type, nullptr, &size), kRegistryOk);
  EXPECT_EQ(type, kRegistryDword);
  EXPECT_EQ(size, 4u);
  // The data and size pointers may both be null when only the type is wanted.
  ASSERT_EQ(RegistryQueryValue(key, "path", &type, nullptr, nullptr), kRegistryOk);
  EXPECT_EQ(type, kRegistryString);

  std::uint8_t buffer[8] = {};
  size = 2;
  // With room for only 2 bytes the call fails with MoreData and writes the needed size, 4, back
  // into size.
  EXPECT_EQ(RegistryQueryValue(key, "path", &type, buffer, &size), kRegistryMoreData);
  EXPECT_EQ(size, 4u);
  // On input, size is the buffer's capacity, 8; on success it is set to the 4 bytes copied.
  size = sizeof buffer;
  ASSERT_EQ(RegistryQueryValue(key, "count", &type, buffer, &size), kRegistryOk);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(buffer, dword, 4), 0);

  EXPECT_EQ(RegistryQueryValue(key, "missing", &type, nullptr, &size), kRegistryNotFound);
  EXPECT_EQ(RegistryDeleteValue(key, "Count"), kRegistryOk);
  // A second delete of the same value reports NotFound.
  EXPECT_EQ(RegistryDeleteValue(key, "Count"), kRegistryNotFound);
  EXPECT_EQ(RegistryQueryValue(key, "count", &type, nullptr, &size), kRegistryNotFound);
  RegistryCloseKey(key);
}

TEST_F(RegistryTest, DeletesOnlyKeysWithoutSubKeys) {
  RegistryHandle leaf = Create("Tree\\Branch\\Leaf");
  RegistryHandle tree = Create("Tree");
  // A key that still has sub-keys cannot be deleted, whether it is named from the root or from its
  // parent.
  EXPECT_EQ(RegistryDeleteKey(kHkeyCurrentUser, "Tree"), kRegistryAccessDenied);
  EXPECT_EQ(RegistryDeleteKey(tree, "Branch"), kRegistryAccessDenied);
  EXPECT_EQ(RegistryDeleteKey(tree, "Nothing\\Here"), kRegistryNotFound);
  // A relative path of several segments deletes its last key, here while a handle to that key is
  // still open.
  EXPECT_EQ(RegistryDeleteKey(tree, "branch\\LEAF"), kRegistryOk);

  // The open handle of a deleted key fails on every use but closing.
  std::string name;
  EXPECT_EQ(RegistryEnumKey(leaf, 0, &name), kRegistryKeyDeleted);
  EXPECT_EQ(SetString(leaf, "v", "x"), kRegistryKeyDeleted);
  EXPECT_EQ(RegistryQueryValue(leaf, "v", nullptr, nullptr, nullptr), kRegistryKeyDeleted);
  RegistryHandle below = 0;
  EXPECT_EQ(RegistryCreateKey(leaf, "x", kAll, &below), kRegistryKeyDeleted);
  EXPECT_EQ(RegistryCloseKey(leaf), kRegistryOk);
  // The first close freed the handle, so a second close no longer recognises it.
  EXPECT_EQ(RegistryCloseKey(leaf), kRegistryInvalidHandle);

  EXPECT_EQ(RegistryDeleteKey(tree, "Branch"), kRegistryOk);
  EXPECT_EQ(RegistryDeleteKey(kHkeyCurrentUser, "Tree"), kRegistryOk);
  // Once leaf, branch and tree are gone, the current-user root lists nothing.
  EXPECT_EQ(SubKeys(kHkeyCurrentUser), std::vector<std::string>{});
  RegistryCloseKey(tree);
}

TEST_F(RegistryTest, EnumeratesSortedWithoutNameLengthLimit) {
  // A 1000-byte name shows that enumeration returns names of any length in full.
  std::string longName(1000, 'z');
  for (const std::string& name : {std::string("b"), std::string("A"), longName, std::string("a_b"),
                                  std::string("ab")}) {
    RegistryCloseKey(Create("List\\" + name));
  }
  RegistryHandle list = Create("List");
  // The order matches comparing lower-cased names. "a_b" comes before "ab" because '_' (0x5F) is
  // below 'b' (0x62); upper-casing would reverse this, since 'B' is 0x42.
  EXPECT_EQ(SubKeys(list), (std::vector<std::string>{"A", "a_b", "ab", "b", longName}));
  std::string name = "unchanged";
  // Index 5 is one past the last of the five keys, so the call reports NoMoreItems and leaves the
  // output string untouched.
  EXPECT_EQ(RegistryEnumKey(list, 5, &name), kRegistryNoMoreItems);
  EXPECT_EQ(name, "unchanged");
  RegistryCloseKey(list);
}

TEST_F(RegistryTest, KeysNestNoDeeperThanTheLimit) {
  // Builds a path of the given number of segments; for example, depth 3 gives k\k\k.
  auto pathOfDepth = [](std::size_t depth) {
    std::string path = "k";
    for (std::size_t i = 1; i < depth; ++i) path += "\\k";
    return path;
  };
  RegistryHandle deepest = 0;
  ASSERT_EQ(RegistryCreateKey(kHkeyCurrentUser, pathOfDepth(kMaxKeyDepth), kAll, &deepest), kRegistryOk);
  RegistryHandle below = 0;
  // The depth limit counts from the root, so a one-segment path below the deepest key is refused
  // just like the full over-long path.
  EXPECT_EQ(RegistryCreateKey(deepest, "k", kAll, &below), kRegistryInvalidParameter);
  EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, pathOfDepth(kMaxKeyDepth + 1), kAll, &below),
            kRegistryInvalidParameter);
  // Opening an over-deep path is a bad parameter, not a missing key, and it leaves the handle at
  // 0.
  EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, pathOfDepth(kMaxKeyDepth + 1), kAll, &below),
            kRegistryInvalidParameter);
  EXPECT_EQ(below, 0u);
  // The deepest key written is read back from the store file.
  ASSERT_EQ(SetString(deepest, "v", "x"), kRegistryOk);
  EXPECT_EQ(QueryString(deepest, "v"), "x");
  RegistryCloseKey(deepest);
}

TEST_F(RegistryTest, AccessRightsLimitWhatAHandleMayDo) {
  // Key\Sub is made up front so the create at the end of each case finds an existing sub-key.
  RegistryCloseKey(Create("Key\\Sub"));
  struct Case {
    const char* name;
    std::uint32_t access;
    bool query, set, create, enumerate;
  };
  const Case cases[] = {
      {"query only", kRegistryQueryValue, true, false, false, false},
      {"set only", kRegistrySetValue, false, true, false, false},
      {"create only", kRegistryCreateSubKey, false, false, true, false},
      {"enumerate only", kRegistryEnumerateSubKeys, false, false, false, true},
      {"all", kAll, true, true, true, true},
  };
  // Only AccessDenied counts as refused, so NotFound from querying the absent value v still shows
  // that the right was granted.
  auto granted = [](RegistryStatus status) { return status != kRegistryAccessDenied; };
  for (const Case& c : cases) {
    RegistryHandle key = 0;
    ASSERT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Key", c.access, &key), kRegistryOk) << c.name;
    std::string name;
    RegistryHandle sub = 0;
    EXPECT_EQ(granted(RegistryQueryValue(key, "v", nullptr, nullptr, nullptr)), c.query) << c.name;
    EXPECT_EQ(granted(SetString(key, c.name, "x")), c.set) << c.name;
    // Deleting a value needs the same set right as writing one.
    EXPECT_EQ(granted(RegistryDeleteValue(key, c.name)), c.set) << c.name;
    // When create is refused, sub stays 0, and closing it below is then simply refused as an
    // invalid handle.
    EXPECT_EQ(granted(RegistryCreateKey(key, std::string("New ") + c.name, kAll, &sub)), c.create) << c.name;
    EXPECT_EQ(granted(RegistryEnumKey(key, 0, &name)), c.enumerate) << c.name;
    // An existing sub-key opens without the right to create.
    RegistryHandle existing = 0;
    EXPECT_EQ(RegistryCreateKey(key, "Sub", kAll, &existing), kRegistryOk) << c.name;
    for (RegistryHandle handle : {key, sub, existing}) RegistryCloseKey(handle);
  }
}

TEST_F(RegistryTest, ValuesLiveInTheStoreFileOfTheirRoot) {
  RegistryHandle key = 0;
  // Keys under the local-machine root are written to local_machine.settings, and no current-user
  // file is made.
  ASSERT_EQ(RegistryCreateKey(kHkeyLocalMachine, "Machine", kAll, &key), kRegistryOk);
  ASSERT_EQ(SetString(key, "v", "x"), kRegistryOk);
  RegistryCloseKey(key);
  EXPECT_EQ(FileType(storeFolder + "/local_machine.settings"), PathType::File);
  EXPECT_EQ(FileType(UserFile()), PathType::None);
  // Neither the current-user root nor the classes root sees the key.
  EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Machine", kAll, &key), kRegistryNotFound);
  EXPECT_EQ(RegistryOpenKey(kHkeyClassesRoot, "Machine", kAll, &key), kRegistryNotFound);
}

TEST_F(RegistryTest, ReadsSeeWritesMadeThroughAnotherStore) {
  RegistryHandle key = Create("Shared");
  ASSERT_EQ(SetString(key, "mine", "1"), kRegistryOk);
  // A second store over the same folder edits the current-user tree through Update. Its callback
  // reports the change through changed and returns the status.
  SettingsStore other(storeFolder);
  ASSERT_EQ(other.Update(kHkeyCurrentUser,
                         [](SettingsKey& root, bool& changed) {
                           // Shared exists because the Create above wrote it to the file.
                           root.Find({"Shared"})->SetValue("theirs", kRegistryString, "2");
                           root.AddChild("Added");
                           changed = true;
                           return kRegistryOk;
                         }),
            kRegistryOk);
  // The handle's reads pick up the other store's write, and "mine" survives, so that update
  // started from the file's contents.
  EXPECT_EQ(QueryString(key, "theirs"), "2");
  EXPECT_EQ(QueryString(key, "mine"), "1");
  EXPECT_EQ(SubKeys(kHkeyCurrentUser), (std::vector<std::string>{"Added", "Shared"}));
  RegistryCloseKey(key);
}

TEST_F(RegistryTest, OpenKeysKeepTheFolderTheyWereOpenedIn) {
  RegistryHandle key = Create("Here");
  test::TempDir elsewhere;
  // The environment change comes after the key is open. Writes through that handle still land in
  // the first folder, while a fresh open looks in the new folder and finds nothing.
  test::ScopedEnvironment moved("ORNIVEL_REGISTRY_DIR", elsewhere.path());
  ASSERT_EQ(SetString(key, "v", "x"), kRegistryOk);
  EXPECT_EQ(FileType(UserFile()), PathType::File);
  EXPECT_EQ(FileType(elsewhere.File("current_user.settings")), PathType::None);
  RegistryHandle fresh = 0;
  EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Here", kAll, &fresh), kRegistryNotFound);
  RegistryCloseKey(key);
}

TEST_F(RegistryTest, CorruptStoreFileIsMovedAsideNotOverwritten) {
  ASSERT_TRUE(CreateFolder(storeFolder));
  const std::string garbage = "not a settings file\n\x01\x02";
  ASSERT_TRUE(WriteFileAtomically(UserFile(), garbage));

  // Reading leaves the file alone and sees nothing in it.
  RegistryHandle key = 0;
  // A corrupt file reads as an empty tree, so the key is not found, and reading leaves the file's
  // bytes as they were.
  EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Software", kAll, &key), kRegistryNotFound);
  EXPECT_EQ(ReadWholeFile(UserFile()), garbage);

  // The first write moves the corrupt file to .corrupt-1 and then writes a new store holding the
  // key.
  key = Create("Software");
  ASSERT_EQ(SetString(key, "v", "x"), kRegistryOk);
  EXPECT_EQ(ReadWholeFile(UserFile() + ".corrupt-1"), garbage);
  EXPECT_EQ(QueryString(key, "v"), "x");

  ASSERT_TRUE(WriteFileAtomically(UserFile(), "second garbage"));
  // The file is corrupted again while the key is open. The new empty tree no longer has the key,
  // so the write reports KeyDeleted, and the second bad file goes to .corrupt-2 beside the first.
  ASSERT_EQ(SetString(key, "v", "y"), kRegistryKeyDeleted);
  EXPECT_EQ(ReadWholeFile(UserFile() + ".corrupt-1"), garbage);
  EXPECT_EQ(ReadWholeFile(UserFile() + ".corrupt-2"), "second garbage");
  RegistryCloseKey(key);
}

// Ways to make the store unwritable. Permission bits do not stop root, so a
// read-only folder is only tried when it really refuses a new file.
enum class Blocker { FolderIsAFile, LockIsAFolder, ReadOnlyFolder };

struct BlockerCase {
  const char* name;
  Blocker blocker;
};

// Gives each parameter its name in gtest's messages.
void PrintTo(const BlockerCase& c, std::ostream* out) { *out << c.name; }

class UnwritableStoreTest : public RegistryTest, public ::testing::WithParamInterface<BlockerCase> {};

// Gives a folder its owner's rights back when it goes, so it can be removed.
struct RestoreFolderRights {
  std::string folder;
  // 0700 gives the owner read, write and search rights, so the temporary folder can be removed.
  ~RestoreFolderRights() { ::chmod(folder.c_str(), 0700); }
};

// Tries to write a file and deletes it again; a true result means the write was refused.
bool PermissionBitsStopWrites(const std::string& folder) {
  std::string probe = folder + "/probe";
  bool written = WriteFileAtomically(probe, "x");
  DeleteFile(probe);
  return !written;
}

TEST_P(UnwritableStoreTest, WritesFailAndReadsStillWork) {
  // A value written before blocking lets the end of the test check that nothing changed it.
  RegistryHandle key = Create("Software\\quor\\ornivel");
  ASSERT_EQ(SetString(key, "lastProjectPath", "/old.ornivel"), kRegistryOk);
  // Declared before any chmod, so the folder's rights come back even when an assertion or skip
  // leaves early.
  RestoreFolderRights restore{storeFolder};
  switch (GetParam().blocker) {
    case Blocker::FolderIsAFile: {
      // The store variable now names a plain file, so the store cannot live there.
      test::ScopedEnvironment toFile("ORNIVEL_REGISTRY_DIR", temp.Write("plain-file", "x"));
      RegistryHandle blocked = 0;
      // Creating fails to write, yet opening only reads and finds nothing. Setting a value on the
      // root itself also fails to write.
      EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, "Software", kAll, &blocked), kRegistryWriteFault);
      EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Software", kAll, &blocked), kRegistryNotFound);
      EXPECT_EQ(RegistrySetValue(kHkeyCurrentUser, "v", kRegistryString, nullptr, 0), kRegistryWriteFault);
      RegistryCloseKey(key);
      return;
    }
    case Blocker::LockIsAFolder:
      // Earlier writes left settings.lock as a file, which is replaced here by a folder of that
      // name.
      ASSERT_TRUE(DeleteFile(storeFolder + "/settings.lock"));
      ASSERT_TRUE(CreateFolder(storeFolder + "/settings.lock"));
      break;
    case Blocker::ReadOnlyFolder:
      ASSERT_TRUE(DeleteFile(storeFolder + "/settings.lock"));
      // 0500 leaves read and search rights but no write.
      ASSERT_EQ(::chmod(storeFolder.c_str(), 0500), 0);
      // A user such as root may still be able to write, and in that case this case is skipped.
      if (!PermissionBitsStopWrites(storeFolder)) {
        RegistryCloseKey(key);
        GTEST_SKIP() << "permission bits do not stop this user's writes";
      }
      break;
  }
  EXPECT_EQ(SetString(key, "lastProjectPath", "/new.ornivel"), kRegistryWriteFault);
  EXPECT_EQ(RegistryDeleteValue(key, "lastProjectPath"), kRegistryWriteFault);
  RegistryHandle sub = 0;
  EXPECT_EQ(RegistryCreateKey(key, "New", kAll, &sub), kRegistryWriteFault);
  // Creating an existing key only opens it, so it still succeeds while writes are blocked.
  EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, "Software\\quor", kAll, &sub), kRegistryOk);
  RegistryCloseKey(sub);
  // Reads still work and show the value from before the block.
  EXPECT_EQ(QueryString(key, "lastProjectPath"), "/old.ornivel");
  RegistryCloseKey(key);
}

// The last argument names each instantiation after its parameter, e.g.
// Blockers/UnwritableStoreTest.WritesFailAndReadsStillWork/ReadOnlyFolder.
INSTANTIATE_TEST_SUITE_P(Blockers, UnwritableStoreTest,
                         ::testing::Values(BlockerCase{"FolderIsAFile", Blocker::FolderIsAFile},
                                           BlockerCase{"LockIsAFolder", Blocker::LockIsAFolder},
                                           BlockerCase{"ReadOnlyFolder", Blocker::ReadOnlyFolder}),
                         [](const ::testing::TestParamInfo<BlockerCase>& info) { return info.param.name; });

TEST_F(RegistryTest, UnreadableStoreFileFailsReads) {
  // A folder where the current-user file should be makes reading fail. Both open and create report
  // ReadFault, and the folder is left in place.
  ASSERT_TRUE(CreateFolder(UserFile()));
  RegistryHandle key = 0;
  EXPECT_EQ(RegistryOpenKey(kHkeyCurrentUser, "Software", kAll, &key), kRegistryReadFault);
  EXPECT_EQ(RegistryCreateKey(kHkeyCurrentUser, "Software", kAll, &key), kRegistryReadFault);
  EXPECT_EQ(FileType(UserFile()), PathType::Folder);
}

// Writes made by each writer; the check below expects exactly this many names from each one.
constexpr int kWritesEach = 40;

// Sets "<prefix><i>" for every i through its own store, one update each.
void WriteMany(const std::string& folder, const std::string& prefix) {
  // Each Update is a separate read, change and write of the whole tree. AddChild on the existing
  // Race key returns that key rather than adding a second one.
  SettingsStore store(folder);
  for (int i = 0; i < kWritesEach; ++i) {
    store.Update(kHkeyCurrentUser, [&](SettingsKey& root, bool& changed) {
      root.AddChild("Race").SetValue(prefix + std::to_string(i), kRegistryString, "v");
      changed = true;
      return kRegistryOk;
    });
  }
}

void ExpectAllWritten(const std::string& folder, const std::vector<std::string>& prefixes) {
  auto tree = SettingsStore(folder).Read(kHkeyCurrentUser);
  ASSERT_TRUE(tree.has_value());
  const SettingsKey* race = tree->Find({"Race"});
  ASSERT_NE(race, nullptr);
  // Counting exactly, e.g. 2 prefixes times 40 = 80 values, catches lost writes as well as stray
  // extra ones.
  EXPECT_EQ(race->values().size(), prefixes.size() * kWritesEach);
  for (const std::string& prefix : prefixes) {
    for (int i = 0; i < kWritesEach; ++i) EXPECT_NE(race->Value(prefix + std::to_string(i)), nullptr) << prefix << i;
  }
}

TEST_F(RegistryTest, TwoStoresWritingAtOnceLoseNothing) {
  // Two threads, each with its own store object, race whole-tree updates; a lost update would
  // leave some names missing.
  std::thread first(WriteMany, storeFolder, "first");
  std::thread second(WriteMany, storeFolder, "second");
  first.join();
  second.join();
  ExpectAllWritten(storeFolder, {"first", "second"});
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child uses the registry calls on its own. _exit ends it without running the parent's
  // static destructors or gtest's shutdown, and its exit code reports success.
  if (child == 0) {
    RegistryHandle key = 0;
    bool ok = RegistryCreateKey(kHkeyCurrentUser, "Race", kAll, &key) == kRegistryOk;
    for (int i = 0; ok && i < kWritesEach; ++i) ok = SetString(key, "child" + std::to_string(i), "v") == kRegistryOk;
    ::_exit(ok ? 0 : 1);
  }
  RegistryHandle key = Create("Race");
  // The parent writes at the same time through its own handle.
  for (int i = 0; i < kWritesEach; ++i) EXPECT_EQ(SetString(key, "parent" + std::to_string(i), "v"), kRegistryOk);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectAllWritten(storeFolder, {"child", "parent"});
  RegistryCloseKey(key);
}

// The cases show the order. A non-empty override is used as is; otherwise an absolute
// XDG_CONFIG_HOME gets ornivel appended; otherwise HOME/.config/ornivel is used. Empty values
// count as unset, and a relative config folder is skipped.
TEST(SettingsFolderTest, ComesFromTheEnvironment) {
  struct Case {
    const char* name;
    std::optional<std::string> override, config, home;
    std::string expected;
  };
  const Case cases[] = {
      {"override wins", "/x/store", "/x/config", "/x/home", "/x/store"},
      {"config folder", std::nullopt, "/x/config", "/x/home", "/x/config/ornivel"},
      {"empty override is unset", "", "/x/config", "/x/home", "/x/config/ornivel"},
      {"home folder", std::nullopt, std::nullopt, "/x/home", "/x/home/.config/ornivel"},
      {"empty config is unset", std::nullopt, "", "/x/home", "/x/home/.config/ornivel"},
      {"relative config is ignored", std::nullopt, "config", "/x/home", "/x/home/.config/ornivel"},
  };
  for (const Case& c : cases) {
    // A nullopt unsets the variable for the case, and each old value comes back at the end of the
    // iteration.
    test::ScopedEnvironment store("ORNIVEL_REGISTRY_DIR", c.override);
    test::ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
    test::ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(SettingsFolderFromEnvironment(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ornivel::platform
