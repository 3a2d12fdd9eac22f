// Fuzz target of the wizard's restore of a saved decision's settings from a row of values. On first use a
// copy of the small sample database is made in a temporary home (removed at exit), the settings row of
// decision S00140 is read as texts and taken out of the table, so that opening the decision restores
// nothing by itself. Each input is lines of "column=value" (a line without "=" makes the column Null) laid
// over that row; the wizard is opened afresh on the decision and the row is restored into it. Nothing may
// crash; the restore may end with a run-time error, as a value a control rejects ends it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/table_catalogue_load.h"
#include "catalogue/well_known_views.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ado/connection.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"
#include "sample_database_copy.h"
#include "sampledb/sample_database.h"
#include "support/temp_home.h"
#include "wizard/settings_restore.h"
#include "wizard/wizard_open.h"

namespace {

// The saved row's columns in order, each with its value as text (nothing for Null).
using Row = std::vector<std::pair<std::string, std::optional<std::string>>>;

constexpr const char* kDecision = "S00140";

std::string SettingsQuery() {
    const qv::catalogue::WellKnownViews& views = qv::catalogue::Views();
    return "SELECT * From " + views.View_A049 + " left outer join " + views.View_A036 + " on " + views.View_A049 +
           ".條件編號=" + views.View_A036 + ".條件編號 WHERE (" + views.View_A049 + ".條件編號='" + kDecision + "')";
}

Row Prepare() {
    static qv::testing::TempHome home;
    qv::fuzz::CopySampleDatabase("settings_restore_fuzz", home.path());
    qv::foundation::RequestContext& context = qv::foundation::Context();
    context.LogDir = home.path().string();
    context.ComputerName = "PC01";
    context.AdminName = "\\管理者";
    context.ServerTime = "2024/06/28 09:30:00";
    auto connection = qv::ado::Connection::Create();
    connection->Open(qv::sampledb::EmbeddedConnectionString(home.path() / "database"));
    qv::foundation::QueryRunner().Conn = connection;
    bool lazy = true;
    std::string caller = "QvLink";
    qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    qv::conditions::WizardStart().WizardAnalysisKind = "B";

    Row row;
    qv::ado::RecordsetPtr saved = qv::foundation::FunRs_Execute(SettingsQuery(), "");
    if (!saved || saved->Eof()) std::abort();
    for (long k = 0; k < saved->Fields().Count(); ++k) {
        qv::ado::Field field = saved->Fields(k);
        const qv::vb::Variant value = field.Value();
        row.emplace_back(field.Name(), value.IsNull() ? std::nullopt : std::optional(qv::vb::TextOf(value)));
    }
    connection->Run("DELETE FROM " + qv::catalogue::Views().View_A049 + " WHERE 條件編號='" + kDecision + "'");
    return row;
}

// One SELECT of literals giving `row` with the lines of `input` laid over it; a column named twice keeps
// its first value, as a recordset's field lookup does.
std::string RowSelect(Row row, const std::string& input) {
    for (const std::string& line : qv::vb::Split(input, "\n")) {
        const std::size_t equals = line.find('=');
        const std::string name = line.substr(0, equals);
        for (auto& [column, value] : row) {
            if (column != name) continue;
            value = equals == std::string::npos ? std::nullopt : std::optional(line.substr(equals + 1));
            break;
        }
    }
    std::string sql;
    for (const auto& [column, value] : row) {
        sql += sql.empty() ? "SELECT " : ", ";
        sql += (value ? "N'" + qv::foundation::SqlTextValue(*value) + "'" : std::string("NULL")) + " AS [" +
               qv::foundation::SqlBracketName(column) + "]";
    }
    return sql;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Row saved = Prepare();
    const std::string input(reinterpret_cast<const char*>(data), size);
    qv::ado::RecordsetPtr values = qv::foundation::FunRs_Execute(RowSelect(saved, input), "");
    if (!values) return 0;  // a text the database cannot hold (invalid UTF-8 …)
    try {
        qv::wizard::Sub_RestoreSettingsFromRecord(qv::wizard::OpenWizardOnDecision(kDecision, "B"), *values);
    } catch (const qv::vb::Error&) {
        // the restore ends with the error of the value that a control or a conversion rejected
    }
    return 0;
}
