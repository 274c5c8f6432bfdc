/*
 * Serves one HTTP/1.x connection as a chain of asynchronous steps: start reads a header,
 * on_read_header may first write 100 Continue, do_read_body reads the body piece by piece,
 * on_read_body builds a Request and routes it, and respond writes the head and body before
 * on_write loops back to the next header or closes. Each step only moves deadline_; the single
 * timer closes the socket once now passes deadline_, and the pending read or write then fails into
 * close. parser_, body_, reply_head_ and reply_body_ belong to the one request in flight and are
 * reset at each header read.
 */
#include "service/hub/http/http1_session.hpp"

#include <array>

#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/read.hpp>

#include "service/hub/api/route_request.hpp"
#include "service/hub/http/http_date.hpp"
#include "service/hub/http/limits.hpp"
#include "service/hub/http/request_target.hpp"

namespace tessarn::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;

namespace {

// Returns a view into the parsed message, so it stays valid only while parser_ holds that message;
// an absent header gives nullopt.
std::optional<std::string_view> header(const bhttp::fields& fields, bhttp::field name) {
    const auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->value();
}

// Same lookup by a name that has no bhttp::field value, used here for sec-fetch-site.
std::optional<std::string_view> header(const bhttp::fields& fields, std::string_view name) {
    const auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->value();
}

// Interim status line written by hand, ahead of the final reply, only when the client sent Expect:
// 100-continue.
constexpr std::string_view CONTINUE_100 = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace

// initial may already hold part or all of the first request; beast reads parse from buffer_ before
// reading the socket.
Http1Session::Http1Session(net::ip::tcp::socket&& socket, beast::flat_buffer&& initial,
                           ControlWork& work)
    : socket_(std::move(socket)), timer_(socket_.get_executor()), buffer_(std::move(initial)),
      work_(work) {}

// deadline_ is set before arming because arm_timer reads it; do_read_header then sets the same
// limit again, since first_request_ is still true.
void Http1Session::start() {
    set_deadline(HEADER_DEADLINE);
    arm_timer();
    do_read_header();
}

// Counted from the moment of the call, so each phase gets its full limit from when it begins: a
// limit L set after a header that took 3 s still allows the body L.
void Http1Session::set_deadline(std::chrono::steady_clock::duration limit) {
    deadline_ = std::chrono::steady_clock::now() + limit;
}

// A wait that ends before deadline_ waits again for the new deadline; close cancels the wait (ec
// set) and closed_ stops a completion already queued. The captured shared_ptr keeps the session
// alive while the timer waits.
void Http1Session::arm_timer() {
    timer_.expires_at(deadline_);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || self->closed_) return;
        if (std::chrono::steady_clock::now() < self->deadline_) return self->arm_timer();
        self->close();  // the pending operation completes with an error
    });
}

// A fresh parser per request, since a beast parser serves one message, and an empty body_, so a
// read_error from the previous request does not carry over.
void Http1Session::do_read_header() {
    parser_.emplace();
    parser_->body_limit(boost::none);  // bodies have no size limit
    parser_->header_limit(HEADER_LIMIT);
    body_ = RequestBody{};
    set_deadline(first_request_ ? HEADER_DEADLINE : IDLE_KEEP_ALIVE);
    bhttp::async_read_header(socket_, buffer_, *parser_,
                             beast::bind_front_handler(&Http1Session::on_read_header,
                                                       shared_from_this()));
}

// first_request_ is cleared on every completion, so later headers get the keep-alive limit. Stream
// ends, resets and aborts (as when the timer closes the socket) close silently; any other error,
// such as a header over HEADER_LIMIT, gets a 400 and a close.
void Http1Session::on_read_header(beast::error_code ec, std::size_t) {
    first_request_ = false;
    if (closed_ || ec == bhttp::error::end_of_stream || ec == net::error::operation_aborted ||
        ec == net::error::connection_reset || ec == net::error::eof) {
        return close();
    }
    if (ec) return respond_bad_request();

    const auto& request = parser_->get();
    const auto expect = header(request, bhttp::field::expect);
    // Only an HTTP/1.1 request whose body is still unread gets the interim line; the Expect value
    // is compared without regard to case.
    if (!parser_->is_done() && request.version() >= 11 && expect && beast::iequals(*expect, "100-continue")) {
        // Tell the client to send the body now rather than after its own delay.
        set_deadline(BODY_READ_IDLE);
        net::async_write(socket_, net::buffer(CONTINUE_100.data(), CONTINUE_100.size()),
                         beast::bind_front_handler(&Http1Session::on_continue_sent,
                                                   shared_from_this()));
        return;
    }
    do_read_body();
}

void Http1Session::on_continue_sent(beast::error_code ec, std::size_t) {
    if (ec) return close();
    do_read_body();
}

void Http1Session::do_read_body() {
    // A request without a body, or one already complete in buffer_, is routed at once without
    // touching the socket.
    if (parser_->is_done()) return on_read_body({}, 0);
    // Read piece by piece so that the idle limit applies to each read, not
    // to the whole (unbounded) body.
    set_deadline(BODY_READ_IDLE);
    // Each incomplete read recurses, which sets BODY_READ_IDLE again, so a slow body stays open as
    // long as every piece arrives within the limit.
    bhttp::async_read_some(socket_, buffer_, *parser_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                               if (!ec && !self->parser_->is_done()) return self->do_read_body();
                               self->on_read_body(ec, bytes);
                           });
}

// A body read error does not produce a 400: it is kept in body_.read_error and the request is
// still routed, so the route chooses the reply (start answers BodyUnreadable).
void Http1Session::on_read_body(beast::error_code ec, std::size_t) {
    auto& message = parser_->get();
    if (ec) body_.read_error = ec.message();
    else body_.bytes = std::move(message.body());

    const std::string_view target = message.target();
    Request request;
    request.method = message.method_string();
    request.path = request_path(target);
    request.content_type = header(message, bhttp::field::content_type);
    request.host = header(message, bhttp::field::host);
    request.origin = header(message, bhttp::field::origin);
    request.sec_fetch_site = header(message, "sec-fetch-site");
    // Points at the member body_, which lives as long as the session; route_request runs
    // synchronously within this call.
    request.body = &body_;

    // A body that could not be read leaves the stream at an unknown place.
    const bool keep_alive = message.keep_alive() && !ec;
    respond(route_request(request, work_), keep_alive);
}

void Http1Session::respond(Reply reply, bool keep_alive) {
    // Uses the parsed version when a header exists; a 400 for a header that failed to parse falls
    // back to 1.1.
    const unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
    const std::string_view reason = bhttp::obsolete_reason(static_cast<bhttp::status>(reply.status));
    // Header names go out in lower case.
    reply_head_.assign(version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    reply_head_.append(std::to_string(reply.status)).append(" ").append(reason).append("\r\n");
    if (reply.content_type) reply_head_.append("content-type: ").append(*reply.content_type).append("\r\n");
    reply_head_.append("content-length: ").append(std::to_string(reply.body.size())).append("\r\n");
    reply_head_.append("date: ").append(http_date_now()).append("\r\n");
    // HTTP/1.0 closes by default and 1.1 keeps alive by default, so a connection header is sent
    // only when the reply departs from that default.
    if (version == 10 && keep_alive) reply_head_.append("connection: keep-alive\r\n");
    if (version != 10 && !keep_alive) reply_head_.append("connection: close\r\n");
    reply_head_.append("\r\n");
    // A reply to HEAD announces its length but carries no body.
    const bool head = parser_ && parser_->is_header_done() && parser_->get().method() == bhttp::verb::head;
    // content-length was written from the full body above, so a HEAD reply still announces the
    // length of the body it omits.
    reply_body_ = head ? std::string() : std::move(reply.body);

    set_deadline(IDLE_KEEP_ALIVE);
    // Head and body are members so the buffers outlive the asynchronous write; the write is itself
    // bounded by IDLE_KEEP_ALIVE.
    const std::array<net::const_buffer, 2> buffers{net::buffer(reply_head_), net::buffer(reply_body_)};
    net::async_write(socket_, buffers,
                     beast::bind_front_handler(&Http1Session::on_write, shared_from_this(),
                                               keep_alive));
}

void Http1Session::respond_bad_request() {
    respond(Reply{400, TEXT_PLAIN_UTF8, "Bad Request"}, false);
}

// keep_alive was bound in respond; otherwise the loop reads the next request, which may already
// sit in buffer_ when requests were pipelined.
void Http1Session::on_write(bool keep_alive, beast::error_code ec, std::size_t) {
    if (ec || !keep_alive) return close();
    do_read_header();
}

// closed_ makes repeat calls return, as the timer and a failed operation may both call it. Closing
// the socket makes any pending read or write complete with an error, and cancelling the timer ends
// its wait.
void Http1Session::close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    timer_.cancel();
    socket_.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    socket_.close(ignored);
}

}  // namespace tessarn::http
