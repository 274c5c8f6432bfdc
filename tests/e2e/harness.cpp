/*
 * Drives the running service from the tests. A gtest global environment starts the native binary,
 * or under Wine only waits for the port. send performs one libcurl request per call on a fresh
 * handle, and exchange_raw writes raw bytes over a plain socket for framings curl would not
 * produce. Reply headers pass through a callback that keeps only the final response's headers, and
 * bodies through one that appends. The other helpers map paths for the target, hash the demo
 * program once for the expected digest, build start bodies as JSON text and make fresh scratch
 * directories.
 */
#include "harness.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/evp.h>

extern char** environ;

namespace tessarn::e2e {

namespace {

// All requests go to this loopback address; port_open and exchange_raw hard-code the same port
// 47890.
constexpr const char* BASE_URL = "http://127.0.0.1:47890";

// A completed TCP connect is the only readiness test; the connection is closed at once without
// sending anything.
bool port_open() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(47890);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}

void wait_for_port() {
    // Up to 600 tries 100 ms apart give the service about a minute to listen; the check after the
    // loop decides, so a port that opens during the last sleep still counts.
    for (int i = 0; i < 600 && !port_open(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!port_open()) throw std::runtime_error("the service does not listen on 127.0.0.1:47890");
}

// Reads 64 KiB at a time; the last short read fails the stream but leaves gcount above zero, so
// the loop condition still feeds that tail to the digest before it ends.
std::string file_sha256(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        EVP_DigestUpdate(context, buffer, static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[32];
    EVP_DigestFinal_ex(context, digest, nullptr);
    EVP_MD_CTX_free(context);
    std::string hex;
    // Each byte becomes two lowercase hex digits, high nibble first: 0xa7 gives "a7", so 32 bytes
    // make 64 characters.
    for (unsigned char byte : digest) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

// Starts the native service for the suite (native target only) and ends it
// with SIGTERM afterwards.
class ServiceEnvironment : public ::testing::Environment {
public:
    // Runs once before any test. curl_global_init precedes every curl handle; natively an
    // already-bound port is refused so the tests cannot reach some earlier process, then the
    // binary is spawned with this process's environment and the port awaited.
    void SetUp() override {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        if (!on_wine()) {
            if (port_open()) throw std::runtime_error("127.0.0.1:47890 is already taken");
            char* argv[] = {const_cast<char*>(TESSARN_SERVICE_PATH), nullptr};
            if (posix_spawn(&pid_, TESSARN_SERVICE_PATH, nullptr, nullptr, argv, environ) != 0) {
                throw std::runtime_error("cannot start " TESSARN_SERVICE_PATH);
            }
        }
        wait_for_port();
    }

    // pid_ stays -1 under Wine, so only a service this harness spawned is sent SIGTERM and reaped.
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        curl_global_cleanup();
    }

private:
    pid_t pid_ = -1;
};

// Registered during static initialisation so gtest runs SetUp before the first test and TearDown
// after the last; gtest takes ownership of the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ServiceEnvironment);

// Appends each piece of the body; returning the full byte count tells curl the data was taken, any
// other count aborts the transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Called once per header line, status line and closing blank line included. A status line clears
// what was gathered, so after an interim 100 Continue only the final response's headers remain.
// Lines without a colon are dropped; values lose leading spaces and the trailing CR LF, and names
// keep their case.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reply = *static_cast<HttpReply*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) reply.headers.clear();  // 100 Continue, then the reply
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        reply.headers.emplace_back(line.substr(0, colon), value);
    }
    return size * count;
}

// Upload state for chunked sends: the body and how many bytes of it have gone out; it must live
// until curl_easy_perform returns.
struct ChunkedSource {
    const std::string* body;
    std::size_t offset = 0;
};

// Copies at most 1000 bytes per call, fewer when curl's buffer or the rest of the body is smaller;
// returning 0 once offset reaches the end finishes the upload.
std::size_t read_chunk(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& source = *static_cast<ChunkedSource*>(user);
    // Small pieces, so that the body really travels as several chunks.
    const std::size_t n = std::min({size * count, source.body->size() - source.offset,
                                    std::size_t{1000}});
    std::memcpy(buffer, source.body->data() + source.offset, n);
    source.offset += n;
    return n;
}

}  // namespace

const char* protocol_name(Protocol protocol) {
    switch (protocol) {
        case Protocol::Http10: return "HTTP/1.0";
        case Protocol::Http11: return "HTTP/1.1";
        case Protocol::H2c: return "h2c";
    }
    return "?";
}

// A linear scan, so a header received twice yields both values in arrival order.
std::vector<std::string> HttpReply::header_values(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) values.push_back(value);
    }
    return values;
}

// One easy handle per request, so every call opens its own connection. The header list must be
// complete before CURLOPT_HTTPHEADER is set and stay alive until perform returns.
HttpReply send(Protocol protocol, const HttpRequest& request) {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    const std::string url = BASE_URL + request.path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // Without NOBODY curl would wait for a body that a HEAD reply never carries.
    if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // h2c uses prior knowledge: HTTP/2 starts with the first bytes, with no upgrade from HTTP/1.1.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     protocol == Protocol::Http10   ? CURL_HTTP_VERSION_1_0
                     : protocol == Protocol::Http11 ? CURL_HTTP_VERSION_1_1
                                                    : CURL_HTTP_VERSION_2_PRIOR_KNOWLEDGE);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Keeps paths such as "//" exactly as written instead of letting curl normalise them.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);

    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    ChunkedSource source{request.body ? &*request.body : nullptr};
    if (request.body) {
        if (request.chunked) {
            headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_chunk);
            curl_easy_setopt(curl, CURLOPT_READDATA, &source);
        } else {
            // With an explicit size the body goes out with a content-length, NUL bytes included;
            // curl does not copy this buffer, so request.body must outlive perform, which it does
            // here.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body->size()));
        }
        // curl adds a form content type to every POST body unless told not to.
        bool has_type = false;
        for (const std::string& header : request.headers) {
            if (strncasecmp(header.c_str(), "content-type:", 13) == 0) has_type = true;
        }
        // An empty "Content-Type:" makes curl drop its own header of that name, so untyped bodies
        // go out with no content type at all.
        if (!has_type) headers = curl_slist_append(headers, "Content-Type:");
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) reply.error = curl_easy_strerror(result);
    // Read even after a failed transfer; the status stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

// The whole request must go out in one send call; a failed connect or short write returns an empty
// string without reading.
std::string exchange_raw(const std::string& bytes, std::chrono::milliseconds idle) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(47890);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        pollfd waiting{fd, POLLIN, 0};
        char buffer[65536];
        // Stops when the peer closes (recv returns 0), on an error, or when idle passes without
        // data; each arrival restarts the wait, so a connection left open costs one full idle
        // period.
        while (::poll(&waiting, 1, static_cast<int>(idle.count())) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return received;
}

bool on_wine() {
    const char* target = std::getenv("TESSARN_E2E_TARGET");
    return target != nullptr && std::string(target) == "wine";
}

// Natively the absolute path is returned as is; under Wine the drive prefix and backslashes turn
// /tmp/a.exe into Z:\tmp\a.exe.
std::string service_path(const std::filesystem::path& host_path) {
    const std::string absolute = std::filesystem::absolute(host_path).string();
    if (!on_wine()) return absolute;
    std::string windows = "Z:" + absolute;
    for (char& c : windows) {
        if (c == '/') c = '\\';
    }
    return windows;
}

std::filesystem::path demo_program() {
    return on_wine() ? std::filesystem::path(TESSARN_WINDOWS_DEMO_PATH)
                     : std::filesystem::path(TESSARN_DEMO_PATH);
}

std::string expected_digest() {
    // Hashed once on first use; every later call returns the cached text.
    static const std::string digest = file_sha256(demo_program());
    return digest;
}

// Earlier contents are removed first, so a second call with the same name wipes the first caller's
// files.
std::filesystem::path scratch_directory(const std::string& name) {
    const auto directory = std::filesystem::path(TESSARN_E2E_SCRATCH) / name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

std::string start_body(const std::string& path, const std::string& arg) {
    auto quote = [](const std::string& text) {
        std::string out = "\"";
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    };
    return "{\"path\":" + quote(path) + ",\"arg\":" + quote(arg) + "}";
}

// Always over HTTP/1.1 on a new connection.
std::string logs_text() { return send(Protocol::Http11, {"GET", "/logs", std::nullopt, {}}).body; }

// The polling interval of wait_for_logs and logs_go_quiet.
void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace tessarn::e2e
