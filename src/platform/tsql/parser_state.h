// The recursive-descent parser's cursor over the tokens of one batch, shared by the expression and
// statement halves of the parser. One instance per Parse call; not shared between threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/tsql/ast.h"
#include "platform/tsql/lexer.h"

namespace qv::tsql::detail {

using GroupingSets = std::vector<std::vector<std::size_t>>;

class ParserState {
public:
    // With `number_literals` the text literals' nodes carry their places (Expr::literal).
    explicit ParserState(std::string_view text, bool number_literals = false);

    // Expressions and queries (parser_expr.cpp).
    ExprPtr ParseExpr();
    Query ParseQueryBody();
    // A statement's query: [WITH common tables] then the query.
    Query ParseStatementQuery();
    // WITH name [(columns)] AS (query), …: the common tables before a statement (none without WITH).
    std::vector<CommonTable> ParseCommonTables();
    // The SELECT after `with` (the statement's common tables).
    Query ParseQueryAfter(std::vector<CommonTable> with);
    SqlType ParseType();
    ObjectName ParseObjectName();
    std::vector<TableRefPtr> ParseFromList();

    // Statements (parser.cpp).
    Batch ParseBatch();

    // Cursor helpers.
    const Token& Peek(std::size_t ahead = 0) const {
        std::size_t k = at_ + ahead;
        return k < tokens_.size() ? tokens_[k] : tokens_.back();
    }
    const Token& Next() {
        const Token& t = tokens_[at_];
        if (at_ + 1 < tokens_.size()) ++at_;
        return t;
    }
    // Consumes the current token and hands over its text.
    std::string TakeText() {
        std::string text(tokens_[at_].text);
        if (at_ + 1 < tokens_.size()) ++at_;
        return text;
    }
    bool AtEnd() const { return Peek().kind == TokenKind::End; }
    bool IsKeyword(std::string_view word, std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Name && SameName(t.text, word);
    }
    bool IsSymbol(std::string_view symbol, std::size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Symbol && t.symbol == SymbolCode(symbol);
    }
    bool AcceptKeyword(std::string_view word);
    bool AcceptSymbol(std::string_view symbol);
    // Whether a compound assignment operator (+=, -=, *=, /=, %=, &=, ^=, |=: the operator and `=` written
    // together) starts `ahead` tokens on.
    bool IsCompoundAssignment(std::size_t ahead = 0) const;
    // The `=` of an assignment, or a compound assignment operator: empty for `=`, else the operator ("+" of
    // +=). Fails with a syntax error on anything else.
    std::string ExpectAssignment();
    void ExpectKeyword(std::string_view word);
    void ExpectSymbol(std::string_view symbol);
    // A name (plain but not reserved, or quoted); fails with a syntax error otherwise.
    std::string ExpectName();
    bool IsNameToken(std::size_t ahead = 0) const;
    [[noreturn]] void Fail() const;
    [[noreturn]] void FailAt(const Token& token) const;
    std::string_view Text() const { return text_; }
    void EnterNesting();
    void LeaveNesting() { --depth_; }

private:
    ExprPtr ParseOr();
    ExprPtr ParseAnd();
    ExprPtr ParseNot();
    ExprPtr ParsePredicate();
    ExprPtr ParseAdditive();
    ExprPtr ParseMultiplicative();
    ExprPtr ParseUnary();
    ExprPtr ParsePrimary();
    ExprPtr ParseMoneyConstant();
    ExprPtr ParseFunction(std::string name, std::uint32_t pos);
    ExprPtr ParseCase(std::uint32_t pos);
    void ParseCallClauses(Expr& call);
    std::string ParseFrameBound();
    SelectCore ParseSelectCore();
    SelectCore ParseQueryTerm();
    SelectCore WrapQuery(Query inner, std::uint32_t pos);
    bool StartsQuery() const;
    void ParseSelectItems(SelectCore& core);
    void ParseGroupBy(SelectCore& core);
    // The grouping sets of one element of GROUP BY, of a ROLLUP / CUBE / GROUPING SETS list, or of a
    // parenthesised list, each set as indexes into core.group_by.
    bool AtGroupingExtension();
    GroupingSets ParseGroupingElement(SelectCore& core);
    GroupingSets ParseGroupingExtension(SelectCore& core);
    GroupingSets ParseParenthesisedSets(SelectCore& core);
    std::vector<OrderItem> ParseOrderList();
    void ParseForClause(Query& query);
    void ParseOptionClause(Query& query);
    TableRefPtr ParseTableSource();
    TableRefPtr ParseTablePrimary();
    TableRefPtr ParsePivot(TableRefPtr source);
    void ParseDerivedAlias(TableRef& ref);
    std::string ParseOptionalAlias();
    void SkipTableHints();

    std::string_view text_;
    TokenList list_;
    std::vector<Token>& tokens_ = list_.tokens;
    std::size_t at_ = 0;
    int depth_ = 0;
    // By token: the place of a text literal among the text literals; empty unless they are numbered.
    std::vector<std::int32_t> literal_places_;
};

// A new expression node.
ExprPtr MakeExpr(ExprKind kind, std::uint32_t pos, std::string text = {});
// The node that reads the variable `name` (a system one, @@…, under its upper-case name).
ExprPtr VariableExpr(std::string_view name, std::uint32_t pos);
// The value an assignment whose operator ExpectAssignment gave as `op` stores: `value` for `=`, else
// `target op value` (SET @n += 2 stores @n + 2).
ExprPtr CompoundAssignedValue(const std::string& op, ExprPtr target, ExprPtr value);

}  // namespace qv::tsql::detail
