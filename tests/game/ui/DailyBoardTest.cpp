// The daily card's board and the result's verdict line over a game-services fake whose answers the
// test hands out itself, in English and Russian from the real texts.
#include "GUIFixture.h"
#include "engine/platform/GameServicesDesktop.h"
#include "game/ui/DailyBoard.h"

using drift::DailyBoard;
using engine::DailyRunVerdict;
using engine::LeaderboardScore;
using Status = engine::DailyRunVerdict::Status;

namespace {

// The desktop stand-in, except that the daily calls wait until the test answers them.
class HeldDailyServices : public engine::GameServicesDesktop {
public:
    // Callbacks are kept in request order, so a test can answer by index: late, out of order, or
    // after the board that asked is gone.
    std::vector<ScoresCallback> boards;
    std::vector<DailyRunCallback> runs;
    std::vector<std::string> boardDates;
    // A fixed id lets the board recognise the player's own entry, the one with id me-0001.
    std::string LocalUserId() const override { return "me-0001"; }
    void LoadDailyBoard(const std::string& date, int maxCount, ScoresCallback callback) override {
        EXPECT_EQ(maxCount, DailyBoard::TOP_COUNT);
        boardDates.push_back(date);
        boards.push_back(std::move(callback));
    }
    // The date, replay bytes and score are ignored, because these tests only look at whether a run
    // was sent and what its verdict does to the text.
    void SubmitDailyRun(const std::string&, std::vector<std::uint8_t>, long long, DailyRunCallback callback) override {
        runs.push_back(std::move(callback));
    }
};

class DailyBoardTest : public GUIFixture {
protected:
    void SetUp() override {
        GUIFixture::SetUp();
        auto fake = std::make_unique<HeldDailyServices>();
        services = fake.get();
        engine::GameServices::SetCurrent(std::move(fake));
        drift::LocalizationManager::SetLanguage(drift::SystemLanguage::English);
        // The last attempt is kept in static state, so it is cleared before and after each test;
        // otherwise one test's result line would show in the next.
        DailyBoard::ResetForTests();
    }
    void TearDown() override {
        DailyBoard::ResetForTests();
        GUIFixture::TearDown();
    }
    // The run id is built from the player id, so a test can tell that a line kept the run of its
    // own entry.
    static LeaderboardScore Entry(const std::string& id, long long score, int rank, const std::string& name = "") {
        return {id, score, rank, name, "run-" + id};
    }
    // Flattens each line to "rank|name|score", with "|own" added for the player, so a whole board
    // compares in one step and a failure prints readably.
    static std::vector<std::string> Texts(const DailyBoard& b) {
        std::vector<std::string> out;
        for (const auto& l : b.lines()) out.push_back(l.rank + "|" + l.name + "|" + l.score + (l.own ? "|own" : ""));
        return out;
    }
    HeldDailyServices* services = nullptr;
};

// Follows one board through loading, a full answer, the failed and empty answers, and finally
// answers that come too late to count.
TEST_F(DailyBoardTest, TheTopFiveAndTheOwnPlaceOrAClearLineWhenThereIsNoBoard) {
    DailyBoard board;
    int changes = 0;
    board.Load("2027-01-04", [&] { ++changes; });
    EXPECT_EQ(board.state(), DailyBoard::State::Loading);
    EXPECT_EQ(board.StatusText(), "Loading the day's board…");
    ASSERT_EQ(services->boards.size(), 1u);
    EXPECT_EQ(services->boardDates[0], "2027-01-04");

    std::vector<LeaderboardScore> scores = {Entry("aaaa1", 900, 1, "Vera"), Entry("bbbb2", 800, 2), Entry("cccc3", 700, 3),
                                            Entry("dddd4", 600, 4), Entry("eeee5", 500, 5), Entry("me-0001", 90, 12)};
    services->boards[0](true, scores);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(board.StatusText(), "");
    // An entry without a name is shown as Player and the first four characters of its id: bbbb2
    // becomes "Player bbbb" and me-0001 becomes "Player me-0". The player's place, 12, follows the
    // top five although it lies outside them.
    EXPECT_EQ(Texts(board), (std::vector<std::string>{"1|Vera|900", "2|Player bbbb|800", "3|Player cccc|700",
                                                      "4|Player dddd|600", "5|Player eeee|500", "12|Player me-0 (you)|90|own"}));
    EXPECT_EQ(board.lines()[0].run, "run-aaaa1") << "each entry keeps its run for its ghost";

    // A sixth entry that is not the player's is not shown; the player among the top is marked there.
    scores[5] = Entry("ffff6", 400, 6);
    // The player now takes third place, so the own line is marked inside the five and no extra
    // line is added.
    scores[2] = Entry("me-0001", 700, 3, "Me");
    board.Load("2027-01-04", [&] { ++changes; });
    services->boards[1](true, scores);
    EXPECT_EQ(Texts(board).size(), 5u);
    EXPECT_EQ(Texts(board)[2], "3|Me (you)|700|own");

    struct Case {
        bool ok;
        std::vector<LeaderboardScore> scores;
        drift::SystemLanguage language;
        DailyBoard::State state;
        std::string text;
    };
    const Case cases[] = {
        {false, {}, drift::SystemLanguage::English, DailyBoard::State::Offline,
         "You are offline.\nThe day's board shows as soon as the game server can be reached."},
        {false, {}, drift::SystemLanguage::Russian, DailyBoard::State::Offline,
         "Нет связи.\nТаблица дня появится, как только игровой сервер станет доступен."},
        {true, {}, drift::SystemLanguage::English, DailyBoard::State::Empty,
         "No verified run on the board yet today.\nFinish an attempt to be the first!"},
    };
    for (const Case& c : cases) {
        drift::LocalizationManager::SetLanguage(c.language);
        // The change callback is optional; the answer must still be handled when there is none.
        board.Load("2027-01-04", nullptr);
        services->boards.back()(c.ok, c.scores);
        EXPECT_EQ(board.state(), c.state);
        // The same board held five lines before the first case, so this also checks that a failed
        // or empty answer clears the old ones.
        EXPECT_TRUE(board.lines().empty());
        EXPECT_EQ(board.StatusText(), c.text);
    }

    // An answer to an earlier request, or one that comes after the card is gone, changes nothing.
    board.Load("2027-01-04", [&] { ++changes; });
    board.Load("2027-01-04", [&] { ++changes; });
    int before = changes;
    // The second to last callback belongs to the first of the two loads. Its scores are good, yet
    // the board must go on waiting for the newer request.
    services->boards[services->boards.size() - 2](true, scores);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(board.state(), DailyBoard::State::Loading);
    {
        // This board is destroyed with its request still open, while the services keep the
        // callback. Answering it below must not touch the dead board or raise its change callback.
        DailyBoard gone;
        gone.Load("2027-01-04", [&] { ++changes; });
    }
    services->boards.back()(true, scores);
    EXPECT_EQ(changes, before);
}

TEST_F(DailyBoardTest, TheResultLineSaysWhatTheServerMadeOfTheLastAttempt) {
    int changes = 0;
    // Kept in a variable because the same delegate is needed to remove it again later.
    auto counter = engine::Delegate<void()>([&] { ++changes; });
    DailyBoard::onAttemptChanged().Add(counter);
    EXPECT_EQ(DailyBoard::AttemptText(), "");

    // Even with a replay and a score, the false flag marks the attempt as unfinished, so nothing
    // is submitted and the line stays empty.
    DailyBoard::OnAttemptRecorded("2027-01-04", false, {1, 2, 3}, 500);
    EXPECT_TRUE(services->runs.empty()) << "an unfinished attempt is not sent";
    EXPECT_EQ(DailyBoard::AttemptText(), "");

    DailyBoard::OnAttemptRecorded("2027-01-04", true, {1, 2, 3}, 500);
    ASSERT_EQ(services->runs.size(), 1u);
    EXPECT_EQ(DailyBoard::AttemptText(), "Sending your run to the day's board…");
    DailyRunVerdict verified{Status::Verified, 500, 3, "r1", ""};
    services->runs[0](verified);
    EXPECT_EQ(DailyBoard::AttemptText(), "Verified by the server: place 3 on the day's board");
    // The three changes cover the unfinished attempt, the finished one and its verdict taken
    // together.
    EXPECT_EQ(changes, 3);

    // The answer to an earlier attempt never speaks for a later one.
    DailyBoard::OnAttemptRecorded("2027-01-04", true, {4}, 100);
    DailyBoard::OnAttemptRecorded("2027-01-04", true, {5}, 200);
    // runs[0] was answered above, so runs[1] is the attempt with 100 points and runs[2] the one
    // with 200. The verdict for the older one arrives while the newer is still being sent and must
    // leave the text as it is.
    services->runs[1](verified);
    EXPECT_EQ(DailyBoard::AttemptText(), "Sending your run to the day's board…");
    services->runs[2](DailyRunVerdict{Status::Refused, 0, 0, "", "the replay is not the day's road"});
    EXPECT_EQ(DailyBoard::AttemptText(), "Refused by the server: the replay is not the day's road");
    // The event is static and the counter refers to a local variable, so it has to be removed
    // before the test ends.
    DailyBoard::onAttemptChanged().Remove(counter);

    struct Case {
        DailyRunVerdict verdict;
        drift::SystemLanguage language;
        std::string text;
    };
    // Place 0 means no place is known, so the text stops after the verdict. In the long reason the
    // newline and the escape character are dropped, then 80 characters are kept, "bad" and 77 of
    // the 100 x's, followed by an ellipsis.
    const Case cases[] = {
        {{Status::Verified, 10, 1, "", ""}, drift::SystemLanguage::Russian, "Проверено сервером: 1-е место в таблице дня"},
        {{Status::Verified, 10, 0, "", ""}, drift::SystemLanguage::English, "Verified by the server"},
        {{Status::Refused, 0, 0, "", ""}, drift::SystemLanguage::English, "Refused by the server"},
        // the server's reason is kept to one short printable line
        {{Status::Refused, 0, 0, "", "bad\n\x1b" + std::string(100, 'x')}, drift::SystemLanguage::English,
         "Refused by the server: bad" + std::string(77, 'x') + "…"},
        {{Status::Waiting, 0, 0, "r2", ""}, drift::SystemLanguage::English,
         "Received: on the board once the server has checked it"},
        {{Status::Offline, 0, 0, "", ""}, drift::SystemLanguage::English,
         "Offline: the run goes to the day's board once the server answers"},
        {{Status::Offline, 0, 0, "", ""}, drift::SystemLanguage::Russian,
         "Нет связи: заезд уйдёт в таблицу, когда сервер ответит"},
    };
    for (const Case& c : cases) {
        drift::LocalizationManager::SetLanguage(c.language);
        // The text depends only on the verdict and the language, so no attempt has to be recorded
        // first.
        EXPECT_EQ(DailyBoard::VerdictText(c.verdict), c.text);
    }
}

} // namespace
