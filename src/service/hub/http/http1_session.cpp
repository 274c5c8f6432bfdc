#include "service/hub/http/http1_session.hpp"

#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "service/hub/api/route_request.hpp"
#include "service/hub/http/http_date.hpp"
#include "service/hub/http/limits.hpp"
#include "service/hub/http/request_target.hpp"

namespace tessarn::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;

namespace {

std::optional<std::string_view> header(const bhttp::fields& fields, bhttp::field name) {
    const auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->value();
}

std::optional<std::string_view> header(const bhttp::fields& fields, std::string_view name) {
    const auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->value();
}

bool iequals(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

constexpr std::string_view CONTINUE_100 = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace

Http1Session::Http1Session(net::ip::tcp::socket&& socket, beast::flat_buffer&& initial,
                           ControlWork& work)
    : stream_(std::move(socket)), buffer_(std::move(initial)), work_(work) {}

void Http1Session::start() { do_read_header(); }

void Http1Session::do_read_header() {
    parser_.emplace();
    parser_->body_limit(boost::none);  // bodies have no size limit
    parser_->header_limit(HEADER_LIMIT);
    body_ = RequestBody{};
    stream_.expires_after(first_request_ ? HEADER_DEADLINE : IDLE_KEEP_ALIVE);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Http1Session::on_read_header,
                                                       shared_from_this()));
}

void Http1Session::on_read_header(beast::error_code ec, std::size_t) {
    first_request_ = false;
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::eof) {
        return close();
    }
    if (ec) return respond_bad_request();

    const auto& request = parser_->get();
    const auto expect = header(request, bhttp::field::expect);
    if (!parser_->is_done() && request.version() >= 11 && expect && iequals(*expect, "100-continue")) {
        // Tell the client to send the body now rather than after its own delay.
        stream_.expires_after(BODY_READ_IDLE);
        net::async_write(stream_, net::buffer(CONTINUE_100.data(), CONTINUE_100.size()),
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
    if (parser_->is_done()) return on_read_body({}, 0);
    // Read piece by piece so that the idle limit applies to each read, not
    // to the whole (unbounded) body.
    stream_.expires_after(BODY_READ_IDLE);
    bhttp::async_read_some(stream_, buffer_, *parser_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                               if (!ec && !self->parser_->is_done()) return self->do_read_body();
                               self->on_read_body(ec, bytes);
                           });
}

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
    request.body = &body_;

    // A body that could not be read leaves the stream at an unknown place.
    const bool keep_alive = message.keep_alive() && !ec;
    respond(route_request(request, work_), keep_alive);
}

void Http1Session::respond(Reply reply, bool keep_alive) {
    const unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
    response_ = {};
    response_.version(version == 10 ? 10 : 11);
    response_.result(reply.status);
    // Header names go out in lower case, as set here.
    if (reply.content_type) response_.insert("content-type", *reply.content_type);
    response_.insert("content-length", std::to_string(reply.body.size()));
    response_.insert("date", http_date_now());
    if (version == 10 && keep_alive) response_.insert("connection", "keep-alive");
    if (version != 10 && !keep_alive) response_.insert("connection", "close");
    response_.body() = std::move(reply.body);

    stream_.expires_after(IDLE_KEEP_ALIVE);
    bhttp::async_write(stream_, response_,
                       beast::bind_front_handler(&Http1Session::on_write, shared_from_this(),
                                                 keep_alive));
}

void Http1Session::respond_bad_request() {
    respond(Reply{400, TEXT_PLAIN_UTF8, "Bad Request"}, false);
}

void Http1Session::on_write(bool keep_alive, beast::error_code ec, std::size_t) {
    if (ec || !keep_alive) return close();
    do_read_header();
}

void Http1Session::close() {
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
}

}  // namespace tessarn::http
