/*
 * Decides for each connection between HTTP/2 with prior knowledge and HTTP/1 by comparing the
 * bytes read so far with the connection preface. All reads gather in one flat buffer, and
 * HEADER_DEADLINE covers the whole sniff. Once the bytes either differ from the preface or contain
 * all of it, the deadline is cleared. The socket and every buffered byte then move to the chosen
 * session. The sniffer is freed when its last handler returns.
 */
#include "service/hub/http/protocol_sniffer.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "service/hub/http/http1_session.hpp"
#include "service/hub/http/http2_session.hpp"
#include "service/hub/http/limits.hpp"

namespace tessarn::http {

namespace beast = boost::beast;
namespace net = boost::asio;

namespace {

constexpr std::string_view H2_PREFACE = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

class ProtocolSniffer : public std::enable_shared_from_this<ProtocolSniffer> {
public:
    ProtocolSniffer(net::ip::tcp::socket&& socket, ControlWork& work, net::any_io_executor pool)
        : stream_(std::move(socket)), work_(work), pool_(std::move(pool)) {}

    void start() {
        // If the deadline expires, the pending read fails, and on_read closes the socket.
        stream_.expires_after(HEADER_DEADLINE);
        do_read();
    }

private:
    void do_read() {
        stream_.async_read_some(buffer_.prepare(READ_CHUNK),
                                beast::bind_front_handler(&ProtocolSniffer::on_read,
                                                          shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t bytes) {
        if (ec) {
            // ec is reused as the close's output, so the read error is not reported anywhere.
            stream_.socket().close(ec);
            return;
        }
        buffer_.commit(bytes);
        const auto data = buffer_.data();
        const std::string_view received(static_cast<const char*>(data.data()), data.size());
        // Only the bytes received so far are compared. For example, 10 bytes that match the first
        // 10 of the preface lead to another read. A mismatch, even in the first byte, selects
        // HTTP/1 at once.
        const std::size_t compared = std::min(received.size(), H2_PREFACE.size());
        if (received.compare(0, compared, H2_PREFACE, 0, compared) != 0) {
            stream_.expires_never();
            std::make_shared<Http1Session>(stream_.release_socket(), std::move(buffer_), work_)->start();
        } else if (compared == H2_PREFACE.size()) {
            stream_.expires_never();
            // Bytes received after the preface stay in the buffer and reach the HTTP/2 session
            // together with it.
            std::make_shared<Http2Session>(stream_.release_socket(), std::move(buffer_), work_, pool_)
                ->start();
        } else {
            do_read();  // a prefix of the preface so far: need more to decide
        }
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    ControlWork& work_;
    net::any_io_executor pool_;
};

}  // namespace

// Shared ownership keeps the sniffer alive for as long as a read it posted is pending.
void serve_connection(net::ip::tcp::socket socket, ControlWork& work, net::any_io_executor pool) {
    std::make_shared<ProtocolSniffer>(std::move(socket), work, std::move(pool))->start();
}

}  // namespace tessarn::http
