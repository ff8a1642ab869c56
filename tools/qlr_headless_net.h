// The headless run's network scene: a server and a client on 127.0.0.1 in
// this process, one replicated object; prints the client's object count.
#pragma once

// 0 when the client mirrors the server's object, otherwise 1.
int RunNetworkScene();
