#include "service/client_options.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/cipher.h"
#include "foundation/connection_settings.h"
#include "foundation/settings_stores.h"
#include "platform/settings/vb_settings.h"
#include "platform/system/thread_state.h"
#include "platform/vb/ascii.h"
#include "platform/vb/conversions.h"

namespace qv::service {
namespace {

enum class Kind { Integer, Long, Single, Boolean, Text };

struct OptionSpec {
    const char* key;
    Kind kind;
    const char* default_text;  // converted like a stored text
};

// The options the component reads but does not consult. Colours given as system colours are the high bit
// with the colour index (-2147483648 + index).
constexpr OptionSpec kOtherOptions[] = {
    {"是否設入選股樣本", Kind::Integer, "0"},
    {"日收盤報表檢視資料包含類股", Kind::Integer, "0"},
    {"日收盤報表檢視資料包含權證", Kind::Integer, "0"},
    {"其他籌碼面報表檢視資料包含類股", Kind::Integer, "0"},
    {"其他基本面報表檢視資料包含類股", Kind::Integer, "0"},
    {"其他籌碼面報表檢視資料包含權證", Kind::Integer, "0"},
    {"其他基本面報表檢視資料包含權證", Kind::Integer, "0"},
    {"顯示區間報酬率欄位", Kind::Integer, "0"},
    {"單擊報表開新視窗", Kind::Integer, "0"},
    {"自訂條件顯示修改日期", Kind::Integer, "0"},
    {"匯出條件不詢問", Kind::Integer, "0"},
    {"預覽顯示報表", Kind::Integer, "0"},
    {"是否Check市場分析檢查資料完整性", Kind::Integer, "0"},
    {"概念比重分數是否只由所屬分類內比較", Kind::Integer, "0"},
    {"使用個人化的功能表", Kind::Integer, "0"},
    {"不需輸入管理者密碼", Kind::Integer, "0"},
    {"不顯示工具列", Kind::Integer, "0"},
    {"不顯示狀態列", Kind::Integer, "0"},
    {"不訊息提示", Kind::Integer, "0"},
    {"更新過程需更新公式", Kind::Integer, "0"},
    {"排行清除舊內容", Kind::Integer, "0"},
    {"逐欄讀出", Kind::Integer, "0"},
    {"個股總覽時日期欄位由上至下採遞增", Kind::Integer, "0"},
    {"是否設定Drevona啟動時顯示空白報表", Kind::Integer, "1"},
    {"預設券商進出統計天數", Kind::Integer, "1"},
    {"是否列出各概念評分", Kind::Integer, "1"},
    {"是否顯示概念欄位", Kind::Integer, "1"},
    {"是否啟用主表格隔行相間色", Kind::Integer, "1"},
    {"區間套用還權後日收盤", Kind::Integer, "1"},
    {"係數分析套用還權後日收盤", Kind::Integer, "1"},
    {"更新自訂報表前需先更新公式", Kind::Integer, "1"},
    {"是否Check暫停Excel自動計算", Kind::Integer, "1"},
    {"更新完後恢復成哪一種計算方式", Kind::Integer, "1"},
    {"是否Check更新個股名稱", Kind::Integer, "1"},
    {"是否Check改用Excel格式", Kind::Integer, "1"},
    {"總覽清除舊內容2", Kind::Integer, "1"},
    {"個股總覽時指定的日期只列出有資料的日期", Kind::Integer, "1"},
    {"主力大量買賣排行", Kind::Integer, "5"},
    {"多空關卡分析表預設日期範圍天數", Kind::Integer, "10"},
    {"主力大單買賣定義", Kind::Integer, "15"},
    {"區間選股預設天數", Kind::Integer, "20"},
    {"一般報表個股總覽預設顯示筆數", Kind::Integer, "30"},
    {"分類漲幅的個股總覽沒設期間的預設筆數", Kind::Integer, "30"},
    {"GInt_FieldSize_主表格", Kind::Integer, "65"},
    {"主表格固定列文字顏色", Kind::Long, "-2147483630"},
    {"主表格固定列底色", Kind::Long, "-2147483633"},
    {"主表格內容文字顏色", Kind::Long, "-2147483640"},
    {"單行文字顏色", Kind::Long, "-2147483640"},
    {"雙行文字顏色", Kind::Long, "-2147483640"},
    {"主表格內容文字底色", Kind::Long, "-2147483643"},
    {"單行底色", Kind::Long, "-2147483643"},
    {"主表格內容標記底色", Kind::Long, "16744576"},
    {"雙行底色", Kind::Long, "15724527"},
    {"欄位特效處理數值", Kind::Long, "16711680"},
    {"FontSize_左方樹狀功能表字型", Kind::Single, "12"},
    {"FontSize_主表格內容", Kind::Single, "12"},
    {"FontSize_主表格抬頭標題", Kind::Single, "12"},
    {"左右移線的位置", Kind::Single, "4000"},
    {"FontBold_左方樹狀功能表字型", Kind::Boolean, "False"},
    {"FontItalic_左方樹狀功能表字型", Kind::Boolean, "False"},
    {"FontBold_主表格內容", Kind::Boolean, "False"},
    {"FontItalic_主表格內容", Kind::Boolean, "False"},
    {"FontBold_主表格抬頭標題", Kind::Boolean, "False"},
    {"FontItalic_主表格抬頭標題", Kind::Boolean, "False"},
    {"是否轉置_flexDemo", Kind::Boolean, "False"},
    {"設定Drevona啟動時預設檢視方式", Kind::Text, "2"},
    {"同產業個股比較搜尋順序", Kind::Text, "使用者->管理者->系統的"},
    {"Combo無資料時顯示報表符號", Kind::Text, "- -"},
    {"Check指定進階選股時預設報表", Kind::Text, "ME00"},
    {"概念強弱分析取樣數", Kind::Text, "TOP 5 Percent"},
    {"FontName_左方樹狀功能表字型", Kind::Text, "新細明體"},
    {"FontName_主表格內容", Kind::Text, "新細明體"},
    {"FontName_主表格抬頭標題", Kind::Text, "新細明體"},
    {"相間方式", Kind::Text, "左右"},
    {"網際網路程式", Kind::Text, "1"},
    {"對外連線使用的連接埠", Kind::Text, "80"},
    {"欄位特效處理方式", Kind::Text, "COLOR"},
    {"多股排行設定文字類別", Kind::Text, "文字"},
    {"通用類別方式", Kind::Text, "G/通用格式"},
    {"Combo無資料時顯示報表符號_Excel", Kind::Text, ""},
    {"Check指定市場分析預設報表", Kind::Text, ""},
    {"Check指定快顯功能預設自訂報表", Kind::Text, ""},
    {"市場分析計算規則", Kind::Text, ""},
    {"個股總覽設定文字類別", Kind::Text, ""},
    {"個股查詢選定查詢項目", Kind::Text, ""},
    {"個股查詢選定查詢項目內容", Kind::Text, ""},
    {"條件顯示排序準則", Kind::Text, ""},
};
static_assert(std::size(kOtherOptions) == 87);

// The general-format option that an empty stored text also sets to its default.
constexpr std::string_view kGeneralFormatKey = "通用類別方式";

// The section's settings as the store gives them, names and texts in the store's order.
using SectionSettings = std::vector<std::pair<std::string, std::string>>;

// The section's stored texts, read from the settings store once: what GetSetting would answer for each
// key (names ignore letter case; the first entry of a name is the one read).
class StoredOptions {
public:
    StoredOptions() = default;
    explicit StoredOptions(const SectionSettings& settings) {
        for (const auto& [name, value] : settings) texts_.emplace(vb::ascii::Lower(name), value);
    }
    std::string Text(std::string_view key, std::string_view default_text) const {
        const auto found = texts_.find(vb::ascii::Lower(key));
        return found == texts_.end() ? std::string(default_text) : found->second;
    }
    std::int16_t Integer(std::string_view key, std::string_view default_text) const {
        const std::string text = Text(key, default_text);
        // Nearly every option holds a few plain digits, whose number CInt gives without a Variant's conversion.
        if (!text.empty() && text.size() <= 4 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::int16_t number = 0;
            for (char c : text) number = static_cast<std::int16_t>(number * 10 + (c - '0'));
            return number;
        }
        return vb::CInt(vb::Variant(text));
    }

private:
    std::unordered_map<std::string, std::string> texts_;  // by name in lower case
};

// The section's settings this thread read last and the options a whole reading of them gave: the settings
// are the same on nearly every call, and reading the options converts every one of them again.
struct LastReading {
    bool read = false;  // `options` holds what a reading of `settings` gave
    SectionSettings settings;
    StoredOptions stored;  // of `settings`
    // The options read from `settings`, OtherOptions apart; the server-wide rows and what depends on them are
    // read every time.
    ClientOptionsState options;
    SharedOptionList other_options;
};

vb::Variant Read(const StoredOptions& stored, const OptionSpec& spec) {
    const vb::Variant text(stored.Text(spec.key, spec.default_text));
    switch (spec.kind) {
        case Kind::Integer: return vb::CInt(text);
        case Kind::Long: return vb::CLng(text);
        case Kind::Single: return vb::CSng(text);
        case Kind::Boolean: return vb::CBool(text);
        case Kind::Text: break;
    }
    if (spec.key == kGeneralFormatKey && vb::CStr(text).empty()) return vb::Variant(std::string(spec.default_text));
    return text;
}

// Reads the named options of the section from `stored` into `o`, in their order.
void ReadNamedOptions(const StoredOptions& stored, ClientOptionsState& o) {
    o.StockNameLanguage = stored.Text("Combo股票名稱顯示語系", "繁體中文");
    o.UseCache = stored.Integer("使用快取功能", "0");
    o.AdvancedFilterPeriodRule = stored.Text("進階篩選取樣所採用的期別定義", "最新一期");
    o.IndexAutoRecalcDailyIndex = stored.Integer("日指數彙編表自動重算", "0");
    o.IndexAutoRecalcMonthlyRevenue = stored.Integer("產業月營收與預估盈餘報表自動重算", "0");
    o.IndexAutoRecalcQuarterlyReport = stored.Integer("產業季財報自動重算", "0");
    o.IndexAutoRecalcDailyChips = stored.Integer("產業日籌碼進出統計自動重算", "0");
    o.DateWithSlashes = stored.Integer("報表的日期格式有加斜線分隔", "1");
    o.MarketAnalysisSide = stored.Text("市場分析計算規則哪一面", "");
    o.EvaluationId = stored.Text("個股評鑑編號", "");
    o.EvaluationSide = stored.Text("個股評鑑多空", "");
    o.DefaultBacktestDays = stored.Integer("歷史報酬分析精靈預設計算天數", "60");
    o.MultiPeriodDecimals = stored.Integer("預設多期數值小數位數", "2");
    o.SaveDecisionRecords = stored.Integer("儲存決策紀錄", "1");
    o.ExcelExportMode = stored.Text("轉存至Excel方式", "2");
    o.AdvancedQueryAscending = stored.Integer("進階查詢是否遞增排序", "1");
    o.CustomReportDatesAscending = stored.Integer("自訂報表個股總覽時日期欄位由上至下採遞增", "0");
    o.SingleCompareDatesAscending = stored.Integer("是否單項比較日期欄位由左至右採遞增", "0");
}

}  // namespace

vb::Variant ClientOptionsState::Other(std::string_view key) const {
    for (const auto& [name, value] : OtherOptions) {
        if (name == key) return value;
    }
    return {};
}

ClientOptionsState& ClientOptions() {
    return ThreadState<ClientOptionsState>();
}

void Sub_ReadClientOptions() {
    auto& o = ClientOptions();
    LastReading& last = ThreadState<LastReading>();
    SectionSettings settings = settings::GetAllSettings(foundation::kDrevonaApp, kClientOptionsSection);
    // With the settings of the last whole reading, the options are what that reading gave; otherwise each is
    // read and converted again, and a text that does not convert ends the reading where it stands.
    const bool same_settings = last.read && last.settings == settings;
    if (same_settings) {
        SharedOptionList other_options = std::move(o.OtherOptions);
        o = last.options;
        o.OtherOptions = std::move(other_options);
    } else {
        last = {false, std::move(settings), {}, {}, {}};
        last.stored = StoredOptions(last.settings);
        ReadNamedOptions(last.stored, o);
    }
    const StoredOptions& stored = last.stored;

    std::int16_t key_number = 0;
    o.QuoteNews =
        foundation::Crypt().Fun解密(foundation::GFunStr_GetSysData("QvQuote", "TYPE", "News", ""), key_number);
    if (o.QuoteNews.empty()) {
        o.DelayedDailyClose = 0;
        o.DelayedIndicators = 0;
    } else {
        o.DelayedDailyClose = stored.Integer(kDelayedDailyCloseKey, "0");
        o.DelayedIndicators = stored.Integer(kDelayedIndicatorsKey, "0");
    }

    if (same_settings) {
        o.OtherOptions = last.other_options;
    } else {
        o.OtherOptions.clear();
        for (const auto& spec : kOtherOptions) o.OtherOptions.emplace_back(spec.key, Read(stored, spec));
        last.other_options = o.OtherOptions;
        last.options = o;
        last.options.OtherOptions.clear();
        last.read = true;
    }

    o.ServerTimeSetting = foundation::GFunStr_GetSysData("DrevonaServer", "TYPE", "TIME", "15");
    o.QuoteDo = vb::CInt(vb::Variant(foundation::GFunStr_GetSysData("QvQuote", "TYPE", "Do", "1")));
    o.QuoteTime = foundation::GFunStr_GetSysData("QvQuote", "TYPE", "TIME", "20");
}

}  // namespace qv::service
