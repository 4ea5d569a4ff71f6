// A loopback HTTP server for the browser tests: every connection has a
// worker of its own, each request is answered by the test's reply (by
// default a small page whose script marks it shown), and the requests'
// headers are kept.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline std::string LoopbackPage()
{
    std::string body = "<html><body><script>window.__shown = true;</script></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A site behind basic authentication: the small page for "user:secret",
// else a challenge without a realm.
inline std::string LoopbackGuardedPage(const std::string& request)
{
    // "user:secret" in base 64.
    if (request.find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n") != std::string::npos)
        return LoopbackPage();
    return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic\r\nConnection: close\r\n"
           "Content-Length: 0\r\n\r\n";
}

class LoopbackServer {
public:
    // Answers a request; by default the small page.
    using Reply = std::string (*)(const std::string& request);

    explicit LoopbackServer(Reply reply = nullptr)
        : m_reply(reply)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
        // Connections still open (one the browser opened ahead and never
        // used) end now, so that their workers finish.
        {
            std::lock_guard lock(m_mutex);
            for (int client : m_clients) shutdown(client, SHUT_RDWR);
        }
        for (std::thread& worker : m_workers) worker.join();
    }
    int Port() const { return m_port; }
    std::vector<std::string> Requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Each connection has a worker of its own: the browser may open a
    // connection ahead of need and send nothing on it, which must not keep
    // the next one waiting.
    void Serve()
    {
        for (;;) {
            int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_clients.push_back(client);
            m_workers.emplace_back([this, client] { Answer(client); });
        }
    }
    void Answer(int client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, size_t(got));
        }
        if (request.find("\r\n\r\n") != std::string::npos) {
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            std::string reply = m_reply != nullptr ? m_reply(request) : LoopbackPage();
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        std::lock_guard lock(m_mutex);
        m_clients.erase(std::find(m_clients.begin(), m_clients.end(), client));
        close(client);
    }
    int m_socket;
    int m_port;
    Reply m_reply;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<int> m_clients;
    std::vector<std::thread> m_workers;
};
