#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "service/hub/api/control_work.hpp"

struct nghttp2_session;

namespace tessarn::http {

// One HTTP/2 connection opened with the prior-knowledge preface. nghttp2 does
// the framing (sans I/O); this class moves bytes. Every complete stream is
// routed as a task of its own on the run time's pool, so a slow "start" does
// not hold the connection's other streams; its reply is submitted back on the
// connection's strand. Callbacks never write: they set state, and one write
// at a time drains nghttp2's output after each receive or submit.
class Http2Session : public std::enable_shared_from_this<Http2Session> {
public:
    struct Stream;

    // `initial` holds the bytes already read while sniffing (the preface).
    // `pool` runs the routing of each stream, off the connection's strand.
    Http2Session(boost::asio::ip::tcp::socket&& socket, boost::beast::flat_buffer&& initial,
                 ControlWork& work, boost::asio::any_io_executor pool);
    ~Http2Session();

    void start();

private:
    friend struct Http2Callbacks;

    void do_read();
    void on_read(boost::system::error_code ec, std::size_t bytes);
    bool receive(const std::uint8_t* data, std::size_t size);
    void do_write();
    void on_write(boost::system::error_code ec, std::size_t bytes);
    void dispatch(std::int32_t stream_id);
    void submit_reply(std::int32_t stream_id, const std::shared_ptr<Stream>& stream);
    // The idle limit: reads only move `idle_deadline_`; the timer re-arms
    // itself when it fires before the deadline.
    void arm_idle_timer();
    void close();

    boost::asio::ip::tcp::socket socket_;
    boost::beast::flat_buffer initial_;
    ControlWork& work_;
    boost::asio::any_io_executor pool_;
    boost::asio::steady_timer idle_timer_;
    std::chrono::steady_clock::time_point idle_deadline_;
    nghttp2_session* session_ = nullptr;
    std::unordered_map<std::int32_t, std::shared_ptr<Stream>> streams_;
    std::unique_ptr<std::uint8_t[]> read_buffer_;
    std::string write_buffer_;
    bool writing_ = false;
    bool closed_ = false;
    std::size_t routing_ = 0;  // streams handed to the pool and not yet answered
};

}  // namespace tessarn::http
