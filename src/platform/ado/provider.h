// The seam between the ADO stand-in and the engines that run SQL: the embedded T-SQL engine over SQLite
// and, for a real server, ODBC. A provider runs a batch and returns every result set fully fetched.
// One provider object belongs to one ado::Connection and is used from one thread at a time.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvlink/variant.h"

namespace qv::ado {

// ADO DataTypeEnum numbers of the field types the system sees.
enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
};

// One result column as the engine describes it.
struct ColumnInfo {
    std::string name;
    int type = adVarWChar;
    long defined_size = 0;     // characters for text, bytes for numbers
    int precision = 0;         // decimal(p, s)
    int scale = 0;
    std::string base_table;    // the table the column is read straight from; empty for an expression
    std::string base_column;   // its name in that table
    bool key = false;          // part of the base table's primary key
    bool identity = false;     // an IDENTITY column
    bool nullable = true;
};

// One result of a batch. A statement that returns no rows gives has_rows = false (a closed recordset).
struct ResultSet {
    bool has_rows = false;
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<vb::Variant>> rows;
    long records_affected = -1;
};

// The OLE DB connection string, parsed: keys in the order written, compared ignoring case.
struct ConnectionString {
    std::vector<std::pair<std::string, std::string>> items;

    // The value of `key`, or the empty text.
    std::string Get(std::string_view key) const {
        for (const auto& [k, v] : items) {
            if (k.size() == key.size()) {
                bool same = true;
                for (std::size_t i = 0; i < k.size() && same; ++i) {
                    char a = k[i], b = key[i];
                    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
                    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
                    same = a == b;
                }
                if (same) return v;
            }
        }
        return {};
    }
};

// An engine's failure, with the server-style description that reaches LastQueryError
// ("Incorrect syntax near 'x'.", "Invalid object name 'x'." …).
struct ProviderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Provider {
public:
    virtual ~Provider() = default;
    // Runs every statement of `batch` in order and returns one ResultSet per statement that produced
    // one (rows or not). Throws ProviderError; statements before the failing one keep their effect.
    virtual std::vector<ResultSet> Execute(std::string_view batch) = 0;
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void RollbackTrans() = 0;
    // Asks a running statement to stop (from the same thread's message-loop yield).
    virtual void Cancel() = 0;
    virtual void Close() = 0;
};

// The Data Source that names the embedded database instead of a server.
inline constexpr std::string_view kEmbeddedServer = "(embedded)";

}  // namespace qv::ado
