// Custom colours as the colour requester offers them and writes them back:
// short arrays padded with white, long ones shared with the caller (and kept
// alive for the requester), whitened in place by a reset.
#include <gtest/gtest.h>

#include "app/gui/CustomColours.h"
#include "platform/gui/SystemDialogs.h"
#include "tests/support/gui/ScriptedSystemDialogs.h"

namespace ornivel::app {
namespace {

using Colours = std::vector<std::int32_t>;

// Scripted dialogs are installed for each test and the previous ones put back afterwards, so
// colour requests here never show a real requester.
class CustomColours : public ::testing::Test {
 protected:
  void SetUp() override { previous = platform::InstallSystemDialogs(&dialogs); }
  void TearDown() override { platform::InstallSystemDialogs(previous); }

  // The custom colours the next requester offers.
  Colours Offered() {
    // One queued reply lets the request return at once; the custom colours it was offered are then
    // read from the recorded request.
    dialogs.QueueColour(-1);
    platform::RequestColour(0);
    return dialogs.Requests().back().customColours;
  }

  platform::ScriptedSystemDialogs dialogs;
  platform::SystemDialogs* previous = nullptr;
};

TEST_F(CustomColours, AShortArrayIsPaddedWithWhiteAndLeftAlone) {
  // Three colours fill slots 0 to 2 of the 16 offered; the other 13 are white (0xFFFFFF).
  auto three = std::make_shared<Colours>(Colours{0x0000FF, 0x00FF00, 0xFF0000});
  SetCustomColours(three);
  Colours expected(16, 0xFFFFFF);
  expected[0] = 0x0000FF;
  expected[1] = 0x00FF00;
  expected[2] = 0xFF0000;
  EXPECT_EQ(Offered(), expected);

  // The scripted reply writes four custom colours back, yet the caller's short array keeps its
  // three values.
  dialogs.QueueColour(0x123456, Colours{7, 8, 9, 10});
  platform::RequestColour(0);
  EXPECT_EQ(*three, (Colours{0x0000FF, 0x00FF00, 0xFF0000})) << "a copy was given";

  // A null array and an empty one both offer 16 whites.
  SetCustomColours(nullptr);
  EXPECT_EQ(Offered(), Colours(16, 0xFFFFFF));
  SetCustomColours(std::make_shared<Colours>());
  EXPECT_EQ(Offered(), Colours(16, 0xFFFFFF));
}

TEST_F(CustomColours, ALongArrayIsSharedWithTheCallerAndOutlivesItsHold) {
  // Twenty entries are more than the 16 custom colours; slot 19 is marked so a reset can be seen
  // to leave it.
  auto twenty = std::make_shared<Colours>(20, 0x000000);
  (*twenty)[19] = 0x111111;
  std::weak_ptr<Colours> watched = twenty;
  SetCustomColours(twenty);
  // The user's two custom colours land in slots 0 and 1 of the caller's array; slot 2 keeps its 0.
  dialogs.QueueColour(0x00FF00, Colours{0x0000FF, 0x00FF00});
  EXPECT_EQ(platform::RequestColour(0xFFFFFF), 0x00FF00);
  EXPECT_EQ((*twenty)[0], 0x0000FF) << "the user's custom colours reach the caller's array";
  EXPECT_EQ((*twenty)[1], 0x00FF00);
  EXPECT_EQ((*twenty)[2], 0x000000);

  ResetCustomColours();
  EXPECT_EQ(Colours(twenty->begin(), twenty->begin() + 16), Colours(16, 0xFFFFFF));
  EXPECT_EQ((*twenty)[19], 0x111111) << "only the 16 custom colours are whitened";

  // After the caller lets go, the requester's hold keeps the array, and the next reply is written
  // into it.
  twenty.reset();
  ASSERT_FALSE(watched.expired()) << "the requester still holds the array";
  dialogs.QueueColour(-1, Colours{0x222222});
  platform::RequestColour(0);
  EXPECT_EQ((*watched.lock())[0], 0x222222);
}

}  // namespace
}  // namespace ornivel::app
