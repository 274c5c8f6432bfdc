#pragma once

#include <memory>
#include <optional>

#include <chrono>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "service/hub/api/control_work.hpp"
#include "service/hub/api/request.hpp"

namespace tessarn::http {

// One HTTP/1.0 or HTTP/1.1 connection: reads a request, routes it, writes the
// reply, and repeats while the connection is kept alive, so pipelined
// requests are answered in order. Runs on the connection's strand; routing
// runs synchronously there. `shared_from_this` keeps the session alive
// exactly while an operation is pending.
class Http1Session : public std::enable_shared_from_this<Http1Session> {
public:
    // `initial` holds bytes already read from the socket while sniffing.
    Http1Session(boost::asio::ip::tcp::socket&& socket, boost::beast::flat_buffer&& initial,
                 ControlWork& work);

    void start();

private:
    void do_read_header();
    void on_read_header(boost::beast::error_code ec, std::size_t bytes);
    void on_continue_sent(boost::beast::error_code ec, std::size_t bytes);
    void do_read_body();
    void on_read_body(boost::beast::error_code ec, std::size_t bytes);
    void respond(Reply reply, bool keep_alive);
    void respond_bad_request();
    void on_write(bool keep_alive, boost::beast::error_code ec, std::size_t bytes);
    void close();

    // One timer per connection enforces the deadlines. Each operation only
    // moves `deadline_`; the timer re-arms itself when it fires early, so no
    // operation pays for arming and cancelling a timer.
    void set_deadline(std::chrono::steady_clock::duration limit);
    void arm_timer();

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_;
    std::chrono::steady_clock::time_point deadline_;
    boost::beast::flat_buffer buffer_;
    ControlWork& work_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    RequestBody body_;
    std::string reply_head_;  // status line and headers of the reply being written
    std::string reply_body_;
    bool first_request_ = true;
    bool closed_ = false;
};

}  // namespace tessarn::http
