#include "service/usage_records.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/scratch_tables.h"
#include "foundation/sql_text.h"
#include "foundation/system_errors.h"
#include "platform/ado/write_back.h"
#include "platform/system/thread_state.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::service {
namespace {

using foundation::QueryRunner;

// The number of this computer's connections from the maker's programs; nothing when it cannot be read.
std::optional<double> HostConnectionCount(const std::string& computer_name) {
    auto recordset = foundation::FunRs_Execute(
        "SELECT count(hostname) as 所用筆數 From master.dbo.sysprocesses WHERE (hostname = '" +
            foundation::SqlTextValue(computer_name) + "') AND program_name IN('Drevona','QvExcel','QvDOINDEX') ",
        "錯誤'458'：");
    if (!QueryRunner().QueryOk) return std::nullopt;
    double count = 0;
    try {
        if (recordset && recordset->State() == ado::adStateOpen && !recordset->Eof()) {
            const auto& value = recordset->Fields(0L).Value();
            const std::string text = value.IsNull() ? std::string() : vb::CStr(value);
            if (vb::IsNumeric(vb::Variant(text))) count = vb::CDbl(vb::Variant(text));
        }
    } catch (...) {
        foundation::DescriptionOfSystemError();
        count = 0;
    }
    foundation::Sub_CloseRecordset(recordset);
    return count;
}

// The listing of this computer's scratch tables whose names carry `stamp`; with the empty stamp, all of them.
std::string ScratchListingSql(const std::string& computer_name, const std::string& stamp) {
    const std::string name = LikeLiteral(computer_name);
    return " SELECT name FROM sysobjects WHERE (name like '" +
           foundation::SqlTextValue(name + "[_]temp" + LikeLiteral(stamp)) + "%') or (name like '" +
           foundation::SqlTextValue("temp多空評鑑[_]" + name + "[_]" + LikeLiteral(stamp)) + "%')  ";
}

// Whether the listing of all this computer's scratch tables finds none, read quietly (nothing logged, no
// yield) from what the connection kept of the same reading; false when it cannot be read. With none of
// them, neither listing the clean-up may choose finds a table, and it has nothing to count or drop.
bool NoScratchTables(const std::string& computer_name) {
    const ado::ConnectionPtr conn = QueryRunner().Conn;
    if (!conn) return false;
    try {
        const ado::KeptReading keep(conn);
        const ado::RecordsetPtr listing = conn->Execute(ScratchListingSql(computer_name, ""));
        return listing && listing->State() == ado::adStateOpen && listing->Eof();
    } catch (...) {
        foundation::DescriptionOfSystemError();
        return false;
    }
}

// The date of a time text of the call (its server time, the server's clock now) as CDate reads it, kept for
// the last text of this thread: both times of a usage row are mostly the same second, and so are the
// calls that follow each other; CDate gives the same date for the same text, which carries its year.
vb::Variant TimeTextDate(const std::string& text) {
    return LastMadeFor(text, [](const std::string& t) { return vb::CDate(vb::Variant(t)); });
}

// A usage table as its rows are written: its columns, with the names and types the table fixes, in the
// order of a row's values, and the table the INSERT names; the same for every row.
struct UsageTable {
    std::vector<ado::ColumnInfo> columns;
    std::vector<ado::BaseTable> tables;
};

UsageTable MakeUsageTable(std::string_view table, std::initializer_list<std::pair<const char*, int>> columns) {
    UsageTable usage;
    for (const auto& [name, type] : columns) {
        ado::ColumnInfo column;
        column.type = type;
        column.base_table = std::string(table);
        column.base_column = name;
        usage.columns.push_back(std::move(column));
    }
    usage.tables = ado::BaseTablesOf(usage.columns);
    return usage;
}

const UsageTable& ClientsTable() {
    static const UsageTable table = MakeUsageTable("Clients", {{"Program", ado::adVarWChar},
                                                               {"UserName", ado::adVarWChar},
                                                               {"UseTime", ado::adDBTimeStamp},
                                                               {"UseLogoutTime", ado::adDBTimeStamp}});
    return table;
}

const UsageTable& TableUseTable() {
    static const UsageTable table = MakeUsageTable("UseTableTime", {{"ProID", ado::adSmallInt},
                                                                    {"FunctionID", ado::adSmallInt},
                                                                    {"QvMenuID", ado::adVarWChar},
                                                                    {"UserName", ado::adVarWChar}});
    return table;
}

// The INSERT that appends the row of `values` (in the order of the table's columns) to `table`: the statement
// the recordset writes the same new row back with.
std::string InsertSql(const UsageTable& table, const std::vector<vb::Variant>& values) {
    return ado::BuildInsert(table.tables, table.columns, values).front().sql;
}

// Runs the INSERT `insert_sql` answers, quietly: false, with nothing written or logged, when its values
// cannot be had or the statement fails. The caller then adds the row through the recordset, which reports a
// failure as it does (a failed INSERT leaves nothing behind). The open recordset served nothing but the
// names and types of the columns, which the usage tables fix.
bool InsertedQuietly(const std::function<const std::string&()>& insert_sql) {
    const ado::ConnectionPtr conn = QueryRunner().Conn;
    if (!conn || conn->State() != ado::adStateOpen) return false;
    try {
        const std::vector<ado::ResultSet> results = conn->Run(insert_sql());
        if (results.empty() || results.front().records_affected != 1) return false;
    } catch (...) {
        foundation::DescriptionOfSystemError();
        return false;
    }
    auto& runner = QueryRunner();
    runner.LastQueryError.clear();
    runner.QueryOk = true;
    return true;
}

}  // namespace

void Sub_WriteUsageRecord(std::string_view program, std::string_view user_name, std::string_view suffix,
                          std::string_view time_mode) {
    if (InsertedQuietly([&]() -> const std::string& {
            const vb::Variant use_time =
                time_mode.empty() ? TimeTextDate(foundation::Context().ServerTime) : vb::Variant();
            const vb::Variant now = TimeTextDate(FunStr_ServerNow());
            // The calls of one second from one program and computer write the same row again: its
            // statement is made once for them.
            return LastMadeFor(
                std::vector<vb::Variant>{vb::Variant(suffix.empty() ? std::string(program)
                                                                    : std::string(program) + "_" + std::string(suffix)),
                                         vb::Variant(std::string(user_name)), time_mode.empty() ? use_time : now, now},
                [](const std::vector<vb::Variant>& row) { return InsertSql(ClientsTable(), row); });
        }))
        return;
    auto recordset = foundation::FunRs_OpenRecordset("select top 1 * from [Clients]", ado::adOpenKeyset,
                                                     ado::adLockOptimistic, "錯誤'129'：");
    if (!QueryRunner().QueryOk) return;
    recordset->AddNew();
    recordset->Fields("Program").SetValue(
        vb::Variant(suffix.empty() ? std::string(program) : std::string(program) + "_" + std::string(suffix)));
    recordset->Fields("UserName").SetValue(vb::Variant(std::string(user_name)));
    if (time_mode.empty()) {
        recordset->Fields("UseTime").SetValue(vb::CDate(vb::Variant(foundation::Context().ServerTime)));
        recordset->Fields("UseLogoutTime").SetValue(vb::CDate(vb::Variant(FunStr_ServerNow())));
    } else {
        const vb::Variant now = vb::CDate(vb::Variant(FunStr_ServerNow()));
        recordset->Fields("UseTime").SetValue(now);
        recordset->Fields("UseLogoutTime").SetValue(now);
    }
    recordset->Update();
    foundation::Sub_CloseRecordset(recordset);
}

void Sub_AddTableUse(std::int16_t pro_id, std::int16_t function_id, std::string_view qv_menu_id,
                     std::string_view user_name) {
    if (InsertedQuietly([&]() -> const std::string& {
            // A request asked again writes the same row again: its statement is made once for the calls.
            return LastMadeFor(
                std::vector<vb::Variant>{vb::Variant(pro_id), vb::Variant(function_id),
                                         vb::Variant(std::string(qv_menu_id)), vb::Variant(std::string(user_name))},
                [](const std::vector<vb::Variant>& row) { return InsertSql(TableUseTable(), row); });
        }))
        return;
    auto recordset = foundation::FunRs_OpenRecordset("select top 1 * from [UseTableTime]", ado::adOpenKeyset,
                                                     ado::adLockPessimistic, "錯誤'129'：");
    if (!QueryRunner().QueryOk || !recordset) return;
    // Each step that fails is skipped and the next one runs.
    const auto step = [](auto&& action) {
        try {
            action();
        } catch (...) {
            foundation::DescriptionOfSystemError();
        }
    };
    step([&] { recordset->AddNew(); });
    step([&] { recordset->Fields("ProID").SetValue(vb::Variant(pro_id)); });
    step([&] { recordset->Fields("FunctionID").SetValue(vb::Variant(function_id)); });
    step([&] { recordset->Fields("QvMenuID").SetValue(vb::Variant(std::string(qv_menu_id))); });
    step([&] { recordset->Fields("UserName").SetValue(vb::Variant(std::string(user_name))); });
    step([&] { recordset->Update(); });
    foundation::Sub_CloseRecordset(recordset);
}

namespace {

// Drops the tables of this computer's scratch-table listing `sql` that `drop` picks, as the runner's
// forward-only reading walks them.
void DropListedTables(const std::string& sql, const std::function<bool(const std::string&)>& drop) {
    auto& runner = QueryRunner();
    const std::string saved_mode = runner.ExecuteMode;
    runner.ExecuteMode = "2";
    // The listing reads only the objects of the file: while none was made or dropped, the last one serves.
    auto listing = foundation::FunRs_ExecuteKept(sql, "錯誤'15'：");
    try {
        if (runner.QueryOk && listing && listing->State() == ado::adStateOpen && !listing->Eof()) {
            listing->MoveLast();
            const long rows = listing->RecordCount();
            listing->MoveFirst();
            for (long i = 1; i <= rows; ++i) {
                if (i % 20 == 0) ui::Yield();
                const std::string table = vb::Trim(vb::CStr(listing->Fields(0L).Value()));
                if (drop(table))
                    foundation::FunRs_Execute("if exists(SELECT * FROM sysobjects WHERE (name = '" +
                                                  foundation::SqlTextValue(table) + "')) drop table [" +
                                                  foundation::SqlBracketName(table) + "]",
                                              "錯誤'16'：");
                listing->MoveNext();
            }
        }
    } catch (...) {
        foundation::DescriptionOfSystemError();  // a listing that cannot be walked drops no further table
    }
    foundation::Sub_CloseRecordset(listing);
    runner.ExecuteMode = saved_mode;
}

}  // namespace

void GSub_DropHostTempTables() {
    const auto& context = foundation::Context();
    // Without a computer name no pattern could tell this computer's tables from any other's.
    if (context.ComputerName.empty()) return;
    if (NoScratchTables(context.ComputerName)) return;

    // Only this call's tables while other connections of this computer are open; otherwise every table
    // that no live call owns (a call of another process whose connection the count does not see keeps its
    // tables either way).
    const std::optional<double> count = HostConnectionCount(context.ComputerName);
    const bool narrow = !count || *count > 1;
    const std::string stamp = narrow ? foundation::CallScratchStamp() : std::string();
    DropListedTables(ScratchListingSql(context.ComputerName, stamp),
                     [narrow](const std::string& table) { return narrow || foundation::ScratchTableIsUnowned(table); });
}

void DropProcessScratchTables() {
    const auto& context = foundation::Context();
    if (context.ComputerName.empty() || !QueryRunner().Conn) return;
    if (NoScratchTables(context.ComputerName)) return;
    DropListedTables(ScratchListingSql(context.ComputerName, ""),
                     [](const std::string& table) { return foundation::IsThisProcessScratchTableName(table); });
}

}  // namespace qv::service
