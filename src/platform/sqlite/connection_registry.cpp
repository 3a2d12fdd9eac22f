// The list of open embedded connections behind one mutex. Any thread.
#include "platform/sqlite/connection_registry.h"

#include <algorithm>
#include <mutex>

namespace qv::sqlite {
namespace {

struct Registry {
    std::mutex mutex;
    int next_spid = 51;
    std::vector<OpenConnection> connections;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

int RegisterConnection(OpenConnection connection) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    connection.spid = r.next_spid++;
    r.connections.push_back(std::move(connection));
    return r.connections.back().spid;
}

void UnregisterConnection(int spid) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.connections, [spid](const OpenConnection& c) { return c.spid == spid; });
}

std::vector<OpenConnection> OpenConnections() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.connections;
}

}  // namespace qv::sqlite
