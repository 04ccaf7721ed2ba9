// Numbered callbacks: ids and names, the pass over an id's handlers with the
// record it resets, the pooled records of nested fires, and passes whose
// handlers free or attach entries (freed entries are never touched, the
// pass goes on with the next entry still attached).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/callbacks/Probe.h"
#include "toolkit/callbacks/Callbacks.h"
#include "toolkit/callbacks/Tick.h"

namespace ornivel {
namespace {

using test::Probe;
using test::ProbeHandler;

// Fixture for the callback tests. Each test registers a new id, and all its probes write to one
// shared journal. entries keeps every attached entry by name, so TearDown can free them.
class Callbacks : public ::testing::Test {
 public:
  void SetUp() override {
    // Calling InitCallableModule again does not drop ids registered earlier. The first test shows
    // the count is unchanged after it, so each test's "test" id is added on top of the earlier
    // ones.
    InitCallableModule();
    id = RegisterCallbackId("test");
  }
  void TearDown() override {
    // Frees every entry, including ones a handler already freed.
    // FreeingTwiceOrAfterEveryEntryWentDoesNothingMore shows that a second Free changes nothing.
    for (auto& [name, entry] : entries) {
      entry->Free();
    }
  }

  // Attaches a probe of that name at the end of the id's handlers.
  std::shared_ptr<Probe> Attach(const std::string& name) {
    auto probe = std::make_shared<Probe>(name, journal);
    // Attaching a name that is already in entries replaces the stored pointer, so TearDown would
    // free only the newer entry.
    entries[name] = AddCallbackFunction(id, ProbeHandler, probe);
    return probe;
  }

  std::int32_t id = -1;
  std::vector<std::string> journal;
  // Keyed by probe name. The shared pointers keep each entry object alive after Free, so tests can
  // still read its fields.
  std::map<std::string, std::shared_ptr<QuorCallbackFunctionCall>> entries;
};

TEST_F(Callbacks, TickIsIdZeroAndLaterIdsFollowInOrderWithTheirNames) {
  EXPECT_EQ(TickCallbackId(), 0);
  EXPECT_EQ(GetCallbackName(0), "Tick");
  // The count is read, not assumed, because ids registered by earlier tests remain. The next two
  // ids are count and count + 1.
  const std::int32_t count = CallbackCount();
  EXPECT_EQ(RegisterCallbackId("first"), count);
  EXPECT_EQ(RegisterCallbackId("second"), count + 1);
  EXPECT_EQ(CallbackCount(), count + 2);
  EXPECT_EQ(GetCallbackName(count), "first");
  EXPECT_EQ(GetCallbackName(count + 1), "second");
  // Ids outside 0..count-1, such as -1 or the count itself, give an empty name.
  EXPECT_EQ(GetCallbackName(-1), "");
  EXPECT_EQ(GetCallbackName(CallbackCount()), "");
  // Running both module inits again keeps every id already registered.
  InitCallableModule();
  InitTickModule();
  EXPECT_EQ(CallbackCount(), count + 2);
}

TEST_F(Callbacks, AnIdWithoutHandlersLeavesTheRecordAsTheSenderFilledIt) {
  // A fire on an id with no handlers leaves the record exactly as filled. A fire that reaches
  // handlers resets it afterwards.
  quorCallbackData* data = GetCallbackData();
  data->int1 = 7;
  data->string2 = "kept";
  FireCallback(id, data);
  EXPECT_EQ(data->int1, 7);
  EXPECT_EQ(data->string2, "kept");
  EXPECT_EQ(HasCallbackFunctions(id), 0);
  // -1 and CallbackCount() lie just outside the valid range. Adding on them gives null, and asking
  // or firing on them gives 0.
  for (std::int32_t outside : {-1, CallbackCount()}) {
    EXPECT_EQ(AddCallbackFunction(outside, ProbeHandler, nullptr), nullptr);
    EXPECT_EQ(HasCallbackFunctions(outside), 0);
    EXPECT_EQ(FireCallback(outside, data), 0);
  }
  EXPECT_EQ(data->int1, 7);
  // The record comes back from GetCallbackData again, so it is cleared by hand to leave nothing
  // for later tests.
  data->reset();
}

TEST_F(Callbacks, HandlersRunInAttachOrderUntilOneAnswersOneAndTheRecordIsReset) {
  // A returns 2 and the pass goes on. B returns 1 and the pass stops before C, so the journal ends
  // at B. FireCallback itself still returns 0.
  Attach("A")->onCall = [](std::int32_t, quorCallbackData*) { return 2; };
  auto b = Attach("B");
  Attach("C");
  std::vector<std::int32_t> seenByB;
  b->onCall = [&](std::int32_t firedId, quorCallbackData* data) {
    // Packs what B saw into ints: the fired id, int6, float4 cut to an int, and 1 if object5 was
    // set.
    seenByB = {firedId, data->int6, static_cast<std::int32_t>(data->float4), data->object5 != nullptr};
    return 1;
  };
  // Gives 1 with three handlers attached: a yes or no, not a count.
  EXPECT_EQ(HasCallbackFunctions(id), 1);

  quorCallbackData* data = GetCallbackData();
  data->int6 = 6;
  data->float4 = 4.0;
  data->string4 = "text";
  data->object5 = std::make_shared<QuorObject>();
  EXPECT_EQ(FireCallback(id, data), 0);

  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(seenByB, (std::vector<std::int32_t>{id, 6, 4, 1}));
  // Even though the pass stopped at B, every checked field is back at zero or empty and object5 is
  // released.
  EXPECT_EQ(data->int6, 0);
  EXPECT_EQ(data->float4, 0.0);
  EXPECT_EQ(data->string4, "");
  EXPECT_EQ(data->object5, nullptr);
}

TEST_F(Callbacks, WithoutARecordEveryHandlerGetsNone) {
  std::vector<bool> gotNone;
  for (const char* name : {"A", "B"}) {
    Attach(name)->onCall = [&](std::int32_t, quorCallbackData* data) {
      gotNone.push_back(data == nullptr);
      return 0;
    };
  }
  // With a null record every handler is still called, and each one gets null. Returning 0 lets the
  // pass reach B.
  FireCallback(id, nullptr);
  EXPECT_EQ(gotNone, (std::vector<bool>{true, true}));
}

TEST_F(Callbacks, ANestedFireTakesTheNextRecordAndLeavesItsCallersAlone) {
  const std::int32_t inner = RegisterCallbackId("inner");
  quorCallbackData* outer = GetCallbackData();
  // At depth 0, two calls give the same record. The call made inside the outer fire gives a
  // different one, checked at the end.
  EXPECT_EQ(GetCallbackData(), outer);

  std::vector<std::int32_t> depths;
  std::string innerSaw;
  auto innerProbe = std::make_shared<Probe>("inner", journal);
  innerProbe->onCall = [&](std::int32_t, quorCallbackData* data) {
    // CallbackDepth counts fires in progress: 1 in the outer handler, 2 in the inner one, and 1
    // again once the inner fire returns.
    depths.push_back(CallbackDepth());
    innerSaw = data->string1;
    return 0;
  };
  entries["inner"] = AddCallbackFunction(inner, ProbeHandler, innerProbe);

  quorCallbackData* nested = nullptr;
  Attach("outer")->onCall = [&](std::int32_t, quorCallbackData* data) {
    depths.push_back(CallbackDepth());
    nested = GetCallbackData();
    nested->string1 = "nested";
    nested->int1 = 99;
    FireCallback(inner, nested);
    depths.push_back(CallbackDepth());
    EXPECT_EQ(data->string1, "outer");
    EXPECT_EQ(data->int1, 1);
    // The inner fire reset its own record on return. The outer record keeps "outer" and 1 until
    // its own pass ends.
    EXPECT_EQ(nested->string1, "");
    return 0;
  };

  outer->string1 = "outer";
  outer->int1 = 1;
  FireCallback(id, outer);
  EXPECT_EQ(depths, (std::vector<std::int32_t>{1, 2, 1}));
  EXPECT_EQ(innerSaw, "nested");
  EXPECT_NE(nested, outer);
  EXPECT_EQ(CallbackDepth(), 0);
  // The outer record is reset only once its own pass has ended.
  EXPECT_EQ(outer->string1, "");
}

// --- Passes whose handlers change the handler list ----------------------------

struct ChangeCase {
  // Becomes the instance's test name through the name lambda of the instantiation.
  const char* name;
  // What the handler of this name does on its first call.
  const char* actor;
  // Run once, by the actor's handler, in the middle of the first pass.
  std::function<void(Callbacks& test)> change;
  // The journal expected from the pass that makes the change. secondPass is for a later fire on
  // the list as it was left.
  std::vector<std::string> firstPass;
  std::vector<std::string> secondPass;
};

class HandlersChangingTheList : public Callbacks, public ::testing::WithParamInterface<ChangeCase> {
 public:
  // Looks the entry up by probe name. at throws for a name that was never attached.
  void Free(const std::string& name) { entries.at(name)->Free(); }
};

TEST_P(HandlersChangingTheList, ThePassSkipsFreedEntriesAndReachesNewOnes) {
  const ChangeCase& change = GetParam();
  for (const char* name : {"A", "B", "C", "D"}) {
    auto probe = Attach(name);
    if (change.actor == probe->name) {
      // done is the lambda's own mutable copy, so the change runs on the first call only. In the
      // last case the nested fire calls this handler again without repeating the change.
      probe->onCall = [this, &change, done = false](std::int32_t, quorCallbackData*) mutable {
        if (!done) {
          done = true;
          change.change(*this);
        }
        return 0;
      };
    }
  }
  FireCallback(id, GetCallbackData());
  EXPECT_EQ(journal, change.firstPass);
  journal.clear();
  FireCallback(id, GetCallbackData());
  EXPECT_EQ(journal, change.secondPass);
}

using V = std::vector<std::string>;
using T = HandlersChangingTheList;

// Example from FreesTheNext: B frees C while running, so the pass skips C and goes on to D. In the
// last case the nested fire walks A, B, D, and then the outer pass resumes after B at D, giving A
// B A B D D.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, HandlersChangingTheList,
    ::testing::Values(
        ChangeCase{"FreesItself", "B", [](Callbacks& t) { static_cast<T&>(t).Free("B"); },
                   V{"A", "B", "C", "D"}, V{"A", "C", "D"}},
        ChangeCase{"FreesTheNext", "B", [](Callbacks& t) { static_cast<T&>(t).Free("C"); },
                   V{"A", "B", "D"}, V{"A", "B", "D"}},
        ChangeCase{"FreesItselfAndTheNext", "B",
                   [](Callbacks& t) {
                     // Freeing the running handler and its successor sends the pass straight on to
                     // D.
                     static_cast<T&>(t).Free("B");
                     static_cast<T&>(t).Free("C");
                   },
                   V{"A", "B", "D"}, V{"A", "D"}},
        ChangeCase{"FreesAnEarlierOne", "C", [](Callbacks& t) { static_cast<T&>(t).Free("A"); },
                   V{"A", "B", "C", "D"}, V{"B", "C", "D"}},
        ChangeCase{"FreesTheLastOne", "C", [](Callbacks& t) { static_cast<T&>(t).Free("D"); },
                   V{"A", "B", "C"}, V{"A", "B", "C"}},
        ChangeCase{"AttachesANewOne", "B", [](Callbacks& t) { static_cast<T&>(t).Attach("E"); },
                   V{"A", "B", "C", "D", "E"}, V{"A", "B", "C", "D", "E"}},
        ChangeCase{"FreesEveryoneAndAttachesANewOne", "A",
                   [](Callbacks& t) {
                     // A frees all four entries, including itself, then attaches E. The same pass
                     // still reaches E.
                     for (const char* name : {"A", "B", "C", "D"}) {
                       static_cast<T&>(t).Free(name);
                     }
                     static_cast<T&>(t).Attach("E");
                   },
                   V{"A", "E"}, V{"E"}},
        ChangeCase{"FiresTheSameIdAfterFreeingTheNext", "B",
                   [](Callbacks& t) {
                     static_cast<T&>(t).Free("C");
                     // Fires the same id while its own pass stands at B.
                     FireCallback(static_cast<T&>(t).id, GetCallbackData());
                   },
                   V{"A", "B", "A", "B", "D", "D"}, V{"A", "B", "D"}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// After the block, the entry holds the test's only reference to the probe. So the probe staying
// alive after Free shows that the pass keeps the receiver until the handler returns.
TEST_F(Callbacks, AHandlerThatFreesItselfKeepsItsReceiverUntilItReturns) {
  std::weak_ptr<Probe> watched;
  bool aliveAfterFree = false;
  {
    auto probe = Attach("self");
    watched = probe;
    probe->onCall = [&](std::int32_t, quorCallbackData*) {
      entries.at("self")->Free();
      aliveAfterFree = !watched.expired();
      // Uses the receiver after its entry let go of it.
      watched.lock()->name = "still here";
      return 0;
    };
  }
  FireCallback(id, nullptr);
  EXPECT_TRUE(aliveAfterFree);
  // Once the fire returns nothing holds the probe any more.
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(HasCallbackFunctions(id), 0);
  EXPECT_EQ(journal, V{"self"});
}

TEST_F(Callbacks, FreeingTwiceOrAfterEveryEntryWentDoesNothingMore) {
  Attach("A");
  auto& entry = entries.at("A");
  entry->Free();
  entry->Free();
  // A freed entry has dropped its function, receiver and link, and the second Free leaves it that
  // way.
  EXPECT_EQ(entry->func, nullptr);
  EXPECT_EQ(entry->reciever, nullptr);
  EXPECT_FALSE(entry->link);
  EXPECT_EQ(HasCallbackFunctions(id), 0);
  FireCallback(id, nullptr);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace ornivel
