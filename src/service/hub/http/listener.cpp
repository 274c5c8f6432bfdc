/*
 * Runs the accept loop of the Control API. Each accepted socket is given its own strand and
 * TCP_NODELAY, and is then handed to serve_connection before the next accept is posted. The result
 * of each accept chooses one of three paths: retry at once, retry after a pause, or end the loop
 * for good.
 */
#include "service/hub/http/listener.hpp"

#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>

#include "service/hub/http/limits.hpp"
#include "service/hub/http/protocol_sniffer.hpp"

namespace tessarn::http {

namespace net = boost::asio;

Listener::Listener(net::io_context& context, net::ip::tcp::acceptor&& acceptor, ControlWork& work,
                   std::function<void()> on_end)
    : context_(context),
      acceptor_(std::move(acceptor)),
      pause_(context),
      work_(work),
      on_end_(std::move(on_end)) {}

void Listener::start() { do_accept(); }

void Listener::do_accept() {
    // Each connection gets its own strand: its handlers never run at once.
    acceptor_.async_accept(net::make_strand(context_),
                           boost::beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
}

void Listener::on_accept(boost::system::error_code ec, net::ip::tcp::socket socket) {
    // A peer that failed says nothing about the listening socket, so the next accept is posted at
    // once without waiting.
    if (ec == net::error::connection_refused || ec == net::error::connection_reset ||
        ec == net::error::connection_aborted) {
        return do_accept();
    }
    if (ec) {
        // Any other error waits ACCEPT_ERROR_PAUSE on the single pause_ timer, so a failure that
        // persists cannot spin the loop. The wait's own result is ignored, and the accept is
        // retried either way.
        pause_.expires_after(ACCEPT_ERROR_PAUSE);
        pause_.async_wait([self = shared_from_this()](boost::system::error_code) { self->do_accept(); });
        return;
    }
    boost::system::error_code ignored;
    socket.set_option(net::ip::tcp::no_delay(true), ignored);  // a failure is harmless
    // If the accepted socket's local endpoint cannot be read, the loop stops. No further accept is
    // posted, the acceptor is closed and on_end_ runs once.
    socket.local_endpoint(ec);
    if (ec) {
        socket.close(ignored);
        acceptor_.close(ignored);
        on_end_();
        return;
    }
    // The pool is the io_context's own executor, not the connection's strand, so HTTP/2 stream
    // routing runs off that strand.
    serve_connection(std::move(socket), work_, context_.get_executor());
    do_accept();
}

}  // namespace tessarn::http
