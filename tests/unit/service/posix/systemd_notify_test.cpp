/*
 * Tests notify_systemd and notify_systemd_ready by binding a local datagram listener where the
 * service manager would listen and reading what arrives. The tests cover delivery to a path and to
 * an abstract name, taking the address from NOTIFY_SOCKET, sending nothing when it is unset or
 * empty, and the errno returned for each address that cannot be reached.
 */
#include "service/posix/systemd_notify.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/unique_handle.hpp"

namespace tessarn {
namespace {

// A datagram socket bound where systemd would listen: a path, or an abstract
// name when `name` starts with '@'.
class NotifyListener {
public:
    explicit NotifyListener(const std::string& name) : name_(name) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        // The '@' is copied and then overwritten with NUL, which makes the name abstract instead
        // of a path.
        if (name[0] == '@') address.sun_path[0] = '\0';
        // The length is the offset of sun_path plus the name's bytes with no terminator, because
        // for an abstract name any extra byte would become part of the name.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        EXPECT_TRUE(socket_.valid());
        EXPECT_EQ(::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length), 0)
            << std::strerror(errno);
    }
    ~NotifyListener() {
        // Only a path name leaves a file behind; an abstract name goes away with the socket.
        if (name_[0] == '/') ::unlink(name_.c_str());
    }

    // The next datagram, or nothing if none arrives within a generous wait.
    std::optional<std::string> receive() {
        pollfd ready{socket_.get(), POLLIN, 0};
        // A long timeout tolerates a slow sender but still ends the test if nothing ever arrives.
        if (::poll(&ready, 1, 10'000) != 1) return std::nullopt;
        char buffer[256];
        const ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (got < 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(got));
    }

    // Whether a datagram is waiting right now.
    bool has_message() {
        pollfd ready{socket_.get(), POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }

private:
    std::string name_;
    platform::UniqueHandle socket_{::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
};

std::string unique_name(const std::string& tag) {
    // The process id keeps parallel runs of the suite from binding the same name.
    return "tessarn-notify-" + tag + "-" + std::to_string(::getpid());
}

TEST(SystemdNotifyTest, SendsToAPathAndToAnAbstractSocket) {
    const std::string path = (std::filesystem::temp_directory_path() / unique_name("path")).string();
    const std::string abstract = "@" + unique_name("abstract");
    for (const std::string& address : {path, abstract}) {
        NotifyListener listener(address);
        EXPECT_EQ(notify_systemd(address, "READY=1"), 0) << address;
        EXPECT_EQ(listener.receive(), "READY=1") << address;
    }
}

TEST(SystemdNotifyTest, ReadsTheAddressFromTheEnvironmentAndIsSilentWithoutIt) {
    const std::string abstract = "@" + unique_name("environment");
    NotifyListener listener(abstract);

    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_EQ(notify_systemd_ready(), 0);
    ::setenv("NOTIFY_SOCKET", "", 1);
    EXPECT_EQ(notify_systemd_ready(), 0);
    // A zero-wait check proves that the unset and empty cases sent nothing before the real address
    // is set.
    EXPECT_FALSE(listener.has_message());

    ::setenv("NOTIFY_SOCKET", abstract.c_str(), 1);
    EXPECT_EQ(notify_systemd_ready(), 0);
    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_EQ(listener.receive(), "READY=1");
}

TEST(SystemdNotifyTest, ReportsAddressesItCannotReach) {
    const struct {
        std::string address;
        int error;
    } cases[] = {
        {"vsock:2:1234", EAFNOSUPPORT},
        {"relative/path", EAFNOSUPPORT},
        {"/" + std::string(200, 'x'), ENAMETOOLONG},
        {"/nonexistent-dir-" + unique_name("missing") + "/notify", ENOENT},
        {"@" + unique_name("nobody-listens"), ECONNREFUSED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(notify_systemd(c.address, "READY=1"), c.error) << c.address;
    }
}

}  // namespace
}  // namespace tessarn
