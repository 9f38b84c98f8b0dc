// A session manager of the X Session Management Protocol, as small as a test
// needs, on libSM and libICE: the protocol a desktop's session manager speaks
// to its programs when the user logs out.
//
// It listens on a local ICE socket only, prints "SESSION_MANAGER <address>" for
// the program's environment, takes any client that connects from this machine,
// and prints what the client does. Commands, one a line on standard input:
//
//   logout    asks the client to save itself for a shutdown (SaveYourself:
//             both kinds of data, shutdown, any interaction, not fast)
//   cancel    tells it the shutdown was cancelled (ShutdownCancelled)
//   die       tells it to end (Die)
//
// Printed: "registered" once a client registers, "interact" when it asks to
// interact (which is granted), "saved 1" or "saved 0" for its SaveYourselfDone,
// "closed" when its connection closes, and "sent" after each command.
//
//   session_manager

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

SmsConn g_client = nullptr;
std::vector<IceConn> g_connections;

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Status registerClient(SmsConn conn, SmPointer, char* previousId)
{
    char* id = SmsGenerateClientID(conn);
    const Status ok = id ? SmsRegisterClientReply(conn, id) : 0;
    std::free(id);
    std::free(previousId);
    g_client = conn;
    say("registered");
    return ok;
}

void interactRequest(SmsConn conn, SmPointer, int)
{
    say("interact");
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn conn, SmPointer)
{
    SmsSaveYourselfPhase2(conn);
}

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    say(success ? "saved 1" : "saved 0");
}

// The ICE connection under it is closed once the client has closed its end.
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    if (conn == g_client) {
        g_client = nullptr;
        say("closed");
    }
}

void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Clients of this machine's local socket only: libICE listens on TCP too. The
// library frees `hostName`.
Bool localClientsOnly(char* hostName)
{
    return hostName && std::strncmp(hostName, "local/", 6) == 0 ? True : False;
}

// A broken connection is dropped where it is read, not by ending the process.
void ignoreIoError(IceConn) {}

void runCommand(const std::string& command)
{
    if (command.empty())
        return;
    if (!g_client) {
        say("no client");
        return;
    }
    if (command == "logout")
        SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleAny, False);
    else if (command == "cancel")
        SmsShutdownCancelled(g_client);
    else if (command == "die")
        SmsDie(g_client);
    else {
        say("unknown command");
        return;
    }
    say("sent");
}

} // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("zizidoza-test", "1.0", newClient, nullptr, localClientsOnly, sizeof(error), error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    IceSetIOErrorHandler(ignoreIoError);
    int listenCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof(error), error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    std::string address;
    IceListenObj local = nullptr;
    for (int i = 0; i < listenCount; ++i) {
        IceSetHostBasedAuthProc(listeners[i], localClientsOnly);
        char* id = IceGetListenConnectionString(listeners[i]);
        if (id && std::strncmp(id, "local/", 6) == 0 && !local) {
            address = id;
            local = listeners[i];
        }
        std::free(id);
    }
    if (!local) {
        std::fprintf(stderr, "session_manager: no local socket\n");
        return 1;
    }
    std::printf("SESSION_MANAGER %s\n", address.c_str());
    std::fflush(stdout);

    std::string pending;
    for (;;) {
        // Reading may open or close connections: those polled are a copy.
        const std::vector<IceConn> polled = g_connections;
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        fds.push_back({IceGetListenConnectionNumber(local), POLLIN, 0});
        for (IceConn c : polled)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            return 1;

        if (fds[0].revents) {
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof(bytes));
            if (n <= 0)
                return 0; // the test ended
            pending.append(bytes, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                runCommand(pending.substr(0, end));
        }
        if (fds[1].revents) {
            IceAcceptStatus accepted;
            IceConn c = IceAcceptConnection(local, &accepted);
            if (c && accepted == IceAcceptSuccess) {
                while (IceConnectionStatus(c) == IceConnectPending)
                    if (IceProcessMessages(c, nullptr, nullptr) != IceProcessMessagesSuccess)
                        break;
                if (IceConnectionStatus(c) == IceConnectAccepted)
                    g_connections.push_back(c);
                else
                    IceCloseConnection(c);
            }
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            if (!fds[2 + i].revents)
                continue;
            if (IceProcessMessages(polled[i], nullptr, nullptr) != IceProcessMessagesSuccess) {
                if (g_client && SmsGetIceConnection(g_client) == polled[i]) {
                    SmsCleanUp(g_client);
                    g_client = nullptr;
                    say("closed");
                }
                std::erase(g_connections, polled[i]);
                IceSetShutdownNegotiation(polled[i], False);
                IceCloseConnection(polled[i]);
            }
        }
    }
}
