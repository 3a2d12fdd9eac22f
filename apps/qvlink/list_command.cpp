// The "list" command: the names this computer may use in its commands, through the system's own lookups
// and scopes: the tables of the permission list (kinds "1" and "5"), the fields a kind "1" command selects
// from a table, the saved screening conditions of the condition tree by category and name (kind "3"), the
// custom reports (kind "2") and the back-test decisions the backtest command runs. Printed in the chosen format.
// Program's thread.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "catalogue/catalogue_state.h"
#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_visibility.h"
#include "drawn_windows.h"
#include "exit_status.h"
#include "foundation/query_runner.h"
#include "listed_fields.h"
#include "module_connection.h"
#include "newcomer_help.h"
#include "platform/ado/provider.h"
#include "platform/ado/recordset_rows.h"
#include "platform/ui/list_controls.h"
#include "platform/vb/text.h"
#include "result_output.h"
#include "wizard/condition_tree.h"

namespace qv::app {
namespace {

using Rows = std::vector<std::vector<vb::Variant>>;

struct ListArguments {
    std::string kind;
    std::string table;
};

// A recordset of text columns `names` holding `rows`, for the printers of the request commands.
ado::RecordsetPtr ListRecordset(const std::vector<std::string>& names, Rows rows) {
    ado::ResultSet result;
    result.has_rows = true;
    for (const std::string& name : names) {
        ado::ColumnInfo column;
        column.name = name;
        result.columns.push_back(std::move(column));
    }
    result.rows = std::move(rows);
    auto recordset = std::make_shared<ado::Recordset>();
    ado::RecordsetAccess::Attach(*recordset, std::move(result), {}, nullptr, "list", ado::adOpenStatic,
                                 ado::adLockReadOnly);
    return recordset;
}

// The display name as a command writes it after FROM or JOIN: in brackets where it holds a parenthesis or a
// blank, which would end the name there.
std::string AsWrittenInCommand(const std::string& name) {
    return name.find_first_of("() \t") == std::string::npos ? name : "[" + name + "]";
}

// The display names a command may use, each once and as the command writes it, with their table codes.
ado::RecordsetPtr Tables() {
    Rows rows;
    std::vector<std::string> listed;
    for (const catalogue::TableDefinition& table : catalogue::PermittedEntries()) {
        if (std::find(listed.begin(), listed.end(), table.DisplayName) != listed.end()) continue;
        listed.push_back(table.DisplayName);
        rows.push_back({vb::Variant(AsWrittenInCommand(table.DisplayName)), vb::Variant(table.QvMenuId)});
    }
    return ListRecordset({"名稱", "代號"}, std::move(rows));
}

// The fields of the permitted table `name` that a kind "1" command selects, each as the command writes it,
// with its ADO type as a number and by name; none for a table the computer may not use.
ado::RecordsetPtr Fields(const std::string& name) {
    const std::optional<std::vector<ListedField>> fields = ListedFields(name);
    if (!fields) return nullptr;
    Rows rows;
    for (const ListedField& field : *fields)
        rows.push_back({vb::Variant(FieldAsWritten(field.name)), vb::Variant(std::to_string(field.type)),
                        vb::Variant(TypeName(field.type))});
    return ListRecordset({"欄位", "型態", "型態名稱"}, std::move(rows));
}

// Runs `sql` and keeps the trimmed text of `columns` of each row; nothing when the query fails.
std::optional<Rows> ReadRows(const std::string& sql, const std::vector<std::string>& columns) {
    ado::RecordsetPtr found = foundation::FunRs_Execute(sql, "錯誤'list'：");
    if (!foundation::QueryRunner().QueryOk || !found) return std::nullopt;
    Rows rows;
    for (; !found->Eof(); found->MoveNext()) {
        std::vector<vb::Variant> row;
        for (const std::string& column : columns)
            row.push_back(vb::Variant(vb::Trim(catalogue::TextValue(found->Fields(column).Value()))));
        rows.push_back(std::move(row));
    }
    foundation::Sub_CloseRecordset(found);
    return rows;
}

// The saved screening conditions a kind "3" command names as category/name: the condition tree of the
// combined and of the single conditions, which holds the system's, the administrator's and this
// computer's, less those a kind "3" command does not find here (hidden on this computer, protected and
// not unlocked for it, or without display flags).
ado::RecordsetPtr Conditions() {
    const std::optional<Rows> found_here = ReadRows(
        "select 條件編號 from sysclece where " + conditions::FunStr_ConditionVisibilityFilter(conditions::kAllScopes),
        {"條件編號"});
    if (!found_here) return nullptr;
    const auto usable = [&](const std::string& id) {
        return std::any_of(found_here->begin(), found_here->end(), [&](const auto& row) { return row[0].Str() == id; });
    };
    ui::ImageList images{nullptr, "imlToolbarIcons"};
    images.ListImages = {{"CloseForder", {}}, {"\\管理者", {}}, {"\\使用者", {}}, {"\\系統的", {}}};
    ui::TreeView tree{nullptr, "TreeView可選擇的條件"};
    tree.Images = &images;
    Rows rows;
    for (const std::int16_t mode : {0, 1}) {
        wizard::Sub_FillConditionTree(mode, tree, "", "B", "買進");
        for (const ui::TreeView::Node* category : tree.Children(nullptr))
            for (const ui::TreeView::Node* condition : tree.Children(category)) {
                const std::string id = vb::Mid(condition->key, 8);
                if (!usable(id)) continue;
                rows.push_back({vb::Variant(category->text), vb::Variant(condition->text), vb::Variant(id),
                                vb::Variant(condition->image)});
            }
    }
    return ListRecordset({"類別", "名稱", "編號", "權限"}, std::move(rows));
}

// Runs `sql` and keeps the text of `columns` of each row under `names`, in the order of `sort_column`.
ado::RecordsetPtr Listed(const std::string& sql, const std::vector<std::string>& columns,
                         const std::vector<std::string>& names, std::size_t sort_column) {
    std::optional<Rows> rows = ReadRows(sql, columns);
    if (!rows) return nullptr;
    std::stable_sort(rows->begin(), rows->end(),
                     [&](const auto& a, const auto& b) { return a[sort_column].Str() < b[sort_column].Str(); });
    rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
    return ListRecordset(names, std::move(*rows));
}

// The custom reports a kind "2" command names: the queries of menu MC00 of the system, the administrator
// and this computer, as the report lookup finds them by name.
ado::RecordsetPtr Reports() {
    const std::string& queries = catalogue::Views().View_A042;
    return Listed("select sysclece.條件名稱, sysclece.權限 from " + queries + " inner join sysclece on " + queries +
                      ".編號 = sysclece.條件編號 where " + queries + ".QvMenuID='MC00' and (" +
                      conditions::ScopeOwnerTest(" OR ") + ")",
                  {"條件名稱", "權限"}, {"名稱", "權限"}, 0);
}

// Every back-test decision (returns "B", money simulations "V") that the backtest command runs here, with
// its scope and, for a user's decision, the computer on whose behalf it runs.
ado::RecordsetPtr Decisions() {
    const std::string& decisions = catalogue::Views().View_A036;
    return Listed("select " + decisions + ".條件編號, sysclece.條件名稱, " + decisions +
                      ".哪一面, sysclece.權限, case when sysclece.權限 = '\\使用者' then sysclece.使用者名稱 "
                      "else '' end as 使用者名稱 from " +
                      decisions + " left outer join sysclece on " + decisions + ".條件編號 = sysclece.條件編號 where " +
                      decisions + ".哪一面 in ('B','V')",
                  {"條件編號", "條件名稱", "哪一面", "權限", "使用者名稱"},
                  {"編號", "名稱", "哪一面", "權限", "使用者"}, 0);
}

void Run(const ListArguments& arguments, const OutputOptions& options) {
    CheckDataFolder();
    if ((arguments.kind == "fields") == arguments.table.empty()) {
        fmt::print(stderr, "list: give a TABLE with fields, and only with fields\n");
        throw CommandEnded{kBadArguments};
    }
    // On a display the splash shows while the request prepares itself.
    const DrawnWindows drawn(desktop::Boxes::kHostPrompter);
    ConnectLikeACall("list");
    MemberAnswer answer;
    answer.kind = arguments.kind;
    answer.recordset = arguments.kind == "tables"       ? Tables()
                       : arguments.kind == "fields"     ? Fields(arguments.table)
                       : arguments.kind == "conditions" ? Conditions()
                       : arguments.kind == "reports"    ? Reports()
                                                        : Decisions();
    if (!answer.recordset) {
        if (arguments.kind == "fields")
            fmt::print(stderr, "list: {} is no table this computer may use; see `qvlink list tables`\n",
                       arguments.table);
        else
            fmt::print(stderr, "list: the {} cannot be read\n", arguments.kind);
        throw CommandEnded{kErrorAnswer};
    }
    PrintAnswer(answer, options.format);
}

}  // namespace

void AddListCommand(CLI::App& app, const OutputOptions& options) {
    auto arguments = std::make_shared<ListArguments>();
    CLI::App* command = app.add_subcommand("list", "List the names this computer may use in its commands");
    command
        ->add_option("KIND", arguments->kind,
                     "tables (kinds 1 and 5), fields TABLE, conditions (kind 3: category/name), reports "
                     "(kind 2) or decisions (backtest)")
        ->required()
        ->check(CLI::IsMember({"tables", "fields", "conditions", "reports", "decisions"}));
    command->add_option("TABLE", arguments->table, "The table whose fields are listed");
    command->footer(
        "Exit status: 0 the list printed, 2 bad arguments, 3 the database cannot be reached, the list cannot be\n"
        "read or TABLE is no table this computer may use.\n"
        "Example: qvlink list fields 日收盤表排行");
    command->callback([arguments, &options] { Run(*arguments, options); });
}

}  // namespace qv::app
