#pragma once

// Makes the calling process a network namespace (and mount namespace) of its own whose resolver
// (127.0.0.1:53, by /etc/resolv.conf mounted over) never answers, with the loopback interface up,
// so that a name lookup hangs for minutes while loopback servers still work. Call it before any
// thread starts. Returns the socket that takes the resolver's queries, which must stay open; -1
// when namespaces are not available.
int isolateWithSilentResolver();
