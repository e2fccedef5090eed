#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// A loopback HTTP server for tests: it listens on 127.0.0.1 at an ephemeral port, reads one request
// per connection, hands it to the handler on a thread of that connection, and closes the connection
// when the handler returns. With a certificate it speaks TLS. Every request is recorded. The
// destructor wakes every handler that holds its connection open and joins all threads.
class TestHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;   // as sent: "/path?query", or an absolute URL to a proxy
        std::string version;  // "HTTP/1.0", "HTTP/1.1"
        std::vector<std::pair<std::string, std::string>> headers;

        // The value of the first header of that name (any case); empty when there is none.
        std::string header(std::string_view name) const;
    };

    // One connection, as the handler sees it.
    class Exchange {
    public:
        // Sends bytes as they are; false once the client has gone.
        bool send(std::string_view bytes);
        // Waits until the client closes the connection or the server stops.
        void hold();
        // Ends the connection with a reset (TCP RST) instead of a close, when the handler returns.
        void resetOnReturn();

        Exchange(TestHttpServer& server, int socket, SSL* ssl)
            : server_(server), socket_(socket), ssl_(ssl) {}

        bool resets() const { return reset_; }

    private:
        TestHttpServer& server_;
        int socket_;
        SSL* ssl_;
        bool reset_ = false;
    };

    using Handler = std::function<void(const Request&, Exchange&)>;

    // certificatePem and keyPem: a PEM certificate and its private key, to speak TLS.
    explicit TestHttpServer(Handler handler, std::string_view certificatePem = {},
                            std::string_view keyPem = {});
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https) followed by path.
    std::string url(std::string_view path) const;
    std::vector<Request> requests() const;

    // A whole response: status line, Content-Length, Connection: close, the extra header lines
    // (each ending in CR LF), the body.
    static std::string response(int status, std::string_view body,
                                std::string_view extraHeaders = {});

private:
    void acceptLoop();
    void serve(int socket);
    // Waits until socket is readable or the server stops; false when it stops.
    bool waitReadable(int socket) const;

    Handler handler_;
    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};  // written once to wake every waiting thread
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;     // guarded by mutex_
    std::vector<std::thread> workers_;  // guarded by mutex_
    std::thread acceptor_;
};

// A loopback port on which nothing listens (a connection to it is refused).
int unusedPort();
