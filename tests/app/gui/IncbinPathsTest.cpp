// The embedded-file paths of the GUI extras: the prefix, and the copy of an
// embedded file in the temporary folder, made as the helpers make it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/gui/IncbinPaths.h"
#include "platform/embed/EmbeddedFiles.h"
#include "platform/filesystem/FileSystem.h"
#include "toolkit/system/SystemExtras.h"

namespace ornivel::app {
namespace {

TEST(IncbinPaths, AnEmbeddedFileIsCopiedPrivatelyIntoTheTemporaryFolder) {
  EXPECT_EQ(IncbinPrefix(), "incbin::");
  const std::string copy = ExtractIncbinToTempFile("Incbin::gui/pointer.cur");
  ASSERT_FALSE(copy.empty());
  const std::string folder = TidyPathSeparators(TempDir(0), "/", 1) + "/";
  EXPECT_EQ(copy.substr(0, folder.size()), folder);
  EXPECT_TRUE(copy.ends_with("pointer.cur")) << copy;
  const std::optional<std::string> bytes = platform::ReadWholeFile(copy);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, std::string(reinterpret_cast<const char*>(platform::IncbinPtr("gui/pointer.cur")),
                                platform::IncbinLen("gui/pointer.cur")));
  struct stat status {};
  ASSERT_EQ(stat(copy.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The name is taken now: the next copy gets a name of its own.
  const std::string second = ExtractIncbinToTempFile("incbin::gui/pointer.cur");
  EXPECT_NE(second, copy);
  EXPECT_TRUE(second.ends_with("pointer.cur")) << second;
  platform::DeleteFile(copy);
  platform::DeleteFile(second);

  EXPECT_EQ(ExtractIncbinToTempFile("gui/pointer.cur"), "");
  EXPECT_EQ(ExtractIncbinToTempFile("incbin::gui/none.cur"), "");
}

}  // namespace
}  // namespace ornivel::app
