/*
 * Runs one keep-alive HTTP/1.1 connection. readHead starts a fresh parser, onRead and onHead feed
 * it and set the route's body limit, and handle builds a Request and runs the handler inline or on
 * the worker pool. respond then sends the answer through Beast or through sendFile, and written
 * reads the next request or closes. Session state is touched only on the socket's executor;
 * stopIfIdle and checkDeadline are called from other threads and post their work there. One
 * deadline field serves the idle, write and linger time-outs, the transfer rate rule replaces it
 * while a request arrives, and the sweep enforces both by cancelling the socket.
 */
#include "http/session.h"

#include "http/connections.h"
#include "http/failurelog.h"
#include "http/limits.h"
#include "http/metrics.h"
#include "http/requestlog.h"
#include "http/workerpool.h"
#include "text.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>
#include <ctime>
#include <iostream>
#include <limits>
#include <sys/sendfile.h>
#include <sys/socket.h>

namespace orvanel::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The Date header's value ("Sun, 06 Nov 1994 08:49:37 GMT"), formatted once a second per thread.
const std::string& currentDate() {
    // -1 matches no real time, so the first call on each thread always formats.
    thread_local std::time_t formattedFor = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != formattedFor) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        char buffer[40];
        // The result is 29 characters, well inside the 40-byte buffer.
        const auto length = std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        text.assign(buffer, length);
        formattedFor = now;
    }
    return text;
}

// A handler's answer, or 500 when it throws.
Routed runRoute(const Router::Route& route, const Request& request) {
    try {
        return {route.handler(request), route.pattern};
    } catch (const std::exception& error) {
        std::cerr << "handler " << request.method << " " << request.path << ": " << error.what() << std::endl;
        return {Response::error(500, "Internal error", "The server could not complete the request."),
                route.pattern};
    }
}

// The status line and header fields as they go on the wire, up to and with the empty line.
template <class Message> std::string headText(const Message& message) {
    std::string head = "HTTP/1.1 " + std::to_string(message.result_int()) + " ";
    const auto add = [&head](beast::string_view text) { head.append(text.data(), text.size()); };
    add(message.reason());
    for (const auto& field : message) {
        // Each field line is preceded by CRLF, so the final "\r\n\r\n" ends the last field line
        // and adds the empty line. With no fields, the head is the status line plus one empty
        // line.
        head += "\r\n";
        add(field.name_string());
        head += ": ";
        add(field.value());
    }
    return head + "\r\n\r\n";
}

bool isOurs(const beast::error_code& ec) {
    // Tells parse errors, which belong to Beast's HTTP category, apart from socket errors such as
    // a reset.
    return ec.category() == http::make_error_code(http::error::bad_method).category();
}

} // namespace

WireLimits defaultWireLimits() {
    // Values are given by position and must follow the field order of WireLimits.
    return {limits::kMinTransferBytesPerSecond,
            limits::kTransferRateWindow,
            limits::kIdleTimeout,
            limits::kWriteTimeout,
            limits::kDeadlineSweep,
            limits::kShutdownDrain};
}

Session::Session(tcp::socket socket, const SessionShared& shared, RequestLog& log)
    : socket_(std::move(socket)), shared_(shared), log_(log),
      rate_(shared.wire.minBytesPerSecond, shared.wire.rateWindow) {
    beast::error_code ec;
    // A failure here is ignored, so the peer address may not be the real one.
    peerAddress_ = socket_.remote_endpoint(ec).address().to_string();
    socket_.native_non_blocking(true, ec); // for sendFile's own send(2) and sendfile(2) calls
    // Registration is paired with removal in the destructor, so the registry lists exactly the
    // live sessions.
    shared_.connections.add(this);
}

Session::~Session() {
    shared_.connections.remove(this);
}

void Session::start() {
    // Runs on the socket's own thread. The captured pointer keeps the session alive until the
    // first read is queued.
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->readHead(); });
}

void Session::stopIfIdle() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        // Posted so the check runs on the session's thread. Only a session that waits for a
        // request and has no byte parsed or buffered is cut, so a request in progress is left to
        // finish.
        if (self->parser_ && self->waitingForRequest_ && !self->parser_->got_some() &&
            self->buffer_.size() == 0) {
            beast::error_code ec;
            // Cancelling completes the pending read with operation_aborted, which onReadError
            // turns into a plain close.
            self->socket_.cancel(ec);
        }
    });
}

void Session::checkDeadline() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        const auto now = Clock::now();
        // While a request arrives, the rate rule applies; otherwise the deadline does, and it is
        // max when nothing is armed.
        const bool tooSlow = self->receiving_ && self->rate_.tooSlow(now);
        if (!tooSlow && now < self->deadline_)
            return;
        // Disarming first keeps later sweeps from cancelling again. timedOut_ tells onReadError
        // and written that the cancel came from a time-out.
        self->disarm();
        self->timedOut_ = true;
        beast::error_code ec;
        self->socket_.cancel(ec);
    });
}

void Session::arm(Clock::duration timeout) {
    // Clears timedOut_ so that a time-out from an earlier phase does not mark this one.
    deadline_ = Clock::now() + timeout;
    timedOut_ = false;
}

void Session::disarm() {
    // time_point::max() means no deadline. Clearing receiving_ stops the rate check as well.
    deadline_ = Clock::time_point::max();
    receiving_ = false;
}

void Session::readHead() {
    // During shutdown, no new request is read on a kept-alive connection.
    if (shared_.stopping)
        return close();
    method_.clear();
    path_.clear();
    // Each request gets a new parser, because a Beast parser handles only one message.
    parser_.emplace();
    parser_->header_limit(limits::kMaxHeadBytes);
    // The route's own limit is applied once the head names the path.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    headDone_ = false;
    waitingForRequest_ = true;
    // Until the first byte arrives, only the idle time-out applies; onRead then replaces it with
    // the rate rule.
    arm(shared_.wire.idleTimeout);
    readMore();
}

void Session::readMore() {
    http::async_read_some(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t bytes) { self->onRead(ec, bytes); });
}

void Session::onRead(beast::error_code ec, std::size_t bytes) {
    if (ec)
        return onReadError(ec);
    const auto now = Clock::now();
    if (waitingForRequest_) {
        // The request's first bytes: from here on the transfer rate rule applies, not the idle time-out.
        waitingForRequest_ = false;
        // From the first byte, elapsed time is measured from started_, which respond uses for the
        // request's duration.
        deadline_ = Clock::time_point::max();
        started_ = now;
        rate_.start(now);
        receiving_ = true;
    }
    rate_.add(bytes, now);
    // headDone_ makes onHead run once, even though later reads still find the header done.
    if (!headDone_ && parser_->is_header_done()) {
        headDone_ = true;
        return onHead();
    }
    // One read can bring both the head and the whole body; onHead checks for that case too.
    if (parser_->is_done()) {
        disarm();
        return handle();
    }
    readMore();
}

void Session::onHead() {
    const auto& head = parser_->get();
    method_ = std::string(head.method_string());
    const auto target = std::string_view(head.target().data(), head.target().size());
    // The path is the raw target up to '?', not decoded, which is the form the routes and the log
    // see.
    path_ = std::string(target.substr(0, target.find('?')));
    const auto limit = shared_.router.bodyLimit(path_);
    parser_->body_limit(limit);
    // Checks a declared Content-Length before any body byte is read. A chunked body is held to the
    // same limit by the parser, which fails with body_limit.
    if (const auto length = parser_->content_length(); length && *length > limit)
        return reject(413, "Payload too large",
                      "The request body is larger than " + std::to_string(limit) + " bytes.");
    if (parser_->is_done()) {
        disarm();
        return handle();
    }
    // The interim 100 is sent only when a body is still to come; a client that waits for it would
    // otherwise stall.
    if (beast::iequals(head[http::field::expect], "100-continue")) {
        // Held by a shared_ptr that the completion captures, so the message outlives the
        // asynchronous write.
        auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        http::async_write(socket_, *interim,
                          [self = shared_from_this(), interim](beast::error_code writeError, std::size_t) {
                              if (writeError)
                                  return self->written(writeError, false);
                              self->readMore();
                          });
        return;
    }
    readMore();
}

void Session::onReadError(beast::error_code ec) {
    // Captured before disarm clears it; it tells a close between requests from one in the middle
    // of a request.
    const bool wasReceiving = receiving_;
    disarm();
    // Limit errors are answered before the time-out checks, since the client is told why it was
    // refused.
    if (ec == http::error::header_limit)
        return reject(431, "Request head too large",
                      "The request head is larger than " + std::to_string(limits::kMaxHeadBytes) + " bytes.");
    if (ec == http::error::body_limit)
        return reject(413, "Payload too large", "The request body is too large.");
    // Partial means part of a request was received; a time-out without any is just an idle
    // connection.
    const bool partial = parser_ && (parser_->got_some() || buffer_.size() > 0);
    if (timedOut_) {
        if (!partial)
            return close(); // idle
        // A time-out with partial data can only come from the rate rule, since the first byte
        // disarms the idle deadline.
        shared_.failures.report(FailureLog::Kind::read,
                                "the request from " + peerAddress_ + " arrived slower than " +
                                    std::to_string(shared_.wire.minBytesPerSecond) + " bytes/s");
        return reject(408, "Request timeout", "The request did not arrive in time.");
    }
    // Reached after a cancel that was not a time-out, such as stopIfIdle during shutdown.
    if (ec == asio::error::operation_aborted)
        return close(); // we are shutting down
    if (ec == http::error::end_of_stream && !wasReceiving)
        return close(); // the client closed its keep-alive connection between requests
    // Socket errors and a client that leaves mid-request get no answer, since no one may be left
    // to read it.
    if (!isOurs(ec) || ec == http::error::end_of_stream || ec == http::error::partial_message) {
        shared_.failures.report(FailureLog::Kind::read, ec.message() + " (from " + peerAddress_ + ")");
        return close();
    }
    // Any other parse error gets a 400 that quotes Beast's message, and the connection then
    // closes.
    reject(400, "Bad request", "The request is not valid HTTP/1.1: " + ec.message() + ".");
}

void Session::handle() {
    // Takes the message out of the parser; readHead makes a new parser for the next request.
    auto message = parser_->release();
    Request request;
    request.method = method_;
    request.target = std::string(message.target());
    request.path = path_;
    if (const auto question = request.target.find('?'); question != std::string::npos)
        request.query = request.target.substr(question + 1);
    for (const auto& field : message) {
        const auto name = field.name_string();
        // Names are stored in lower case, which is what Request::header expects its callers to
        // pass.
        request.headers.emplace_back(lowerCase({name.data(), name.size()}), std::string(field.value()));
    }
    request.body = std::move(message.body());
    request.peerAddress = peerAddress_;
    // HEAD is answered as GET without the body.
    const bool headOnly = request.method == "HEAD";
    // HEAD is routed as GET so that a GET route answers it too; respond then leaves out the body.
    if (headOnly)
        request.method = "GET";
    const bool keepAlive = message.keep_alive();
    auto found = shared_.router.find(request.method, request.path);
    if (!found.route)
        return respond(std::move(found.refusal), keepAlive && !shared_.stopping, headOnly);
    // Routes that run in the I/O thread answer at once, without a round trip through the pool.
    if (found.route->runs == Runs::inIoThread)
        return respond(runRoute(*found.route, request), keepAlive && !shared_.stopping, headOnly);
    const Router::Route& route = *found.route;
    // The task runs on a pool thread, and the answer is posted back, so respond runs on the
    // session's own thread. The captured pointer keeps the session alive while the task waits.
    const bool queued = shared_.pool.trySubmit(
        [self = shared_from_this(), &route, request = std::move(request), keepAlive, headOnly] {
            auto routed = std::make_shared<Routed>(runRoute(route, request));
            asio::post(self->socket_.get_executor(), [self, routed, keepAlive, headOnly] {
                // Whether to keep the connection alive is decided again here, because a stop may
                // have begun while the handler ran.
                self->respond(std::move(*routed), keepAlive && !self->shared_.stopping, headOnly);
            });
        });
    // A full queue gives an immediate 503 with Retry-After, labelled with the route that would
    // have run.
    if (!queued)
        respond(
            {Response::error(503, "The server is busy.",
                             "Try again in " + std::to_string(limits::kBusyRetryAfter.count()) + " second.")
                 .withHeader("Retry-After", std::to_string(limits::kBusyRetryAfter.count())),
             route.pattern},
            keepAlive && !shared_.stopping, headOnly);
}

void Session::reject(int status, std::string error, std::string message) {
    // A refusal always closes the connection after its answer, and it carries the fixed label
    // "rejected" in metrics.
    respond({Response::error(status, std::move(error), std::move(message)), "rejected"}, false, false);
}

void Session::respond(Routed routed, bool keepAlive, bool headOnly) {
    const auto& answer = routed.response;
    // Duration and metrics are taken before the answer is written, so they do not include the time
    // spent sending.
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    shared_.metrics.recordRequest(routed.route, answer.status, seconds);
    log_.add(method_, path_, answer.status, answer.bodySize(), seconds);

    auto response = std::make_shared<http::response<http::span_body<const char>>>();
    response->result(static_cast<unsigned>(answer.status));
    response->version(11);
    response->set(http::field::date, currentDate());
    // The answer's own headers are set after Content-Type and Date, and set() replaces a field, so
    // a handler's header of the same name wins.
    if (!answer.contentType.empty())
        response->set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers)
        response->set(name, value);
    response->keep_alive(keepAlive);
    // The write time-out covers both the Beast write and sendFile, including its waits for room.
    arm(shared_.wire.writeTimeout);
    // For HEAD, Content-Length is the size the GET would send, while the span body stays empty, so
    // only the head goes out.
    if (headOnly) {
        response->content_length(answer.bodySize());
    } else if (answer.bodyFile) {
        response->content_length(answer.bodyFile->size());
        // A file body bypasses Beast's writer: the head is rendered to text and sent by hand
        // before sendfile(2).
        return sendFile(std::make_shared<const std::string>(headText(*response)), answer.bodyFile, 0, 0,
                        keepAlive);
    } else {
        response->body() = {answer.body->data(), answer.body->size()};
        // prepare_payload sets Content-Length from the span.
        response->prepare_payload();
    }
    // The completion captures both the response and the body string, because the span points into
    // that string.
    http::async_write(socket_, *response,
                      [self = shared_from_this(), response, body = answer.body,
                       keepAlive](beast::error_code ec, std::size_t) { self->written(ec, keepAlive); });
}

// Sends head and then the body file from offset, as far as the socket takes them, and waits for room
// for the rest. The head goes with MSG_MORE, so it leaves in one segment with the body's start.
void Session::sendFile(std::shared_ptr<const std::string> head, std::shared_ptr<const BodyFile> file,
                       std::size_t headSent, off_t offset, bool keepAlive) {
    const int fd = socket_.native_handle();
    while (headSent < head->size() || std::size_t(offset) < file->size()) {
        const bool inHead = headSent < head->size();
        // The head goes out first, then the file. sendfile(2) sends no MSG_NOSIGNAL, so a peer
        // that leaves relies on SIGPIPE being ignored, which the server's run() does.
        const ssize_t sent = inHead ? ::send(fd, head->data() + headSent, head->size() - headSent,
                                             MSG_MORE | MSG_NOSIGNAL | MSG_DONTWAIT)
                                    : ::sendfile(fd, file->fd(), &offset, file->size() - std::size_t(offset));
        // A call interrupted by a signal is retried.
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The progress so far is captured, so the retry resumes where it stopped. For example,
            // a 200-byte head and 65,536 bytes of file sent resume with headSent 200 and offset
            // 65536.
            socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this(), head, file, headSent,
                                                         offset, keepAlive](beast::error_code ec) {
                if (ec)
                    return self->written(ec, keepAlive);
                self->sendFile(head, file, headSent, offset, keepAlive);
            });
            return;
        }
        // A zero return would otherwise loop forever, so it is turned into eof.
        if (sent <= 0) // sendfile(2) returns 0 only if the file were shorter than its size
            return written(sent < 0 ? beast::error_code(errno, beast::system_category()) : asio::error::eof,
                           keepAlive);
        if (inHead)
            headSent += std::size_t(sent); // sendfile(2) moves offset itself
    }
    // Reached only once both the head and the whole file have gone out.
    written({}, keepAlive);
}

void Session::written(beast::error_code ec, bool keepAlive) {
    // Read before disarm so that the cause of the failure can still be reported.
    const bool timedOut = timedOut_;
    disarm();
    if (ec) {
        // A failure after a time-out is reported as a slow reader. Other aborts are not reported,
        // since they come from a cancel during shutdown.
        if (timedOut)
            shared_.failures.report(FailureLog::Kind::write,
                                    "the answer to " + peerAddress_ + " was not read in time");
        else if (ec != asio::error::operation_aborted)
            shared_.failures.report(FailureLog::Kind::write, ec.message() + " (to " + peerAddress_ + ")");
        return close();
    }
    if (!keepAlive)
        return lingeringClose();
    // A kept-alive connection goes straight on to read its next request.
    readHead();
}

// Stops sending, then reads and discards what the client still sends for a short while.
void Session::lingeringClose() {
    beast::error_code ec;
    // Half-closing tells the client the answer is complete, while its side stays open for reading.
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    // Only the deadline limits the linger, since receiving_ is false and the rate rule does not
    // apply.
    arm(limits::kLingerAfterRejection);
    discard();
}

void Session::discard() {
    // Reads into scratch_ and drops the bytes. Data the client sent but that was never read could
    // make the kernel reset the connection before the client reads the answer.
    socket_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                // The client's own close or the linger deadline's cancel ends the
                                // loop.
                                if (ec)
                                    return self->close();
                                self->discard();
                            });
}

void Session::close() {
    disarm();
    beast::error_code ec;
    // Errors are ignored because the socket may already be shut or reset. Once nothing is pending,
    // the last shared_ptr goes and the destructor deregisters the session.
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
}

} // namespace orvanel::server
