// The process-wide list of open embedded connections, the source of master.dbo.sysprocesses: every
// open connection of this machine's clients with its host and program name. Any thread (locked).
#pragma once

#include <string>
#include <vector>

namespace qv::sqlite {

struct OpenConnection {
    int spid = 0;
    std::string host_name;
    std::string program_name;
    std::string database;
    std::string login_time;  // stored datetime text
};

// Adds a connection and returns its process id (spid, from 51 up as on the server).
int RegisterConnection(OpenConnection connection);
void UnregisterConnection(int spid);
std::vector<OpenConnection> OpenConnections();

}  // namespace qv::sqlite
