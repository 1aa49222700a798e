// When progress reaches the disk (pause, focus loss, one transaction per save point)
// and what happens to stored records that cannot be read or break their bounds.
#include "ProgressFixture.h"

#include <set>
#include <sqlite3.h>

#include "engine/core/DataLimits.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/util/PlayerNotices.h"
#include "support/LogCapture.h"

using namespace progress_test;
using drift::PlayerNotices;
using drift::TryCatchPrefs;
using drift::UserDataSaveHolder;
namespace limits = engine::limits;

namespace {

// Reads text through the game's own parser, which throws on text that is not a record. Callers
// that may run before the first save check HasStoredRecord first, so a missing record is not
// mistaken for a broken one.
UserDataSaveHolder Parse(const std::string& text) {
    UserDataSaveHolder r;
    drift::FromJsonText(text, r);
    return r;
}

// Starts from a default record and goes through the game's writer, so the text carries the other
// keys at their defaults and follows the real key order.
std::string RecordText(int track, int gems) {
    UserDataSaveHolder r;
    r.currentTrack = track;
    r.hardMoney = gems;
    r.unlockedCars = {1};
    return drift::ToJsonText(r);
}

// Writes through its own connection, which closes on return. Called before Launch, it leaves a
// value on disk as if an earlier run of the game had saved it.
void Store(const fs::path& dir, const std::string& key, const std::string& text) {
    engine::SqlitePreferenceStorage store(dir);
    store.SetString(key, text);
    store.Save();
}

class SavePointTest : public ProgressFixture {};

// The default SQLite file system with writes that fail as on a full disk while `full` is set. Registered
// as the default before the store opens, so the game's own store goes through it.
class FullDiskVfs {
public:
    // Static because SQLite calls plain functions that have no FullDiskVfs object to look at. It
    // is read at each write, so a store that is already open starts failing the moment it is set.
    static inline bool full = false;

    // The previous default is looked up before this one is registered; afterwards the lookup would
    // return this very object. Copying it keeps the other operations, such as deleting files and
    // resolving paths, so only the name, the file size and xOpen differ.
    FullDiskVfs() {
        s_base = sqlite3_vfs_find(nullptr);
        s_vfs = *s_base;
        s_vfs.zName = "full-disk-test";
        // SQLite allocates szOsFile bytes for each file it opens. The block must hold this wrapper
        // with the real file right behind it: with a 16-byte File and a base that needs 120,
        // SQLite reserves 136 and the real file starts at offset 16.
        s_vfs.szOsFile = int(sizeof(File)) + s_base->szOsFile;
        s_vfs.xOpen = &Open;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    // Declare the object ahead of anything that opens a store, and close that store before this
    // runs. Clearing the flag keeps a test that stops early from leaving the disk full for the
    // next FullDiskVfs.
    ~FullDiskVfs() {
        sqlite3_vfs_unregister(&s_vfs);
        full = false;
    }

private:
    // The header has to stay the first member: SQLite hands out a sqlite3_file pointer, and the
    // casts here rely on it also being the address of the File.
    struct File {
        sqlite3_file header;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        // The real file's storage is the memory just past this struct, reserved through szOsFile,
        // so it needs no allocation or release of its own.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // SQLite calls xClose after a failed open if pMethods is set. It stays null until the real
        // open has succeeded, so a failure never leads to closing a file that was not opened.
        file->header.pMethods = nullptr;
        // The base gets its own sqlite3_vfs rather than the copy, since its xOpen may depend on
        // the structure it was registered with.
        int rc = s_base->xOpen(s_base, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK || !file->real->pMethods) return rc;
        // The real file's methods, passing through, except that writes can fail.
        static sqlite3_io_methods methods;
        // Copying the real table first carries over its version number, from which SQLite decides
        // whether the shared-memory and mapping calls may be used. The table is static because it
        // must outlive this call; each callback finds its own file through Real.
        methods = *file->real->pMethods;
        methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); };
        // The failure is reported before the real file is touched, so no part of the write lands.
        // Reads, locks and syncs still pass through, which lets a second connection inspect the
        // store while the disk is "full".
        methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return full ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
        methods.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
        methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
        methods.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
        methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
        methods.xShmMap = [](sqlite3_file* f, int i, int sz, int e, void volatile** p) { return Real(f)->pMethods->xShmMap(Real(f), i, sz, e, p); };
        methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
        methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); };
        // Set last, once the table is complete: from here on SQLite goes through the wrapper for
        // this file.
        file->header.pMethods = &methods;
        return SQLITE_OK;
    }

    static inline sqlite3_vfs* s_base = nullptr;
    static inline sqlite3_vfs s_vfs{};
};

// A save point whose commit fails is known: the player is told once for the whole spell of failures, and
// every later save point tries again, so the progress reaches the disk as soon as there is room.
TEST_F(SavePointTest, AFailedSaveIsToldOnceAndTriedAgainAtTheNextSavePoint) {
    // Comes before Launch because SQLite picks the file system when a connection is opened; a
    // store opened earlier would bypass the failing writes.
    FullDiskVfs vfs;
    // The count of failures and the "already told" state outlive a test, so they are cleared here.
    // Otherwise the first failure might not be announced and the count below might not be 2.
    TryCatchPrefs::ResetCommitStateForTests();
    TempDir dir;
    auto* user = Launch(dir.path, false);
    // Empties the notices raised by the launch, so the comparisons below see only those caused by
    // failed saves.
    PlayerNotices::Take();
    ASSERT_TRUE(TryCatchPrefs::LastCommitSucceeded());

    FullDiskVfs::full = true;
    for (int gems : {11, 12}) {
        user->setHardMoney(gems);
        user->SaveUserDataLocalAndOnCloud();
        EXPECT_FALSE(TryCatchPrefs::LastCommitSucceeded());
        // Only the first failure of the spell tells the player.
        EXPECT_EQ(PlayerNotices::Take(), gems == 11 ? std::vector<std::string>{PlayerNotices::PROGRESS_NOT_SAVED}
                                                    : std::vector<std::string>{});
    }
    // Both saves count as failures although only the one with 11 gems produced a notice.
    EXPECT_EQ(TryCatchPrefs::FailedCommits(), 2);
    FullDiskVfs::full = false;
    // Reads through a separate connection, which sees committed data only. The record may not
    // exist yet at this point, hence the check for the key before parsing.
    EXPECT_FALSE(HasStoredRecord(dir.path) && Parse(StoredRecordText(dir.path)).hardMoney == 12);

    // Room again: the next save point commits everything that was pending.
    TryCatchPrefs::SaveObject("other_record", UserDataSaveHolder{});
    // Only another key was saved here, yet the 12 gems reach the disk with it: the failed write
    // stayed pending in the store and the next successful commit took it along.
    EXPECT_TRUE(TryCatchPrefs::LastCommitSucceeded());
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).hardMoney, 12);

    // A new spell is told again.
    FullDiskVfs::full = true;
    // The successful commit ended the first spell, so this single failure must be announced again.
    user->setHardMoney(13);
    user->SaveUserDataLocalAndOnCloud();
    FullDiskVfs::full = false;
    EXPECT_EQ(PlayerNotices::Take(), std::vector<std::string>{PlayerNotices::PROGRESS_NOT_SAVED});
    // Lets go of the game's store while the failing file system is still registered. Locals are
    // destroyed at the end of the test, and the store is not one of them, so it would otherwise
    // outlast vfs.
    engine::PreferenceStorage::SetCurrent(nullptr);
    TryCatchPrefs::ResetCommitStateForTests();
}

TEST_F(SavePointTest, PauseFocusLossAndTheAppPauseEachCommitTheProgress) {
    TempDir dir;
    auto* user = Launch(dir.path, false);
    // The lambdas use gd when they are called, so they act on the manager created by the Launch
    // above.
    const std::vector<std::pair<const char*, std::function<void()>>> moments = {
        {"pause", [&] { gd->SetPause(true); }},
        {"focus loss", [&] { gd->OnApplicationFocus(false); }},
        {"app paused", [&] { gd->OnApplicationPause(true); }},
    };
    // Each moment gets its own number, 101, 102 and 103, so a record left by the previous moment
    // cannot satisfy the check for the current one.
    int gems = 100;
    for (const auto& [name, moment] : moments) {
        SCOPED_TRACE(name);
        // Undoes the pause the previous moment may have left, so that each one starts from a
        // running game.
        gd->SetPause(false);
        user->setHardMoney(++gems);
        // Shows that the new amount is only in memory so far; without this, a setter that saved at
        // once would make the check after the moment meaningless. In the first pass there may be
        // no record to parse.
        if (HasStoredRecord(dir.path)) {
            EXPECT_NE(Parse(StoredRecordText(dir.path)).hardMoney, gems);
        }
        moment();
        EXPECT_EQ(Parse(StoredRecordText(dir.path)).hardMoney, gems);
    }
}

TEST_F(SavePointTest, OneSaveIsOneCommitAndATransactionGroupsItsWrites) {
    TempDir dir;
    auto* user = Launch(dir.path, false);
    int commits = 0;
    // Counts commits, not writes: one full save must add exactly one, however many values it
    // stores.
    auto counter = [&] { ++commits; };
    engine::Delegate<void()> handler(counter);
    TryCatchPrefs::onCommitted().Add(handler);
    user->SaveUserDataLocalAndOnCloud();
    EXPECT_EQ(commits, 1);
    {
        // While this object lives, the saves inside it write without committing. The count stays
        // at 1 through both of them and becomes 2 when the scope closes.
        TryCatchPrefs::Transaction commit;
        user->setHardMoney(77);
        user->SaveUserDataLocalAndOnCloud();
        TryCatchPrefs::SaveObject("other_record", UserDataSaveHolder{});
        EXPECT_EQ(commits, 1);
        // The separate connection still finds the old amount, since the write belongs to a
        // transaction that is still open.
        EXPECT_NE(Parse(StoredRecordText(dir.path)).hardMoney, 77) << "written before the save point ended";
    }
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).hardMoney, 77);
    // The delegate list outlives this test while the counter is a local, so a handler left behind
    // would write to a dead variable at the next commit.
    TryCatchPrefs::onCommitted().Remove(handler);
}

// A stored save record the game cannot use, and why.
struct DamagedRecord {
    const char* name;
    std::string text;
};

// GoogleTest calls this to print a parameter. The name stands in for the text, which can be binary
// or longer than the record size limit.
void PrintTo(const DamagedRecord& d, std::ostream* os) { *os << d.name; }

class DamagedSaveRecordTest : public SavePointTest, public testing::WithParamInterface<DamagedRecord> {};

// Covers two launches on one directory. The first finds the damage, copies the text aside and
// starts from defaults; the second must find the new progress and have nothing to report.
TEST_P(DamagedSaveRecordTest, IsKeptAsideBeforeDefaultsAreUsedAndThePlayerIsToldOnce) {
    TempDir dir;
    const std::string damaged = GetParam().text;
    Store(dir.path, "user_saved_data", damaged);
    LogCapture log;
    auto* user = Launch(dir.path, false);
    EXPECT_EQ(user->currentTrack(), 1);
    EXPECT_EQ(user->hardMoney(), 0);
    EXPECT_TRUE(PlayerNotices::Pending(PlayerNotices::PROGRESS_DAMAGED));
    EXPECT_EQ(log.Count("it is kept as \"user_saved_data.damaged.1\""), 1);

    user->setHardMoney(5);
    user->SaveUserDataLocalAndOnCloud(); // the new progress replaces the record, never the copy
    // Drops the notice of the first launch, so that the check after the second one speaks for that
    // launch alone.
    PlayerNotices::ResetForTests();
    user = Launch(dir.path, false);
    EXPECT_EQ(user->hardMoney(), 5);
    EXPECT_FALSE(PlayerNotices::Any()) << "told again on the next start";
    engine::SqlitePreferenceStorage store(dir.path);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both texts, which can be very
    // long.
    EXPECT_TRUE(store.GetString("user_saved_data.damaged.1") == damaged);
    // A second copy would mean that the later launch had again judged the record damaged.
    EXPECT_FALSE(store.HasKey("user_saved_data.damaged.2"));
}

// Nested(3) gives "[[[]]]": balanced brackets, so depth is the only thing a parser can object to.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// ManyCars(3) gives an unlockedCars list of [1,1,1]. The text is well-formed and the track is 9,
// so falling back to track 1 shows that the list's length alone rejected the record.
std::string ManyCars(std::size_t n) {
    std::string list = "[";
    for (std::size_t i = 0; i < n; ++i) list += (i ? ",1" : "1");
    return "{\"currentTrack\":9,\"unlockedCars\":" + list + "]}";
}

// CutOff keeps 40 characters, which ends in the middle of the 900 gems, at "hardMoney":90. The
// last three cases are valid JSON that breaks one limit each, so they follow the limits if those
// change. The names become part of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSaveRecordTest,
    testing::Values(DamagedRecord{"CutOff", RecordText(14, 900).substr(0, 40)},
                    DamagedRecord{"NotAnObject", "[14, 900]"},
                    DamagedRecord{"Garbage", std::string("\x01\xff\xfe garbage", 11)},
                    DamagedRecord{"NumberBeyondADouble", "{\"currentTrack\":1e999}"},
                    DamagedRecord{"NestedTooDeep", "{\"unlockedCars\":" + Nested(limits::MAX_JSON_DEPTH + 5) + "}"},
                    DamagedRecord{"TooManyCars", ManyCars(limits::MAX_SAVE_RECORD_LIST + 1)},
                    DamagedRecord{"TooLong", "{\"scores\":1,\"pad\":\"" +
                                                 std::string(limits::MAX_SAVE_RECORD_BYTES, 'x') + "\"}"}),
    [](const testing::TestParamInfo<DamagedRecord>& info) { return std::string(info.param.name); });

TEST_F(SavePointTest, ANewerReadableCloudRecordStillWinsOverADamagedLocalOne) {
    TempDir dir;
    Store(dir.path, "user_saved_data", "{\"currentTrack\": 3,");
    // The cloud file has to exist before Launch, because the choice between local and cloud is
    // made during start-up. The local text breaks off after track 3, so the values expected below
    // can only come from the cloud.
    WriteText(CloudFile(dir.path), RecordText(12, 900));
    auto* user = Launch(dir.path, true);
    EXPECT_EQ(user->currentTrack(), 12);
    EXPECT_EQ(user->hardMoney(), 900);
    EXPECT_FALSE(PlayerNotices::Any()) << "nothing was lost";
}

// Here the whole file is unusable, not just one record. It is set aside under a new name with its
// bytes unchanged, and the player gets the same notice as for a damaged record.
TEST_F(SavePointTest, AStoreFileThatIsNotADatabaseIsKeptAndThePlayerIsTold) {
    TempDir dir;
    WriteText(dir.path / "prefs.sqlite3", "this was a store once");
    LogCapture log;
    auto* user = Launch(dir.path, false);
    EXPECT_EQ(user->currentTrack(), 1);
    EXPECT_TRUE(PlayerNotices::Pending(PlayerNotices::PROGRESS_DAMAGED));
    EXPECT_EQ(ReadText(dir.path / "prefs.sqlite3.corrupt.1"), "this was a store once");
}

TEST_F(SavePointTest, DamagedCopiesAreBoundedAndTheLatestAreKept) {
    TempDir dir;
    // Two more damaged records than there are slots. If the maximum were 3, runs 1 to 5 would
    // leave the texts of runs 3, 4 and 5, which is why the expected set starts at 3.
    const int runs = TryCatchPrefs::MAX_DAMAGED_COPIES + 2;
    for (int i = 1; i <= runs; ++i) {
        Store(dir.path, "user_saved_data", "{\"damaged\": " + std::to_string(i));
        LogCapture quiet;
        Launch(dir.path, false)->SaveUserDataLocalAndOnCloud();
    }
    engine::SqlitePreferenceStorage store(dir.path);
    // A set, because only which copies survive matters, not which slot each one is in. A lost or
    // repeated copy would still make it differ from the expected set.
    std::set<std::string> kept;
    for (int slot = 1; slot <= TryCatchPrefs::MAX_DAMAGED_COPIES; ++slot)
        kept.insert(store.GetString(TryCatchPrefs::DamagedCopyKey("user_saved_data", slot)));
    EXPECT_FALSE(store.HasKey(TryCatchPrefs::DamagedCopyKey("user_saved_data", TryCatchPrefs::MAX_DAMAGED_COPIES + 1)));
    std::set<std::string> expected;
    for (int i = 3; i <= runs; ++i) expected.insert("{\"damaged\": " + std::to_string(i));
    EXPECT_EQ(kept, expected);
}

// Numbers anyone can edit in the stored record: outside their ranges they are clamped on the way in.
TEST_F(SavePointTest, StoredNumbersAreClampedAndAdvancingNeverOverflows) {
    // The first row holds the stored numbers and the second what the game must report after
    // loading them. Track numbers start at 1, the other three at 0.
    struct Case {
        int track, gems, ads, lvl;
        int wantTrack, wantGems, wantAds, wantLvl;
    };
    // The first case is below each range, so it yields 1, 0, 0 and 0. In the second only the track
    // is wrong: -7 becomes 1 while 12, 3 and 2 pass unchanged. The third stores the largest int
    // everywhere and must come back as the upper limits.
    const Case cases[] = {
        {0, -5, -1, -3, 1, 0, 0, 0},
        {-7, 12, 3, 2, 1, 12, 3, 2},
        {2147483647, 2147483647, 2147483647, 2147483647, limits::MAX_TRACK_NUMBER, limits::MAX_MONEY,
         limits::MAX_COUNTER, limits::MAX_UPGRADE_LEVEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("track " + std::to_string(c.track));
        // A new directory for each case, so no record or damaged copy from the previous one takes
        // part in the launch.
        TempDir dir;
        UserDataSaveHolder r;
        r.currentTrack = c.track;
        r.hardMoney = c.gems;
        r.watchedAdForCars = c.ads;
        r.unlockedCars = {1};
        r.carUpgardeLvls = {{1, drift::UpgradeType::Engine, c.lvl}};
        Store(dir.path, "user_saved_data", drift::ToJsonText(r));
        auto* user = Launch(dir.path, false);
        EXPECT_EQ(user->currentTrack(), c.wantTrack);
        EXPECT_EQ(user->hardMoney(), c.wantGems);
        EXPECT_EQ(user->watchedAdForCars(), c.wantAds);
        EXPECT_EQ(user->GetCurrentUpgradeLvl(1, drift::UpgradeType::Engine), c.wantLvl);
    }
    // The cases above cover numbers that are loaded; this part covers one that grows in play
    // through the setter and is then saved.
    TempDir dir;
    auto* user = Launch(dir.path, false);
    user->setCurrentTrack(limits::MAX_TRACK_NUMBER);
    user->setCurrentTrack(user->currentTrack() + 1); // a won race on the last track
    user->SaveUserDataLocalAndOnCloud();
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).currentTrack, limits::MAX_TRACK_NUMBER);
}

} // namespace
