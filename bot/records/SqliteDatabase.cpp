/*
 * Wraps the SQLite C calls so that any result code other than OK, ROW or DONE is thrown as a
 * SqliteError carrying SQLite's message. The database owns the connection. Each statement prepares
 * against it, binds values, steps through rows and finalizes itself when destroyed. Statements
 * keep a reference to the database and use its handle, so the database must outlive every
 * statement made on it.
 */
#include "bot/records/SqliteDatabase.h"

#include <sqlite3.h>

namespace quorvane {

SqliteDatabase::SqliteDatabase(const std::string& path) {
    const int result =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // A failed sqlite3_open_v2 usually still hands back a handle holding the detailed message,
        // which must be closed. Without a handle, only the generic text for the code is available.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(result, message);
    }
    // Another program reading the records (a backup, the sqlite3 shell) holds them only briefly.
    sqlite3_busy_timeout(db_, 2000);
}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close_v2 accepts a null handle and defers the close until every statement on it is
    // finalized.
    sqlite3_close_v2(db_);
}

void SqliteDatabase::Check(int result) const {
    // ROW and DONE count as success, so a Step result can be passed straight to Check.
    if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
        throw SqliteError(result, sqlite3_errmsg(db_));
    }
}

void SqliteDatabase::Execute(const char* sql) {
    char* message = nullptr;
    // Passing a message pointer makes sqlite3_exec allocate the error text, which is copied first
    // and then released with sqlite3_free.
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        const std::string text = message != nullptr ? message : sqlite3_errstr(result);
        sqlite3_free(message);
        throw SqliteError(result, text);
    }
}

std::int64_t SqliteDatabase::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : db_(db) {
    // A length of -1 reads the SQL up to its terminating zero; a failed prepare throws out of the
    // constructor.
    db_.Check(sqlite3_prepare_v2(db_.handle(), sql, -1, &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    db_.Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text at bind time, so the string may go away before
    // the statement runs.
    db_.Check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    db_.Check(sqlite3_bind_null(statement_, index));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::int64_t>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    // Resetting before Check may throw leaves the statement ready to run again after DONE or an
    // error; the bindings stay in place.
    sqlite3_reset(statement_);
    db_.Check(result);
    return false;
}

void SqliteStatement::Run() {
    while (Step()) {
    }
    // Unlike Step, Run also clears the bindings afterwards.
    Reset();
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // A NULL column reads as an empty string; the byte count keeps any zero bytes inside the text.
    return text != nullptr
               ? std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string();
}

std::optional<std::int64_t> SqliteStatement::OptionalInt(int column) const {
    // Int reads NULL as 0, so this check keeps NULL apart from a stored 0.
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Int(column);
}

}  // namespace quorvane
