// Loading an index definition from the definition table: members quoted, 自動 weights, the ex-rights
// default that follows the weight method, the base value's leading number, and a missing row.
#include <string>

#include <gtest/gtest.h>

#include "foundation/query_runner.h"
#include "index_database.h"
#include "indexes/index_compile_def.h"

namespace qv::indexes::testing {
namespace {

using IndexDefinition = IndexDatabase;

TEST_F(IndexDefinition, RowsBecomeDefinitions) {
    struct Case {
        std::string members, weights, weight_method, ex_rights, base_value;
        std::string want_members, want_weights, want_ex_rights;
        float want_base_value;
    };
    const Case cases[] = {
        {"1101,2330", "50,50", "1", "", "1000", "'1101','2330'", "50,50", "1", 1000},
        {" '1101','2330' ", "自動,自動", "2", "", "1000", "'1101','2330'", "100,100", "2", 1000},
        {"1101", "自動", "1", " 2 ", "NULL", "'1101'", "100", "2", 0},
        {"1101,2330", " 30, 70", "2", "1", "99.5", "'1101','2330'", " 30, 70", "1", 99.5f},
    };
    for (const Case& c : cases) {
        PutDefinition("S00191", c.members, c.weights, c.weight_method, c.ex_rights, "20240603", c.base_value);
        const IndexCompileDef def = GFunRec_LoadIndexDefinition("S00191", "H");
        SCOPED_TRACE(c.members + " / " + c.weights);
        EXPECT_TRUE(foundation::QueryRunner().QueryOk);
        EXPECT_EQ(def.Face, "H");
        EXPECT_EQ(def.Code, "S00191");
        EXPECT_EQ(def.Members, c.want_members);
        EXPECT_EQ(def.Weights, c.want_weights);
        EXPECT_EQ(def.WeightMethod, c.weight_method);
        EXPECT_EQ(def.ExRightsMethod, c.want_ex_rights);
        EXPECT_EQ(def.BaseDate, "20240603");
        EXPECT_EQ(def.BaseValue, c.want_base_value);
    }
    EXPECT_NE(IndexLog().find("[S00191]查詢指數彙編基本資料"), std::string::npos);
}

TEST_F(IndexDefinition, MissingRowIsAFailureWithAnEmptyDefinition) {
    for (const std::string code : {"S09999", "S0'1"}) {
        const IndexCompileDef def = GFunRec_LoadIndexDefinition(code, "O");
        EXPECT_FALSE(foundation::QueryRunner().QueryOk) << code;
        EXPECT_EQ(foundation::QueryRunner().LastQueryError, "") << "the quote is not a syntax error";
        EXPECT_EQ(def.Code, "");
        EXPECT_EQ(def.Face, "");
        EXPECT_EQ(def.Members, "");
    }
    EXPECT_NE(IndexLog().find("查無指定資料："), std::string::npos);
}

}  // namespace
}  // namespace qv::indexes::testing
