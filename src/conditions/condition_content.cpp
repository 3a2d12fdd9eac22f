#include "conditions/condition_content.h"

#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_faces.h"
#include "conditions/condition_visibility.h"
#include "conditions/score_table_counter.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::conditions {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

// "SELECT * FROM (<rows>) as [1]  INNER JOIN (the concepts the user may see) as [2] ON …": content rows
// whose concept is a system concept, the administrator's or this computer's.
std::string ConceptJoin(const std::string& rows) {
    const std::string& concepts = catalogue::Views().View_A031;
    return "SELECT * FROM (" + rows + ") as [1]  INNER JOIN (SELECT * FROM " + concepts +
           " LEFT OUTER JOIN sysclece  ON " + concepts + ".概念編號=sysclece.條件編號 WHERE (" +
           ScopeOwnerTest(" OR ") + ")) as [2] ON [1].概念編號=[2].概念編號";
}

// The values of a column's value part: split on "|", one empty value for an empty part.
std::vector<std::string> ColumnValues(const std::string& part) {
    if (part.empty()) return {""};
    return vb::Split(part, "|");
}

// Name and values of one "name@=@values" column; raises 9 when the separator is missing.
std::pair<std::string, std::vector<std::string>> ParseColumn(const std::string& column) {
    const std::vector<std::string> parts = vb::Split(column, "@=@");
    if (parts.size() < 2) vb::Raise(9);
    return {parts[0], ColumnValues(parts[1])};
}

// The literal SELECTs of one block, joined by " union ".
std::string BlockSelects(const std::string& block, const std::string& sample) {
    const std::vector<std::string> columns = vb::Split(block, "@;@");
    if (columns.empty()) vb::Raise(9);
    const std::size_t count = ParseColumn(columns[0]).second.size();
    std::vector<std::string> rows(count);
    for (const std::string& column : columns) {
        const auto [name, values] = ParseColumn(column);
        if (values.size() < count) vb::Raise(9);
        for (std::size_t k = 0; k < count; ++k) rows[k] += "'" + values[k] + "' as [" + SqlBracketName(name) + "],";
    }
    std::string selects;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) selects += " union ";
        selects += " select " + rows[k] + " '" + SqlTextValue(sample) + "' as [所屬樣本表],'' as [事件提示所選代號]";
        if (vb::InStr(rows[k], "設定範圍", vb::CompareMode::Text) == 0) selects += ",'' as [設定範圍] ";
    }
    return selects;
}

std::string SavedContentSql(const std::string& face, const std::string& id) {
    const auto& views = catalogue::Views();
    const std::string& main = views.View_A036;
    const std::string quoted = SqlTextValue(id);
    if (IsCombinationFace(face)) {
        const std::string& c = views.View_A037;
        return "SELECT * FROM " + c + " left outer join " + main + " on " + c + ".條件編號=" + main +
               ".條件編號 WHERE (" + c + ".條件編號 = '" + quoted + "') order by " + c + ".內容流水號";
    }
    if (face == "T" || IsFieldFace(face)) {
        const std::string& x = face == "T" ? views.View_A082 : views.View_A033;
        return "SELECT * From " + x + " left outer join " + main + " on " + x + ".條件編號=" + main +
               ".條件編號 WHERE (" + x + ".條件編號='" + quoted + "') order by 內容編號";
    }
    if (face == "5" || face == "6") {
        const std::string& y = face == "5" ? views.View_A035 : views.View_A034;
        return ConceptJoin("SELECT * From " + y + " WHERE (" + y + ".條件編號='" + quoted + "')") +
               " left outer join " + main + " on [1].條件編號=" + main + ".條件編號 order by [1].內容編號";
    }
    if (face == "7" || face == "E")
        return "SELECT * From " + views.View_A032 + " M left outer join " + main +
               " D on M.條件編號= D.條件編號 WHERE (M.條件編號='" + quoted + "') order by M.內容編號 ";
    if (face == "I") {
        const std::string evaluations = catalogue::FunStr_TableDefViewName("A069");
        return "SELECT * FROM " + evaluations + " left outer join " + main + " on " + evaluations +
               ".條件編號=" + main + ".條件編號 WHERE (" + evaluations + ".條件編號 = '" + quoted + "') order by " +
               evaluations + ".內容編號";
    }
    const std::string bare = vb::Trim(vb::Replace(id, "NOT", ""));
    return "SELECT * FROM " + main + " WHERE (" + main + ".條件編號 = '" + SqlTextValue(bare) + "')  ";
}

}  // namespace

std::string FunStr_InlineContentUnion(const std::string& text, const std::string& sample) {
    const std::vector<std::string> blocks = vb::Split(vb::Replace(text, "'", "''"), "@|@");
    std::string sql;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        sql += BlockSelects(blocks[i], sample);
        if (i + 1 < blocks.size()) sql += " union ";
    }
    return sql;
}

std::string FunStr_ConditionContentSql(const std::string& face, const std::string& id, const std::string& sample) {
    if (vb::Len(face) != 2) return SavedContentSql(face, id);
    const std::string rows = FunStr_InlineContentUnion(id, sample);
    if (face == "T5" || face == "T6") return ConceptJoin(rows) + " order by [1].內容編號";
    return rows;
}

ado::RecordsetPtr GFunRs_LoadConditionContent(const std::string& face, const std::string& id,
                                              const std::string& sample) {
    const std::string sql = FunStr_ConditionContentSql(face, id, sample);
    if (face == "5" || face == "T5") TempTableCounter() = 0;
    // A saved condition is screened again and again with the same content: while nothing its rows were read
    // from has changed, the connection answers them from the reading it kept.
    return foundation::FunRs_ExecuteKept(sql, "錯誤'14'：");
}

}  // namespace qv::conditions
