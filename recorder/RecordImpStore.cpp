// The local store: "<data folder>/Pondrel/<executable name>.db" with the table RecordTable,
// one connection for the writer (create, count, insert) and one for the batch thread (trim,
// read, delete).
#include "RecordImp.h"

#include "SystemFolders.h"

#include <boost/filesystem.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {
// The longest folder or file path the store accepts, in bytes.
constexpr std::size_t maxPathLength = 259;
// Both connections wait this long for the other's lock instead of failing at once.
constexpr int busyTimeoutMs = 5000;

const char createStatement[]
    = "Create Table If Not Exists  RecordTable( ID integer primary key autoincrement, Record text);";
const char countStatement[] = "Select Count(*) From RecordTable";
const char insertStatement[] = "Insert Into RecordTable(ID, Record) VALUES(?,?);";
const char batchReadStatement[] = "Select * From RecordTable Order By ID Limit 10";

sqlite3 *openConnection(const std::string &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("Open Database Failed");
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}
} // namespace

void RecordImp::OpenDatabase()
{
    std::string base = platform::userDataFolder();
    if (base.empty())
        base = platform::temporaryFolder();
    const std::string folder = base + "/Pondrel/";
    if (folder.size() > maxPathLength)
        throw std::runtime_error("create_directorie Failed");
    // The data folder itself may be missing on a fresh account, so the whole chain is made.
    if (!boost::filesystem::exists(folder) && !boost::filesystem::create_directories(folder))
        throw std::runtime_error("create_directorie Failed");
    const std::string file = folder + m_exeName + ".db";
    if (file.size() > maxPathLength)
        throw std::runtime_error("Open Database Failed");
    m_storePath = file;
    m_writerDb = openConnection(file);
    m_batchDb = openConnection(file);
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
    while (m_stop == 0) {
        // Each try waits the busy time-out for the other holder.
        const int rc = CreateTable();
        if (rc == SQLITE_OK)
            return true;
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            return false;
    }
    return false;
}

int RecordImp::CreateTable()
{
    const int rc = sqlite3_exec(m_writerDb, createStatement, nullptr, nullptr, nullptr);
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

long long RecordImp::InsertRecord(const std::string &record)
{
    long long id = 0;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_writerDb, insertStatement, int(sizeof insertStatement - 1), &statement, nullptr)
        == SQLITE_OK) {
        // ID stays NULL, so SQLite assigns the next one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            sqlite3_bind_text(statement, 2, record.data(), int(record.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_DONE) {
                id = sqlite3_last_insert_rowid(m_writerDb);
                break;
            }
            sqlite3_reset(statement);
        }
    }
    sqlite3_finalize(statement);
    return id;
}

std::vector<long long> RecordImp::InsertRecords(const std::vector<std::string> &records)
{
    std::vector<long long> ids(records.size(), 0);
    if (!m_writerDb || records.empty())
        return ids;
    if (records.size() > 1 && sqlite3_exec(m_writerDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        bool all = true;
        for (std::size_t i = 0; i < records.size(); ++i) {
            ids[i] = InsertRecord(records[i]);
            all = all && ids[i] != 0;
        }
        if (all && sqlite3_exec(m_writerDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return ids;
        // Nothing of a failed transaction counts: every record gets its own insert below.
        sqlite3_exec(m_writerDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        ids[i] = InsertRecord(records[i]);
    return ids;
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

bool RecordImp::ReadBatch(std::vector<std::pair<long long, std::string>> &rows, bool *cut)
{
    rows.clear();
    *cut = false;
    // Under the store lock, so the read never meets the writer's insert half-way and sees
    // every row the writer has marked for a live upload.
    std::lock_guard<std::mutex> lock(m_storeLock);
    char **table = nullptr;
    int rowCount = 0;
    int columns = 0;
    const bool ok = m_batchDb
        && sqlite3_get_table(m_batchDb, batchReadStatement, &table, &rowCount, &columns, nullptr) == SQLITE_OK
        && columns == 2;
    if (ok) {
        for (int row = 1; row <= rowCount; ++row) {
            const char *id = table[row * 2];
            const char *text = table[row * 2 + 1];
            const long long value = id ? std::atoll(id) : 0;
            if (m_liveIds.count(value)) {
                *cut = true;
                break;
            }
            rows.emplace_back(value, text ? text : "");
        }
    }
    sqlite3_free_table(table);
    return ok;
}

void RecordImp::DeleteBatch(long long first, long long last)
{
    char statement[128];
    std::snprintf(statement, sizeof statement, "delete  from RecordTable where id >= %lld and id <=%lld", first, last);
    std::lock_guard<std::mutex> lock(m_storeLock);
    sqlite3_exec(m_batchDb, statement, nullptr, nullptr, nullptr);
}

void RecordImp::CloseDatabase()
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    sqlite3_close(m_writerDb);
    m_writerDb = nullptr;
    sqlite3_close(m_batchDb);
    m_batchDb = nullptr;
}
