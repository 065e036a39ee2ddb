#pragma once
// A thin hold on one SQLite database and its prepared statements, so the records never leave a
// handle or a statement open, and every failure becomes an error with SQLite's own words.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// A failure of the database, with SQLite's result code and its message.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

class SqliteDatabase;

// One prepared statement; its values are bound from 1 and columns read from 0.
class SqliteStatement {
  public:
    SqliteStatement(SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, const std::string& value);
    SqliteStatement& BindNull(int index);
    SqliteStatement& Bind(int index, const std::optional<std::int64_t>& value);

    // True while a row is there to read; false once done.
    bool Step();
    // Runs a statement that returns no rows, then makes it ready to run again.
    void Run();
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::optional<std::int64_t> OptionalInt(int column) const;

  private:
    SqliteDatabase& db_;
    sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
  public:
    // Opens (creating when missing) the database at path; throws SqliteError when it cannot.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs one or more statements that return no rows.
    void Execute(const char* sql);
    std::int64_t LastInsertId() const;

    sqlite3* handle() { return db_; }
    // Throws the database's last error when result is no success.
    void Check(int result) const;

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace quorvane
