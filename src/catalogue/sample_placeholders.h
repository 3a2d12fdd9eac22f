// Stock-sample placeholders of the command language: each distinct body "type,value[,…]" of a "<Qv…>"
// placeholder becomes the text that replaces it between parentheses, a sub-query that returns codes or a
// quoted code list. Values taken from the body are quoted before they reach SQL. Caller's thread; the
// lookups go through the query runner's shared connection.
#pragma once

#include <string>
#include <vector>

namespace qv::catalogue {

// One entry of the sample map: a body, its replacement text and the views that text may read (the only
// tables its sub-query is allowed to name).
struct SampleReplacement {
    std::string body;
    std::string sql;
    std::vector<std::string> views;
};

// The replacement of every distinct body, in the order of first occurrence. Bodies with fewer than two
// parts (split at `separator`) and repeated bodies get no entry.
std::vector<SampleReplacement> FunDict_BuildSampleMap(const std::vector<std::string>& bodies,
                                                      const std::string& separator);

// 一般: the codes of the sample `sample_name` whose sub-category `sub_sample_name` holds `value`.
std::string FunStr_SubSampleSql(const std::string& type, const std::string& value, const std::string& sample_name,
                                const std::string& sub_sample_name);
// The sub-query on `view_name` whose "、"-separated sub-category column (found in the A064 view) holds `value`
// as a whole item; "''" when no column is recorded, the empty text when the lookup fails.
std::string FunStr_SubCategorySql(const std::string& value, const std::string& menu_id, const std::string& view_name,
                                  const std::string& sub_menu_id);
// 指數: the stored member list of the user's fixed-sample index `name`; "''" when there is none.
std::string FunVar_IndexMemberCodes(const std::string& name);
// 代號, 產業, 特殊, 動態 and 概念 bodies; the empty text for any other type.
std::string FunStr_SampleSqlByType(const std::string& type, const std::string& value, const std::string& third);
// 代號: the codes of a market group ("1", "2", "Y1", warrants, indices) or of an industry.
std::string FunStr_MarketCodesSql(const std::string& value);
// 特殊: the quoted codes stored for index definition `id`, or the sub-query on the A062 view without a row.
std::string FunStr_ConditionCodes(const std::string& id);

}  // namespace qv::catalogue
