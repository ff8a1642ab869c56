// A small TCP client over POSIX sockets, and starting a helper program, for
// the script debugger link. Connections go only to loopback addresses unless
// the caller allows other hosts. Data moves in chunks of at most 16,384
// bytes; a peer that goes away never raises a signal.
#pragma once
#include <cstddef>

namespace plat {

constexpr int INVALID_SOCKET_HANDLE = -1;

// Whether every address the host name resolves to is a loopback address
// (127.0.0.0/8 or ::1); false when it does not resolve.
bool IsLoopbackHost(const char* host);

// One connection attempt to the host's first usable address: with
// loopbackOnly, addresses that are not loopback are not used. Send and
// receive buffers of bufferBytes are requested (0 leaves them). The socket,
// or INVALID_SOCKET_HANDLE.
int TcpConnect(const char* host, int port, bool loopbackOnly, int bufferBytes);

// Sends all bytes; false when the peer is gone or the send fails.
bool SocketSend(int socket, const void* data, size_t size);
// Receives exactly size bytes; false when the peer closed the connection or
// the receive failed.
bool SocketReceive(int socket, void* data, size_t size);
void SocketClose(int socket);

// Called before every connection attempt with the host and port (tests
// observe and steer the attempts through it). Returns the previous hook.
using ConnectHook = void (*)(const char* host, int port, void* user);
ConnectHook SetConnectHook(ConnectHook hook, void* user);

// Starts the program at an absolute path with no arguments, without a shell
// and without searching a path; does not wait for it. False for a path that
// is not absolute or a program that cannot start.
bool SpawnProgram(const char* absolutePath);

// This process's id.
int GetProcessId();

} // namespace plat
