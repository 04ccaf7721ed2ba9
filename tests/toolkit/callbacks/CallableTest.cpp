// QuorCallable: registrations counted per id, forced and full removal, the
// class-level handler (also one a derived class brings), and an attached
// object kept alive by its handler entry until it is detached.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/callbacks/Probe.h"
#include "toolkit/callbacks/Callable.h"

namespace ornivel {
namespace {

// Notes each callback it gets and answers with its own answer.
class Listener : public QuorCallable {
 public:
  std::int32_t OnCallback(std::int32_t id, quorCallbackData* data) override {
    heard.push_back(id);
    if (whenCalled) {
      whenCalled();
    }
    // With data the answer is data->int1, otherwise the set answer; an answer of 1 stops the pass
    // before handlers attached later.
    return data != nullptr ? data->int1 : answer;
  }
  std::vector<std::int32_t> heard;
  std::int32_t answer = 0;
  std::function<void()> whenCalled;
};

// A derived class with a class-level handler of its own.
class OwnHook : public Listener {
 public:
  static std::int32_t CallbackHook(std::int32_t id, const std::shared_ptr<QuorObject>& receiver,
                                   quorCallbackData* data) {
    // The cast takes the receiver to be an OwnHook; after counting, the base hook still delivers
    // the callback to OnCallback.
    static_cast<OwnHook&>(*receiver).ownHookCalls++;
    return QuorCallable::CallbackHook(id, receiver, data);
  }
  int ownHookCalls = 0;

 protected:
  // Registering an OwnHook then uses this hook in place of the base class hook.
  QuorCallbackFunction ClassCallbackHook() const override { return &OwnHook::CallbackHook; }
};

class Callable : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCallableModule();
    // Each test registers its id after InitCallableModule has run.
    id = RegisterCallbackId("callable test");
  }
  std::int32_t id = -1;
};

TEST_F(Callable, RegistrationsAreCountedAndTheLastOneDetaches) {
  auto listener = std::make_shared<Listener>();
  const std::string key = std::to_string(id);
  listener->AddCallback(id);
  listener->AddCallback(id);
  // A non-forced removal only lowers the count from 2 to 1, so the handler stays and the fire
  // below reaches the listener once.
  listener->RemoveCallback(id, 0);
  EXPECT_EQ(listener->HasCallback(key), 1);
  EXPECT_EQ(HasCallbackFunctions(id), 1);
  FireCallback(id, nullptr);
  EXPECT_EQ(listener->heard, std::vector<std::int32_t>{id});

  // This removal brings the count to zero, which drops the key, frees the map to nullptr and
  // removes the handler, so the next fire reaches no one.
  listener->RemoveCallback(id, 0);
  EXPECT_EQ(listener->HasCallback(key), 0);
  EXPECT_EQ(listener->callbacks, nullptr);
  EXPECT_EQ(HasCallbackFunctions(id), 0);
  FireCallback(id, nullptr);
  EXPECT_EQ(listener->heard.size(), 1u);
}

TEST_F(Callable, ForceDetachesAtOnceWhateverTheCount) {
  auto listener = std::make_shared<Listener>();
  for (int i = 0; i < 3; ++i) {
    listener->AddCallback(id);
  }
  EXPECT_EQ(listener->callbacks->at(std::to_string(id)).refCount, 3);
  // A second argument of 1 forces the removal, dropping all three registrations at once.
  listener->RemoveCallback(id, 1);
  EXPECT_EQ(listener->callbacks, nullptr);
  EXPECT_EQ(HasCallbackFunctions(id), 0);
  // Nothing is registered any more: another removal does nothing.
  listener->RemoveCallback(id, 1);
  EXPECT_EQ(listener->callbacks, nullptr);
}

TEST_F(Callable, ClearAndFreeDetachEveryIdAndDropTheMap) {
  const std::int32_t other = RegisterCallbackId("callable test 2");
  for (bool useFree : {false, true}) {
    auto listener = std::make_shared<Listener>();
    listener->AddCallback(other);
    listener->AddCallback(id);
    listener->AddCallback(id);
    // Keys in sorted text order.
    ASSERT_NE(listener->callbacks, nullptr);
    // Keys are text, so their order is text order: ids 9 and 10 give "10" first, so the smaller
    // string is compared, not the smaller id.
    const std::string low = std::to_string(std::min(id, other));
    const std::string high = std::to_string(std::max(id, other));
    EXPECT_EQ(listener->callbacks->begin()->first, std::min(low, high));
    // Both passes check that Free and ClearCallbacks each answer 0 and leave no handler for either
    // id.
    EXPECT_EQ(useFree ? listener->Free() : listener->ClearCallbacks(), 0);
    EXPECT_EQ(listener->callbacks, nullptr);
    EXPECT_EQ(HasCallbackFunctions(id), 0);
    EXPECT_EQ(HasCallbackFunctions(other), 0);
  }
}

TEST_F(Callable, AnIdThatIsNotRegisteredIsKeptWithoutAHandler) {
  auto listener = std::make_shared<Listener>();
  // An id past CallbackCount() was never registered, so its key is kept with a null handler.
  const std::int32_t unknown = CallbackCount() + 5;
  listener->AddCallback(unknown);
  EXPECT_EQ(listener->HasCallback(std::to_string(unknown)), 1);
  EXPECT_EQ(listener->callbacks->at(std::to_string(unknown)).callback, nullptr);
  listener->RemoveCallback(unknown, 0);
  EXPECT_EQ(listener->callbacks, nullptr);
}

TEST_F(Callable, AnAnswerOfOneEndsThePassForTheHandlersAttachedAfter) {
  auto first = std::make_shared<Listener>();
  auto second = std::make_shared<Listener>();
  first->AddCallback(id);
  second->AddCallback(id);
  // first was attached before second, so its answer of 1 ends the pass before second hears
  // anything.
  first->answer = 1;
  FireCallback(id, nullptr);
  EXPECT_EQ(first->heard.size(), 1u);
  EXPECT_TRUE(second->heard.empty());
  first->answer = 0;
  FireCallback(id, nullptr);
  EXPECT_EQ(second->heard.size(), 1u);
  first->Free();
  second->Free();
}

TEST_F(Callable, ADerivedClassGetsItsOwnClassHandler) {
  auto own = std::make_shared<OwnHook>();
  own->AddCallback(id);
  FireCallback(id, nullptr);
  // The derived hook ran once and still passed the callback on to OnCallback.
  EXPECT_EQ(own->ownHookCalls, 1);
  EXPECT_EQ(own->heard, std::vector<std::int32_t>{id});
  own->Free();
}

TEST_F(Callable, TheClassHandlerAnswersZeroForAReceiverThatIsNoCallable) {
  std::vector<std::string> journal;
  auto plain = std::make_shared<test::Probe>("plain", journal);
  // A Probe is no QuorCallable, so the base hook answers 0 and never reaches it, leaving the
  // journal empty.
  EXPECT_EQ(QuorCallable::CallbackHook(id, plain, nullptr), 0);
  EXPECT_TRUE(journal.empty());
}

TEST_F(Callable, AnAttachedObjectLivesUntilItIsDetachedEvenFromItsOwnCallback) {
  std::weak_ptr<Listener> watched;
  {
    auto listener = std::make_shared<Listener>();
    listener->AddCallback(id);
    watched = listener;
  }
  // The shared pointer went out of scope, so only the handler entry keeps the listener alive.
  ASSERT_FALSE(watched.expired());
  // The last reference goes with the registration it takes back while it
  // runs; the pass keeps it until OnCallback returns.
  watched.lock()->whenCalled = [&] {
    // This removal drops the last reference while OnCallback runs; the pass still holds the
    // object, so the next lock succeeds.
    watched.lock()->RemoveCallback(id, 0);
    watched.lock()->heard.push_back(-1);
  };
  FireCallback(id, nullptr);
  // Once the pass ends, the object is freed and no handler is left for the id.
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(HasCallbackFunctions(id), 0);
}

TEST_F(Callable, AnObjectNotHeldByASharedPointerGetsNoHandler) {
  Listener onTheStack;
  onTheStack.AddCallback(id);
  EXPECT_EQ(onTheStack.HasCallback(std::to_string(id)), 1);
  // Without a shared pointer owning it, the key is recorded but no handler is installed for the
  // id.
  EXPECT_EQ(HasCallbackFunctions(id), 0);
}

}  // namespace
}  // namespace ornivel
