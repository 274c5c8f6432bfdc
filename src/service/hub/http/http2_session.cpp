/*
 * Serves one HTTP/2 connection by feeding socket bytes into an nghttp2 server session and writing
 * out whatever frames it produces. During receive, nghttp2 calls the Http2Callbacks functions,
 * which build a Stream per request from its headers and DATA chunks; once a request's last frame
 * arrives, dispatch routes it on pool_ and posts the reply back to the socket's executor, where
 * submit_reply hands it to nghttp2 and do_write flushes it. Reads, writes and submission run on
 * the socket's executor while routing runs on pool_; routing_ counts tasks in flight so that
 * neither the idle timer nor an empty write closes the connection under them.
 */
#include "service/hub/http/http2_session.hpp"

#include <nghttp2/nghttp2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>

#include "service/hub/api/route_request.hpp"
#include "service/hub/http/http_date.hpp"
#include "service/hub/http/limits.hpp"
#include "service/hub/http/request_target.hpp"

namespace tessarn::http {

namespace net = boost::asio;

namespace {

// Largest batch of frames gathered into one socket write.
constexpr std::size_t WRITE_BATCH = 64 * 1024;
// Receive windows large enough that a big start body is not throttled by
// window updates on loopback.
constexpr std::int32_t STREAM_WINDOW = 1 << 20;
// 16 MiB against 1 MiB per stream: sixteen streams can each fill their whole stream window before
// the connection window is used up.
constexpr std::int32_t CONNECTION_WINDOW = 16 << 20;

// Reinterprets nghttp2's bytes as text without copying; the view is valid only during the callback
// that received them.
std::string_view view(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

// What one stream has received, and its reply while nghttp2 sends it. Shared
// between the session (strand) and the routing task (pool): the task only
// reads the request fields and writes `reply` before handing the stream back.
struct Http2Session::Stream {
    std::string method;
    std::string path;
    // dispatch prefers :authority over host when both arrived.
    std::optional<std::string> authority;
    std::optional<std::string> host;
    std::optional<std::string> content_type;
    std::optional<std::string> origin;
    std::optional<std::string> sec_fetch_site;
    RequestBody body;
    Reply reply;
    // How many bytes of reply.body read_body has handed to nghttp2; it reaches body.size() on the
    // call that flags EOF.
    std::size_t sent = 0;
};

// nghttp2's callbacks; each gets the session as user data and runs inside
// nghttp2_session_mem_recv or mem_send, on the connection's strand.
struct Http2Callbacks {
    // Valid because the session was created with this Http2Session as user data.
    static Http2Session& self(void* user_data) { return *static_cast<Http2Session*>(user_data); }

    // A Stream is created only for request HEADERS. streams_ holds shared_ptr so a routing task
    // keeps its Stream alive after on_stream_close erases the entry.
    static int on_begin_headers(nghttp2_session*, const nghttp2_frame* frame, void* user_data) {
        if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST) {
            self(user_data).streams_[frame->hd.stream_id] = std::make_shared<Http2Session::Stream>();
        }
        return 0;
    }

    static int on_header(nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name,
                         std::size_t name_length, const std::uint8_t* value,
                         std::size_t value_length, std::uint8_t, void* user_data) {
        // Headers of other frame types, and of a stream without an entry, are dropped.
        if (frame->hd.type != NGHTTP2_HEADERS) return 0;
        auto& streams = self(user_data).streams_;
        const auto it = streams.find(frame->hd.stream_id);
        if (it == streams.end()) return 0;
        Http2Session::Stream& stream = *it->second;
        // HTTP/2 header names arrive in lower case (nghttp2 rejects others).
        const std::string_view key = view(name, name_length);
        const std::string_view text = view(value, value_length);
        // Optional fields keep their first occurrence and ignore repeats, whereas :method and
        // :path are overwritten, so for those the last one wins.
        auto keep_first = [text](std::optional<std::string>& field) {
            if (!field) field.emplace(text);
        };
        if (key == ":method") stream.method.assign(text);
        else if (key == ":path") stream.path.assign(text);
        else if (key == ":authority") keep_first(stream.authority);
        else if (key == "host") keep_first(stream.host);
        else if (key == "content-type") keep_first(stream.content_type);
        else if (key == "origin") keep_first(stream.origin);
        else if (key == "sec-fetch-site") keep_first(stream.sec_fetch_site);
        return 0;
    }

    // Chunks are appended in arrival order for a known stream and dropped otherwise; the whole
    // body is held in memory until routing.
    static int on_data_chunk(nghttp2_session*, std::uint8_t, std::int32_t stream_id,
                             const std::uint8_t* data, std::size_t length, void* user_data) {
        auto& streams = self(user_data).streams_;
        if (const auto it = streams.find(stream_id); it != streams.end()) {
            it->second->body.bytes.append(reinterpret_cast<const char*>(data), length);
        }
        return 0;
    }

    // A request is dispatched on its END_STREAM flag, carried by HEADERS for a bodiless request or
    // by the last DATA frame otherwise, so routing sees the complete body.
    static int on_frame_recv(nghttp2_session*, const nghttp2_frame* frame, void* user_data) {
        const bool request_frame = frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA;
        if (request_frame && (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) != 0) {
            self(user_data).dispatch(frame->hd.stream_id);
        }
        return 0;
    }

    // Drops only the session's reference; a task still routing holds its own, and submit_reply's
    // lookup then finds the stream gone and discards the reply.
    static int on_stream_close(nghttp2_session*, std::int32_t stream_id, std::uint32_t, void* user_data) {
        self(user_data).streams_.erase(stream_id);
        return 0;
    }

    // Copies at most length bytes from where the last call stopped. Example: a 40000-byte body
    // with length 16384 goes out as 16384, 16384 and 7232 bytes, EOF flagged on the third.
    static ssize_t read_body(nghttp2_session*, std::int32_t, std::uint8_t* buffer, std::size_t length,
                             std::uint32_t* data_flags, nghttp2_data_source* source, void*) {
        auto& stream = *static_cast<Http2Session::Stream*>(source->ptr);
        const std::string& body = stream.reply.body;
        const std::size_t count = std::min(length, body.size() - stream.sent);
        std::memcpy(buffer, body.data() + stream.sent, count);
        stream.sent += count;
        if (stream.sent == body.size()) *data_flags |= NGHTTP2_DATA_FLAG_EOF;
        return static_cast<ssize_t>(count);
    }

    // read_body is not registered here; it is attached per reply through the data provider in
    // submit_reply.
    static nghttp2_session_callbacks* make() {
        nghttp2_session_callbacks* callbacks = nullptr;
        nghttp2_session_callbacks_new(&callbacks);
        nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, on_begin_headers);
        nghttp2_session_callbacks_set_on_header_callback(callbacks, on_header);
        nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, on_data_chunk);
        nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, on_frame_recv);
        nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, on_stream_close);
        return callbacks;
    }
};

// read_buffer_ is one heap block of READ_CHUNK bytes reused by every read.
Http2Session::Http2Session(net::ip::tcp::socket&& socket, boost::beast::flat_buffer&& initial,
                           ControlWork& work, net::any_io_executor pool)
    : socket_(std::move(socket)),
      initial_(std::move(initial)),
      work_(work),
      pool_(std::move(pool)),
      idle_timer_(socket_.get_executor()),
      read_buffer_(new std::uint8_t[READ_CHUNK]) {
    // One callback table for every session; nghttp2 copies nothing from it
    // after session creation, so it is built once and never freed.
    static nghttp2_session_callbacks* const callbacks = Http2Callbacks::make();
    // this as user data is what Http2Callbacks::self casts back in each callback.
    nghttp2_session_server_new(&session_, callbacks, this);
}

// Runs only when the last shared_ptr is gone, after every pending handler has run, so no callback
// can see a deleted session.
Http2Session::~Http2Session() { nghttp2_session_del(session_); }

// SETTINGS and the window change are queued before any input is processed, so they are the first
// frames sent; do_write then flushes them together with whatever the sniffed bytes produced.
void Http2Session::start() {
    const nghttp2_settings_entry settings[] = {
        {NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, H2_MAX_CONCURRENT_STREAMS},
        {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, static_cast<std::uint32_t>(STREAM_WINDOW)},
    };
    nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, settings, std::size(settings));
    // Stream id 0 stands for the connection: this raises its receive window to CONNECTION_WINDOW.
    nghttp2_session_set_local_window_size(session_, NGHTTP2_FLAG_NONE, 0, CONNECTION_WINDOW);

    // The sniffed bytes (the preface, perhaps more) are the first input.
    const auto data = initial_.data();
    const bool ok = receive(static_cast<const std::uint8_t*>(data.data()), data.size());
    // The sniffed bytes are consumed so they are never fed to nghttp2 twice.
    initial_.consume(initial_.size());
    if (!ok) return close();
    do_write();
    idle_deadline_ = std::chrono::steady_clock::now() + IDLE_KEEP_ALIVE;
    arm_idle_timer();
    do_read();
}

// A negative result is an nghttp2 error, on which every caller closes the connection.
bool Http2Session::receive(const std::uint8_t* data, std::size_t size) {
    return nghttp2_session_mem_recv(session_, data, size) >= 0;
}

void Http2Session::do_read() {
    socket_.async_read_some(net::buffer(read_buffer_.get(), READ_CHUNK),
                            boost::beast::bind_front_handler(&Http2Session::on_read,
                                                             shared_from_this()));
}

// Every read pushes the idle deadline out. Reading stops once nghttp2 wants no more input, as
// after a GOAWAY; do_write then closes when nothing is left to send.
void Http2Session::on_read(boost::system::error_code ec, std::size_t bytes) {
    if (ec || closed_) return close();
    if (!receive(read_buffer_.get(), bytes)) return close();
    do_write();
    idle_deadline_ = std::chrono::steady_clock::now() + IDLE_KEEP_ALIVE;
    if (nghttp2_session_want_read(session_) != 0) do_read();
}

// At most one write is in flight: calls during a write return at once, and on_write calls again to
// send what accumulated. Frames are gathered up to WRITE_BATCH, though the last frame appended may
// carry the batch past it.
void Http2Session::do_write() {
    if (writing_ || closed_) return;
    write_buffer_.clear();
    while (write_buffer_.size() < WRITE_BATCH) {
        const std::uint8_t* data = nullptr;
        const ssize_t size = nghttp2_session_mem_send(session_, &data);
        if (size < 0) return close();
        if (size == 0) break;
        write_buffer_.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    // With nothing to send, the connection ends only when nghttp2 wants neither to read nor to
    // write and no routing task still owes a reply.
    if (write_buffer_.empty()) {
        if (nghttp2_session_want_read(session_) == 0 && nghttp2_session_want_write(session_) == 0 &&
            routing_ == 0) {
            close();
        }
        return;
    }
    writing_ = true;
    net::async_write(socket_, net::buffer(write_buffer_),
                     boost::beast::bind_front_handler(&Http2Session::on_write, shared_from_this()));
}

void Http2Session::on_write(boost::system::error_code ec, std::size_t) {
    writing_ = false;
    if (ec) return close();
    do_write();
}

// routing_ is raised here and lowered only in the posted completion, both on the socket's
// executor, so it is never touched from the pool.
void Http2Session::dispatch(std::int32_t stream_id) {
    const auto it = streams_.find(stream_id);
    if (it == streams_.end()) return;
    ++routing_;
    // Each stream is its own task: route on the pool, answer on the strand.
    net::post(pool_, [self = shared_from_this(), stream_id, stream = it->second] {
        Request request;
        request.method = stream->method;
        request.path = request_path(stream->path);
        if (stream->content_type) request.content_type = *stream->content_type;
        // :authority wins over host when both are present.
        if (stream->authority) request.host = *stream->authority;
        else if (stream->host) request.host = *stream->host;
        if (stream->origin) request.origin = *stream->origin;
        if (stream->sec_fetch_site) request.sec_fetch_site = *stream->sec_fetch_site;
        request.body = &stream->body;
        // reply is written on a pool thread; the strand reads it only after the post below, which
        // orders the two.
        stream->reply = route_request(request, self->work_);
        net::post(self->socket_.get_executor(), [self, stream_id, stream] {
            // routing_ drops before do_write so a connection with nothing left to do can close
            // there.
            --self->routing_;
            self->submit_reply(stream_id, stream);
            self->do_write();
        });
    });
}

// NGHTTP2_NV_FLAG_NONE lets nghttp2 copy the name-value pairs, which the local status and date
// strings need since they die on return.
void Http2Session::submit_reply(std::int32_t stream_id, const std::shared_ptr<Stream>& stream) {
    // A stream the client reset meanwhile is gone; its reply is dropped.
    if (closed_ || streams_.find(stream_id) == streams_.end()) return;
    const std::string status = std::to_string(stream->reply.status);
    const std::string_view date = http_date_now();
    auto header = [](std::string_view name, std::string_view value) {
        return nghttp2_nv{reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.data())),
                          reinterpret_cast<std::uint8_t*>(const_cast<char*>(value.data())),
                          name.size(), value.size(), NGHTTP2_NV_FLAG_NONE};
    };
    // Three slots: :status and date always, content-type only when the reply has one.
    std::array<nghttp2_nv, 3> headers{};
    std::size_t count = 0;
    headers[count++] = header(":status", status);
    if (stream->reply.content_type) headers[count++] = header("content-type", *stream->reply.content_type);
    headers[count++] = header("date", date);

    // The provider's raw Stream pointer stays valid because streams_ holds the Stream until
    // on_stream_close.
    nghttp2_data_provider provider{};
    provider.source.ptr = stream.get();
    provider.read_callback = Http2Callbacks::read_body;
    // A reply to HEAD carries no body.
    const bool bodiless = stream->reply.body.empty() || stream->method == "HEAD";
    nghttp2_submit_response(session_, stream_id, headers.data(), count, bodiless ? nullptr : &provider);
}

// The same self-rearming scheme as the HTTP/1 timer. When truly idle it queues a GOAWAY with
// NO_ERROR and flushes it; once nghttp2 wants neither to read nor to write, do_write closes the
// socket.
void Http2Session::arm_idle_timer() {
    idle_timer_.expires_at(idle_deadline_);
    idle_timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (ec || self->closed_) return;
        if (std::chrono::steady_clock::now() < self->idle_deadline_) return self->arm_idle_timer();
        if (!self->streams_.empty() || self->routing_ != 0) {
            // Busy streams are not idleness: look again a full period later.
            self->idle_deadline_ = std::chrono::steady_clock::now() + IDLE_KEEP_ALIVE;
            return self->arm_idle_timer();
        }
        nghttp2_session_terminate_session(self->session_, NGHTTP2_NO_ERROR);
        self->do_write();
    });
}

// Shuts down both directions; pending reads and writes then complete with errors whose handlers
// call close again, which returns at once.
void Http2Session::close() {
    if (closed_) return;
    closed_ = true;
    boost::system::error_code ignored;
    idle_timer_.cancel();
    socket_.shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace tessarn::http
