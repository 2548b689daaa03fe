#include "store/postgres/connection.h"

#include <charconv>
#include <libpq-fe.h>
#include <stdexcept>

namespace orvanel::server::pg {
namespace {

// libpq's messages end with a newline and may run over several lines; the first line says it.
std::string firstLine(const char* message) {
    std::string text = message ? message : "unknown error";
    return text.substr(0, text.find('\n'));
}

// A database that does not answer fails the connection after a few seconds rather than never,
// unless the URI sets its own connect_timeout (later parameters win).
pg_conn* connect(const std::string& uri) {
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"5", uri.c_str(), nullptr};
    return PQconnectdbParams(keywords, values, 1);
}

} // namespace

Result::Result(pg_result* result) : result_(result) {}

Result::~Result() {
    PQclear(result_);
}

Result::Result(Result&& other) noexcept : result_(other.result_) {
    other.result_ = nullptr;
}

int Result::rows() const {
    return PQntuples(result_);
}

bool Result::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::string Result::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t Result::integer(int row, int column) const {
    const char* text = PQgetvalue(result_, row, column);
    const char* end = text + PQgetlength(result_, row, column);
    std::int64_t value = 0;
    if (std::from_chars(text, end, value).ec != std::errc())
        throw std::runtime_error("not an integer in the database's answer: " + std::string(text, end));
    return value;
}

int Result::changed() const {
    const char* text = PQcmdTuples(result_);
    int value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

Connection::Connection(const std::string& uri) : conn_(connect(uri)) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = firstLine(PQerrorMessage(conn_));
        PQfinish(conn_);
        throw std::runtime_error(message);
    }
    // Notices (such as "relation already exists, skipping") are not for the server's log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() {
    PQfinish(conn_);
}

bool Connection::broken() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

void Connection::prepare(const std::string& name, const std::string& sql) {
    Result result(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
    if (PQresultStatus(result.handle()) != PGRES_COMMAND_OK)
        throw std::runtime_error("prepare " + name + ": " + firstLine(PQerrorMessage(conn_)));
}

Result Connection::exec(const std::string& name, const std::vector<Param>& params, bool binaryResult) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const auto& param : params) {
        values.push_back(param.value ? param.value->data() : nullptr);
        lengths.push_back(param.value ? static_cast<int>(param.value->size()) : 0);
        formats.push_back(param.binary ? 1 : 0);
    }
    Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(),
                                 lengths.data(), formats.data(), binaryResult ? 1 : 0));
    const auto status = PQresultStatus(result.handle());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(name + ": " + firstLine(PQerrorMessage(conn_)));
    return result;
}

Result Connection::run(const std::string& sql) {
    // PQexec returns the last statement's result; an error stops the string at the failing statement.
    Result result(PQexec(conn_, sql.c_str()));
    const auto status = PQresultStatus(result.handle());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(firstLine(PQerrorMessage(conn_)));
    return result;
}

ConnectionPool::ConnectionPool(std::string uri, int size, std::function<void(Connection&)> prepare)
    : uri_(std::move(uri)), size_(size), prepare_(std::move(prepare)) {}

ConnectionPool::~ConnectionPool() = default;

std::unique_ptr<Connection> ConnectionPool::take() {
    {
        std::unique_lock lock(mutex_);
        if (idle_.empty() && open_ >= size_) {
            ++waits_;
            returned_.wait(lock, [this] { return !idle_.empty() || open_ < size_; });
        }
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        ++open_;
    }
    // Connecting takes a round trip or more: done outside the lock.
    try {
        auto connection = std::make_unique<Connection>(uri_);
        prepare_(*connection);
        return connection;
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        returned_.notify_one();
        throw;
    }
}

void ConnectionPool::give(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        if (connection->broken() || PQtransactionStatus(connection->handle()) != PQTRANS_IDLE)
            --open_;
        else
            idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
    // A connection not put back (broken, or left inside a transaction) closes here, outside the lock.
}

PoolStats ConnectionPool::stats() const {
    std::lock_guard lock(mutex_);
    return PoolStats{open_, open_ - static_cast<int>(idle_.size()), waits_};
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.run("BEGIN");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            connection_.run("ROLLBACK");
        } catch (const std::exception&) {
            // A broken connection has no transaction left to roll back; the pool drops it.
        }
    }
}

void Transaction::commit() {
    connection_.run("COMMIT");
    done_ = true;
}

} // namespace orvanel::server::pg
