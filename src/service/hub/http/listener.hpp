#pragma once

#include <functional>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "service/hub/api/control_work.hpp"

namespace tessarn::http {

// The accept loop of the Control API. Adopts the listening socket, accepts
// for as long as the process lives and serves each connection as its own
// task. Accept failures never end it: a refused, reset or aborted peer is
// retried at once, anything else after a pause. It ends only when the local
// address of an accepted connection cannot be read; then it closes the
// listener and calls `on_end`.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(boost::asio::io_context& context, boost::asio::ip::tcp::acceptor&& acceptor,
             ControlWork& work, std::function<void()> on_end);

    void start();

private:
    void do_accept();
    void on_accept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer pause_;
    ControlWork& work_;
    std::function<void()> on_end_;
};

}  // namespace tessarn::http
