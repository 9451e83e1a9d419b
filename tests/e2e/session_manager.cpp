// A session manager of the X session protocol (XSMP), as small as the viewer's session test
// needs: it takes one client, and on the commands "save" and "die" read from its standard
// input it asks the client to save for a shutdown and then to end. What happens is written to
// its standard output, one line each: "listening", "registered", "save-done 1" (or 0),
// "closed". The network addresses a client connects to (SESSION_MANAGER) go into the file
// named by the first argument. No authentication: every local client is let in.
// usage: session_manager ADDRESS_FILE
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The client that commands go to: set when it registers, null before that and again once its
// connection is closed.
SmsConn Client = nullptr;
// Its order matters within a round of the loop in main: entry i belongs to the poll entry at first
// + i.
std::vector<IceConn> Connections;

void Say(const char* line) {
  std::printf("%s\n", line);
  // Output to a pipe is buffered in blocks, so without the flush a reader waiting for a line might
  // not get it until the program ends.
  std::fflush(stdout);
}

Bool LetEveryoneIn(char*) { return True; }

Status RegisterClient(SmsConn connection, SmPointer, char* previousId) {
  // The callback owns this string. It is null for a client without an earlier session, which free
  // accepts. A returning client is given a new id as well.
  std::free(previousId);
  char* id = SmsGenerateClientID(connection);
  SmsRegisterClientReply(connection, id);
  std::free(id);
  Client = connection;
  Say("registered");
  return 1;
}

// Leave to interact is given at once: with one client there is no one to take turns with.
void InteractRequest(SmsConn connection, SmPointer, int) { SmsInteract(connection); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// A second phase is meant to wait until the other clients have saved. There are none, so it is
// granted immediately.
void SaveYourselfPhase2Request(SmsConn connection, SmPointer) {
  SmsSaveYourselfPhase2(connection);
}

void SaveYourselfDone(SmsConn, SmPointer, Bool success) {
  Say(success ? "save-done 1" : "save-done 0");
}

void CloseConnection(SmsConn connection, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  // Cleared before the clean-up frees the connection, so that a later command finds no client
  // instead of a freed pointer. The ICE connection beneath stays in Connections until the main
  // loop meets its I/O error.
  if (connection == Client) Client = nullptr;
  SmsCleanUp(connection);
  Say("closed");
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
  // The properties are handed over to the callback, which frees each one and then the array.
  // Nothing is kept, which is why GetProperties answers with an empty list.
  for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
  std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void GetProperties(SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); }

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  // This also leaves the manager data pointers null. The callbacks ignore that argument and use
  // the file's globals.
  std::memset(callbacks, 0, sizeof *callbacks);
  callbacks->register_client.callback = RegisterClient;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_done.callback = InteractDone;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->set_properties.callback = SetProperties;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->get_properties.callback = GetProperties;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
          SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

void RunCommand(const std::string& command) {
  if (!Client) {
    std::fprintf(stderr, "session_manager: no client for \"%s\"\n", command.c_str());
    return;
  }
  if (command == "save") {
    // The True marks the save as part of a shutdown, the False after the interact style says that
    // it need not be a fast one.
    SmsSaveYourself(Client, SmSaveBoth, True, SmInteractStyleAny, False);
  } else if (command == "die") {
    SmsDie(Client);
  } else {
    std::fprintf(stderr, "session_manager: unknown command \"%s\"\n", command.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: session_manager ADDRESS_FILE\n");
    return 2;
  }
  char error[256] = {};
  // This makes the session protocol known to the ICE library, so it comes before listening for
  // connections.
  if (!SmsInitialize("quorb-test", "1.0", NewClient, nullptr, LetEveryoneIn, sizeof error,
                     error)) {
    std::fprintf(stderr, "session_manager: %s\n", error);
    return 1;
  }
  int listenCount = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
    std::fprintf(stderr, "session_manager: %s\n", error);
    return 1;
  }
  // Set before the addresses are written out, so that a client which reads them meets a listener
  // that already lets it in.
  for (int i = 0; i < listenCount; ++i) IceSetHostBasedAuthProc(listeners[i], LetEveryoneIn);
  char* addresses = IceComposeNetworkIdList(listenCount, listeners);
  FILE* file = std::fopen(argv[1], "w");
  // fclose is part of the test because a buffered write may fail only when it is flushed there.
  if (!file || std::fprintf(file, "%s\n", addresses) < 0 || std::fclose(file) != 0) {
    std::fprintf(stderr, "session_manager: cannot write %s\n", argv[1]);
    return 1;
  }
  std::free(addresses);
  // Said after the file is closed, so whoever waits for this line finds the addresses complete.
  Say("listening");

  std::string input;
  for (;;) {
    // Built anew each round because Connections changes. Entry 0 is standard input, then come the
    // listeners, then the connections: with two listeners the first connection is entry 3.
    std::vector<pollfd> watched;
    watched.push_back({STDIN_FILENO, POLLIN, 0});
    for (int i = 0; i < listenCount; ++i) {
      watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    }
    for (IceConn connection : Connections) {
      watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0) continue;

    // A pipe whose writer has gone may report only a hang-up. The read then returns 0 and ends the
    // loop.
    if (watched[0].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) break;  // the test is over
      input.append(buffer, static_cast<size_t>(got));
      // One read may bring several commands or part of one. "save\ndi" runs "save" and keeps "di"
      // until the rest of its line arrives.
      for (size_t end; (end = input.find('\n')) != std::string::npos;) {
        RunCommand(input.substr(0, end));
        input.erase(0, end + 1);
      }
    }
    // The connections first, as they were when the poll began; then the new ones.
    const size_t first = 1 + static_cast<size_t>(listenCount);
    // Going backwards, an erased entry shifts only connections already handled, so the lower
    // indices still match their poll entries.
    for (size_t i = Connections.size(); i-- > 0;) {
      if (!(watched[first + i].revents & (POLLIN | POLLHUP))) continue;
      if (IceProcessMessages(Connections[i], nullptr, nullptr) == IceProcessMessagesIOError) {
        IceCloseConnection(Connections[i]);
        Connections.erase(Connections.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    for (int i = 0; i < listenCount; ++i) {
      if (!(watched[1 + i].revents & POLLIN)) continue;
      IceAcceptStatus status;
      IceConn connection = IceAcceptConnection(listeners[i], &status);
      // The connection is not fully set up yet. Its handshake goes on in IceProcessMessages in
      // later rounds.
      if (connection) Connections.push_back(connection);
    }
  }
  IceFreeListenObjs(listenCount, listeners);
  return 0;
}
