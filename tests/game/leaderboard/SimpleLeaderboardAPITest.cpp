// The leaderboard client in a world stepped at a fixed frame time: against the real server, and
// against a stub that answers 500, garbage, ok-false records, drops, stalls and trickles, checking
// attempts, the pauses between them (real-time clock of the world), time-outs and cancellation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/leaderboard/SimpleLeaderboardAPI.h"
#include "tests/game/leaderboard/StubHttpServer.h"
#include "tests/support/LeaderboardServers.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace taxi::Leaderboard;
using testsupport::StubHttpServer;
using testsupport::StubReply;

// Seconds of world time per frame: a 1.5 s pause is 75 frames and an 8 s time-out 400, whatever
// the wall clock says.
constexpr float kDt = 0.02f;

// Holds one client in a world of its own, with preferences in a temporary folder. Tests start a
// call and then step frames until it ends. Only steps that are given a stub fill arrivals, from
// which gaps() works out the client's pauses.
class LeaderboardClient : public ::testing::Test {
protected:
    // The store is opened before the client exists, so the device id is read from and written to
    // the test's own folder.
    LeaderboardClient() {
        eng::PreferenceStore::instance().open(prefsDir.path());
        api = world.createObject("Leaderboard")->addComponent<SimpleLeaderboardAPI>();
    }
    ~LeaderboardClient() override { eng::PreferenceStore::instance().close(); }

    // Steps frames until the call finishes (bounded), noting the world's real time whenever the
    // stub has seen one more request.
    // A frame waits up to waitMs of wall time for the network (less when an answer comes), so a
    // busy machine does not turn a slow answer into many frames of the world's clock.
    template <class T>
    void run(const eng::Async<T>& call, StubHttpServer* stub = nullptr, int maxFrames = 4000,
             int waitMs = 10) {
        // The default bound is 4000 frames of 0.02 s, or 80 s of world time. A call still
        // unfinished then is left as it is, and a caller's hasValue() check fails.
        for (int i = 0; i < maxFrames && !call.finished(); ++i) step(stub, waitMs);
    }
    void step(StubHttpServer* stub, int waitMs = 10) {
        world.frame(kDt);
        eng::HttpClient::of(world).waitForActivity(waitMs);
        // At most one arrival is noted per step, stamped with the clock of the frame just run, so
        // a stamp can be late by the frames the request took to be seen.
        if (stub && stub->requestCount() > static_cast<int>(arrivals.size()))
            arrivals.push_back(world.clock().unscaledTime);
    }
    // Gaps between request arrivals, in seconds of the world's real clock.
    std::vector<float> gaps() const {
        // Each entry is one arrival less the one before: arrivals at 0.02, 1.54 and 4.58 s give
        // 1.52 and 3.04. None or one arrival gives an empty list.
        std::vector<float> g;
        for (size_t i = 1; i < arrivals.size(); ++i) g.push_back(arrivals[i] - arrivals[i - 1]);
        return g;
    }

    testutil::TempFolder prefsDir;
    eng::World world;
    SimpleLeaderboardAPI* api = nullptr;
    std::vector<float> arrivals;
};

const std::string kTopBody =
    R"({"ok":true,"leaderboard":[{"rank":1,"name":"Ali","level":3,"score":1250}],"extra":1})";

TEST_F(LeaderboardClient, RetriesFailuresWithGrowingPausesAndReturnsTheFirstRecord) {
    struct Case {
        const char* what;
        std::vector<StubReply> script;
        int requests;
        bool ok;
        const char* error;
        std::vector<float> gaps;  // expected pauses (plus the frames a transfer takes)
    };
    // The stub repeats its last reply when the script runs out, so one drop() serves all three
    // attempts. A 500, a body that is not JSON and a dropped connection are retried; a well-formed
    // record ends the call even when its ok is false.
    const Case cases[] = {
        {"500 twice, then a record",
         {StubReply::answer(500, "{}"), StubReply::answer(500, "{}"), StubReply::answer(200, kTopBody)},
         3,
         true,
         "",
         {1.5f, 3.0f}},
        {"a body that is not JSON is asked again",
         {StubReply::answer(200, "<html>oops"), StubReply::answer(200, kTopBody)},
         2,
         true,
         "",
         {1.5f}},
        {"an ok-false record is returned at once",
         {StubReply::answer(200, R"({"ok":false,"error":"busy"})")},
         1,
         false,
         "busy",
         {}},
        {"dropped connections end in network_error",
         {StubReply::drop()},
         3,
         false,
         "network_error",
         {1.5f, 3.0f}},
        {"a slow answer within the time limit is fine", {StubReply::slow(kTopBody, 3)}, 1, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrivals.clear();
        StubHttpServer stub(c.script);
        api->baseUrl = stub.baseUrl();
        auto call = api->GetTopPlayersAsync(100);
        run(call, &stub);
        // A call that has used up its attempts still ends with a value, with ok false and the
        // reason in error, so this holds for the failing cases too.
        ASSERT_TRUE(call.hasValue());
        EXPECT_EQ(stub.requestCount(), c.requests);
        EXPECT_EQ(call.value().ok, c.ok);
        EXPECT_EQ(call.value().error, c.error);
        if (c.ok) {
            ASSERT_TRUE(call.value().leaderboard.has_value());
            ASSERT_EQ(call.value().leaderboard->size(), 1u);
            EXPECT_EQ(call.value().leaderboard->front().score, 1250);
        }
        // Never early; late only by the frames a transfer takes (well below the step to the next pause).
        ASSERT_EQ(gaps().size(), c.gaps.size());
        // A pause of 1.5 s must measure between 1.47 and 2.0 s, and one of 3 s between 2.97 and
        // 3.5 s. The ranges do not overlap, so a pause that failed to grow is caught.
        for (size_t i = 0; i < c.gaps.size(); ++i) {
            EXPECT_GE(gaps()[i], c.gaps[i] - 0.03f) << "pause " << i;
            EXPECT_LE(gaps()[i], c.gaps[i] + 0.5f) << "pause " << i;
        }
        EXPECT_EQ(stub.requestLines().front(), "GET /leaderboard/top?limit=100 HTTP/1.1");
    }
}

TEST_F(LeaderboardClient, StalledServerTimesOutEveryAttempt) {
    StubHttpServer stub({StubReply::stall()});
    api->baseUrl = stub.baseUrl();
    eng::LogCapture log;
    auto call = api->GetMyRankAsync();
    const float start = world.clock().unscaledTime;
    // 28.5 s are 1425 frames, so the bound of 3000 leaves room, and at 1 ms a frame the waits add
    // up to about a second and a half.
    run(call, &stub, 3000, 1);  // nothing ever comes: short waits keep the 28.5 s quick
    ASSERT_TRUE(call.hasValue());
    EXPECT_EQ(call.value().error, "network_error");
    EXPECT_EQ(stub.requestCount(), 3);
    // Three attempts of 8 s and pauses of 1.5 s and 3 s.
    EXPECT_NEAR(world.clock().unscaledTime - start, 28.5f, 0.3f);
    EXPECT_EQ(eng::HttpClient::of(world).activeTransfers(), 0u) << "timed-out transfers are stopped";
    EXPECT_TRUE(log.containsSubstring("failed 3 times (no answer within 8 s)"));
}

TEST_F(LeaderboardClient, CancellingEndsTheCallAtOnceAndSendsNothingMore) {
    struct Case {
        const char* what;
        StubReply reply;
        // Requests the stub must have seen before the cancel. With a 500 each time, two requests
        // lead into the second pause, the 3 s one; with a stall, one request places the call
        // inside its first transfer.
        int cancelAfterRequests;
    };
    const Case cases[] = {
        {"during the 3 s pause", StubReply::answer(500, "{}"), 2},
        {"during a stalled transfer", StubReply::stall(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StubHttpServer stub({c.reply});
        api->baseUrl = stub.baseUrl();
        eng::CancellationSource cts;
        auto call = api->SubmitScoreAsync(10, "Ali", 1, cts.token());
        for (int i = 0; i < 2000 && stub.requestCount() < c.cancelAfterRequests; ++i) step(nullptr);
        // Ten frames are 0.2 s of world time: room for the second 500 to come back, yet far short
        // of the 3 s pause or the 8 s time-out.
        for (int i = 0; i < 10; ++i) step(nullptr);  // well inside the pause or the transfer
        ASSERT_EQ(stub.requestCount(), c.cancelAfterRequests);
        cts.cancel();
        step(nullptr);
        EXPECT_TRUE(call.cancelled());
        EXPECT_EQ(eng::HttpClient::of(world).activeTransfers(), 0u);
        // 500 frames are 10 s, longer than the 3 s pause and the 8 s time-out, so an attempt left
        // waiting would show up in the count.
        for (int i = 0; i < 500; ++i) step(nullptr);
        EXPECT_EQ(stub.requestCount(), c.cancelAfterRequests);
    }
    // A token cancelled before the call sends nothing at all.
    StubHttpServer stub({StubReply::answer(200, "{}")});
    api->baseUrl = stub.baseUrl();
    eng::CancellationSource cts;
    cts.cancel();
    auto call = api->GetTopPlayersAsync(5, cts.token());
    for (int i = 0; i < 20; ++i) step(nullptr);
    EXPECT_TRUE(call.cancelled());
    EXPECT_EQ(stub.requestCount(), 0);
}

TEST_F(LeaderboardClient, DeviceIdIsMadeOnceAndSentEscaped) {
    const std::string id = api->GetDeviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(api->GetDeviceId(), id);
    // A later run reads it back from the preference file.
    eng::PreferenceStore::instance().close();
    eng::PreferenceStore::instance().open(prefsDir.path());
    EXPECT_EQ(api->GetDeviceId(), id);

    // Replaces the id with one holding a space, a slash and a non-ASCII letter. The client must
    // take it from the store again here, not from a copy kept since the calls above.
    eng::PreferenceStore::instance().setString(SimpleLeaderboardAPI::kDeviceIdKey, "a b/ü");
    StubHttpServer stub({StubReply::answer(200, R"({"ok":true})")});
    api->baseUrl = stub.baseUrl();
    auto submit = api->SubmitScoreAsync(77, "سارا", 4);
    run(submit, &stub);
    auto rank = api->GetMyRankAsync();
    run(rank, &stub);
    ASSERT_EQ(stub.requestLines().size(), 2u);
    EXPECT_EQ(stub.requestLines()[0], "POST /submit HTTP/1.1");
    // The JSON body carries the id as it is and is compared as text, so the order of members
    // counts. In the query below the space becomes +, the slash %2F and ü its two UTF-8 bytes,
    // %C3%BC.
    EXPECT_EQ(stub.requestBodies()[0], R"({"deviceId":"a b/ü","score":77,"name":"سارا","level":4})");
    EXPECT_EQ(stub.requestLines()[1], "GET /leaderboard/rank?deviceId=a+b%2F%C3%BC HTTP/1.1");
}

TEST_F(LeaderboardClient, OneLiveClientKeptAcrossScenes) {
    EXPECT_EQ(SimpleLeaderboardAPI::Instance.get(), api);
    EXPECT_EQ(api->baseUrl, SimpleLeaderboardAPI::DefaultBaseUrl());
    // Ref reads as null once its object is destroyed, which a plain pointer could not show.
    eng::Ref<eng::SceneObject> second(world.createObject("Leaderboard (2)"));
    second->addComponent<SimpleLeaderboardAPI>();
    world.frame(kDt);
    EXPECT_FALSE(second.get()) << "a second client removes itself";
    EXPECT_EQ(SimpleLeaderboardAPI::Instance.get(), api);
    EXPECT_EQ(&api->object().scene(), &world.persistentScene());
}

TEST_F(LeaderboardClient, TalksToTheRealServer) {
    testsupport::LeaderboardServer server;
    ASSERT_TRUE(server.startSqlite()) << server.errorOutput();
    api->baseUrl = server.baseUrl();
    struct Step {
        int64_t score;
        bool updated;
        int64_t stored;
    };
    // The server keeps a device's best score: 300 after 500 is answered with ok true but updated
    // false, and score still 500. The steps depend on this order.
    for (const Step& s : {Step{500, true, 500}, Step{300, false, 500}, Step{900, true, 900}}) {
        auto r = api->SubmitScoreAsync(s.score, "رضا", 6);
        run(r);
        ASSERT_TRUE(r.hasValue());
        EXPECT_TRUE(r.value().ok) << r.value().error;
        EXPECT_EQ(r.value().updated, s.updated);
        EXPECT_EQ(r.value().score, s.stored);
    }
    auto top = api->GetTopPlayersAsync(10);
    run(top);
    ASSERT_TRUE(top.hasValue() && top.value().ok && top.value().leaderboard);
    ASSERT_EQ(top.value().leaderboard->size(), 1u);
    EXPECT_EQ(top.value().leaderboard->front().name, "رضا");
    EXPECT_EQ(top.value().leaderboard->front().score, 900);
    auto rank = api->GetMyRankAsync();
    run(rank);
    ASSERT_TRUE(rank.hasValue());
    EXPECT_TRUE(rank.value().ok);
    EXPECT_EQ(rank.value().rank, 1);
    EXPECT_EQ(rank.value().level, 6);

    // A device the server has never seen: one request, ok false, no retries.
    eng::PreferenceStore::instance().deleteKey(SimpleLeaderboardAPI::kDeviceIdKey);
    // attemptsStarted() runs on over all calls of this client, so the count for one call is a
    // difference.
    const int before = api->attemptsStarted();
    auto unknown = api->GetMyRankAsync();
    run(unknown);
    ASSERT_TRUE(unknown.hasValue());
    EXPECT_FALSE(unknown.value().ok);
    EXPECT_EQ(unknown.value().error, "not_found");
    EXPECT_EQ(api->attemptsStarted() - before, 1);
}

TEST(LeaderboardModels, ReadsLenientlyAndRefusesNonObjects) {
    // rank is a string and level a fraction where whole numbers are wanted, so both stay 0, while
    // score beside them is still read.
    auto r = parseResponse<RankResponse>(R"({"ok":true,"rank":"7","score":1250,"unknown":[1],"level":3.5})");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->rank, 0) << "a mistyped member keeps its default";
    EXPECT_EQ(r->score, 1250);
    EXPECT_EQ(r->level, 0);
    for (const char* bad : {"", "[]", "42", "\"ok\"", "{\"ok\":tru"})
        EXPECT_FALSE(parseResponse<TopResponse>(bad)) << bad;
    auto noRows = parseResponse<TopResponse>(R"({"ok":true})");
    ASSERT_TRUE(noRows);
    EXPECT_FALSE(noRows->leaderboard.has_value());
    // A number too large for a 64-bit integer leaves score at 0 without refusing the record.
    EXPECT_FALSE(parseResponse<SubmitResponse>(R"({"ok":true,"score":99999999999999999999999})")->score);
}

TEST(LeaderboardSettings, BaseUrlsAreCheckedAndTrimmed) {
    struct Case {
        const char* in;
        const char* out;  // null: refused
    };
    // Accepted are http and https with a host; a path is kept and its trailing slashes are cut.
    // Another scheme or none, an empty host, a query or a space refuses the whole address.
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://lb.example.org/api//", "https://lb.example.org/api"},
        {"ftp://host", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://", nullptr},
        {"http:///path", nullptr},
        {"http://host/?q=1", nullptr},
        {"http://ho st", nullptr},
        {"127.0.0.1:8080", nullptr},
    };
    for (const Case& c : cases) {
        auto got = SimpleLeaderboardAPI::NormalizeBaseUrl(c.in);
        if (c.out)
            EXPECT_EQ(got.value_or("<refused>"), c.out) << c.in;
        else
            EXPECT_FALSE(got) << c.in;
    }
}

}  // namespace
