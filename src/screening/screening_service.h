// The screening service: which stocks meet a saved screening condition on a date. It reads the content
// rows of the condition, evaluates them one after another (each row narrowing the running list
// ScreenCodeList, each row's builder kept to CandidateCodeList), takes the complement of a condition
// marked "NOT", joins the result with the caller's previous list and leaves it in ScreenCodeList. The
// statements of each face come from the face builders (face_builders.h). A query or builder that fails
// raises ScreeningFailure (screening_failure.h). Caller's thread; queries go through the query runner's
// shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// The arguments of one screening call. The service writes only Str_條件編號 (without its "NOT").
struct ScreeningRequest {
    std::string Str_條件編號;           // the condition id; "NOT" in it (any case) asks for the complement
    std::string Str_哪一面;             // the face of the condition
    std::string Str_RunningList;        // the caller's previous list, joined by Str_JoinWord
    std::string Str_JoinWord;           // "而且" (AND), "或者" (OR) or empty (no join)
    std::string Str_Date;               // the screening date, eight digits
    std::string Str_GroupSampleCode;    // the group sample screened; MA01-MA04, MA06, MA07 only build a ranking
    std::string Str_SampleView;         // the view the codes of a single event come from
    std::string Str_PeriodContext;      // the request's period letter ("D" for the saved-filter commands)
    std::string Str_CategorySource;     // third builder text
    std::string Str_BuilderArg4;        // fourth builder text
    std::string Str_CallerProgram;      // "QvTrans" from the command translator
    std::int16_t Int_ConvertCodes = 0;  // -1: screen through the codes quoted on the date
    std::int16_t Int_UseScreenListForEvent = 0;  // -1: a single event takes its codes from ScreenCodeList
};

// Where a screening reads its codes, fixed by the sample table of the first content row.
struct SampleSource {
    std::string CodeColumn;
    std::string CodeTable;
    std::string JoinSource;
    std::string RankBaseTable;
};

// The code column, table and source of `sample_table` (empty: the current group selection's table and
// the code-conversion source of `date` when `convert` is -1).
SampleSource FunRec_SampleSource(const std::string& sample_table, std::int16_t convert, const std::string& date);

// The list the builder of a row keeps to (CandidateCodeList): the running list for a single event (face
// "8"); nothing while the running list is the whole group sample; the running list from the second row on;
// for the first row the group selection, or nothing when it is the whole group sample.
std::string FunStr_RowCandidateList(const std::string& face, const std::string& screen_list, bool first_row);

// Screens the condition of `request`; returns the final ScreenCodeList: a code list, empty when no code
// meets, or "符合" for a complemented single event that did not occur.
std::string FunStr_篩選股票(ScreeningRequest& request);

}  // namespace qv::screening
