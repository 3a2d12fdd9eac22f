// Stock list and stock names. Caller's thread; the list is read through the query runner.
#include "catalogue/stock_list.h"

#include <algorithm>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/record_reader.h"
#include "catalogue/text_compare.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/waits.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

constexpr int kStockListError = 119;
constexpr int kNoRowsError = 1000;  // raised inside the load only to carry VB's generic description

bool IsListedClass(const std::string& market_class) {
    return SameText(market_class, "1") || SameText(market_class, "2") || SameText(market_class, "Y1");
}

bool EnglishNames() {
    return StockLists().StockNameLanguage == "英文";
}

std::string LoadStockListFrom(const std::string& view) {
    ado::RecordsetPtr rs;
    try {
        rs = foundation::FunRs_ExecuteKept(
            vb::Trim("select 股票代號 ,股票名稱,上市上櫃,英文名稱 FROM " + view + " order by  股票代號 "),
            "錯誤'78'：");
        if (!foundation::QueryRunner().QueryOk || !rs || rs->State() != ado::adStateOpen || rs->Eof())
            vb::Raise(kNoRowsError);
        const std::vector<std::vector<vb::Variant>> rows = rs->GetRows();
        std::vector<StockListEntry>& list = StockLists().StockList;
        const std::size_t count = rows[0].size();
        list.assign(count, StockListEntry{});
        std::vector<std::string> listed;
        for (std::size_t r = 0; r < count; ++r) {
            if (r > 0 && r % 100 == 0) foundation::GFun_SleepEvents(1);
            StockListEntry& entry = list[r];
            entry.股票代號 = TextValue(rows[0][r]);
            entry.股票名稱 = TextValue(rows[1][r]);
            entry.上市上櫃 = TextValue(rows[2][r]);
            entry.英文名稱 = TextValue(rows[3][r]);
            if (IsListedClass(entry.上市上櫃)) listed.push_back("'" + entry.股票代號 + "'");
        }
        foundation::Sub_CloseRecordset(rs);
        return vb::Trim(vb::Join(listed, ","));
    } catch (const vb::Error& e) {
        foundation::Sub_CloseRecordset(rs);
        throw vb::Error(kStockListError, "錯誤 999 :" + e.description);
    } catch (const std::exception& e) {
        foundation::Sub_CloseRecordset(rs);
        throw vb::Error(kStockListError, std::string("錯誤 999 :") + e.what());
    }
}

}  // namespace

StockListState& StockLists() {
    return ThreadState<StockListState>();
}

std::string GSub_LoadStockList() {
    return LoadStockListFrom(StockLists().StockListLoaded ? Views().View_A058 : Views().View_B001);
}

void Sub_EnsureStockListLoaded() {
    StockListState& state = StockLists();
    if (state.StockListLoaded) return;
    // The name lookup wants every code, so the load reads the all-codes view; the list counts as loaded
    // only once that load succeeded.
    const std::string listed = LoadStockListFrom(Views().View_A058);
    state.StockListLoaded = true;
    SampleMembers().AllStocksCodes = listed;
    SampleMembers().AllStocksSelection = listed;
}

std::string FunStr_StockNameByCode(const std::string& code, std::int32_t& cursor) {
    Sub_EnsureStockListLoaded();
    const StockListState& state = StockLists();
    const std::string key = vb::UCase(code);
    const std::vector<StockListEntry>& list = state.StockList;
    const auto size = static_cast<std::int32_t>(list.size());
    std::string name;
    for (std::int32_t j = std::max<std::int32_t>(cursor, 0); j < size; ++j) {
        if (!SameText(list[static_cast<std::size_t>(j)].股票代號, key)) continue;
        name = FunStr_PreferEnglishName(list[static_cast<std::size_t>(j)].股票名稱,
                                        list[static_cast<std::size_t>(j)].英文名稱);
        cursor = j + 1;
        break;
    }
    if (!name.empty()) return name;
    for (std::int32_t j = std::min(cursor, size) - 1; j >= 0; --j) {
        if (!SameText(list[static_cast<std::size_t>(j)].股票代號, key)) continue;
        return FunStr_PreferEnglishName(list[static_cast<std::size_t>(j)].股票名稱,
                                        list[static_cast<std::size_t>(j)].英文名稱);
    }
    return name;
}

std::string FunStr_PreferEnglishName(const std::string& chinese, const std::string& english) {
    return EnglishNames() && !english.empty() ? english : chinese;
}

std::string FunStr_NameColumn(const std::string& column) {
    return EnglishNames() ? "英文名稱" : column;
}

std::string FunStr_StockName(const std::string& code, const std::string& sample, std::int32_t& cursor) {
    const std::string key = sample.empty() ? "A058" : sample;
    const std::string view = FunStr_TableDefViewName(key);
    Sub_BuildSamples2(view);
    if (SameText(key, "B001")) return FunStr_StockNameByCode(code, cursor);
    const auto& dictionaries = SampleMembers().StockInfoDictionary;
    const auto found = dictionaries.find(view);
    return FunStr_DictionaryItem(found == dictionaries.end() ? nullptr : &found->second, code);
}

std::string FunStr_DictionaryItem(const MemberDictionary* dictionary, const std::string& code) {
    if (!dictionary) return {};
    const auto found = dictionary->find(code);
    return found == dictionary->end() ? std::string() : found->second.名稱;
}

}  // namespace qv::catalogue
