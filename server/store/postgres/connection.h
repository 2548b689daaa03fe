// libpq connections: one connection with prepared statements and typed results, and a small pool of
// them shared by every thread of the store.
#pragma once

#include "store/store.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace orvanel::server::pg {

// One statement parameter: text, binary bytes, or SQL NULL.
struct Param {
    Param(std::string text) : value(std::move(text)) {}
    Param(const char* text) : value(text) {}
    Param(std::int64_t number) : value(std::to_string(number)) {}
    Param(int number) : value(std::to_string(number)) {}
    template <class T> Param(const std::optional<T>& maybe) {
        if (maybe)
            value = Param(*maybe).value;
    }
    static Param bytes(std::string_view data) {
        Param param{std::string(data)};
        param.binary = true;
        return param;
    }

    std::optional<std::string> value;
    bool binary = false;
};

class Result {
  public:
    explicit Result(pg_result* result);
    ~Result();
    Result(Result&& other) noexcept;
    Result& operator=(Result&&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    // The number of rows the statement changed.
    int changed() const;
    pg_result* handle() const { return result_; }

  private:
    pg_result* result_;
};

class Connection {
  public:
    // Connects; throws std::runtime_error with libpq's message when the server cannot be reached.
    explicit Connection(const std::string& uri);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Prepares a named statement for exec().
    void prepare(const std::string& name, const std::string& sql);
    // Runs a prepared statement; throws on errors. binaryResult asks for raw bytes (bytea) columns.
    Result exec(const std::string& name, const std::vector<Param>& params = {}, bool binaryResult = false);
    // Runs plain SQL (several statements allowed, no parameters); the last statement's result.
    Result run(const std::string& sql);
    bool broken() const;
    pg_conn* handle() { return conn_; }

  private:
    pg_conn* conn_;
};

// Connections made on demand up to a size and kept for reuse. A broken connection is dropped when
// it comes back, so the next caller connects afresh after the database restarted.
class ConnectionPool {
  public:
    // prepare runs on every new connection (it prepares the store's statements).
    ConnectionPool(std::string uri, int size, std::function<void(Connection&)> prepare);
    ~ConnectionPool();

    // Runs work on a connection of the pool, waiting for one when all are lent out. When the
    // connection breaks under it (a restarted database), work runs once more on a new connection.
    template <class Work> auto with(Work work) {
        for (int attempt = 1;; ++attempt) {
            Lent lent(*this);
            try {
                return work(*lent.connection);
            } catch (...) {
                if (attempt > 1 || !lent.connection->broken())
                    throw;
            }
        }
    }
    PoolStats stats() const;

  private:
    struct Lent {
        explicit Lent(ConnectionPool& pool) : pool(pool), connection(pool.take()) {}
        ~Lent() { pool.give(std::move(connection)); }
        ConnectionPool& pool;
        std::unique_ptr<Connection> connection;
    };
    std::unique_ptr<Connection> take();
    void give(std::unique_ptr<Connection> connection);

    const std::string uri_;
    const int size_;
    std::function<void(Connection&)> prepare_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;
    std::uint64_t waits_ = 0;
};

// BEGIN on construction; ROLLBACK at scope end unless committed.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();

  private:
    Connection& connection_;
    bool done_ = false;
};

} // namespace orvanel::server::pg
