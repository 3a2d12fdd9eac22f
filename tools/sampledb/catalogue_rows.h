// The rows of the table catalogue (sysqan) and of its headers and rights (sysclece): one catalogue row
// per table or report the system reads, with its Traditional-Chinese display name, view, code kind and
// period kind. The columns the system stores enciphered are written with the system's own cipher.
// Pure data plus one writer; the writer runs on the caller's thread.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/provider.h"

namespace qv::sampledb {

struct CatalogueRow {
    std::string id;         // 編號 (10nnnn)
    std::string code;       // QvMenuId
    std::string name;       // display name (plain; written enciphered)
    std::string view;       // CSViewName (plain; written enciphered)
    std::string code_kind;  // 代號種類: "S" or "Z"
    std::string period;     // 週期編號: D, M, Q, Y or empty
    bool one_per_period = false;
    bool visible = true;       // 是否顯示
    std::string origin = "S";  // 系統或匯入表
    std::string sample_table;  // 樣本表
    std::string sample_kind;   // 是樣本表代碼
    std::string code_source;   // 代號來源表名稱 (plain; written enciphered)
    std::string keys;          // 索引鍵欄位名稱
    std::string index_stock;   // 指標股
    std::string daily_close;   // 該類日收盤QvMenuID
    std::string daily_other;   // 該類日收盤其他欄位名 (plain; written enciphered)
};

struct HeaderRow {
    std::string id;           // 條件編號
    std::string name;         // 條件名稱
    std::string scope;        // 權限
    std::string user;         // 使用者名稱
    std::string shown = "1";  // 條件自訂是否顯示
    std::string field_group;  // 欄位組別
    std::string single_item;  // 單項目欄位
};

// Every catalogue row, in menu order (選單排序 = position).
const std::vector<CatalogueRow>& CatalogueRows();
// The sysclece rows that belong to catalogue rows (custom tables, rights and column groups).
const std::vector<HeaderRow>& CatalogueHeaderRows();

// The id of the catalogue row of `code` (first row with that code), or the empty text.
std::string CatalogueId(const std::string& code);

// Inserts both lists through `provider`, enciphering with this thread's cipher.
void WriteCatalogue(ado::Provider& provider);

}  // namespace qv::sampledb
