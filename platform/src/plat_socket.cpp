#include "plat_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

extern char** environ;

namespace plat {

namespace {

constexpr size_t kChunk = 16384;

std::mutex g_hookMutex;
ConnectHook g_hook = nullptr;
void* g_hookUser = nullptr;

bool IsLoopbackAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            return in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

addrinfo* Resolve(const char* host, int port)
{
    if (!host || !*host || port <= 0 || port > 65535)
        return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    addrinfo* list = nullptr;
    if (getaddrinfo(host, service, &hints, &list) != 0)
        return nullptr;
    return list;
}

} // namespace

bool IsLoopbackHost(const char* host)
{
    addrinfo* list = Resolve(host, 1);
    if (!list)
        return false;
    bool all = true;
    for (addrinfo* a = list; a; a = a->ai_next)
        all = all && IsLoopbackAddress(a->ai_addr);
    freeaddrinfo(list);
    return all;
}

int TcpConnect(const char* host, int port, bool loopbackOnly, int bufferBytes)
{
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_hook)
            g_hook(host, port, g_hookUser);
    }
    addrinfo* list = Resolve(host, port);
    if (!list)
        return INVALID_SOCKET_HANDLE;
    int result = INVALID_SOCKET_HANDLE;
    for (addrinfo* a = list; a && result == INVALID_SOCKET_HANDLE; a = a->ai_next) {
        if (loopbackOnly && !IsLoopbackAddress(a->ai_addr))
            continue;
        const int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        if (bufferBytes > 0) {
            setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
        }
        int rc;
        do {
            rc = connect(s, a->ai_addr, a->ai_addrlen);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0)
            result = s;
        else
            close(s);
    }
    freeaddrinfo(list);
    return result;
}

bool SocketSend(int socket, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const size_t chunk = size < kChunk ? size : kChunk;
        const ssize_t sent = send(socket, bytes, chunk, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool SocketReceive(int socket, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const size_t chunk = size < kChunk ? size : kChunk;
        const ssize_t got = recv(socket, bytes, chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void SocketClose(int socket)
{
    if (socket >= 0)
        close(socket);
}

ConnectHook SetConnectHook(ConnectHook hook, void* user)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    ConnectHook previous = g_hook;
    g_hook = hook;
    g_hookUser = user;
    return previous;
}

bool SpawnProgram(const char* absolutePath)
{
    if (!absolutePath || absolutePath[0] != '/')
        return false;
    char* argv[] = {const_cast<char*>(absolutePath), nullptr};
    pid_t child = 0;
    return posix_spawn(&child, absolutePath, nullptr, nullptr, argv, environ) == 0;
}

int GetProcessId()
{
    return static_cast<int>(getpid());
}

} // namespace plat
