// The process-wide store of catalogue readings (see shared_objects.h). Any thread (one mutex).
#include "platform/sqlite/shared_objects.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace qv::sqlite {
namespace {

// Entries kept per kind at most; past this many the store starts afresh.
constexpr std::size_t kEntriesKept = 1024;

// Values by file and key, each with the state of its file it was read in.
template <typename Value>
class Store {
public:
    std::optional<Value> Find(const FileState& state, const std::string& key) {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(state.file + "\n" + key);
        if (found == entries_.end() || found->second.first != state.state) return std::nullopt;
        return found->second.second;
    }
    void Keep(const FileState& state, const std::string& key, const Value& value) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kEntriesKept) entries_.clear();
        entries_.insert_or_assign(state.file + "\n" + key, std::pair{state.state, value});
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::pair<std::string, Value>> entries_;
};

// Never destroyed: connections may look objects up during exit.
Store<tsql::TableSchema>& Tables() {
    static auto* tables = new Store<tsql::TableSchema>;
    return *tables;
}

Store<ObjectReading>& Readings() {
    static auto* readings = new Store<ObjectReading>;
    return *readings;
}

}  // namespace

std::optional<tsql::TableSchema> SharedTable(const FileState& state, const std::string& key) {
    return Tables().Find(state, key);
}

void ShareTable(const FileState& state, const std::string& key, const tsql::TableSchema& table) {
    Tables().Keep(state, key, table);
}

std::optional<ObjectReading> SharedReading(const FileState& state, const std::string& key) {
    return Readings().Find(state, key);
}

void ShareReading(const FileState& state, const std::string& key, const ObjectReading& rows) {
    Readings().Keep(state, key, rows);
}

}  // namespace qv::sqlite
