/*
 * Chooses which day-record fields the record sheet shows and which of its columns are text. Short
 * entry lists are parsed into pairs of heading and field, and the sets with the return columns get
 * them appended from one shared list. Each set goes out with a comma list of 0-based positions, so
 * the two must be changed together: a column inserted or moved shifts every position after it.
 */
#include "backtest/excel/record_sheet_columns.h"

#include <initializer_list>

namespace qv::backtest {

namespace {

// Each entry is a heading, or "heading=field" where the sheet shows a field under another heading.
std::vector<RecordSheetColumn> Columns(std::initializer_list<const char*> entries) {
    std::vector<RecordSheetColumn> columns;
    for (const std::string entry : entries) {
        // The first equals sign splits the entry: "實際買進=買進" gives the heading 實際買進 and the field
        // 買進, while "日期" has none and serves as both. A heading can therefore hold no equals sign
        // itself.
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            columns.push_back({entry, entry});
        } else {
            columns.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
        }
    }
    return columns;
}

std::vector<RecordSheetColumn> Joined(std::vector<RecordSheetColumn> head, const std::vector<RecordSheetColumn>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Cuts from the end, so the positions of the remaining columns still hold. The count must not
// exceed the number of columns, because the unsigned subtraction would wrap round to a huge size.
std::vector<RecordSheetColumn> WithoutLast(std::vector<RecordSheetColumn> columns, std::size_t count) {
    columns.resize(columns.size() - count);
    return columns;
}

// The return columns that close every set of the return back-test.
const std::vector<RecordSheetColumn>& ReturnTail() {
    // Built on the first call and kept until the program ends, which is why a reference to it can
    // be handed out.
    static const auto tail =
        Columns({"週轉率(%)", "交易成本(%)", "投資組合單日漲跌幅(%)", "大盤單日漲跌幅(%)", "投資組合累計報酬率(%)",
                 "大盤累計報酬率(%)", "相對過去最大值報酬率(%)=相對過去最大值報酬率", "近20日報酬率(%)=近20日報酬率",
                 "近200日報酬率(%)=近200日報酬率"});
    return tail;
}

// Fifteen columns of its own and the nine closing ones make 24. The counts stand at 10 and 11 and
// the held list 作多持股 at 12, hence the jump from 9 to 12 in its text list.
std::vector<RecordSheetColumn> LongOnly() {
    return Joined(Columns({"日期", "作多事件記錄", "符合買進", "符合賣出", "符合停利", "符合停損", "符合作多持滿天數",
                           "目前已下市", "實際買進=買進", "實際賣出=賣出", "買進檔數", "賣出檔數", "作多持股",
                           "作多持股檔數", "作多持股比例(%)"}),
                  ReturnTail());
}

std::vector<RecordSheetColumn> ShortOnly() {
    return Joined(Columns({"日期", "作空事件記錄", "符合券空", "符合回補", "符合停利", "符合停損", "符合作空持滿天數",
                           "目前已下市", "實際券空=券空", "實際回補=回補", "券空檔數", "回補檔數", "作空持股",
                           "作空持股檔數", "作空持股比例(%)"}),
                  ReturnTail());
}

std::vector<RecordSheetColumn> BothSeparate() {
    return Joined(Columns({"日期",           "作多事件記錄",  "作空事件記錄",     "符合買進",         "符合賣出",
                           "符合停利",       "符合停損",      "符合作多持滿天數", "符合作空持滿天數", "目前已下市",
                           "實際買進=買進",  "實際賣出=賣出", "買進檔數",         "賣出檔數",         "符合券空",
                           "符合回補",       "實際券空=券空", "實際回補=回補",    "券空檔數",         "回補檔數",
                           "作多持股",       "作空持股",      "作多持股檔數",     "作空持股檔數",     "作多持股比例(%)",
                           "作空持股比例(%)"}),
                  ReturnTail());
}

// One event column serves both sides here: it is headed 多空事件記錄 but filled from the field 作多事件記錄.
std::vector<RecordSheetColumn> BothShared() {
    return Joined(Columns({"日期",
                           "多空事件記錄=作多事件記錄",
                           "符合買進",
                           "符合賣出",
                           "符合停利",
                           "符合停損",
                           "符合作多持滿天數",
                           "符合作空持滿天數",
                           "目前已下市",
                           "實際買進=買進",
                           "實際賣出=賣出",
                           "買進檔數",
                           "賣出檔數",
                           "實際券空=券空",
                           "實際回補=回補",
                           "券空檔數",
                           "回補檔數",
                           "作多持股",
                           "作空持股",
                           "作多持股檔數",
                           "作空持股檔數",
                           "作多持股比例(%)",
                           "作空持股比例(%)"}),
                  ReturnTail());
}

// Positions 12, 13, 18 and 19 are left out because they hold counts of stocks; 20 and 21 are the
// two lists of held stocks, and from 22 on the columns are figures.
constexpr const char* kBothSeparateText = "0,1,2,3,4,5,6,7,8,9,10,11,14,15,16,17,20,21";
// The shared set is three columns shorter, so its counts fall at 11, 12, 15 and 16 and its held
// lists at 17 and 18.
constexpr const char* kBothSharedText = "0,1,2,3,4,5,6,7,8,9,10,13,14,17,18";

}  // namespace

// The mode is settled first, then the side. The shared two-sided set is the fallback in both
// modes: a side that matches none of the three names gets it even when `separate_strategies` is
// true.
RecordSheetLayout RecordSheetLayoutFor(const std::string& mode_letter, const std::string& side,
                                       bool separate_strategies) {
    const bool both = side == "多空雙向";
    if (mode_letter == "B") {
        if (side == "作多") return {LongOnly(), "0,1,2,3,4,5,6,7,8,9,12"};
        if (side == "作空") return {ShortOnly(), "0,1,2,3,4,5,6,7,8,9,12"};
        if (both && separate_strategies) return {BothSeparate(), kBothSeparateText};
        return {BothShared(), kBothSharedText};
    }
    if (side == "作多") {
        // 期末持有總值 must stay last at position 29, since the summary sheet looks for that heading at
        // exactly this column before it reads the start and end values.
        return {Columns({"日期",
                         "作多事件記錄",
                         "符合買進",
                         "符合賣出",
                         "符合停利",
                         "符合停損",
                         "符合作多持滿天數",
                         "目前已下市",
                         "實際買進=買進",
                         "實際賣出=賣出",
                         "買進檔數",
                         "賣出檔數",
                         "實際買進檔張數=買進檔張數",
                         "實際賣出檔張數=賣出檔張數",
                         "調節買進檔張數",
                         "調節賣出檔張數",
                         "買進金額",
                         "賣出金額",
                         "作多持股",
                         "作多持股檔數",
                         "作多持股檔張數",
                         "作多持股比例(%)",
                         "週轉率(%)",
                         "交易成本(元)=交易成本(%)",
                         "投資組合單日漲跌幅(%)",
                         "大盤單日漲跌幅(%)",
                         "投資組合累計報酬率(%)",
                         "大盤累計報酬率(%)",
                         "期末持有現金",
                         "期末持有總值"}),
                "0,1,2,3,4,5,6,7,8,9,18"};
    }
    if (side == "作空") {
        return {Columns({"日期",
                         "作空事件記錄",
                         "符合券空",
                         "符合回補",
                         "符合停利",
                         "符合停損",
                         "符合作空持滿天數",
                         "目前已下市",
                         "實際券空=券空",
                         "實際回補=回補",
                         "券空檔數",
                         "回補檔數",
                         "實際券空檔張數=券空檔張數",
                         "實際回補檔張數=回補檔張數",
                         "調節券空檔張數",
                         "調節回補檔張數",
                         "券空金額",
                         "回補金額",
                         "作空持股",
                         "作空持股檔數",
                         "作空持股檔張數",
                         "作空持股比例(%)",
                         "週轉率(%)",
                         "交易成本(%)",
                         "投資組合單日漲跌幅(%)",
                         "大盤單日漲跌幅(%)",
                         "投資組合累計報酬率(%)",
                         "大盤累計報酬率(%)",
                         "空單市值",
                         "未實現損益",
                         "期末持有現金",
                         "期末持有總值"}),
                "0,1,2,3,4,5,6,7,8,9,18"};
    }
    // Money mode on both sides shows the return back-test's columns without the last three.
    if (both && separate_strategies) return {WithoutLast(BothSeparate(), 3), kBothSeparateText};
    // Three fewer leaves 29 of the 32 shared columns, without the return against the past maximum
    // and the 20-day and 200-day returns. The highest text position is 18, so the list still fits.
    return {WithoutLast(BothShared(), 3), kBothSharedText};
}

}  // namespace qv::backtest
