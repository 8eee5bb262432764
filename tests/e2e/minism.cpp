// A small X session manager for tests: it speaks XSMP (libSM, the protocol
// Qt's xcb platform uses when SESSION_MANAGER is set) to the programs
// started with its address, and acts on commands read from standard input,
// one a line:
//   logout   ask every client to save for a shutdown (SaveYourself: global,
//            shutdown, any interaction, not fast)
//   cancel   the shutdown is cancelled (ShutdownCancelled)
//   die      the session ends (Die)
// It tells what its clients do on standard output, one a line:
//   listening <network ids>       first, the value for SESSION_MANAGER
//   registered <n>                client n joined
//   interact <n>                  client n asked to interact (granted)
//   interact-done <n> <cancel>
//   save-done <n> <success>
//   closed <n>
// Standard input at its end ends the manager.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// xtrans's own switch (libICE exports it): listen on no transport but the
// abstract local socket, so nothing lands in /tmp and nothing listens on
// the network.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

struct Client {
    int number = 0;
    SmsConn sms = nullptr;
    bool registered = false;
};
std::vector<Client*> clients;
std::vector<IceConn> connections;
int counted = 0;

void say(const char* format, int n, int value = -1) {
    if (value < 0) std::printf(format, n);
    else std::printf(format, n, value);
    std::printf("\n");
    std::fflush(stdout);
}

Bool anyHost(char*) { return True; }

Status registerClient(SmsConn sms, SmPointer data, char* previousId) {
    auto* client = static_cast<Client*>(data);
    char* id = SmsGenerateClientID(sms);
    std::string fallback = "1kelmar-test-" + std::to_string(client->number);
    SmsRegisterClientReply(sms, id ? id : fallback.data());
    std::free(id);
    std::free(previousId);
    client->registered = true;
    say("registered %d", client->number);
    return 1;
}
void interactRequest(SmsConn sms, SmPointer data, int) {
    say("interact %d", static_cast<Client*>(data)->number);
    SmsInteract(sms);
}
void interactDone(SmsConn, SmPointer data, Bool cancel) {
    say("interact-done %d %d", static_cast<Client*>(data)->number, cancel ? 1 : 0);
}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void phase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }
void saveDone(SmsConn, SmPointer data, Bool success) {
    say("save-done %d %d", static_cast<Client*>(data)->number, success ? 1 : 0);
}
void closeConnection(SmsConn sms, SmPointer data, int count, char** reasons) {
    auto* client = static_cast<Client*>(data);
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(sms);
    SmsCleanUp(sms);
    client->sms = nullptr;
    client->registered = false;
    for (auto it = connections.begin(); it != connections.end(); ++it)
        if (*it == ice) {
            connections.erase(it);
            break;
        }
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    say("closed %d", client->number);
}
void setProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void getProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status newClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    auto* client = new Client;
    client->number = ++counted;
    client->sms = sms;
    clients.push_back(client);
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client = {registerClient, client};
    callbacks->interact_request = {interactRequest, client};
    callbacks->interact_done = {interactDone, client};
    callbacks->save_yourself_request = {saveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {phase2Request, client};
    callbacks->save_yourself_done = {saveDone, client};
    callbacks->close_connection = {closeConnection, client};
    callbacks->set_properties = {setProperties, client};
    callbacks->delete_properties = {deleteProperties, client};
    callbacks->get_properties = {getProperties, client};
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

void command(const std::string& line) {
    for (Client* client : clients) {
        if (!client->registered) continue;
        if (line == "logout") SmsSaveYourself(client->sms, SmSaveBoth, True, SmInteractStyleAny, False);
        else if (line == "cancel") SmsShutdownCancelled(client->sms);
        else if (line == "die") SmsDie(client->sms);
        else continue;
        IceFlush(SmsGetIceConnection(client->sms));
    }
}

}  // namespace

int main() {
    char error[256] = {};
    if (!SmsInitialize("kelmar-test", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "minism: %s\n", error);
        return 1;
    }
    for (const char* transport : {"unix", "tcp", "inet", "inet6"}) _IceTransNoListen(transport);
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "minism: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], anyHost);
    char* ids = IceComposeNetworkIdList(count, listeners);
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string pending;
    for (bool running = true; running;) {
        std::vector<pollfd> watched;
        for (int i = 0; i < count; ++i) watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn ice : connections) watched.push_back({IceConnectionNumber(ice), POLLIN, 0});
        watched.push_back({STDIN_FILENO, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        for (int i = 0; i < count; ++i) {
            if (!(watched[i].revents & POLLIN)) continue;
            IceAcceptStatus status;
            if (IceConn ice = IceAcceptConnection(listeners[i], &status)) connections.push_back(ice);
        }
        const std::vector<IceConn> now = connections;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!(watched[count + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            bool still = false;
            for (IceConn ice : connections) still = still || ice == now[i];
            if (!still) continue;
            if (IceProcessMessages(now[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                for (Client* client : clients)
                    if (client->sms && SmsGetIceConnection(client->sms) == now[i]) {
                        SmsCleanUp(client->sms);
                        client->sms = nullptr;
                        client->registered = false;
                        say("closed %d", client->number);
                    }
                for (auto it = connections.begin(); it != connections.end(); ++it)
                    if (*it == now[i]) {
                        connections.erase(it);
                        break;
                    }
                IceSetShutdownNegotiation(now[i], False);
                IceCloseConnection(now[i]);
            }
        }
        if (watched.back().revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) running = false;
            else pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                command(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
