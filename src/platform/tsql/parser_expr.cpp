// Expressions, types, names, FROM sources and SELECT queries of the T-SQL parser.
// Pure functions over one ParserState; safe on any thread.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "platform/tsql/errors.h"
#include "platform/tsql/parser_state.h"

namespace qv::tsql::detail {
namespace {

constexpr int kMaxNesting = 256;
// Terms joined by one operator (a OR b OR …) nest as deeply in the tree; SQLite takes about a thousand.
constexpr int kMaxChain = 1000;

void CheckChain(int& terms) {
    if (++terms > kMaxChain) Refuse(std::string(kNestedTooDeeply));
}

bool IsDatePartFunction(std::string_view upper) {
    return upper == "DATEADD" || upper == "DATEDIFF" || upper == "DATEDIFF_BIG" || upper == "DATEPART" ||
           upper == "DATENAME";
}

struct TypeName {
    std::string_view name;
    TypeKind kind;
};

constexpr std::array<TypeName, 30> kTypeNames = {{
    {"BIT", TypeKind::Bit},
    {"TINYINT", TypeKind::TinyInt},
    {"SMALLINT", TypeKind::SmallInt},
    {"INT", TypeKind::Int},
    {"INTEGER", TypeKind::Int},
    {"BIGINT", TypeKind::BigInt},
    {"REAL", TypeKind::Real},
    {"FLOAT", TypeKind::Float},
    {"SMALLMONEY", TypeKind::SmallMoney},
    {"MONEY", TypeKind::Money},
    {"DECIMAL", TypeKind::Decimal},
    {"DEC", TypeKind::Decimal},
    {"NUMERIC", TypeKind::Decimal},
    {"CHAR", TypeKind::Char},
    {"CHARACTER", TypeKind::Char},
    {"VARCHAR", TypeKind::VarChar},
    {"TEXT", TypeKind::Text},
    {"NCHAR", TypeKind::NChar},
    {"NVARCHAR", TypeKind::NVarChar},
    {"NTEXT", TypeKind::NText},
    {"DATETIME", TypeKind::DateTime},
    {"SMALLDATETIME", TypeKind::SmallDateTime},
    {"DATE", TypeKind::Date},
    {"TIME", TypeKind::Time},
    {"DATETIME2", TypeKind::DateTime2},
    {"SYSNAME", TypeKind::NVarChar},
    {"DOUBLE", TypeKind::Float},
    {"BINARY", TypeKind::Binary},
    {"VARBINARY", TypeKind::VarBinary},
    {"IMAGE", TypeKind::Image},
}};

}  // namespace

ExprPtr MakeExpr(ExprKind kind, std::uint32_t pos, std::string text) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    if (kind == ExprKind::Binary || kind == ExprKind::Compare || kind == ExprKind::And || kind == ExprKind::Or)
        e->args.reserve(2);
    e->pos = pos;
    e->text = std::move(text);
    return e;
}

ParserState::ParserState(std::string_view text, bool number_literals) : text_(text), list_(Tokenize(text)) {
    if (!number_literals) return;
    literal_places_.assign(tokens_.size(), -1);
    std::int32_t place = 0;
    const bool numbers = LiftsNumbers(tokens_);
    for (std::size_t i = 0; i < tokens_.size(); ++i)
        if (IsLiftedLiteral(tokens_[i], numbers)) literal_places_[i] = place++;
}

bool ParserState::AcceptKeyword(std::string_view word) {
    if (!IsKeyword(word)) return false;
    Next();
    return true;
}

bool ParserState::AcceptSymbol(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    Next();
    return true;
}

bool ParserState::IsCompoundAssignment(std::size_t ahead) const {
    static constexpr std::string_view kOperators[] = {"+", "-", "*", "/", "%", "&", "^", "|"};
    const Token& op = Peek(ahead);
    if (op.kind != TokenKind::Symbol || !IsSymbol("=", ahead + 1) || Peek(ahead + 1).pos != op.end) return false;
    for (std::string_view candidate : kOperators)
        if (op.symbol == SymbolCode(candidate)) return true;
    return false;
}

std::string ParserState::ExpectAssignment() {
    if (AcceptSymbol("=")) return {};
    if (!IsCompoundAssignment()) Fail();
    std::string op(Next().text);
    Next();
    return op;
}

ExprPtr CompoundAssignedValue(const std::string& op, ExprPtr target, ExprPtr value) {
    if (op.empty()) return value;
    auto node = MakeExpr(ExprKind::Binary, target->pos, op);
    node->args.push_back(std::move(target));
    node->args.push_back(std::move(value));
    return node;
}

ExprPtr VariableExpr(std::string_view name, std::uint32_t pos) {
    const std::string upper = UpperAscii(name);
    return MakeExpr(ExprKind::Variable, pos, upper.starts_with("@@") ? upper : std::string(name));
}

void ParserState::ExpectKeyword(std::string_view word) {
    if (!AcceptKeyword(word)) Fail();
}

void ParserState::ExpectSymbol(std::string_view symbol) {
    if (!AcceptSymbol(symbol)) Fail();
}

bool ParserState::IsNameToken(std::size_t ahead) const {
    const Token& t = Peek(ahead);
    if (t.kind == TokenKind::QuotedName) return true;
    return t.kind == TokenKind::Name && !t.reserved;
}

std::string ParserState::ExpectName() {
    if (!IsNameToken()) Fail();
    return TakeText();
}

void ParserState::Fail() const {
    FailAt(Peek());
}

void ParserState::FailAt(const Token& token) const {
    const Token* near = &token;
    // At the end of the text the server names the last token it read.
    if (token.kind == TokenKind::End && tokens_.size() >= 2) near = &tokens_[tokens_.size() - 2];
    if (near->kind == TokenKind::End) Refuse("Incorrect syntax near the end of the batch.");
    Refuse(fmt::format("Incorrect syntax near '{}'.", text_.substr(near->pos, near->end - near->pos)));
}

void ParserState::EnterNesting() {
    if (++depth_ > kMaxNesting) Refuse(std::string(kNestedTooDeeply));
}

// ---- Expressions -----------------------------------------------------------------------------------

ExprPtr ParserState::ParseExpr() {
    EnterNesting();
    ExprPtr e = ParseOr();
    LeaveNesting();
    return e;
}

ExprPtr ParserState::ParseOr() {
    ExprPtr left = ParseAnd();
    int terms = 0;
    while (IsKeyword("OR")) {
        CheckChain(terms);
        auto node = MakeExpr(ExprKind::Or, Next().pos);
        node->args.push_back(std::move(left));
        node->args.push_back(ParseAnd());
        left = std::move(node);
    }
    return left;
}

ExprPtr ParserState::ParseAnd() {
    ExprPtr left = ParseNot();
    int terms = 0;
    while (IsKeyword("AND")) {
        CheckChain(terms);
        auto node = MakeExpr(ExprKind::And, Next().pos);
        node->args.push_back(std::move(left));
        node->args.push_back(ParseNot());
        left = std::move(node);
    }
    return left;
}

ExprPtr ParserState::ParseNot() {
    if (IsKeyword("NOT")) {
        auto node = MakeExpr(ExprKind::Unary, Next().pos, "NOT");
        EnterNesting();
        node->args.push_back(ParseNot());
        LeaveNesting();
        return node;
    }
    return ParsePredicate();
}

ExprPtr ParserState::ParsePredicate() {
    if (IsKeyword("EXISTS")) {
        auto node = MakeExpr(ExprKind::Exists, Next().pos);
        ExpectSymbol("(");
        node->query = std::make_unique<Query>(ParseQueryBody());
        ExpectSymbol(")");
        return node;
    }
    ExprPtr left = ParseAdditive();
    const Token& t = Peek();
    if (t.kind == TokenKind::Symbol) {
        static constexpr std::array<std::string_view, 9> kCompare = {"=", "<>", "!=", "<", "<=", ">", ">=", "!<", "!>"};
        if (std::find(kCompare.begin(), kCompare.end(), t.text) != kCompare.end()) {
            std::string op = t.text == "!="   ? "<>"
                             : t.text == "!<" ? ">="
                             : t.text == "!>" ? "<="
                                              : std::string(t.text);
            const std::uint32_t op_pos = Next().pos;
            // x op ANY | SOME | ALL (subquery): a comparison with each value the subquery gives.
            if ((IsKeyword("ANY") || IsKeyword("SOME") || IsKeyword("ALL")) && IsSymbol("(", 1)) {
                auto node = MakeExpr(ExprKind::InQuery, op_pos, op);
                node->parts.push_back(IsKeyword("ALL") ? "ALL" : "ANY");
                Next();
                ExpectSymbol("(");
                node->args.push_back(std::move(left));
                node->query = std::make_unique<Query>(ParseQueryBody());
                ExpectSymbol(")");
                return node;
            }
            auto node = MakeExpr(ExprKind::Compare, op_pos, op);
            node->args.push_back(std::move(left));
            node->args.push_back(ParseAdditive());
            return node;
        }
        return left;
    }
    bool negated = false;
    std::uint32_t pos = t.pos;
    if (IsKeyword("NOT") && (IsKeyword("IN", 1) || IsKeyword("LIKE", 1) || IsKeyword("BETWEEN", 1))) {
        Next();
        negated = true;
    }
    if (AcceptKeyword("IN")) {
        ExpectSymbol("(");
        ExprPtr node;
        if (IsKeyword("SELECT")) {
            node = MakeExpr(ExprKind::InQuery, pos);
            node->args.push_back(std::move(left));
            node->query = std::make_unique<Query>(ParseQueryBody());
        } else {
            node = MakeExpr(ExprKind::InList, pos);
            node->args.push_back(std::move(left));
            do {
                node->args.push_back(ParseExpr());
            } while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
        node->negated = negated;
        return node;
    }
    if (AcceptKeyword("LIKE")) {
        auto node = MakeExpr(ExprKind::Like, pos);
        node->negated = negated;
        node->args.push_back(std::move(left));
        node->args.push_back(ParseAdditive());
        if (AcceptKeyword("ESCAPE")) node->args.push_back(ParseAdditive());
        return node;
    }
    if (AcceptKeyword("BETWEEN")) {
        auto node = MakeExpr(ExprKind::Between, pos);
        node->negated = negated;
        node->args.push_back(std::move(left));
        node->args.push_back(ParseAdditive());
        ExpectKeyword("AND");
        node->args.push_back(ParseAdditive());
        return node;
    }
    if (negated) Fail();
    if (AcceptKeyword("IS")) {
        auto node = MakeExpr(ExprKind::IsNull, pos);
        node->negated = AcceptKeyword("NOT");
        ExpectKeyword("NULL");
        node->args.push_back(std::move(left));
        return node;
    }
    return left;
}

ExprPtr ParserState::ParseAdditive() {
    ExprPtr left = ParseMultiplicative();
    int terms = 0;
    while (IsSymbol("+") || IsSymbol("-") || IsSymbol("&") || IsSymbol("|") || IsSymbol("^")) {
        CheckChain(terms);
        const Token& op = Next();
        auto node = MakeExpr(ExprKind::Binary, op.pos, std::string(op.text));
        node->args.push_back(std::move(left));
        node->args.push_back(ParseMultiplicative());
        left = std::move(node);
    }
    return left;
}

ExprPtr ParserState::ParseMultiplicative() {
    ExprPtr left = ParseUnary();
    int terms = 0;
    while (IsSymbol("*") || IsSymbol("/") || IsSymbol("%")) {
        CheckChain(terms);
        const Token& op = Next();
        auto node = MakeExpr(ExprKind::Binary, op.pos, std::string(op.text));
        node->args.push_back(std::move(left));
        node->args.push_back(ParseUnary());
        left = std::move(node);
    }
    return left;
}

ExprPtr ParserState::ParseUnary() {
    if (IsSymbol("-") || IsSymbol("+") || IsSymbol("~")) {
        const Token& op = Next();
        EnterNesting();
        ExprPtr operand = ParseUnary();
        LeaveNesting();
        // A minus before a number literal is part of the literal.
        if (op.text == "-" && (operand->kind == ExprKind::Integer || operand->kind == ExprKind::Number) &&
            operand->text[0] != '-') {
            operand->text.insert(operand->text.begin(), '-');
            operand->pos = op.pos;
            return operand;
        }
        if (op.text == "+") return operand;
        auto node = MakeExpr(ExprKind::Unary, op.pos, std::string(op.text));
        node->args.push_back(std::move(operand));
        return node;
    }
    ExprPtr e = ParsePrimary();
    if (AcceptKeyword("COLLATE")) e->collate = ExpectName();
    return e;
}

// A money constant at the currency sign: $123.45, $-123.45 (a sign may follow the currency sign) or
// $1,234.50 (commas are ignored anywhere in it); none, with nothing consumed, where no digits follow.
ExprPtr ParserState::ParseMoneyConstant() {
    std::size_t k = 1;
    std::string text;
    if ((IsSymbol("-", k) || IsSymbol("+", k)) && Peek(k).pos == Peek(k - 1).end) {
        if (IsSymbol("-", k)) text = "-";
        ++k;
    }
    auto is_digits = [&](std::size_t at) {
        return (Peek(at).kind == TokenKind::Integer || Peek(at).kind == TokenKind::Number) &&
               Peek(at).pos == Peek(at - 1).end;
    };
    if (!is_digits(k)) return nullptr;
    bool point = false;
    for (;;) {
        text += Peek(k).text;
        point = point || Peek(k).kind == TokenKind::Number;
        if (point || !IsSymbol(",", k + 1) || Peek(k + 1).pos != Peek(k).end || !is_digits(k + 2)) break;
        k += 2;
    }
    auto e = MakeExpr(ExprKind::Cast, Peek().pos);
    for (std::size_t i = 0; i <= k; ++i) Next();
    e->args.push_back(MakeExpr(point ? ExprKind::Number : ExprKind::Integer, e->pos, std::move(text)));
    e->type = SqlType{TypeKind::Money};
    return e;
}

ExprPtr ParserState::ParsePrimary() {
    const Token& t = Peek();
    switch (t.kind) {
        case TokenKind::Integer:
        case TokenKind::Number: {
            const std::int32_t place = literal_places_.empty() ? -1 : literal_places_[at_];
            auto e = MakeExpr(t.kind == TokenKind::Integer ? ExprKind::Integer : ExprKind::Number, t.pos, TakeText());
            e->literal = place;
            return e;
        }
        case TokenKind::HexBytes: return MakeExpr(ExprKind::Bytes, t.pos, TakeText());
        case TokenKind::String:
        case TokenKind::NString: {
            bool national = t.kind == TokenKind::NString;
            const std::int32_t place = literal_places_.empty() ? -1 : literal_places_[at_];
            auto e = MakeExpr(ExprKind::String, t.pos, TakeText());
            e->national = national;
            e->literal = place;
            return e;
        }
        case TokenKind::Variable: {
            auto e = VariableExpr(t.text, t.pos);
            Next();
            return e;
        }
        case TokenKind::Symbol:
            if (t.text == "$") {
                if (ExprPtr money = ParseMoneyConstant()) return money;
            }
            if (t.text == "(") {
                std::uint32_t pos = Next().pos;
                EnterNesting();
                ExprPtr e;
                if (IsKeyword("SELECT")) {
                    e = MakeExpr(ExprKind::Subquery, pos);
                    e->query = std::make_unique<Query>(ParseQueryBody());
                } else {
                    e = ParseExpr();
                }
                LeaveNesting();
                ExpectSymbol(")");
                return e;
            }
            Fail();
        case TokenKind::Name: {
            if (SameName(t.text, "NEXT") && IsKeyword("VALUE", 1) && IsKeyword("FOR", 2))
                RefuseUnsupported("NEXT VALUE FOR");
            // The functions called without parentheses: CURRENT_TIMESTAMP is GETDATE under its ANSI name.
            if (SameName(t.text, "CURRENT_TIMESTAMP")) return MakeExpr(ExprKind::Function, Next().pos, "GETDATE");
            for (std::string_view user : {"CURRENT_USER", "SESSION_USER", "SYSTEM_USER"})
                if (SameName(t.text, user)) RefuseUnsupported(user);
            if (t.reserved) {
                if (SameName(t.text, "NULL")) return MakeExpr(ExprKind::Null, Next().pos);
                if (SameName(t.text, "CASE")) return ParseCase(Next().pos);
                if (!(IsSymbol("(", 1) && (SameName(t.text, "LEFT") || SameName(t.text, "RIGHT")))) Fail();
            }
            if (IsSymbol("(", 1)) {
                std::string upper = UpperAscii(t.text);
                std::uint32_t pos = Next().pos;
                Next();  // (
                ExprPtr call = ParseFunction(std::move(upper), pos);
                if ((IsKeyword("WITHIN") && IsKeyword("GROUP", 1)) || IsKeyword("OVER")) ParseCallClauses(*call);
                return call;
            }
            break;
        }
        case TokenKind::QuotedName: break;
        case TokenKind::End: Fail();
    }
    // A column: name(.name)* or a qualified star.
    auto e = MakeExpr(ExprKind::Column, t.pos);
    e->parts.reserve(2);
    e->parts.push_back(TakeText());
    while (IsSymbol(".")) {
        Next();
        if (IsSymbol("*")) {
            Next();
            e->kind = ExprKind::Star;
            return e;
        }
        if (IsSymbol(".")) {  // db..table.column
            e->parts.push_back("");
            continue;
        }
        e->parts.push_back(ExpectName());
    }
    if (e->parts.size() > 4) FailAt(t);
    return e;
}

ExprPtr ParserState::ParseFunction(std::string name, std::uint32_t pos) {
    auto e = MakeExpr(ExprKind::Function, pos, name);
    if (name == "CAST") {
        e->kind = ExprKind::Cast;
        e->args.push_back(ParseExpr());
        ExpectKeyword("AS");
        e->type = ParseType();
        ExpectSymbol(")");
        return e;
    }
    if (name == "TRY_CAST" || name == "PARSE" || name == "TRY_PARSE") {
        // The value and its target type as for CAST; PARSE's culture follows USING.
        e->args.push_back(ParseExpr());
        ExpectKeyword("AS");
        e->type = ParseType();
        if (name != "TRY_CAST" && AcceptKeyword("USING")) e->args.push_back(ParseExpr());
        ExpectSymbol(")");
        return e;
    }
    if (name == "IDENTITY") {
        // IDENTITY(type [, seed, increment]) of a SELECT … INTO: the type, then the seed and increment.
        e->type = ParseType();
        while (AcceptSymbol(",")) e->args.push_back(ParseExpr());
        ExpectSymbol(")");
        return e;
    }
    if (name == "TRIM") {
        // TRIM([characters FROM] string): args are the string, then the characters when written.
        ExprPtr first = ParseExpr();
        if (AcceptKeyword("FROM")) e->args.push_back(ParseExpr());
        e->args.push_back(std::move(first));
        ExpectSymbol(")");
        return e;
    }
    if (name == "CONVERT" || name == "TRY_CONVERT") {
        e->kind = name == "CONVERT" ? ExprKind::Cast : ExprKind::Function;
        e->is_convert = true;
        e->type = ParseType();
        ExpectSymbol(",");
        e->args.push_back(ParseExpr());
        if (AcceptSymbol(",")) e->args.push_back(ParseExpr());
        ExpectSymbol(")");
        return e;
    }
    if (IsDatePartFunction(name)) {
        const Token& part = Peek();
        if (part.kind != TokenKind::Name && part.kind != TokenKind::String) Fail();
        e->parts.push_back(TakeText());
        if (!IsSymbol(")")) ExpectSymbol(",");
    }
    if (IsSymbol("*")) {
        Next();
        e->star = true;
        ExpectSymbol(")");
        return e;
    }
    if (AcceptKeyword("DISTINCT")) {
        e->distinct = true;
    } else {
        AcceptKeyword("ALL");
    }
    if (!IsSymbol(")")) {
        do {
            e->args.push_back(ParseExpr());
        } while (AcceptSymbol(","));
    }
    ExpectSymbol(")");
    return e;
}

// WITHIN GROUP (ORDER BY …) and OVER ([PARTITION BY …] [ORDER BY …] [ROWS|RANGE frame]) after a call.
void ParserState::ParseCallClauses(Expr& call) {
    call.clauses = std::make_unique<CallClauses>();
    CallClauses& clauses = *call.clauses;
    EnterNesting();
    if (AcceptKeyword("WITHIN")) {
        ExpectKeyword("GROUP");
        ExpectSymbol("(");
        ExpectKeyword("ORDER");
        ExpectKeyword("BY");
        clauses.within_group = ParseOrderList();
        ExpectSymbol(")");
    }
    if (AcceptKeyword("OVER")) {
        clauses.over = true;
        ExpectSymbol("(");
        if (AcceptKeyword("PARTITION")) {
            ExpectKeyword("BY");
            do {
                clauses.partition_by.push_back(ParseExpr());
            } while (AcceptSymbol(","));
        }
        if (AcceptKeyword("ORDER")) {
            ExpectKeyword("BY");
            clauses.order_by = ParseOrderList();
        }
        if (IsKeyword("ROWS") || IsKeyword("RANGE")) {
            clauses.frame = UpperAscii(TakeText());
            if (AcceptKeyword("BETWEEN")) {
                clauses.frame += " BETWEEN " + ParseFrameBound();
                ExpectKeyword("AND");
                clauses.frame += " AND " + ParseFrameBound();
            } else {
                clauses.frame += " " + ParseFrameBound();
            }
        }
        ExpectSymbol(")");
    }
    LeaveNesting();
}

// UNBOUNDED PRECEDING|FOLLOWING, CURRENT ROW, or n PRECEDING|FOLLOWING, in one spelling.
std::string ParserState::ParseFrameBound() {
    if (AcceptKeyword("CURRENT")) {
        ExpectKeyword("ROW");
        return "CURRENT ROW";
    }
    std::string bound;
    if (AcceptKeyword("UNBOUNDED")) {
        bound = "UNBOUNDED";
    } else {
        const Token& n = Peek();
        if (n.kind != TokenKind::Integer || n.text.size() > 18) Fail();
        bound = TakeText();
    }
    if (AcceptKeyword("PRECEDING")) return bound + " PRECEDING";
    ExpectKeyword("FOLLOWING");
    return bound + " FOLLOWING";
}

ExprPtr ParserState::ParseCase(std::uint32_t pos) {
    auto e = MakeExpr(ExprKind::Case, pos);
    EnterNesting();
    if (!IsKeyword("WHEN")) {
        e->has_operand = true;
        e->args.push_back(ParseExpr());
    }
    if (!IsKeyword("WHEN")) Fail();
    while (AcceptKeyword("WHEN")) {
        e->args.push_back(ParseExpr());
        ExpectKeyword("THEN");
        e->args.push_back(ParseExpr());
    }
    if (AcceptKeyword("ELSE")) {
        e->has_else = true;
        e->args.push_back(ParseExpr());
    }
    ExpectKeyword("END");
    LeaveNesting();
    return e;
}

SqlType ParserState::ParseType() {
    const Token& t = Peek();
    if (t.kind != TokenKind::Name && t.kind != TokenKind::QuotedName) Fail();
    std::string upper = UpperAscii(t.text);
    Next();
    if (upper == "DOUBLE") ExpectKeyword("PRECISION");
    if ((upper == "CHAR" || upper == "CHARACTER" || upper == "NCHAR") && AcceptKeyword("VARYING"))
        upper = upper == "NCHAR" ? "NVARCHAR" : "VARCHAR";
    auto found = std::find_if(kTypeNames.begin(), kTypeNames.end(), [&](const TypeName& n) { return n.name == upper; });
    if (found == kTypeNames.end()) {
        // The server's types the engine has no storage for.
        for (std::string_view other : {"DATETIMEOFFSET", "UNIQUEIDENTIFIER", "XML", "SQL_VARIANT", "HIERARCHYID",
                                       "GEOGRAPHY", "GEOMETRY", "ROWVERSION", "TIMESTAMP"})
            if (upper == other) RefuseUnsupported(fmt::format("The data type {}", t.text));
        Refuse(fmt::format("Cannot find data type {}.", t.text));
    }
    SqlType type;
    type.kind = found->kind;
    if (upper == "SYSNAME") type.length = 128;
    std::vector<int> sizes;
    bool max = false;
    if (AcceptSymbol("(")) {
        do {
            if (AcceptKeyword("MAX")) {
                max = true;
                continue;
            }
            const Token& n = Peek();
            if (n.kind != TokenKind::Integer || n.text.size() > 9) Fail();
            sizes.push_back(std::stoi(TakeText()));
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
    }
    switch (type.kind) {
        case TypeKind::Char:
        case TypeKind::VarChar:
        case TypeKind::NChar:
        case TypeKind::NVarChar:
        case TypeKind::Binary:
        case TypeKind::VarBinary:
            if (max) {
                type.length = -1;
            } else if (!sizes.empty()) {
                if (sizes.size() > 1 || sizes[0] == 0) FailAt(t);
                type.length = sizes[0];
            }
            break;
        case TypeKind::Decimal:
            type.precision = sizes.empty() ? 18 : sizes[0];
            type.scale = sizes.size() > 1 ? sizes[1] : 0;
            if (sizes.size() > 2 || type.precision < 1 || type.precision > 38 || type.scale > type.precision) FailAt(t);
            break;
        case TypeKind::Time:
        case TypeKind::DateTime2:  // fractional digits, 7 unless written
            type.scale = sizes.empty() ? 7 : sizes[0];
            if (sizes.size() > 1 || max || type.scale > 7) FailAt(t);
            break;
        case TypeKind::Float:
            if (sizes.size() == 1 && sizes[0] >= 1 && sizes[0] <= 24) type.kind = TypeKind::Real;
            if (sizes.size() > 1 || max) FailAt(t);
            break;
        default:
            if (!sizes.empty() || max) FailAt(t);
    }
    return type;
}

ObjectName ParserState::ParseObjectName() {
    if (Peek().kind == TokenKind::Variable && !Peek().text.starts_with("@@")) {  // a table variable
        ObjectName variable;
        variable.name = TableVariableName(TakeText());
        return variable;
    }
    std::vector<std::string> parts;
    const Token& first = Peek();
    if (!IsNameToken()) Fail();
    parts.push_back(TakeText());
    while (IsSymbol(".")) {
        Next();
        if (IsSymbol(".")) {
            parts.push_back("");
            continue;
        }
        parts.push_back(ExpectName());
    }
    if (parts.size() > 4 || parts.back().empty()) FailAt(first);
    ObjectName name;
    name.name = parts.back();
    if (parts.size() >= 2) name.schema = parts[parts.size() - 2];
    if (parts.size() >= 3) name.database = parts[parts.size() - 3];
    return name;
}

}  // namespace qv::tsql::detail
