// The image toolkit's set-up numbers the callback names: the callback
// module's own "Tick" first, then "Shared Image Toolkit Changed"; a second
// set-up registers nothing more.
#include <gtest/gtest.h>

#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/image/ImageToolKit.h"

namespace ornivel {
namespace {

TEST(ImageToolKitModule, SetUpRegistersTickThenItsOwnCallbackName) {
  SetupImageToolKitModule();
  EXPECT_EQ(GetCallbackName(0), "Tick");
  EXPECT_EQ(GetCallbackName(1), "Shared Image Toolkit Changed");
  EXPECT_EQ(SharedImageToolKitChangedId, 1);
  EXPECT_NE(SharedImageToolKits, nullptr);
  EXPECT_NE(SharedAnimationToolKits, nullptr);
  const std::int32_t count = CallbackCount();
  SetupImageToolKitModule();
  EXPECT_EQ(CallbackCount(), count);
}

}  // namespace
}  // namespace ornivel
