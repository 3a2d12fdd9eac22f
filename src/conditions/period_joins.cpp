// The period joins of a main-table view: the head of the field's period, the direct form or the
// period-end form, and the ON condition of each pair of periods.
#include "conditions/period_joins.h"

#include <string_view>

#include "foundation/sql_text.h"

namespace qv::conditions {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

bool IsPeriodLetter(std::string_view letter) {
    return letter == "D" || letter == "M" || letter == "Q" || letter == "Y";
}

std::string PeriodColumn(std::string_view letter) {
    if (letter == "D") return "日期";
    if (letter == "M") return "年月";
    if (letter == "Q") return "年季";
    return "年度";
}

// The literals of a period-end join: the inner query keeps the latest period of each group.
struct PeriodEndWords {
    const char* inner_head;
    const char* filtered_grouping;
    const char* unfiltered_grouping;
    const char* link;
    const char* filtered_close;
    const char* unfiltered_close;
};

const PeriodEndWords* PeriodEndWordsOf(std::string_view x, std::string_view z) {
    static constexpr PeriodEndWords kDayToMonth{"] FROM (SELECT MAX(日期) AS 最大的日期 From ",
                                                "') GROUP BY LEFT(日期, 6)) AS 每月最大日期表 LEFT OUTER JOIN  ",
                                                " GROUP BY LEFT(日期, 6)) AS 每月最大日期表 LEFT OUTER JOIN  ",
                                                "  ON 每月最大日期表.最大的日期 = ",
                                                ".日期 WHERE (",
                                                ".日期 ) AS ["};
    static constexpr PeriodEndWords kDayToYear{"] FROM (SELECT MAX(日期) AS 最大的日期 From ",
                                               "') GROUP BY LEFT(日期, 4)) AS 每月最大日期表 LEFT OUTER JOIN  ",
                                               " GROUP BY LEFT(日期, 4)) AS 每月最大日期表 LEFT OUTER JOIN  ",
                                               "  ON 每月最大日期表.最大的日期 = ",
                                               ".日期 WHERE (",
                                               ".日期 ) AS ["};
    static constexpr PeriodEndWords kMonthToYear{"] FROM (SELECT MAX(年月) AS 最大的年月 From ",
                                                 "') GROUP BY LEFT(年月, 4)) AS 每月最大年月表 LEFT OUTER JOIN  ",
                                                 " GROUP BY LEFT(年月, 4)) AS 每月最大年月表 LEFT OUTER JOIN  ",
                                                 "  ON 每月最大年月表.最大的年月 = ",
                                                 ".年月 WHERE (",
                                                 ".年月 ) AS ["};
    static constexpr PeriodEndWords kQuarterToYear{"] FROM (SELECT MAX(年季) AS 最大的年季 From ",
                                                   "') GROUP BY LEFT(年季, 4)) AS 每月最大年季表 LEFT OUTER JOIN  ",
                                                   " GROUP BY LEFT(年季, 4)) AS 每月最大年季表 LEFT OUTER JOIN  ",
                                                   "  ON 每月最大年季表.最大的年季 = ",
                                                   ".年季 WHERE (",
                                                   ".年季 ) AS ["};
    if (x == "D" && (z == "M" || z == "Q")) return &kDayToMonth;
    if (x == "D" && z == "Y") return &kDayToYear;
    if (x == "M" && z == "Y") return &kMonthToYear;
    if (x == "Q" && z == "Y") return &kQuarterToYear;
    return nullptr;
}

// V.C = 'K' of the filtered forms, without the opening parenthesis.
std::string CodeTest(const PeriodJoinField& f) {
    return f.view + "." + f.code_column + " = '" + SqlTextValue(f.code);
}

}  // namespace

std::string FunStr_PeriodJoinOn(const std::string& x, const std::string& z, int alias) {
    const std::string n = std::to_string(alias);
    if (x == "D" && z == "D") return "] ON 主表選出的資料表.日期 = [" + n + "].日期";
    if (x == "D" && z == "M") return "] ON 主表選出的資料表.年月 = LEFT([" + n + "].日期, 6)";
    if (x == "D" && z == "Q")
        return "] ON LEFT(主表選出的資料表.年季, 4) = LEFT([" + n +
               "].日期, 4) AND RIGHT(RTRIM(主表選出的資料表.年季), 2) * 3 = SUBSTRING([" + n + "].日期, 5, 2) ";
    if (x == "D" && z == "Y") return "] ON 主表選出的資料表.年度 = LEFT([" + n + "].日期, 4)";
    if (x == "M" && z == "D") return "] ON left(主表選出的資料表.日期,6) = [" + n + "].年月";
    if (x == "M" && z == "M") return "] ON 主表選出的資料表.年月 = [" + n + "].年月";
    if (x == "M" && z == "Q")
        return "] ON LEFT(主表選出的資料表.年季, 4)= LEFT([" + n +
               "].年月, 4) AND RIGHT(RTRIM(主表選出的資料表.年季), 2) * 3 = RIGHT(RTRIM([" + n + "].年月), 2)  ";
    if (x == "M" && z == "Y") return "] ON 主表選出的資料表.年度 = LEFT([" + n + "].年月, 4)";
    if (x == "Q" && z == "D")
        return "] ON LEFT(主表選出的資料表.日期, 4) = LEFT([" + n +
               "].年季, 4) AND (SELECT 季別 From sysQ2M WHERE 月份 = SUBSTRING(主表選出的資料表.日期, 5, 2))= "
               "RIGHT(RTRIM([" +
               n + "].年季), 2) ";
    if (x == "Q" && z == "M")
        return "] ON right(rtrim(主表選出的資料表.年月),2) =right(rtrim([" + n +
               "].年季),2)* 3 AND LEFT(主表選出的資料表.年月, 4) = LEFT([" + n + "].年季, 4)  ";
    if (x == "Q" && z == "Q") return "] ON 主表選出的資料表.年季 = [" + n + "].年季";
    if (x == "Q" && z == "Y") return "] ON 主表選出的資料表.年度 = LEFT([" + n + "].年季, 4)";
    if (x == "Y" && z == "D") return "] ON left(主表選出的資料表.日期,4) = [" + n + "].年度";
    if (x == "Y" && z == "M") return "] ON left(主表選出的資料表.年月,4) = [" + n + "].年度";
    if (x == "Y" && z == "Q") return "] ON left(主表選出的資料表.年季,4) = [" + n + "].年度";
    if (x == "Y" && z == "Y") return "] ON 主表選出的資料表.年度 = [" + n + "].年度";
    return {};
}

std::string FunStr_PeriodJoinSql(const PeriodJoinField& f) {
    const std::string& x = f.field_period;
    const std::string& z = f.main_period;
    const bool filtered = f.mode == "1";
    if (!IsPeriodLetter(x) || !IsPeriodLetter(z) || !(filtered || f.mode == "2" || f.mode == "3")) return {};
    const std::string head = " LEFT OUTER JOIN (SELECT " + PeriodColumn(x) + ",[" + SqlBracketName(f.column);
    const std::string n = std::to_string(f.alias);
    const std::string on = FunStr_PeriodJoinOn(x, z, f.alias);
    if (const PeriodEndWords* words = PeriodEndWordsOf(x, z)) {
        if (filtered)
            return head + words->inner_head + f.view + " WHERE (" + CodeTest(f) + words->filtered_grouping + f.source +
                   " " + f.view + words->link + f.view + words->filtered_close + CodeTest(f) + "')) AS [" + n + on;
        return head + words->inner_head + f.view + words->unfiltered_grouping + f.view + words->link + f.view +
               words->unfiltered_close + n + on;
    }
    const bool day_main = z == "D";
    const std::string from = day_main && (x == "D" || x == "M") ? "] FROM   " : "] FROM ";
    if (filtered) {
        const std::string close = x == "Y" && day_main ? "') ) AS [" : "')) AS [";
        return head + from + f.source + " " + f.view + " WHERE (" + CodeTest(f) + close + n + on;
    }
    const std::string close = x == "D" && day_main ? ") AS [" : x == "Y" && day_main ? "  ) AS [" : " ) AS [";
    return head + from + f.view + close + n + on;
}

}  // namespace qv::conditions
