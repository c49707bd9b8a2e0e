// The local store: "<data folder>/Pondrel/<executable name>.db" (without a data folder, in a folder
// of the user's own in the temporary folder) with the table RecordTable,
// one connection for the writer (create, count, insert) and one for the batch thread (trim,
// read, delete). Beside it the table RecordClaim names the engine that is sending a row, and
// until when: every program on the store sends only rows it has claimed, so a record shared by
// two programs goes out once.
#include "RecordImp.h"

#include "PrivateFolderSys.h"
#include "SystemFolders.h"

#include <boost/filesystem.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace {
// The longest folder or file path the store accepts, in bytes.
constexpr std::size_t maxPathLength = 259;
bool isLocked(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

const char createStatement[]
    = "Create Table If Not Exists  RecordTable( ID integer primary key autoincrement, Record text);";
const char countStatement[] = "Select Count(*) From RecordTable";
const char insertStatement[] = "Insert Into RecordTable(ID, Record) VALUES(?,?);";
// A claim lasts this long (seconds). Each upload is bounded at about a second, so a claim that
// is older belongs to a program that was killed while sending; its rows are free again.
constexpr long long claimLeaseSeconds = 120;
const char createClaimStatement[]
    = "Create Table If Not Exists RecordClaim( ID integer primary key, Owner integer, Until integer);";
// Claims whose row is gone (sent, or trimmed by another program's start).
const char dropOrphanClaimsStatement[] = "Delete From RecordClaim Where ID Not In (Select ID From RecordTable)";
const char claimStatement[] = "Insert Or Replace Into RecordClaim(ID, Owner, Until) VALUES(?,?,?)";
// The oldest rows that nobody holds a live claim on.
const char batchReadStatement[] = "Select ID, Record From RecordTable Where ID Not In (Select ID From RecordClaim "
                                  "Where Until > ?) Order By ID Limit 10";

long long now()
{
    return static_cast<long long>(std::time(nullptr));
}

sqlite3 *openConnection(const std::string &path, int (*waitForLock)(void *, int), void *engine)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("Open Database Failed");
    }
    sqlite3_busy_handler(db, waitForLock, engine);
    return db;
}
} // namespace

void RecordImp::OpenDatabase()
{
    std::string folder = platform::userDataFolder();
    if (!folder.empty()) {
        folder += "/Pondrel/";
    } else {
        // Without a data folder the store lies in the temporary folder, which other accounts
        // share: in a folder of the user's own there, never at a name they could make first
        // (their folder, a link at the file, a store of theirs whose rows would go out as ours).
        folder = platform::privateTempFolder("Pondrel");
        if (folder.empty())
            throw std::runtime_error("create_directorie Failed");
        folder += '/';
    }
    if (folder.size() > maxPathLength)
        throw std::runtime_error("create_directorie Failed");
    // The data folder itself may be missing on a fresh account, so the whole chain is made;
    // another program starting at the same moment may make it first.
    boost::system::error_code error;
    boost::filesystem::create_directories(folder, error);
    if (!boost::filesystem::is_directory(folder, error))
        throw std::runtime_error("create_directorie Failed");
    const std::string file = folder + m_exeName + ".db";
    if (file.size() > maxPathLength)
        throw std::runtime_error("Open Database Failed");
    m_storePath = file;
    m_writerDb = openConnection(file, &RecordImp::WaitForLock, this);
    m_batchDb = openConnection(file, &RecordImp::WaitForLock, this);
}

int RecordImp::WaitForLock(void *, int attempt)
{
    // SQLite's own steps: short at first, then a tenth of a second.
    static const int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int stepCount = int(sizeof steps / sizeof steps[0]);
    int waited = 0;
    for (int i = 0; i < attempt && i < stepCount; ++i)
        waited += steps[i];
    if (attempt > stepCount)
        waited += (attempt - stepCount) * 100;
    // Never longer: a program that holds the store for good (hung, or stopped in a debugger)
    // must not hold this one's store lock, and with it its writer and its callers, too.
    if (waited >= LockWaitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(steps[attempt < stepCount ? attempt : stepCount - 1]));
    return 1;
}

int RecordImp::OpenStore()
{
    OpenDatabase();
    int rc = CreateTable();
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
        // Every later session would lose its records to it: the damaged file is kept aside
        // under a free name and the store made anew.
        CloseDatabase();
        std::string kept = m_storePath + ".damaged";
        for (int n = 2; boost::filesystem::exists(kept); ++n)
            kept = m_storePath + ".damaged" + std::to_string(n);
        boost::system::error_code error;
        boost::filesystem::rename(m_storePath, kept, error);
        if (error)
            throw std::runtime_error("Damaged Database Not Set Aside");
        // A journal belongs to the damaged file: it goes with it.
        for (const char *suffix : {"-journal", "-wal"}) {
            if (boost::filesystem::exists(m_storePath + suffix))
                boost::filesystem::rename(m_storePath + suffix, kept + suffix, error);
        }
        OpenDatabase();
        rc = CreateTable();
    }
    return rc;
}

bool RecordImp::FinishPreparing()
{
    bool prepared = false;
    RetryWhileLocked([this, &prepared] {
        const int rc = CreateTable();
        prepared = rc == SQLITE_OK;
        return rc;
    });
    return prepared;
}

void RecordImp::RetryWhileLocked(const std::function<int()> &step)
{
    // Each try waits up to LockWaitMs for the holder; the pause only keeps a lock reported at
    // once (without a wait) from spinning.
    while (isLocked(step()) && m_stop == 0)
        Pause(50);
}

int RecordImp::CreateTable()
{
    int rc = sqlite3_exec(m_writerDb, createStatement, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_writerDb, createClaimStatement, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    const int rows = CountRecords();
    if (rows > m_maxRecords) {
        // Keeps the newest half of the limit.
        const int k = rows - m_maxRecords / 2;
        char trim[128];
        std::snprintf(trim, sizeof trim,
            "Delete From RecordTable Where ID In (Select ID From RecordTable Order By ID "
            "Limit %d )",
            k);
        std::lock_guard<std::mutex> lock(m_storeLock);
        sqlite3_exec(m_batchDb, trim, nullptr, nullptr, nullptr);
        sqlite3_exec(m_batchDb, dropOrphanClaimsStatement, nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

int RecordImp::CountRecords()
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    if (!m_writerDb)
        return 0;
    char **table = nullptr;
    int rows = 0;
    int columns = 0;
    int count = 0;
    if (sqlite3_get_table(m_writerDb, countStatement, &table, &rows, &columns, nullptr) == SQLITE_OK && columns == 1
        && rows >= 1 && table[1])
        count = std::atoi(table[1]);
    sqlite3_free_table(table);
    return count;
}

long long RecordImp::InsertRecord(const std::string &record, int *rc)
{
    long long id = 0;
    sqlite3_stmt *statement = nullptr;
    *rc = sqlite3_prepare_v2(m_writerDb, insertStatement, int(sizeof insertStatement - 1), &statement, nullptr);
    if (*rc == SQLITE_OK) {
        // ID stays NULL, so SQLite assigns the next one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            sqlite3_bind_text(statement, 2, record.data(), int(record.size()), SQLITE_TRANSIENT);
            *rc = sqlite3_step(statement);
            if (*rc == SQLITE_DONE) {
                id = sqlite3_last_insert_rowid(m_writerDb);
                break;
            }
            sqlite3_reset(statement);
            if (isLocked(*rc))
                break;
        }
    }
    sqlite3_finalize(statement);
    return id;
}

std::vector<long long> RecordImp::InsertRecords(
    const std::vector<std::string> &records, std::vector<bool> *live, bool *locked)
{
    std::vector<long long> ids(records.size(), 0);
    if (!m_writerDb || records.empty())
        return ids;
    bool claims = false;
    for (std::size_t i = 0; live && i < live->size(); ++i)
        claims = claims || (*live)[i];
    if (records.size() > 1 || claims) {
        int rc = sqlite3_exec(m_writerDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            bool all = true;
            for (std::size_t i = 0; i < records.size() && all; ++i) {
                ids[i] = InsertRecord(records[i], &rc);
                all = ids[i] != 0 && (!live || !(*live)[i] || ClaimRow(m_writerDb, ids[i]));
            }
            if (all && (rc = sqlite3_exec(m_writerDb, "COMMIT", nullptr, nullptr, nullptr)) == SQLITE_OK)
                return ids;
            // Nothing of a failed transaction counts.
            sqlite3_exec(m_writerDb, "ROLLBACK", nullptr, nullptr, nullptr);
            ids.assign(records.size(), 0);
        }
        // Another program holds the store: one insert each would only wait for it once more.
        if (isLocked(rc)) {
            if (locked)
                *locked = true;
            return ids;
        }
    }
    // One insert each. Unclaimed: another program could take such a row before a claim of ours
    // landed, so these records go by batch runs only.
    if (live)
        live->assign(live->size(), false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        int rc = SQLITE_OK;
        ids[i] = InsertRecord(records[i], &rc);
        if (ids[i] == 0 && isLocked(rc)) {
            if (locked)
                *locked = true;
            break;
        }
    }
    return ids;
}

bool RecordImp::ClaimRow(sqlite3 *db, long long id)
{
    sqlite3_stmt *statement = nullptr;
    bool done = false;
    if (sqlite3_prepare_v2(db, claimStatement, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, id);
        sqlite3_bind_int64(statement, 2, m_owner);
        sqlite3_bind_int64(statement, 3, now() + claimLeaseSeconds);
        done = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    return done;
}

bool RecordImp::RenewClaim(long long id)
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    if (!m_batchDb)
        return false;
    sqlite3_stmt *statement = nullptr;
    bool renewed = false;
    if (sqlite3_prepare_v2(m_batchDb,
            "Update RecordClaim Set Until = ? Where ID = ? And Owner = ? And ID In (Select ID From RecordTable)", -1,
            &statement, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, now() + claimLeaseSeconds);
        sqlite3_bind_int64(statement, 2, id);
        sqlite3_bind_int64(statement, 3, m_owner);
        renewed = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(m_batchDb) == 1;
    }
    sqlite3_finalize(statement);
    return renewed;
}

void RecordImp::ReleaseClaims(const std::vector<long long> &ids)
{
    if (ids.empty())
        return;
    // Claims left standing would keep their rows from every program until they lapse.
    RetryWhileLocked([this, &ids] {
        std::lock_guard<std::mutex> lock(m_storeLock);
        if (!m_batchDb)
            return SQLITE_MISUSE;
        sqlite3_stmt *statement = nullptr;
        int rc = sqlite3_prepare_v2(
            m_batchDb, "Delete From RecordClaim Where ID = ? And Owner = ?", -1, &statement, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(m_batchDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (std::size_t i = 0; rc == SQLITE_OK && i < ids.size(); ++i) {
            sqlite3_bind_int64(statement, 1, ids[i]);
            sqlite3_bind_int64(statement, 2, m_owner);
            if ((rc = sqlite3_step(statement)) == SQLITE_DONE)
                rc = SQLITE_OK;
            sqlite3_reset(statement);
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(m_batchDb, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(m_batchDb))
            sqlite3_exec(m_batchDb, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_finalize(statement);
        return rc;
    });
}

bool RecordImp::ReadRecord(long long id, std::string &record)
{
    if (!m_batchDb)
        return false;
    sqlite3_stmt *statement = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(m_batchDb, "Select Record From RecordTable Where ID = ?", -1, &statement, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, id);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(statement, 0);
            record.assign(
                text ? reinterpret_cast<const char *>(text) : "", std::size_t(sqlite3_column_bytes(statement, 0)));
            found = true;
        }
    }
    sqlite3_finalize(statement);
    return found;
}

bool RecordImp::ReadBatch(std::vector<std::pair<long long, std::string>> &rows)
{
    rows.clear();
    // Under the store lock, so the read never meets the writer's insert half-way; in one write
    // transaction, so no other program reads the same rows before our claims stand.
    std::lock_guard<std::mutex> lock(m_storeLock);
    if (!m_batchDb || sqlite3_exec(m_batchDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *statement = nullptr;
    bool ok = sqlite3_prepare_v2(m_batchDb, batchReadStatement, -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int64(statement, 1, now());
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(statement, 1);
            rows.emplace_back(sqlite3_column_int64(statement, 0),
                std::string(
                    text ? reinterpret_cast<const char *>(text) : "", std::size_t(sqlite3_column_bytes(statement, 1))));
        }
        ok = rc == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    for (std::size_t i = 0; ok && i < rows.size(); ++i)
        ok = ClaimRow(m_batchDb, rows[i].first);
    if (ok && sqlite3_exec(m_batchDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(m_batchDb, "ROLLBACK", nullptr, nullptr, nullptr);
    rows.clear();
    return false;
}

void RecordImp::DeleteRow(long long id)
{
    // By ID: rows around it may be another program's, claimed and being sent right now.
    char statement[192];
    std::snprintf(statement, sizeof statement,
        "BEGIN IMMEDIATE; Delete From RecordTable Where ID = %lld; Delete From RecordClaim Where ID = %lld; COMMIT;",
        id, id);
    RetryWhileLocked([this, &statement] {
        std::lock_guard<std::mutex> lock(m_storeLock);
        if (!m_batchDb)
            return SQLITE_MISUSE;
        // Any other failure leaves the row for a later run; the transaction must not stay open.
        const int rc = sqlite3_exec(m_batchDb, statement, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(m_batchDb))
            sqlite3_exec(m_batchDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    });
}

void RecordImp::CloseDatabase()
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    sqlite3_close(m_writerDb);
    m_writerDb = nullptr;
    sqlite3_close(m_batchDb);
    m_batchDb = nullptr;
}
