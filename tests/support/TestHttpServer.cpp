#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("test server");
        std::abort();
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

TestHttpServer::Request parseRequest(std::string_view head) {
    TestHttpServer::Request request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view first = head.substr(0, lineEnd);
    const std::size_t space1 = first.find(' ');
    const std::size_t space2 = first.rfind(' ');
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    request.version = first.substr(space2 + 1);
    while (lineEnd != std::string_view::npos && lineEnd + 2 < head.size()) {
        const std::size_t begin = lineEnd + 2;
        lineEnd = head.find("\r\n", begin);
        const std::string_view line = head.substr(begin, lineEnd - begin);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

}  // namespace

std::string TestHttpServer::Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return {};
}

TestHttpServer::TestHttpServer(Handler handler, std::string_view certificatePem,
                               std::string_view keyPem)
    : handler_(std::move(handler)) {
    if (!certificatePem.empty()) {
        tls_ = SSL_CTX_new(TLS_server_method());
        BIO* certificate = BIO_new_mem_buf(certificatePem.data(), int(certificatePem.size()));
        BIO* key = BIO_new_mem_buf(keyPem.data(), int(keyPem.size()));
        X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
        EVP_PKEY* pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
        if (SSL_CTX_use_certificate(tls_, x509) != 1 || SSL_CTX_use_PrivateKey(tls_, pkey) != 1) {
            std::fputs("test server: bad certificate\n", stderr);
            std::abort();
        }
        X509_free(x509);
        EVP_PKEY_free(pkey);
        BIO_free(certificate);
        BIO_free(key);
    }
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        std::abort();
    }
    listener_ = listenOnLoopback(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    (void)!::write(stopPipe_[1], "x", 1);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers = std::move(workers_);
    }
    for (auto& worker : workers) {
        worker.join();
    }
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    if (tls_ != nullptr) {
        SSL_CTX_free(tls_);
    }
}

std::string TestHttpServer::url(std::string_view path) const {
    return (tls_ != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
           std::string(path);
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string TestHttpServer::response(int status, std::string_view body,
                                     std::string_view extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) +
           " Status\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + std::string(extraHeaders) + "\r\n" + std::string(body);
}

bool TestHttpServer::waitReadable(int socket) const {
    pollfd fds[2] = {{socket, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
}

void TestHttpServer::acceptLoop() {
    while (waitReadable(listener_)) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, socket] { serve(socket); });
    }
}

void TestHttpServer::serve(int socket) {
    SSL* ssl = nullptr;
    if (tls_ != nullptr) {
        ssl = SSL_new(tls_);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) {  // the client refused our certificate, for one
            SSL_free(ssl);
            ::close(socket);
            return;
        }
    }
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (ssl == nullptr && !waitReadable(socket)) {
            break;
        }
        const int n = ssl != nullptr ? SSL_read(ssl, buffer, sizeof buffer)
                                     : int(::recv(socket, buffer, sizeof buffer, 0));
        if (n <= 0) {
            break;
        }
        head.append(buffer, std::size_t(n));
    }
    if (head.find("\r\n\r\n") != std::string::npos) {
        const Request request = parseRequest(head);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        Exchange exchange(*this, socket, ssl);
        handler_(request, exchange);
        if (exchange.resets()) {
            // With a zero linger time, close sends a reset and drops what is unsent: first wait
            // until the client has everything sent.
            int unsent = 0;
            while (::ioctl(socket, SIOCOUTQ, &unsent) == 0 && unsent > 0) {
                std::this_thread::yield();
            }
            const linger now{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
            if (ssl != nullptr) {
                SSL_free(ssl);
            }
            ::close(socket);
            return;
        }
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

bool TestHttpServer::Exchange::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const int n = ssl_ != nullptr
                          ? SSL_write(ssl_, bytes.data(), int(bytes.size()))
                          : int(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

void TestHttpServer::Exchange::resetOnReturn() {
    reset_ = true;
}

void TestHttpServer::Exchange::hold() {
    char byte;
    while (server_.waitReadable(socket_)) {
        if (::recv(socket_, &byte, 1, 0) <= 0) {
            return;  // the client has gone
        }
    }
}

int unusedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);  // nothing listens there any more until someone else takes it
    return port;
}
