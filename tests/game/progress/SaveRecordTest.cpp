/*
 * Checks the save record's JSON format and the TryCatchPrefs layer that stores it. The record
 * tests convert between UserDataSaveHolder and text directly, without a store. The others put raw
 * values into the current PreferenceStorage and read them back through TryCatchPrefs or the cached
 * settings built on it, or swap in a store that throws. Parsing throws on text that is not a
 * record, while TryCatchPrefs turns such errors into a log entry and a default, so both sides are
 * tested.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "game/progress/PrefsSavedData.h"
#include "game/progress/SettingsManager.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/progress/UserDataSaveHolder.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::TryCatchPrefs;
using drift::UserDataSaveHolder;

namespace {

// The exact text of a new record, compared byte for byte, so adding, renaming or reordering a
// field means changing it here too. The defaults that are not zero, false or empty are track 1,
// sensitivity 1.0 and vibration on.
constexpr const char* kDefaultRecordText =
    R"({"scores":0,"softMoney":0,"hardMoney":0,"currentTrack":1,"zombiesCounter":0,)"
    R"("userSettings":{"Sensetivity":1.0,"IsLowQuality":false,"VibrateOn":true},"unlockedCars":[],)"
    R"("LastSelectedCarId":0,"watchedAdForCars":0,"watchedAdForCarColors":0,"firstPlacePointsToUnlockCar":0,)"
    R"("firstPlaceMissedCarIds":[],"carUpgardeLvls":[],"carsUnlockedColors":[],"lastSelectedCarColors":[],)"
    R"("lastTrackRateUsWasShowed":0,"rateUsWasRated":false,"policyAccepted":false,"totalZombiesCounter":0,)"
    R"("lastAvailableCarsCountShowed":0,"totalGemsCounter":0,"totalBallsCounter":0,"pendingRaceReward":0})";

// The values set here differ from the defaults, so a key that the writer or the reader drops shows
// up as a difference after a round trip.
UserDataSaveHolder Populated() {
    UserDataSaveHolder r;
    r.scores = 7;
    r.softMoney = 3;
    r.hardMoney = 500;
    r.currentTrack = 12;
    r.zombiesCounter = 4;
    r.userSettings.Sensetivity = 0.8f;
    r.userSettings.IsLowQuality = true;
    r.userSettings.VibrateOn = false;
    r.unlockedCars = {1, 4};
    r.LastSelectedCarId = 4;
    r.watchedAdForCars = 2;
    r.watchedAdForCarColors = 1;
    r.firstPlacePointsToUnlockCar = 9;
    r.firstPlaceMissedCarIds = {3};
    r.carUpgardeLvls = {{4, drift::UpgradeType::Turbo, 2}};
    r.carsUnlockedColors = {{4, {2, 5}}};
    r.lastSelectedCarColors = {{4, 5}};
    r.lastTrackRateUsWasShowed = 10;
    r.rateUsWasRated = true;
    r.policyAccepted = true;
    r.totalZombiesCounter = 40;
    r.lastAvailableCarsCountShowed = 3;
    r.totalGemsCounter = 900;
    r.totalBallsCounter = 6;
    return r;
}

TEST(SaveRecordTest, WrittenCompactWithKeysInFormatOrder) {
    EXPECT_EQ(drift::ToJsonText(UserDataSaveHolder{}), kDefaultRecordText);
    std::string text = drift::ToJsonText(Populated());
    // 0.8f is slightly off 0.8 in binary; the writer must still give the short form, not the
    // digits of the float widened to a double.
    EXPECT_NE(text.find(R"("userSettings":{"Sensetivity":0.8,"IsLowQuality":true,"VibrateOn":false})"),
              std::string::npos)
        << text;
    // Upgrade types are stored as numbers, Turbo as 2, so renumbering the enum would change the
    // meaning of records already saved.
    EXPECT_NE(text.find(R"("carUpgardeLvls":[{"carId":4,"upgradeType":2,"lvl":2}],)"
                        R"("carsUnlockedColors":[{"carId":4,"unlockedColors":[2,5]}],)"
                        R"("lastSelectedCarColors":[{"carId":4,"colorId":5}])"),
              std::string::npos)
        << text;
}

TEST(SaveRecordTest, ReadsBackWhatItWrote) {
    UserDataSaveHolder back;
    drift::FromJsonText(drift::ToJsonText(Populated()), back);
    // Comparing the two texts covers the whole record, nested lists included, without needing an
    // equality operator for it.
    EXPECT_EQ(drift::ToJsonText(back), drift::ToJsonText(Populated()));
    EXPECT_FLOAT_EQ(back.userSettings.Sensetivity, 0.8f);
}

TEST(SaveRecordTest, MissingAndWrongTypedKeysKeepTheirDefaults) {
    LogCapture log;
    UserDataSaveHolder r;
    // An older record: no totalBallsCounter, no currentTrack; one field of the wrong type.
    drift::FromJsonText(R"({"hardMoney":"lots","softMoney":5,"unlockedCars":[2],"userSettings":{"VibrateOn":false},)"
                        R"("totalGemsCounter":11,"someFutureKey":1})",
                        r);
    // Each field falls back on its own: "lots" leaves hardMoney at 0 while softMoney next to it is
    // read as 5. The same holds inside userSettings, where VibrateOn is taken and the absent
    // Sensetivity stays 1.0. The unknown key does no harm.
    EXPECT_EQ(r.totalBallsCounter, 0);
    EXPECT_EQ(r.currentTrack, 1);
    EXPECT_EQ(r.hardMoney, 0);
    EXPECT_EQ(r.softMoney, 5);
    EXPECT_EQ(r.unlockedCars, std::vector<int>{2});
    EXPECT_FALSE(r.userSettings.VibrateOn);
    EXPECT_FLOAT_EQ(r.userSettings.Sensetivity, 1.0f);
    EXPECT_EQ(r.totalGemsCounter, 11);
    EXPECT_TRUE(log.Contains("hardMoney")) << "the bad field is reported";
}

TEST(SaveRecordTest, TextThatIsNotARecordThrows) {
    for (std::string text : {"", "{", R"({"currentTrack":12,"unlockedCars":[1,)", "[1,2]", "null", "garbage"}) {
        SCOPED_TRACE("text \"" + text + "\"");
        UserDataSaveHolder r;
        // 33 is neither the default of 1 nor the 12 in the cut-off text, so it survives only if a
        // failed read neither resets the record nor fills in the part it had already parsed.
        r.currentTrack = 33;
        EXPECT_THROW(drift::FromJsonText(text, r), engine::Error);
        EXPECT_EQ(r.currentTrack, 33) << "a failed read leaves the record alone";
    }
}

// A store whose every operation fails, as a locked or vanished file does.
class FailingStorage : public engine::PreferenceStorage {
public:
    // Being marked noreturn lets the overrides below call it without returning a value. The
    // message is the one the failing-store test looks for in the log.
    [[noreturn]] static void Fail() { throw engine::Error("prefs.sqlite3: disk I/O error"); }
    bool HasKey(std::string_view) const override { Fail(); }
    std::string GetString(std::string_view, std::string_view) const override { Fail(); }
    void SetString(std::string_view, std::string_view) override { Fail(); }
    int GetInt(std::string_view, int) const override { Fail(); }
    void SetInt(std::string_view, int) override { Fail(); }
    float GetFloat(std::string_view, float) const override { Fail(); }
    void SetFloat(std::string_view, float) override { Fail(); }
    void DeleteKey(std::string_view) override { Fail(); }
    void DeleteAll() override { Fail(); }
    bool Save() override { Fail(); }
};

class TryCatchPrefsTest : public GameFixture {
protected:
    // Gives direct access to the store behind TryCatchPrefs, to plant values its own calls would
    // not write. It asks for the current store each time, so it follows a change of store.
    engine::PreferenceStorage& prefs() { return engine::PreferenceStorage::Current(); }
};

TEST_F(TryCatchPrefsTest, ObjectsRoundTripAndAbsentOrEmptyReadAsNothing) {
    TryCatchPrefs::SaveObject("user_saved_data", Populated());
    auto loaded = TryCatchPrefs::LoadObject<UserDataSaveHolder>("user_saved_data");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->currentTrack, 12);

    // Capturing starts after the successful round trip, so the empty log speaks only for the
    // absent key and the empty text.
    LogCapture log;
    EXPECT_FALSE(TryCatchPrefs::LoadObject<UserDataSaveHolder>("absent").has_value());
    prefs().SetString("empty", "");
    EXPECT_FALSE(TryCatchPrefs::LoadObject<UserDataSaveHolder>("empty").has_value());
    EXPECT_TRUE(log.entries().empty()) << "nothing stored is not a failure";
}

TEST_F(TryCatchPrefsTest, AnUnreadableRecordIsReportedAndReplacedByDefaults) {
    // Cut off inside a key name, as a half-written record would be. Unlike an absent record, this
    // must leave a log entry.
    prefs().SetString("user_saved_data", R"({"currentTrack":20,"hardMo)");
    LogCapture log;
    EXPECT_FALSE(TryCatchPrefs::LoadObject<UserDataSaveHolder>("user_saved_data").has_value());
    EXPECT_TRUE(log.Contains("The save record is not JSON"));
    auto record = TryCatchPrefs::LoadObjectOrCreateDefault<UserDataSaveHolder>("user_saved_data");
    EXPECT_EQ(drift::ToJsonText(record), kDefaultRecordText);
}

TEST_F(TryCatchPrefsTest, NumbersAndBools) {
    prefs().SetInt("two", 2);
    prefs().SetInt("one", 1);
    prefs().SetFloat("volume", 0.25f);
    prefs().SetString("text", "1");
    // Only a stored 1 counts as true: 2 reads as false even though the default passed in is true.
    EXPECT_FALSE(TryCatchPrefs::GetBool("two", true));
    EXPECT_TRUE(TryCatchPrefs::GetBool("one", false));
    EXPECT_TRUE(TryCatchPrefs::GetBool("absent", true));
    EXPECT_FALSE(TryCatchPrefs::GetBool("absent", false));
    // The stored text is "1", but it was stored as a string, so it is not converted to a number.
    EXPECT_FALSE(TryCatchPrefs::GetBool("text", false)) << "another kind reads as the default";
    EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("volume", 1), 0.25f);
    EXPECT_EQ(TryCatchPrefs::GetInt("absent", 42), 42);
}

TEST_F(TryCatchPrefsTest, AFailingStoreNeverThrows) {
    engine::PreferenceStorage::SetCurrent(std::make_unique<FailingStorage>());
    LogCapture log;
    EXPECT_NO_THROW(TryCatchPrefs::SaveObject("user_saved_data", Populated()));
    EXPECT_TRUE(log.Contains("SaveObject error: prefs.sqlite3: disk I/O error"));
    EXPECT_FALSE(TryCatchPrefs::LoadObject<UserDataSaveHolder>("user_saved_data").has_value());
    EXPECT_EQ(TryCatchPrefs::LoadObjectOrCreateDefault<UserDataSaveHolder>("user_saved_data").currentTrack, 1);
    EXPECT_TRUE(TryCatchPrefs::GetBool("userConfirmedCloudSave", true));
    EXPECT_EQ(TryCatchPrefs::GetInt("selectedLanguage", 42), 42);
    EXPECT_FLOAT_EQ(TryCatchPrefs::GetFloat("soundVolume", 1.0f), 1.0f);
    // One entry for each of the six calls above: the save, the two loads and the three getters. It
    // is a lower bound because one call may log more than one failed operation.
    EXPECT_GE(log.Count("disk I/O error"), 6);
}

TEST_F(TryCatchPrefsTest, PrefsValuesReadOnceAndRunTheirInitAction) {
    prefs().SetInt("flag", 1);
    int inits = 0;
    // The constructor itself reads the store and then runs the action, so both effects can be
    // checked without a call to GetValue.
    drift::PrefsSavedDataBool flag("flag", false, [&] { ++inits; });
    EXPECT_TRUE(flag.initialized);
    EXPECT_EQ(inits, 1);
    prefs().SetInt("flag", 0); // read once: later changes of the store are not seen
    EXPECT_TRUE(flag.GetValue());
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(flag.PREF_NAME(), "flag");
    EXPECT_FALSE(flag.defaultValue);

    LogCapture log;
    // Nothing is stored under "volume", so the default of 0.5 applies. An action that throws is
    // logged and must not escape the constructor or spoil the value.
    drift::PrefsSavedDataFloat volume("volume", 0.5f, [] { throw std::runtime_error("init action failed"); });
    EXPECT_FLOAT_EQ(volume.GetValue(), 0.5f);
    EXPECT_TRUE(log.Contains("init action failed"));
}

TEST_F(TryCatchPrefsTest, SettingsDefaultsAndStoredValues) {
    {
        // Lives in its own scope because settings are read once: values stored later are picked up
        // only by the new SettingsManager below.
        drift::SettingsManager settings;
        EXPECT_TRUE(settings.initialized);
        EXPECT_FLOAT_EQ(settings.soundVolume()->GetValue(), 1.0f);
        EXPECT_EQ(settings.selectedLanguage()->GetValue(), drift::SystemLanguage::Unknown);
        // Pins the number behind Unknown, since the language is stored as an int; in the same way
        // the 30 stored below must read as Russian.
        EXPECT_EQ(static_cast<int>(settings.selectedLanguage()->GetValue()), 42);
        EXPECT_TRUE(settings.autoSelectLanguage()->GetValue());
    }
    prefs().SetInt("selectedLanguage", 30);
    prefs().SetFloat("soundVolume", 0.3f);
    prefs().SetInt("autoSelectLanguage", 0);
    drift::SettingsManager settings;
    EXPECT_EQ(settings.selectedLanguage()->GetValue(), drift::SystemLanguage::Russian);
    EXPECT_FLOAT_EQ(settings.soundVolume()->GetValue(), 0.3f);
    EXPECT_FALSE(settings.autoSelectLanguage()->GetValue());
    // Replaces the whole value object, key included. "otherVolume" is not in the store, so its
    // default of 0.7 shows that the new object is in use, not the stored 0.3.
    settings.setSoundVolume(std::make_shared<drift::PrefsSavedDataFloat>("otherVolume", 0.7f));
    EXPECT_FLOAT_EQ(settings.soundVolume()->GetValue(), 0.7f);
}

} // namespace
