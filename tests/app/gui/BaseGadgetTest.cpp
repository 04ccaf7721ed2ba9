// QuorBaseGadget: counted locks that nest and ignore calls made while the
// last one is given back, the paint lock over the real widget's redrawing,
// one handler per callback id that keeps the gadget alive while attached,
// translation switched on and off, and the clean-up.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/BaseGadget.h"
#include "app/gui/GuiExtras.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/NativeHandles.h"
#include "tests/app/gui/LanguageFile.h"
#include "tests/support/gui/GuiTestMain.h"
#include "toolkit/xml/Language.h"

namespace ornivel::app {
namespace {

using platform::Gadget;

// Notes every hook it gets in its journal, with the lock count it sees.
class JournalGadget : public QuorBaseGadget {
 public:
  using QuorBaseGadget::QuorBaseGadget;

  // Records the lock count the hook sees; the tests expect 0 here, so the hook runs on the first
  // lock before the count is raised.
  std::int32_t OnLock() override { return Note("OnLock", lockCount); }
  // Records the count (1 in the tests, so the count still stands while the hook runs), then calls
  // duringUnlock if set, so a test can make lock calls from inside the last unlock.
  std::int32_t OnUnlock() override {
    Note("OnUnlock", lockCount);
    if (duringUnlock) {
      duringUnlock();
    }
    return 0;
  }
  // Records the paint lock count; the tests expect 1 here, so this hook runs after the first
  // LockPaint raised the count.
  std::int32_t OnLockPaint() override { return Note("OnLockPaint", paintLock); }
  // The entry is noted first, then the base hook runs, so the base behaviour on the last paint
  // unlock is kept while the test watches it.
  std::int32_t OnUnlockPaint() override {
    Note("OnUnlockPaint", paintLock);
    return QuorBaseGadget::OnUnlockPaint();
  }
  // Records the id and parameters held in the gadget's fields at the moment of the call, so a test
  // can see which values a translation used.
  std::int32_t OnTranslate() override {
    journal.push_back("OnTranslate " + translateId + " " + translateParams);
    return 0;
  }
  std::int32_t OnFree() override {
    journal.push_back("OnFree");
    return 0;
  }
  // Notes the id, then hands on to the base; the translation test expects the base to go on to
  // OnTranslate for the language id.
  std::int32_t OnCallback(std::int32_t id, quorCallbackData* data) override {
    journal.push_back("OnCallback " + std::to_string(id));
    return QuorBaseGadget::OnCallback(id, data);
  }

  // Every hook appends here in call order; the tests compare the whole vector, so an extra or
  // missing hook call fails them.
  std::vector<std::string> journal;
  // Empty by default, in which case OnUnlock only notes itself.
  std::function<void()> duringUnlock;

 private:
  // Formats entries as "hook@count", e.g. "OnLock@0".
  std::int32_t Note(const std::string& hook, std::int32_t count) {
    journal.push_back(hook + "@" + std::to_string(count));
    return 0;
  }
};

// Stands between the base gadget and a real button, counting the redraw
// requests that come through.
class RedrawCounter : public platform::ProxyGadget {
 public:
  using platform::ProxyGadget::ProxyGadget;
  // Counts the request, then forwards it to the real button so it is still redrawn.
  void Redraw() override {
    ++redraws;
    platform::ProxyGadget::Redraw();
  }
  int redraws = 0;
};

// Each test gets a window with one button and a JournalGadget over that button;
// BaseGadgetModuleInit runs first, before any gadget is made.
class BaseGadget : public test::GuiTest {
 protected:
  void SetUp() override {
    BaseGadgetModuleInit();
    window = platform::CreateWindow("Base gadget", 0, 0, 300, 200, nullptr, platform::WindowTitleBar);
    button = platform::CreateButton("Paint", 5, 5, 100, 22, window);
    gadget = std::make_shared<JournalGadget>(button);
  }
  // Handler entries keep an attached gadget alive, so they are cleared before the GUI is torn
  // down; the check skips tests that moved the gadget out of the fixture.
  void TearDown() override {
    if (gadget) {
      gadget->ClearCallbacks();
    }
    test::GuiTest::TearDown();
  }

  Gadget* window = nullptr;
  Gadget* button = nullptr;
  // Shared because handler entries share its ownership (see
  // AnAttachedGadgetLivesUntilItIsDetached).
  std::shared_ptr<JournalGadget> gadget;
};

using Journal = std::vector<std::string>;

// Trace: two locks give count 2, and only the first runs OnLock (at 0); the first unlock drops to
// 1 with no hook; the second runs OnUnlock (seen at 1); the third, at 0, is ignored and the count
// stays 0.
TEST_F(BaseGadget, LocksNestAndOnlyTheOuterPairRunsTheHooks) {
  gadget->Lock();
  gadget->Lock();
  EXPECT_EQ(gadget->lockCount, 2);
  gadget->Unlock();
  EXPECT_EQ(gadget->journal, (Journal{"OnLock@0"}));
  gadget->Unlock();
  gadget->Unlock();
  EXPECT_EQ(gadget->journal, (Journal{"OnLock@0", "OnUnlock@1"}));
  EXPECT_EQ(gadget->lockCount, 0);
  EXPECT_EQ(gadget->unlocking, 0);
}

TEST_F(BaseGadget, LockCallsMadeWhileTheLastLockIsGivenBackChangeNothing) {
  // Inside the last unlock, unlocking is 1; two locks and an unlock made there leave the count at
  // the 1 it had during the hook and add no journal entries.
  gadget->duringUnlock = [this] {
    EXPECT_EQ(gadget->unlocking, 1);
    gadget->Lock();
    gadget->Lock();
    gadget->Unlock();
    EXPECT_EQ(gadget->lockCount, 1);
  };
  gadget->Lock();
  gadget->Unlock();
  EXPECT_EQ(gadget->journal, (Journal{"OnLock@0", "OnUnlock@1"}));
  EXPECT_EQ(gadget->lockCount, 0);
  EXPECT_EQ(gadget->unlocking, 0);
  // Free again: the next lock is a first lock.
  gadget->duringUnlock = nullptr;
  gadget->Lock();
  EXPECT_EQ(gadget->journal.back(), "OnLock@0");
}

TEST_F(BaseGadget, ThePaintLockStopsTheWidgetsRedrawOnceAndAsksForOneRedraw) {
  // The gadget talks to the counter instead of the button, so each redraw it asks for is counted
  // before it reaches the widget.
  RedrawCounter counter(button);
  auto painted = std::make_shared<JournalGadget>(&counter);
  QWidget* widget = button->NativeWidget();
  ASSERT_TRUE(widget->updatesEnabled());

  // An unlock with no lock held is ignored: no hook, and the count does not go below 0.
  painted->UnlockPaint();
  EXPECT_TRUE(painted->journal.empty());
  EXPECT_EQ(painted->paintLock, 0);

  // The first LockPaint turns off the native widget's updates.
  painted->LockPaint();
  EXPECT_FALSE(widget->updatesEnabled());
  painted->LockPaint();
  EXPECT_EQ(painted->paintLock, 2);
  // The inner unlock leaves updates off and asks for no redraw.
  painted->UnlockPaint();
  EXPECT_FALSE(widget->updatesEnabled());
  EXPECT_EQ(counter.redraws, 0);
  // The outer unlock turns updates back on and asks for exactly one redraw.
  painted->UnlockPaint();
  EXPECT_TRUE(widget->updatesEnabled());
  EXPECT_EQ(counter.redraws, 1);
  EXPECT_EQ(painted->journal, (Journal{"OnLockPaint@1", "OnUnlockPaint@0"}));
  // A further unlock is ignored again and adds no redraw.
  painted->UnlockPaint();
  EXPECT_EQ(painted->paintLock, 0);
  EXPECT_EQ(counter.redraws, 1);
}

class BaseGadgetCallbacks : public BaseGadget {
 protected:
  // Two fresh ids are registered by name for each test, so the handlers never meet ids used
  // elsewhere.
  void SetUp() override {
    BaseGadget::SetUp();
    first = RegisterCallbackId("base gadget first");
    second = RegisterCallbackId("base gadget second");
  }
  std::int32_t first = -1;
  std::int32_t second = -1;
};

// Handler entries are keyed by the id written in decimal; a second add for the same id leaves the
// stored entry equal to the first, and one fire gives one OnCallback.
TEST_F(BaseGadgetCallbacks, ASecondAddForAnIdKeepsTheOneHandlerAndOneRemoveDetachesIt) {
  gadget->AddCallback(first);
  const auto entry = gadget->callbacks.at(std::to_string(first));
  gadget->AddCallback(first);
  EXPECT_EQ(gadget->callbacks.at(std::to_string(first)), entry);
  FireCallback(first, nullptr);
  EXPECT_EQ(gadget->journal, (Journal{"OnCallback " + std::to_string(first)}));

  // One remove takes the entry out of the gadget's map and the function out of the global list; a
  // later fire reaches nothing, and a second remove changes nothing.
  gadget->RemoveCallback(first);
  EXPECT_EQ(gadget->HasCallback(std::to_string(first)), 0);
  EXPECT_EQ(HasCallbackFunctions(first), 0);
  FireCallback(first, nullptr);
  EXPECT_EQ(gadget->journal.size(), 1u);
  gadget->RemoveCallback(first);
  EXPECT_TRUE(gadget->callbacks.empty());
}

TEST_F(BaseGadgetCallbacks, AnIdNobodyRegisteredStoresNothing) {
  // An id equal to CallbackCount() and a negative id are both refused without storing anything.
  gadget->AddCallback(CallbackCount());
  gadget->AddCallback(-1);
  EXPECT_TRUE(gadget->callbacks.empty());
}

TEST_F(BaseGadgetCallbacks, AnAttachedGadgetLivesUntilItIsDetached) {
  // Two attached ids each hold the gadget: after both outside owners are dropped it survives;
  // removing one id still leaves the other holding it; clearing drops the last holder and the
  // gadget expires.
  std::weak_ptr<JournalGadget> watched = gadget;
  gadget->AddCallback(first);
  gadget->AddCallback(second);
  // Moving leaves the fixture's pointer empty, so TearDown does not clear the callbacks.
  std::shared_ptr<JournalGadget> held = std::move(gadget);
  held.reset();
  ASSERT_FALSE(watched.expired());
  watched.lock()->RemoveCallback(first);
  ASSERT_FALSE(watched.expired());
  watched.lock()->ClearCallbacks();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(HasCallbackFunctions(second), 0);
}

TEST_F(BaseGadgetCallbacks, CleanupDetachesEveryIdRunsOnFreeAndFreesTheProxiedGadget) {
  // The handle is read before Cleanup, because Cleanup frees the proxied button; afterwards the
  // handle leads to no widget and the gadget proxies nothing.
  const std::int32_t proxied = GadgetHandle(button);
  gadget->AddCallback(first);
  gadget->AddCallback(second);
  gadget->Cleanup();
  EXPECT_EQ(HasCallbackFunctions(first), 0);
  EXPECT_EQ(HasCallbackFunctions(second), 0);
  EXPECT_TRUE(gadget->callbacks.empty());
  EXPECT_EQ(gadget->journal, (Journal{"OnFree"}));
  EXPECT_EQ(platform::HandleWidget(proxied), nullptr);
  EXPECT_EQ(gadget->Proxy(), nullptr);
}

// The only holder of a gadget may be its handler entries: cleaning it up
// from there lets it go only once its clean-up is done.
TEST_F(BaseGadgetCallbacks, CleanupOfAGadgetOnlyItsHandlersHoldFinishes) {
  std::weak_ptr<JournalGadget> watched = gadget;
  gadget->AddCallback(first);
  gadget.reset();
  // The temporary from lock() is the only outside owner during Cleanup; once that statement ends,
  // nothing else holds the gadget and it expires.
  watched.lock()->Cleanup();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(HasCallbackFunctions(first), 0);
}

TEST_F(BaseGadget, TranslationAttachesOnceAndTranslatesOnEachNewId) {
  // Translation attaches to the language callback id, keyed as its decimal string like any other
  // callback.
  const std::int32_t language = TranslateLanguageId();
  const std::string key = std::to_string(language);
  // Turning translation on attaches the handler and translates at once.
  gadget->SetTranslation(1, "menu.file", "count=1");
  EXPECT_EQ(gadget->HasCallback(key), 1);
  EXPECT_EQ(gadget->journal, (Journal{"OnTranslate menu.file count=1"}));

  // The same id again changes nothing: the old parameters stay and no hook runs.
  gadget->SetTranslation(1, "menu.file", "count=2");
  EXPECT_EQ(gadget->translateParams, "count=1");
  EXPECT_EQ(gadget->journal.size(), 1u);

  const auto entry = gadget->callbacks.at(key);
  // A new id keeps the same handler entry but translates again, here with empty parameters.
  gadget->SetTranslation(1, "menu.edit", "");
  EXPECT_EQ(gadget->callbacks.at(key), entry);
  EXPECT_EQ(gadget->journal.back(), "OnTranslate menu.edit ");

  gadget->journal.clear();
  // A language change arrives as the callback, which leads on to OnTranslate.
  FireCallback(language, nullptr);
  EXPECT_EQ(gadget->journal, (Journal{"OnCallback " + key, "OnTranslate menu.edit "}));

  // Turning translation off clears the flag, id and parameters and detaches the handler, so a
  // later fire reaches nothing.
  gadget->SetTranslation(0, "menu.edit", "");
  EXPECT_EQ(gadget->translate, 0);
  EXPECT_EQ(gadget->translateId, "");
  EXPECT_EQ(gadget->translateParams, "");
  EXPECT_EQ(gadget->HasCallback(key), 0);
  EXPECT_EQ(HasCallbackFunctions(language), 0);
  gadget->journal.clear();
  FireCallback(language, nullptr);
  EXPECT_TRUE(gadget->journal.empty());
}

TEST_F(BaseGadget, ALoadedLanguageReachesTheGadgetWhileTranslationIsOn) {
  test::TempDir folder;
  // Loading a language file fires the language callback, so a gadget with translation on is told;
  // the journal is cleared first so that only the load's calls are seen.
  gadget->SetTranslation(1, "title", "");
  gadget->journal.clear();
  ASSERT_TRUE(test::LoadLanguage(folder, "de.xml", {{"title", "Titel"}}));
  EXPECT_EQ(gadget->journal, (Journal{"OnCallback " + std::to_string(TranslateLanguageId()), "OnTranslate title "}));

  gadget->SetTranslation(0, "", "");
  gadget->journal.clear();
  ASSERT_TRUE(test::LoadLanguage(folder, "fr.xml", {{"title", "Titre"}}));
  EXPECT_TRUE(gadget->journal.empty());
  // The loaded language is dropped so later tests start without it.
  ClearLanguage();
}

}  // namespace
}  // namespace ornivel::app
