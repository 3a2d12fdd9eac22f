// Categories, condition nodes and button layout of the chooser's picking side.
#include "wizard/condition_tree.h"

#include <span>
#include <vector>

#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_passwords.h"
#include "conditions/condition_visibility.h"
#include "foundation/query_runner.h"
#include "platform/vb/text.h"

namespace qv::wizard {
namespace {

struct Category {
    const char* aspect;
    const char* text;
};

constexpr Category kCombinedScreening[] = {{"0", "組合篩選"}};
constexpr Category kCombinedEvents[] = {{"J", "組合事件"}};
constexpr Category kSingleEvents[] = {{"8", "單一事件"}};
constexpr Category kSingleScreening[] = {
    {"T", "多面向篩選"},   {"1", "基本面篩選"},   {"3", "技術面篩選"},   {"2", "籌碼面篩選"},
    {"4", "消息面篩選"},   {"6", "概念排名篩選"}, {"5", "概念比重篩選"}, {"7", "區間排名篩選"},
    {"E", "區間增減篩選"}, {"I", "多空評鑑篩選"}, {"F", "自訂報表篩選"},
};
// The aspects a single-screening tree queries, in the statement's order.
constexpr const char* kSingleScreeningQueried[] = {"T", "1", "2", "3", "4", "5", "6", "7", "E", "F", "I"};
constexpr const char* kBullBearAspect = "I";

std::string Field(ado::Recordset& row, const char* name) {
    return vb::Trim(catalogue::TextValue(row.Fields(name).Value()));
}

}  // namespace

void Sub_ClearConditionPicker(ui::ListView& list, ui::ListBox& ids, ui::ListBox& aspects, ui::TextBox& rule_text,
                              bool& negate) {
    list.Clear();
    ids.Clear();
    aspects.Clear();
    rule_text.SetText("");
    negate = false;
}

void Sub_LayoutConditionPicker(std::int16_t mode, ui::OptionButton& rule_and_first, ui::OptionButton& rule_or_first,
                               ui::CommandButton& add_and, ui::CommandButton& add_or, ui::CommandButton& add_and_not,
                               ui::CommandButton& add_or_not, ui::CommandButton& remove, ui::TreeView& tree,
                               const std::string& sample, const std::string& caller_code, const std::string& kind) {
    if (mode != 0 && mode != 1) return;
    const bool single = mode == 1;
    rule_and_first.Enabled = single;
    rule_or_first.Enabled = single;
    add_and.SetCaption(single ? "AND>" : ">");
    add_and_not.SetCaption(single ? "AND NOT>" : "NOT>");
    add_or.Visible = single;
    add_or_not.Visible = single;
    const bool other_positions = caller_code == "0" || caller_code == "J";
    if (single) {
        add_and.Top = other_positions ? 1740 : 2340;
        remove.Top = other_positions ? 3420 : 4500;
    } else {
        add_and.Top = other_positions ? 2160 : 2880;
        remove.Top = other_positions ? 3000 : 3960;
    }
    Sub_FillConditionTree(mode, tree, sample, caller_code, kind);
}

void Sub_FillConditionTree(std::int16_t mode, ui::TreeView& tree, const std::string& sample,
                           const std::string& caller_code, const std::string& kind) {
    const bool events = kind == "事件";
    const std::string filter_sample = events ? std::string() : sample;
    tree.Clear();
    std::vector<Category> categories;
    std::vector<std::string> queried;
    bool expanded = true;
    if (mode == 0) {
        categories.push_back(events ? kCombinedEvents[0] : kCombinedScreening[0]);
    } else if (events) {
        categories.push_back(kSingleEvents[0]);
    } else {
        expanded = false;
        const bool without_bull_bear = caller_code == "D";
        for (const Category& category : kSingleScreening)
            if (!without_bull_bear || std::string(category.aspect) != kBullBearAspect) categories.push_back(category);
        for (const char* aspect : kSingleScreeningQueried)
            if (!without_bull_bear || std::string(aspect) != kBullBearAspect) queried.emplace_back(aspect);
    }
    if (queried.empty()) queried.emplace_back(categories.front().aspect);
    for (const Category& category : categories) {
        ui::TreeView::Node& node =
            tree.Add({}, ui::TreeView::kLast, std::string(category.aspect) + "選股", category.text, "CloseForder");
        node.expanded = expanded;
    }
    std::vector<std::string> quoted;
    for (const std::string& aspect : queried) quoted.push_back("'" + aspect + "'");
    Sub_AddConditionNodes(vb::Join(quoted, ","), tree, filter_sample);
    tree.SelectNode(tree.NodeAt(1).key);
}

void Sub_AddConditionNodes(const std::string& aspect_list, ui::TreeView& tree, const std::string& sample) {
    const std::string& v = catalogue::Views().View_A036;
    const std::string sql = " SELECT * FROM " + v + "  WITH (NOLOCK) INNER JOIN sysclece  WITH (NOLOCK) ON " + v +
                            ".條件編號 = sysclece.條件編號 WHERE (" + v + ".哪一面 in (" + aspect_list + ")) " +
                            conditions::FunStr_SampleTableFilter(sample) + " and ( " +
                            conditions::ScopeOwnerTest(" or  ") + ") ORDER BY 權限,條件名稱";
    auto rows = foundation::FunRs_Execute(sql, "錯誤'323'：");
    if (!foundation::QueryRunner().QueryOk || !rows || rows->State() != ado::adStateOpen) {
        foundation::Sub_CloseRecordset(rows);
        return;
    }
    for (; !rows->Eof(); rows->MoveNext()) {
        const std::string aspect = Field(*rows, "哪一面");
        const std::string scope = Field(*rows, "權限");
        const std::string key = kConditionNodePrefix + aspect + Field(*rows, "條件編號");
        ui::TreeView::Node& node =
            tree.Add(aspect + "選股", ui::TreeView::kChild, key, Field(*rows, "條件名稱"), scope);
        node.tag = conditions::GFunStr_ConditionPasswordTag(Field(*rows, "條件密碼"),
                                                            Field(*rows, "條件解密之電腦名稱"), scope);
    }
    foundation::Sub_CloseRecordset(rows);
}

std::vector<ConditionCategory> ConditionCategories() {
    std::vector<ConditionCategory> all;
    for (const auto& table : {std::span<const Category>(kCombinedScreening), std::span<const Category>(kCombinedEvents),
                              std::span<const Category>(kSingleScreening), std::span<const Category>(kSingleEvents)}) {
        for (const Category& category : table) all.push_back({category.aspect, category.text});
    }
    return all;
}

}  // namespace qv::wizard
