// The rows behind a recordset and its clones, with the change state of each row, and the door through
// which a connection hands a statement's results to a recordset. Belongs to the recordset's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/ado/write_back.h"
#include "qvlink/recordset.h"

namespace qv::ado {

enum RowStatus : std::uint8_t {
    kRowUnchanged = 0,
    kRowNew = 1,       // added, not yet in the database
    kRowModified = 2,  // changed, not yet written
    kRowDeleted = 4,   // deleted, not yet removed from the database
    kRowGone = 8,      // no longer part of the recordset (written delete, or a new row given up)
};

struct RecordsetRows {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<vb::Variant>> rows;
    std::vector<std::uint8_t> status;  // per row; empty while no row has changed
    // Values as last read from or written to the database, for rows changed since.
    std::unordered_map<std::size_t, std::vector<vb::Variant>> originals;
    std::vector<ResultSet> pending;  // the batch's further results, for NextRecordset
    // The base tables of `columns` (which never change), made at the first row written back.
    std::optional<std::vector<BaseTable>> base_tables;
    // The first column of each name, by the name in ASCII lower case, made once the columns' names have been
    // asked for many times (see ColumnIndex), and how many times they were asked for until then.
    std::optional<std::unordered_map<std::string, int>> column_indexes;
    std::uint32_t lookups_by_name = 0;

    std::uint8_t Status(std::size_t row) const {
        return row < status.size() ? status[row] : std::uint8_t(kRowUnchanged);
    }
    void SetStatus(std::size_t row, std::uint8_t value) {
        if (status.size() < rows.size()) status.resize(rows.size(), kRowUnchanged);
        status[row] = value;
    }
    const std::vector<BaseTable>& BaseTables() {
        if (!base_tables) base_tables = BaseTablesOf(columns);
        return *base_tables;
    }
    // The index of the first column named `name` (ASCII case ignored); -1 for none.
    int ColumnIndex(std::string_view name);
    const std::vector<vb::Variant>& Original(std::size_t row) const {
        auto it = originals.find(row);
        return it == originals.end() ? rows[row] : it->second;
    }
};

struct RecordsetAccess {
    // Makes `recordset` show `first` (open when it has rows); `rest` waits for NextRecordset.
    static void Attach(Recordset& recordset, ResultSet first, std::vector<ResultSet> rest, ConnectionPtr connection,
                       std::string source, int cursor_type, int lock_type);
};

}  // namespace qv::ado
