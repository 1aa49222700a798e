// Share codes: a run survives the trip through text, and a friend's code is taken only when it is a
// whole run of today's challenge on this build.
#include "game/replay/ReplayShareCode.h"

#include "game/replay/ReplayStore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace drift {
namespace {

using Refusal = ReplayShareCode::Refusal;

// Days since 1970-01-01: 57 years of 365 days and 14 leap days give 20819 for 2027-01-01, and two
// more make the 3rd.
constexpr int TODAY = 20821; // 2027-01-03

// The car and levels here must agree with those in DailyRun, or a good code would be refused as
// another challenge.
DailyChallenge Today() {
    DailyChallenge d{TODAY, {}};
    d.settings.carId = 3;
    d.settings.engineLvl = 2;
    d.settings.wheelsLvl = 1;
    d.settings.turboLvl = 1;
    return d;
}

// A windowed daily attempt of about 40 s: jittery frames, a press a second.
Replay DailyRun(int frames = 2400) {
    const DailyChallenge today = Today();
    Replay r;
    r.simulationId = ReplayCodec::SimulationId("{}");
    r.sessionSeed = 77;
    r.trackNum = 7;
    // Stored as day + 1, because 0 marks a race that is no daily challenge.
    r.dailyDay = today.day + 1;
    r.roadSeed = today.RoadSeed();
    r.roadHash = 0x00c0ffee00c0ffeeull;
    r.carId = 3;
    r.colorId = 6;
    // Levels 2, 1 and 1, as in Today().
    r.upgrades = {{0, 2}, {1, 1}, {2, 1}};
    r.loadSeed = 5;
    r.raceSeed = 6;
    r.clock.fixedDelta = 0.02f;
    r.clock.timeScale = 1;
    std::mt19937 jitter(9);
    // As a window's clock hands them: mostly one or two tick counts, now and then a long frame.
    for (int i = 0; i < frames; ++i)
        r.deltaTicks.push_back(1004 + (jitter() % 3 == 0) + (i % 97 == 0 ? 57 : 0));
    // The bound keeps the release inside the race, since the codec refuses an event after the last
    // frame. With 600 frames the last press is at 570 and its release at 579; with 1 frame there
    // are no events.
    for (long f = 30; f + 9 < frames; f += 60) {
        r.events.push_back({f, f % 120 ? Replay::EventKind::PressLeft : Replay::EventKind::PressRight});
        r.events.push_back({f + 9, Replay::EventKind::Release});
    }
    r.outcome.stars = 2;
    r.outcome.score = 4321;
    r.outcome.finished = true;
    r.outcome.endFrame = frames;
    return r;
}

TEST(ReplayShareCodeTest, ARunComesBackBitForBitAndShorterThanItsFile) {
    for (int frames : {1, 600, 2400, 3600}) {
        const std::string bytes = ReplayCodec::Encode(DailyRun(frames));
        const std::string code = ReplayShareCode::Encode(bytes);
        // rfind with position 0 looks at the very start of the text and nowhere else.
        EXPECT_EQ(code.rfind("DRR1-", 0), 0u);
        // The rest must be base64url, which a chat or a web address carries unchanged; the search
        // starts at 5 to pass over the prefix.
        EXPECT_EQ(
            code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 5),
            std::string::npos);
        Refusal why;
        auto back = ReplayShareCode::Decode(code, why);
        ASSERT_TRUE(back) << frames << ": " << ReplayShareCode::RefusalName(why);
        EXPECT_EQ(*back, bytes);
        // Base64 alone would make it a third longer than the file.
        if (frames >= 600) {
            // Four characters carry three bytes, so a code shorter than the file means the
            // compressor got it below three quarters of its size. The one-frame run is left out,
            // as it has little to compress.
            EXPECT_LT(code.size(), bytes.size()) << frames;
        }
    }
    // The compressor on its own: runs, repeats and nothing at all.
    for (std::string s :
         {std::string(), std::string(1, 'x'), std::string(5000, 'a'), std::string("abcabcabcabcabcabd")}) {
        // The second argument caps the unpacked size; 1 << 20 is 1 MiB, far above the 5000 bytes
        // of the longest case.
        auto back = ReplayShareCode::Decompress(ReplayShareCode::Compress(s), 1 << 20);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, s);
    }
}

TEST(ReplayShareCodeTest, AFriendsCodeIsTakenOnlyForTodaysChallengeOnThisBuild) {
    const std::uint64_t sim = ReplayCodec::SimulationId("{}");
    const std::string good = ReplayShareCode::Encode(ReplayCodec::Encode(DailyRun()));
    // The edit comes before encoding, so the file is whole in itself and it is the check of its
    // contents that must refuse it.
    auto codeOf = [](auto edit) {
        Replay r = DailyRun();
        edit(r);
        return ReplayShareCode::Encode(ReplayCodec::Encode(r));
    };
    std::string flipped = good;
    // Swaps in another letter of the alphabet, so the text still decodes as base64url and the
    // damage has to be found in the bytes behind it.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    std::string wrapped = good;
    // Breaks the text into lines of 60 characters. The step is 61 because the inserted newline
    // counts too: the breaks go in at 60, 121, 182.
    for (std::size_t i = 60; i < wrapped.size(); i += 61)
        wrapped.insert(i, "\n");

    struct Case {
        const char* what;
        std::string code;
        // The expected reason is exact, as one bad code must not be reported as another kind. The
        // prefix added to MAX_CODE_CHARS letters puts that case over the length limit.
        Refusal expected;
    } cases[] = {
        {"today's run", good, Refusal::None},
        {"wrapped by a chat, with spaces around", "  " + wrapped + " \n", Refusal::None},
        {"nothing", " \n", Refusal::Empty},
        {"a web address", "https://example.com/run", Refusal::NotACode},
        {"another version's prefix", "DRR2-" + good.substr(5), Refusal::NotACode},
        {"one character changed", flipped, Refusal::Damaged},
        {"cut short", good.substr(0, good.size() - 7), Refusal::Damaged},
        {"not base64url", good + "*", Refusal::Damaged},
        {"too long to read", "DRR1-" + std::string(ReplayShareCode::MAX_CODE_CHARS, 'A'), Refusal::TooLong},
        {"another build", codeOf([](Replay& r) { r.simulationId ^= 1; }), Refusal::OtherBuild},
        {"a campaign race", codeOf([](Replay& r) { r.dailyDay = 0; }), Refusal::NotDaily},
        {"yesterday's challenge", codeOf([](Replay& r) { r.dailyDay -= 1; }), Refusal::OtherDay},
        {"another road", codeOf([](Replay& r) { r.roadHash ^= 1; }), Refusal::OtherChallenge},
        {"another road seed", codeOf([](Replay& r) { r.roadSeed ^= 1; }), Refusal::OtherChallenge},
        {"a tuned car", codeOf([](Replay& r) { r.upgrades[0].level = 5; }), Refusal::OtherChallenge},
        {"another car", codeOf([](Replay& r) { r.carId = 1; }), Refusal::OtherChallenge},
    };
    for (const Case& c : cases) {
        // ReadFriendRun writes the file's bytes here when it takes the run; after a refusal the
        // caller's string must be as it was.
        std::string bytes = "untouched";
        Refusal why = Refusal::None;
        auto run = ReplayShareCode::ReadFriendRun(c.code, sim, Today(), 0x00c0ffee00c0ffeeull, bytes, why);
        EXPECT_EQ(why, c.expected) << c.what << ": " << ReplayShareCode::RefusalName(why);
        EXPECT_EQ(run.has_value(), c.expected == Refusal::None) << c.what;
        if (run) {
            EXPECT_EQ(run->outcome.score, 4321);
            // Holds for the wrapped code too: spaces and line breaks leave no trace in the bytes
            // that come out.
            EXPECT_EQ(bytes, ReplayCodec::Encode(DailyRun()));
        } else {
            EXPECT_EQ(bytes, "untouched") << c.what;
        }
    }
}

// A board entry's run fetched from the server gets the same checks as a pasted code.
TEST(ReplayShareCodeTest, AFetchedRunIsCheckedAsAPastedOne) {
    const std::uint64_t sim = ReplayCodec::SimulationId("{}");
    Replay other = DailyRun();
    // A whole, valid file for the day before, so the day alone decides.
    other.dailyDay -= 1;
    std::string good = ReplayCodec::Encode(DailyRun());
    const std::pair<std::string, Refusal> cases[] = {
        {good, Refusal::None},
        {good.substr(0, good.size() / 2), Refusal::Damaged},
        {ReplayCodec::Encode(other), Refusal::OtherDay},
    };
    for (const auto& [bytes, expected] : cases) {
        // Starts as a refusal, so the good case also proves that why is set to None on success.
        Refusal why = Refusal::Empty;
        auto run = ReplayShareCode::CheckFriendRun(bytes, sim, Today(), 0x00c0ffee00c0ffeeull, why);
        EXPECT_EQ(why, expected) << ReplayShareCode::RefusalName(why);
        EXPECT_EQ(run.has_value(), expected == Refusal::None);
    }
}

TEST(ReplayShareCodeTest, APackedStreamThatClaimsTooMuchOrIsCutIsRefused) {
    // A few bytes that say they unpack to 1 GB.
    std::string huge;
    for (int b : {0x80, 0x80, 0x80, 0x80, 0x04, 0, 0, 0, 0, 0})
        huge.push_back(char(b));
    EXPECT_FALSE(ReplayShareCode::Decompress(huge, ReplayCodec::MAX_BYTES));
    // The coder's last bytes missing, or one too many.
    const std::string packed = ReplayShareCode::Compress(ReplayCodec::Encode(DailyRun()));
    // The stream must end exactly where the coder does: a missing byte and a spare one are both
    // refused, not padded or ignored.
    EXPECT_FALSE(ReplayShareCode::Decompress(packed.substr(0, packed.size() - 1), ReplayCodec::MAX_BYTES));
    EXPECT_FALSE(ReplayShareCode::Decompress(packed + '\0', ReplayCodec::MAX_BYTES));
    // Random bytes never read or write out of bounds (the sanitizer build watches) nor overshoot.
    std::mt19937 rng(4);
    // The seed is fixed, so a failing round comes back on the next run. Lengths go from 0 to 63
    // bytes.
    for (int i = 0; i < 3000; ++i) {
        std::string junk(rng() % 64, '\0');
        for (char& c : junk)
            c = char(rng());
        // Junk may happen to unpack, and that is allowed; what must hold is that the output stays
        // within the 4096 bytes asked for.
        if (auto out = ReplayShareCode::Decompress(junk, 4096)) {
            EXPECT_LE(out->size(), 4096u);
        }
    }
}

TEST(ReplayShareCodeTest, AFriendsRunIsKeptUnderTheDaysName) {
    const auto dir = std::filesystem::temp_directory_path() / ("share-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ReplayStore store(dir);
    ASSERT_TRUE(store.KeepFriend(TODAY, "first"));
    // The second run of a day replaces the first. Plain words are accepted here, so KeepFriend
    // does not check that it is given a replay; that has to happen before the call.
    ASSERT_TRUE(store.KeepFriend(TODAY, "second"));
    const auto path = dir / "replays" / "daily-2027-01-03-friend.drr";
    // The day number becomes the calendar date in the file name, the form in which a ghost lookup
    // asks for a friend's run.
    EXPECT_EQ(store.FriendPath(TODAY), path);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace drift
