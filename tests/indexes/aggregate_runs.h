// What the refresh tests of the index aggregates share: a progress bar and label on a headless form,
// an index definition over test members, and the rows a test writes into the source tables.
// Header only; caller's thread.
#pragma once

#include <string>

#include "aggregate_database.h"
#include "indexes/index_compile_def.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace qv::indexes::testing {

class AggregateRun : public AggregateDatabase {
protected:
    // An index over `members` (a quoted code list) whose base day is `base_date`.
    static IndexCompileDef Definition(const std::string& code, const std::string& members,
                                      const std::string& base_date) {
        IndexCompileDef definition;
        definition.Face = "H";
        definition.Code = code;
        definition.Members = members;
        definition.BaseDate = base_date;
        return definition;
    }
    // Adds codes to the stock list, so the member table keeps them.
    void ListStocks(std::initializer_list<const char*> codes) {
        std::string batch;
        for (const char* code : codes)
            batch += std::string("INSERT INTO sysindicall (股票代號, 股票名稱) VALUES (N'") + code + "', N'測試')\n";
        Run(batch);
    }
    void SetSysData(const std::string& key, const std::string& value) {
        Run("UPDATE sysdata SET setting = N'" + value + "' WHERE appname = N'Drevona' AND keyname = N'" + key + "'");
    }

    ui::Form form_{"Frm進度畫面"};
    ui::ProgressBar bar_{&form_, "PB1"};
    ui::Label label_{&form_, "Label1"};
};

}  // namespace qv::indexes::testing
