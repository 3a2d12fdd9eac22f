// The check of a translated command: one SELECT that reads only what the translator put in. Pure.
#include "catalogue/permitted_select.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/ado/provider.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/parser.h"
#include "platform/vb/text.h"

namespace qv::catalogue {
namespace {

using tsql::Expr;
using tsql::ObjectName;
using tsql::Query;
using tsql::TableRef;

bool SameName(const std::string& a, const std::string& b) {
    return vb::StrComp(a, b, vb::CompareMode::Text) == 0;
}

// The object name a view text stands for, as the parser reads it after FROM; a text that is no name there
// (a view whose name holds blanks, written between brackets in the command) stands for itself.
ObjectName ViewObject(const std::string& view) {
    try {
        Query query = tsql::ParseQuery("SELECT * FROM " + view);
        if (query.cores.size() == 1 && query.cores[0].from.size() == 1) {
            const TableRef& ref = *query.cores[0].from[0];
            if (ref.kind == TableRef::Kind::Named && ref.alias.empty()) return ref.name;
        }
    } catch (const ado::ProviderError&) {
        // Not a name the parser reads: the view text stands for itself.
    }
    ObjectName whole;
    whole.name = view;
    return whole;
}

// `name` written with every part between brackets.
std::string WrittenName(const ObjectName& name) {
    std::string written;
    for (const std::string* part : {&name.database, &name.schema, &name.name}) {
        if (part->empty()) continue;
        if (!written.empty()) written += ".";
        written += "[" + vb::Replace(*part, "]", "]]") + "]";
    }
    return written;
}

bool NamesView(const ObjectName& name, const std::string& view) {
    const ObjectName object = ViewObject(view);
    return SameName(object.database, name.database) && SameName(object.schema, name.schema) &&
           SameName(object.name, name.name);
}

// Words the server reserves that the parser here takes as plain names: written bare, the server would read
// them as the start of another statement (SHUTDOWN, KILL …) or as a table function (OPENROWSET …).
constexpr std::array<std::string_view, 58> kServerReserved = {
    "AUTHORIZATION",  "BROWSE",        "BULK",       "CASCADE",       "CHECKPOINT",  "COMPUTE",
    "CONTAINS",       "CONTAINSTABLE", "CURRENT",    "CURSOR",        "DATABASE",    "DISK",
    "DISTRIBUTED",    "DOUBLE",        "DUMP",       "ERRLVL",        "EXIT",        "EXTERNAL",
    "FILE",           "FILLFACTOR",    "FREETEXT",   "FREETEXTTABLE", "FUNCTION",    "IDENTITY_INSERT",
    "IDENTITYCOL",    "KILL",          "LINENO",     "LOAD",          "NOCHECK",     "OFFSETS",
    "OPENDATASOURCE", "OPENJSON",      "OPENQUERY",  "OPENROWSET",    "OPENXML",     "PLAN",
    "PROC",           "PROCEDURE",     "PUBLIC",     "READTEXT",      "RECONFIGURE", "REPLICATION",
    "RESTRICT",       "REVERT",        "ROWCOUNT",   "ROWGUIDCOL",    "RULE",        "SAVE",
    "SECURITYAUDIT",  "SETUSER",       "SHUTDOWN",   "STATISTICS",    "TEXTSIZE",    "TRAN",
    "TRANSACTION",    "TRIGGER",       "UPDATETEXT", "WRITETEXT"};

bool HasServerStatementWord(const std::string& text) {
    const tsql::TokenList list = tsql::Tokenize(text);
    const std::vector<tsql::Token>& tokens = list.tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != tsql::TokenKind::Name) continue;
        const std::string upper = tsql::UpperAscii(tokens[i].text);
        // CURRENT ROW bounds a window frame, which the parser reads as such.
        if (upper == "CURRENT" && i + 1 < tokens.size() && tsql::SameName(tokens[i + 1].text, "ROW")) continue;
        if (std::find(kServerReserved.begin(), kServerReserved.end(), upper) != kServerReserved.end()) return true;
    }
    return false;
}

// Walks a SELECT: whether every table it names is permitted. Common table expressions are names of the
// statement, not tables; each is known from its own definition on (a recursive one inside it too).
class Checker {
public:
    Checker(const TranslatedCommand& command, std::vector<ViewRead>* reads,
            std::vector<std::string>* collected = nullptr)
        : command_(command), reads_(reads), collected_(collected) {}

    // Also false for INTO or a variable assignment anywhere.
    bool Query(const tsql::Query& query) {
        const std::size_t known = common_tables_.size();
        bool ok = true;
        for (const tsql::CommonTable& cte : query.with) {
            common_tables_.push_back(&cte.name);
            ok = ok && Query(*cte.query);
        }
        for (const tsql::SelectCore& core : query.cores) ok = ok && Core(core);
        ok = ok && Orders(query.order_by) && Expression(query.offset.get()) && Expression(query.fetch.get());
        common_tables_.resize(known);
        return ok;
    }

    bool assigns_ = false;  // a SELECT INTO or @v = somewhere: no plain SELECT

private:
    bool Core(const tsql::SelectCore& core) {
        if (core.into) assigns_ = true;
        for (const tsql::SelectItem& item : core.items) {
            if (!item.variable.empty()) assigns_ = true;
            if (!Expression(item.expr.get())) return false;
        }
        for (const tsql::TableRefPtr& ref : core.from)
            if (!Table(*ref)) return false;
        if (!Expression(core.top.get()) || !Expression(core.where.get()) || !Expression(core.having.get()))
            return false;
        for (const tsql::ExprPtr& e : core.group_by)
            if (!Expression(e.get())) return false;
        return true;
    }

    bool Orders(const std::vector<tsql::OrderItem>& items) {
        return std::all_of(items.begin(), items.end(),
                           [&](const tsql::OrderItem& item) { return Expression(item.expr.get()); });
    }

    bool Expression(const Expr* e) {
        if (!e) return true;
        if (e->query && !Query(*e->query)) return false;
        for (const tsql::ExprPtr& arg : e->args)
            if (!Expression(arg.get())) return false;
        if (const tsql::CallClauses* clauses = e->clauses.get()) {
            for (const tsql::ExprPtr& p : clauses->partition_by)
                if (!Expression(p.get())) return false;
            return Orders(clauses->within_group) && Orders(clauses->order_by);
        }
        return true;
    }

    bool Table(const TableRef& ref) {
        switch (ref.kind) {
            case TableRef::Kind::Derived: return Query(*ref.query);
            case TableRef::Kind::Values:
                for (const auto& row : ref.rows)
                    for (const tsql::ExprPtr& e : row)
                        if (!Expression(e.get())) return false;
                return true;
            case TableRef::Kind::Function: return false;  // reads whatever it likes
            case TableRef::Kind::Join: return Table(*ref.left) && Table(*ref.right) && Expression(ref.on.get());
            case TableRef::Kind::Pivot: return Table(*ref.left) && Expression(ref.pivot->aggregate.get());
            case TableRef::Kind::Named: return CommonTable(ref.name) || NamedTable(ref);
        }
        return false;
    }

    bool CommonTable(const ObjectName& name) {
        if (!name.database.empty() || !name.schema.empty()) return false;
        return std::any_of(common_tables_.begin(), common_tables_.end(),
                           [&](const std::string* cte) { return SameName(*cte, name.name); });
    }

    // A named table is a view the translator wrote at exactly this place, or one a sample's replacement
    // around this place may read.
    bool NamedTable(const TableRef& ref) {
        if (collected_) {
            collected_->push_back(WrittenName(ref.name));
            return true;
        }
        const std::string& text = command_.text();
        const std::size_t pos = ref.pos;
        const std::vector<TranslatedPlace>& places = command_.places();
        for (std::size_t i = 0; i < places.size(); ++i) {
            const TranslatedPlace& place = places[i];
            if (place.kind == TranslatedPlace::Kind::View) {
                const bool bare = place.begin == pos;
                const bool bracketed =
                    place.begin == pos + 1 && text[pos] == '[' && place.end < text.size() && text[place.end] == ']';
                if ((bare || bracketed) && NamesView(ref.name, place.views.front())) {
                    if (reads_) reads_->push_back({pos, bracketed ? place.end + 1 : place.end, i, !ref.alias.empty()});
                    return true;
                }
            } else if (pos >= place.begin && pos < place.end) {
                if (std::any_of(place.views.begin(), place.views.end(),
                                [&](const std::string& view) { return NamesView(ref.name, view); }))
                    return true;
            }
        }
        return false;
    }

    const TranslatedCommand& command_;
    std::vector<ViewRead>* reads_;
    std::vector<std::string>* collected_;            // set: every named table is taken and written here
    std::vector<const std::string*> common_tables_;  // the names of the common tables in reach
};

}  // namespace

std::vector<std::string> CommonTableNames(const std::string& text) {
    std::vector<std::string> names;
    tsql::TokenList list;
    try {
        list = tsql::Tokenize(text);
    } catch (const std::exception&) {
        return names;
    }
    const std::vector<tsql::Token>& t = list.tokens;
    auto symbol = [&](std::size_t i, std::string_view s) {
        return i < t.size() && t[i].kind == tsql::TokenKind::Symbol && t[i].symbol == tsql::SymbolCode(s);
    };
    auto keyword = [&](std::size_t i, std::string_view word) {
        return i < t.size() && t[i].kind == tsql::TokenKind::Name && tsql::SameName(t[i].text, word);
    };
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const bool opens = keyword(i, "WITH") || (symbol(i, ",") && i > 0 && symbol(i - 1, ")"));
        const std::size_t at = i + 1;
        const bool name =
            t[at].kind == tsql::TokenKind::QuotedName || (t[at].kind == tsql::TokenKind::Name && !t[at].reserved);
        if (!opens || !name) continue;
        std::size_t next = at + 1;
        if (symbol(next, "(")) {  // the column list
            while (next < t.size() && !symbol(next, ")")) ++next;
            ++next;
        }
        if (keyword(next, "AS") && symbol(next + 1, "(")) names.emplace_back(t[at].text);
    }
    return names;
}

std::optional<std::vector<std::string>> TablesReadBy(const std::string& select) {
    tsql::Batch batch;
    try {
        if (HasServerStatementWord(select)) return std::nullopt;
        batch = tsql::Parse(select);
    } catch (const ado::ProviderError&) {
        return std::nullopt;
    }
    if (batch.statements.size() != 1) return std::nullopt;
    const auto* statement = std::get_if<tsql::SelectStmt>(&batch.statements.front().node);
    if (!statement) return std::nullopt;
    const TranslatedCommand none(select);
    std::vector<std::string> tables;
    Checker checker(none, nullptr, &tables);
    if (!checker.Query(statement->query) || checker.assigns_) return std::nullopt;
    return tables;
}

SelectVerdict CheckPermittedSelect(const TranslatedCommand& command, std::vector<ViewRead>* reads) {
    tsql::Batch batch;
    try {
        if (HasServerStatementWord(command.text())) return SelectVerdict::NotOneSelect;
        batch = tsql::Parse(command.text());
    } catch (const ado::ProviderError& error) {
        return error.what() == tsql::kNestedTooDeeply ? SelectVerdict::NestedTooDeeply : SelectVerdict::NotOneSelect;
    }
    if (batch.statements.size() != 1) return SelectVerdict::NotOneSelect;
    const auto* select = std::get_if<tsql::SelectStmt>(&batch.statements.front().node);
    if (!select) return SelectVerdict::NotOneSelect;
    Checker checker(command, reads);
    const bool tables_ok = checker.Query(select->query);
    if (checker.assigns_) return SelectVerdict::NotOneSelect;
    return tables_ok ? SelectVerdict::Permitted : SelectVerdict::UnpermittedTable;
}

}  // namespace qv::catalogue
