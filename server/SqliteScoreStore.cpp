/*
 * Keeps best scores in a SQLite file with one writing thread and a pool of reading connections.
 * submit queues its row and waits on a future; writeLoop takes the whole queue and writeBatch
 * commits it in one transaction before answering the callers. top and rank borrow a reader and
 * give it back on success and on failure. A second thread copies the write-ahead log into the main
 * file, so commits need not. SQLite errors are turned into StoreUnavailable.
 */
#include "server/SqliteScoreStore.h"

#include <sqlite3.h>

#include <chrono>

namespace lbserver {

namespace {

// The index has the same order as the ranking, so top can read its first rows without sorting.
// Text compares byte by byte by default, which gives ties the same order as Redis.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores ("
    " device_id TEXT PRIMARY KEY NOT NULL,"
    " score INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " level INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(score DESC, device_id DESC);";

// A prepared statement, reset after every use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
            throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before step.
    // Parameters count from 1, columns from 0.
    Statement& bind(int i, const std::string& s) {
        sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // True while a row is there; throws on an error.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
    }
    void run() {
        while (step()) {
        }
        reset();
    }
    int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
    std::string text(int col) const {
        // The text must be fetched before its byte count, because fetching may convert the value.
        // SQL NULL becomes an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
    }
    void reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

private:
    [[noreturn]] void fail() {
        // The message is copied first, since later calls on the connection may overwrite it.
        std::string msg = std::string("sqlite: ") + sqlite3_errmsg(db_);
        reset();
        throw StoreUnavailable(msg);
    }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = std::string("sqlite: ") + (err ? err : "error");
        sqlite3_free(err);
        throw StoreUnavailable(msg);
    }
}

// Resets the statement however the caller leaves.
struct ResetOnExit {
    Statement& s;
    // A SELECT left standing on a row keeps its read transaction open, which would pin an old
    // snapshot and keep checkpoints from finishing.
    ~ResetOnExit() { s.reset(); }
};

}  // namespace

// Which statements exist depends on the role given to open: upsert is null on a reader, top and
// above are null on the writer.
struct SqliteScoreStore::Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> begin, commit, rollback, find, upsert, top, above;
    // Statements must be finalized before sqlite3_close, which otherwise refuses to close. Members
    // would be destroyed only after this body, too late.
    ~Connection() {
        begin.reset(), commit.reset(), rollback.reset(), find.reset(), upsert.reset(), top.reset(),
            above.reset();
        sqlite3_close(db);
    }
};

// The writer comes first because it creates the table, and the readers' statements cannot be
// prepared without it. The threads start last, once the connections they use exist.
SqliteScoreStore::SqliteScoreStore(const std::string& path, int readConnections) : path_(path) {
    writer_ = open(true);
    for (int i = 0; i < std::max(1, readConnections); ++i) readers_.push_back(open(false));
    checkpointer_ = open(false);
    checkpointThread_ = std::thread([this] { checkpointLoop(); });
    writerThread_ = std::thread([this] { writeLoop(); });
}

// The order matters: the writer first drains its queue, so waiting submits get their answers, then
// the checkpoint thread stops. Only after that join may this thread use checkpointer_.
SqliteScoreStore::~SqliteScoreStore() {
    {
        std::lock_guard lock(queueMutex_);
        stoppingWriter_ = true;
    }
    queueWake_.notify_all();
    writerThread_.join();
    {
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpointThread_.join();
    // A last full checkpoint leaves everything in the main file.
    sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// The lock is released during a checkpoint so the destructor can set stopping_ meanwhile. The flag
// is tested again under the lock before the next wait, so that stop is not missed.
void SqliteScoreStore::checkpointLoop() {
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(500));
        if (stopping_) break;
        lock.unlock();
        // Passive: copies what no reader still needs and never blocks the writer or the readers.
        sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

std::unique_ptr<SqliteScoreStore::Connection> SqliteScoreStore::open(bool writer) {
    auto c = std::make_unique<Connection>();
    // NOMUTEX turns off SQLite's own locking, so a connection may be used by only one thread at a
    // time; the reader pool and the single writer thread see to that.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
        throw StoreUnavailable("sqlite: cannot open " + path_ + ": " + sqlite3_errmsg(c->db));
    sqlite3_busy_timeout(c->db, 2000);
    if (writer) {
        // WAL: readers never block the writer; NORMAL sync keeps every commit across a crash of
        // the process (only a power cut may lose the last few).
        exec(c->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        // The WAL is copied back into the file by a background thread (see checkpointLoop), so no
        // submit waits for a checkpoint.
        exec(c->db, "PRAGMA wal_autocheckpoint=0;");
        exec(c->db, kSchema);
        // IMMEDIATE takes the write lock at once, so the lookup and the upsert that follows run
        // under it and need no lock upgrade halfway.
        c->begin = std::make_unique<Statement>(c->db, "BEGIN IMMEDIATE");
        c->commit = std::make_unique<Statement>(c->db, "COMMIT");
        c->rollback = std::make_unique<Statement>(c->db, "ROLLBACK");
        c->upsert = std::make_unique<Statement>(
            c->db,
            "INSERT INTO scores(device_id, score, name, level) VALUES(?1, ?2, ?3, ?4)"
            " ON CONFLICT(device_id) DO UPDATE SET score = max(score, excluded.score),"
            " name = excluded.name, level = excluded.level");
    } else {
        c->begin = std::make_unique<Statement>(c->db, "BEGIN");
        c->commit = std::make_unique<Statement>(c->db, "COMMIT");
        c->rollback = std::make_unique<Statement>(c->db, "ROLLBACK");
        c->top = std::make_unique<Statement>(
            c->db,
            "SELECT device_id, score, name, level FROM scores ORDER BY score DESC, device_id DESC LIMIT ?1");
        c->above = std::make_unique<Statement>(
            c->db, "SELECT count(*) FROM scores WHERE score > ?1 OR (score = ?1 AND device_id > ?2)");
    }
    c->find =
        std::make_unique<Statement>(c->db, "SELECT score, name, level FROM scores WHERE device_id = ?1");
    return c;
}

// Blocks until a reader is free. The caller owns it and must return it on every path, or the pool
// shrinks.
std::unique_ptr<SqliteScoreStore::Connection> SqliteScoreStore::takeReader() {
    std::unique_lock lock(readMutex_);
    readerFree_.wait(lock, [this] { return !readers_.empty(); });
    auto c = std::move(readers_.back());
    readers_.pop_back();
    return c;
}

void SqliteScoreStore::giveBackReader(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(readMutex_);
        readers_.push_back(std::move(c));
    }
    readerFree_.notify_one();
}

SubmitOutcome SqliteScoreStore::submit(const std::string& deviceId, int64_t score, const std::string& name,
                                       int32_t level) {
    PendingSubmit p{deviceId, score, name, level, {}};
    // The future is taken before p moves into the queue. get then blocks until the batch is
    // committed, or rethrows the batch's error.
    std::future<SubmitOutcome> done = p.result.get_future();
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(p));
    }
    queueWake_.notify_one();
    return done.get();
}

void SqliteScoreStore::writeLoop() {
    std::vector<PendingSubmit> batch;
    while (true) {
        {
            std::unique_lock lock(queueMutex_);
            queueWake_.wait(lock, [this] { return !queue_.empty() || stoppingWriter_; });
            // A stop request ends the loop only once the queue is empty. The swap hands over all
            // waiting submits at once, and new ones can queue while the batch is written.
            if (queue_.empty()) return;
            batch.swap(queue_);
        }
        writeBatch(batch);
        batch.clear();
    }
}

// The batch succeeds or fails as a whole: one error rolls back every row, and all its callers get
// the same exception.
void SqliteScoreStore::writeBatch(std::vector<PendingSubmit>& batch) {
    // Everything that queued up while the last commit ran goes into one transaction, in arrival
    // order: one commit for many submits, and no submit waits behind an unfair lock.
    Connection& c = *writer_;
    std::vector<SubmitOutcome> outcomes;
    outcomes.reserve(batch.size());
    try {
        c.begin->run();
        try {
            for (const PendingSubmit& p : batch) {
                SubmitOutcome out;
                {
                    ResetOnExit r{*c.find};
                    c.find->bind(1, p.deviceId);
                    // Column 0 is read only when a row was found. Later submits see earlier ones
                    // of the same batch: 500, 700 and 600 from a new device give updated true,
                    // true, false, with 700 stored at the end.
                    out.updated = !c.find->step() || p.score > c.find->integer(0);
                    out.stored.score = out.updated ? p.score : c.find->integer(0);
                }
                c.upsert->bind(1, p.deviceId)
                    .bind(2, p.score)
                    .bind(3, p.name)
                    .bind(4, int64_t{p.level})
                    .run();
                out.stored.name = p.name;
                out.stored.level = p.level;
                outcomes.push_back(std::move(out));
            }
            c.commit->run();
        } catch (...) {
            // SQLite may already have rolled back by itself, for example on a full disk, so a
            // failure here is dropped and the first error goes on to the callers.
            try {
                c.rollback->run();
            } catch (...) {
            }
            throw;
        }
    } catch (...) {
        for (PendingSubmit& p : batch) p.result.set_exception(std::current_exception());
        return;
    }
    // Callers are answered only after the commit, so a reported score is already in the database.
    for (size_t i = 0; i < batch.size(); ++i) batch[i].result.set_value(std::move(outcomes[i]));
}

std::vector<RankedScore> SqliteScoreStore::top(int limit) {
    auto c = takeReader();
    std::vector<RankedScore> rows;
    try {
        // Declared inside the try so the reset happens before the reader is given back and another
        // thread can take it.
        ResetOnExit r{*c->top};
        c->top->bind(1, int64_t{limit});
        while (c->top->step()) {
            RankedScore row;
            row.rank = static_cast<int32_t>(rows.size() + 1);
            row.deviceId = c->top->text(0);
            row.row = {c->top->integer(1), c->top->text(2), static_cast<int32_t>(c->top->integer(3))};
            rows.push_back(std::move(row));
        }
    } catch (...) {
        giveBackReader(std::move(c));
        throw;
    }
    giveBackReader(std::move(c));
    return rows;
}

std::optional<RankedScore> SqliteScoreStore::rank(const std::string& deviceId) {
    auto c = takeReader();
    std::optional<RankedScore> out;
    try {
        // One read transaction, so the row and the count above it come from the same snapshot.
        c->begin->run();
        try {
            ResetOnExit rf{*c->find};
            c->find->bind(1, deviceId);
            if (c->find->step()) {
                RankedScore r;
                r.deviceId = deviceId;
                r.row = {c->find->integer(0), c->find->text(1), static_cast<int32_t>(c->find->integer(2))};
                ResetOnExit ra{*c->above};
                c->above->bind(1, r.row.score).bind(2, deviceId);
                c->above->step();
                // Rank is one more than the number of rows ahead, ties with a greater device id
                // included: 3 rows ahead give rank 4, matching the row's position in top. An
                // unknown device leaves out empty.
                r.rank = static_cast<int32_t>(c->above->integer(0) + 1);
                out = std::move(r);
            }
        } catch (...) {
            c->rollback->run();
            throw;
        }
        c->commit->run();
    } catch (...) {
        giveBackReader(std::move(c));
        throw;
    }
    giveBackReader(std::move(c));
    return out;
}

}  // namespace lbserver
