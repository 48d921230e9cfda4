// The leaderboard screen as the menu builds it, filled from the real server or left without one;
// and the score reporter sending the career coins after deliveries and at quit.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/leaderboard/LeaderboardPanel.h"
#include "game/leaderboard/LeaderboardScoreReporter.h"
#include "game/leaderboard/LeaderboardSetup.h"
#include "game/leaderboard/RankRowUI.h"
#include "game/leaderboard/SimpleLeaderboardAPI.h"
#include "game/progress/GameManager.h"
#include "game/progress/SaveManager.h"
#include "tests/support/LeaderboardServers.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace taxi::Leaderboard;
using taxi::Fa;

// A figure as shown (Persian digits only) read back in Latin digits.
std::string latin(const std::string& shown) {
    std::u32string text = Fa::toUtf32(shown);
    for (char32_t& c : text) {
        EXPECT_FALSE(c >= U'0' && c <= U'9') << shown << " shows a Latin digit";
        if (c >= 0x0660 && c <= 0x0669) c = U'0' + (c - 0x0660);
    }
    return Fa::toUtf8(text);
}

class LeaderboardScreen : public ::testing::Test {
protected:
    LeaderboardScreen() {
        eng::PreferenceStore::instance().open(dir.path());
        canvas = world.createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        lb = addLeaderboard(world.activeScene(), canvas);
    }
    ~LeaderboardScreen() override { eng::PreferenceStore::instance().close(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.frame(0.02f);
            // Up to 10 ms of wall time for the network, so a busy machine's slow answer is not
            // many frames of the world's clock (and never a time-out).
            eng::HttpClient::of(world).waitForActivity(10);
        }
    }
    void untilLoaded() {
        for (int i = 0; i < 2000 && lb.panel->loading(); ++i) frames(1);
        frames(1);  // cleared rows leave at the end of a frame
    }
    std::vector<std::vector<std::string>> rows() const {
        std::vector<std::vector<std::string>> out;
        for (eng::SceneObject* r : lb.panel->rowsContainer->children()) {
            if (r->pendingDestroy()) continue;
            auto* ui = r->getComponent<RankRowUI>();
            // Compared in Latin digits; every figure shows in Persian ones.
            out.push_back({latin(ui->rankText->text), ui->nameText->text, latin(ui->levelText->text),
                           latin(ui->scoreText->text)});
        }
        return out;
    }
    std::string status() const { return lb.panel->statusText->text; }
    std::string myRank() const { return lb.panel->myRankText->text; }
    void post(const testsupport::LeaderboardServer& s, const std::string& id, int64_t score, const char* name,
              int level) {
        httplib::Client c("127.0.0.1", s.port());
        auto body =
            nlohmann::json{{"deviceId", id}, {"score", score}, {"name", name}, {"level", level}}.dump();
        ASSERT_TRUE(c.Post("/submit", body, "application/json"));
    }

    testutil::TempFolder dir;
    eng::World world;
    eng::SceneObject* canvas = nullptr;
    LeaderboardObjects lb;
};

TEST_F(LeaderboardScreen, FillsFromTheServerInTheOrderReceived) {
    testsupport::LeaderboardServer server;
    ASSERT_TRUE(server.startSqlite());
    lb.api->baseUrl = server.baseUrl();
    post(server, "device-0001", 1250, "سارا", 12);
    post(server, "device-0002", 90, "Bob", 2);
    post(server, "device-0003", 400, "رضا", 5);
    post(server, lb.api->GetDeviceId(), 400, "Me", 3);

    lb.openButton->click();
    EXPECT_EQ(status(), Fa::faConvert(LeaderboardPanel::kLoading));
    untilLoaded();
    EXPECT_EQ(status(), "");
    const std::vector<std::vector<std::string>> expected = {
        {"1", Fa::faConvert("سارا"), "Lv.12", "1,250"},
        // Equal scores: the order the server sends.
        {"2", Fa::faConvert(lb.api->GetDeviceId() > "device-0003" ? "Me" : "رضا"), rows()[1][2], "400"},
        {"3", rows()[2][1], rows()[2][2], "400"},
        {"4", "Bob", "Lv.2", "90"},
    };
    EXPECT_EQ(rows(), expected);
    const int myRank = lb.api->GetDeviceId() > "device-0003" ? 2 : 3;
    EXPECT_EQ(this->myRank(), Fa::faConvert("رتبه شما: " + std::to_string(myRank) + "  |  امتیاز: 400"));

    // Refresh after a new score: the rows are rebuilt, not added to.
    post(server, "device-0002", 5000, "Bob", 3);
    lb.panel->refreshButton->click();
    untilLoaded();
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows()[0], (std::vector<std::string>{"1", "Bob", "Lv.3", "5,000"}));

    // Submitting through the screen stores a new best and reloads.
    lb.panel->SubmitAndRefresh(9000, "Me", 4);
    for (int i = 0; i < 500 && status() != Fa::faConvert(LeaderboardPanel::kLoading); ++i) frames(1);
    untilLoaded();
    EXPECT_EQ(rows()[0][3], "9,000");
    EXPECT_EQ(this->myRank(), Fa::faConvert("رتبه شما: 1  |  امتیاز: 9000"));

    lb.panel->closeButton->click();
    EXPECT_FALSE(lb.panel->object().activeSelf());
}

TEST_F(LeaderboardScreen, WithoutTheServiceShowsLoadingThroughTheRetriesThenTheFailure) {
    world.installSystem<eng::HttpClient>(std::make_unique<eng::OfflineHttpClient>());
    lb.panel->OpenPanel();
    const float opened = world.clock().unscaledTime;
    float failedAt = -1;
    for (int i = 0; i < 400 && failedAt < 0; ++i) {
        frames(1);
        if (status() != Fa::faConvert(LeaderboardPanel::kLoading)) failedAt = world.clock().unscaledTime;
    }
    // Failed attempts come back at once here (two frames each); the pauses of 1.5 s and 3 s remain.
    EXPECT_NEAR(failedAt - opened, 4.5f + 3 * 2 * 0.02f, 0.03f);
    EXPECT_EQ(status(), Fa::faConvert(LeaderboardPanel::kTopFailed));
    EXPECT_EQ(myRank(), Fa::faConvert(LeaderboardPanel::kNoRank));
    EXPECT_TRUE(rows().empty());
}

TEST_F(LeaderboardScreen, ClosingWhileLoadingCancelsAndReopeningLoadsAfresh) {
    testsupport::LeaderboardServer server;
    ASSERT_TRUE(server.startSqlite());
    post(server, "device-0001", 10, "Ali", 1);
    lb.api->baseUrl = "http://127.0.0.1:1";  // refused: the screen sits in the client's pauses
    lb.panel->OpenPanel();
    frames(30);
    ASSERT_TRUE(lb.panel->loading());
    lb.panel->ClosePanel();
    frames(400);
    EXPECT_EQ(eng::HttpClient::of(world).activeTransfers(), 0u);
    EXPECT_EQ(status(), Fa::faConvert(LeaderboardPanel::kLoading)) << "a cancelled reload touches nothing";

    lb.api->baseUrl = server.baseUrl();
    lb.panel->OpenPanel();
    untilLoaded();
    EXPECT_EQ(status(), "");
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(myRank(), Fa::faConvert(LeaderboardPanel::kNoRank)) << "this device has no score yet";
}

// The reporter beside the client, with a game manager holding a record.
class ScoreReporting : public LeaderboardScreen {
protected:
    ScoreReporting() {
        eng::DataFolder::set(dir.path());
        world.createObject("SaveManager")->addComponent<taxi::SaveManager>();
        gm = world.createObject("GameManager")->addComponent<taxi::GameManager>();
        reporter = lb.api->object().getComponent<LeaderboardScoreReporter>();
    }
    ~ScoreReporting() override { eng::DataFolder::reset(); }
    nlohmann::json rank(const testsupport::LeaderboardServer& s) {
        httplib::Client c("127.0.0.1", s.port());
        auto r = c.Get(("/leaderboard/rank?deviceId=" + lb.api->GetDeviceId()).c_str());
        return nlohmann::json::parse(r->body);
    }
    taxi::GameManager* gm = nullptr;
    LeaderboardScoreReporter* reporter = nullptr;
};

TEST_F(ScoreReporting, SendsCareerCoinsAfterDeliveriesAndAtQuit) {
    testsupport::LeaderboardServer server;
    ASSERT_TRUE(server.startSqlite());
    lb.api->baseUrl = server.baseUrl();
    ASSERT_NE(reporter, nullptr);
    gm->SetPlayerName("Ali\n");
    gm->DeliverPassenger(120);
    auto& signals = taxi::GameSignals::of(world);
    signals.passengerDelivered.invoke(0, 120);
    frames(1);
    EXPECT_TRUE(reporter->inFlight());
    // A second delivery while the first submit travels is folded into one more submit.
    gm->DeliverPassenger(80);
    signals.passengerDelivered.invoke(0, 80);
    for (int i = 0; i < 200 && (reporter->inFlight() || reporter->lastAcceptedScore() != 200); ++i) frames(1);
    EXPECT_EQ(reporter->lastAcceptedScore(), 200);
    nlohmann::json r = rank(server);
    EXPECT_EQ(r["score"], 200);
    EXPECT_EQ(r["name"], "Ali") << "trimmed on the game's side already";

    // Spending does not lower the score; at quit only a changed score is sent.
    gm->SpendCoins(150);
    world.appQuit();
    EXPECT_FALSE(reporter->inFlight());
    gm->AddCoins(50);
    world.appQuit();
    EXPECT_TRUE(reporter->inFlight());
    for (int i = 0; i < 200 && reporter->inFlight(); ++i) frames(1);
    EXPECT_EQ(rank(server)["score"], 250);
}

TEST(LeaderboardNames, AreMadeAcceptableBeforeSending) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Ali", "Ali"}, {"سارا", "سارا"},   {"a\tb\x7f", "a b "},
        {"", "Player"}, {"\n\n", "Player"}, {std::string(40, 'x'), std::string(32, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(LeaderboardScoreReporter::SubmittableName(c.in), c.out) << c.in;
}

}  // namespace
