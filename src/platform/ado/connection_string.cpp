// OLE DB connection strings: a tokenizer that remembers where each value lies, so the password can be
// hidden without rewriting the rest of the text.
#include "platform/ado/connection_string.h"

#include <optional>
#include <vector>

#include "platform/ado/ado_errors.h"
#include "platform/system/thread_state.h"
#include "platform/vb/ascii.h"

namespace qv::ado {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

struct Token {
    std::string key;
    std::string value;
    std::size_t value_begin = 0;  // the value as written, quotes included
    std::size_t value_end = 0;
};

// Splits `text` into its keys and values; nullopt when it is malformed.
std::optional<std::vector<Token>> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && (IsBlank(text[i]) || text[i] == ';')) ++i;
        if (i >= n) break;
        Token token;
        std::string key;
        while (true) {
            if (i >= n || text[i] == ';') return std::nullopt;
            if (text[i] == '=') {
                if (i + 1 < n && text[i + 1] == '=') {
                    key += '=';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            key += text[i++];
        }
        token.key = std::string(Trim(key));
        if (token.key.empty()) return std::nullopt;
        while (i < n && IsBlank(text[i])) ++i;
        token.value_begin = i;
        if (i < n && (text[i] == '\'' || text[i] == '"')) {
            const char quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        token.value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                token.value += text[i++];
            }
            if (!closed) return std::nullopt;
            token.value_end = i;
            while (i < n && IsBlank(text[i])) ++i;
            if (i < n && text[i] != ';') return std::nullopt;
        } else {
            std::size_t end = i;
            while (end < n && text[end] != ';') ++end;
            std::string_view raw = Trim(text.substr(i, end - i));
            token.value = std::string(raw);
            token.value_end = i + raw.size();
            i = end;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool IsPasswordKey(std::string_view key) {
    return vb::ascii::EqualsNoCase(key, "password") || vb::ascii::EqualsNoCase(key, "pwd");
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty()) return false;
    if (IsBlank(value.front()) || IsBlank(value.back())) return true;
    return value.find_first_of(";='\"") != std::string_view::npos;
}

// The items of `text`, parsed afresh (ParseConnectionString).
ConnectionString Parsed(std::string_view text) {
    auto tokens = Tokenize(text);
    if (!tokens) Raise(kErrConnectionStringFormat);
    ConnectionString result;
    for (auto& token : *tokens) {
        bool replaced = false;
        for (auto& [key, value] : result.items) {
            if (vb::ascii::EqualsNoCase(key, token.key)) {
                value = std::move(token.value);
                replaced = true;
                break;
            }
        }
        if (!replaced) result.items.emplace_back(std::move(token.key), std::move(token.value));
    }
    return result;
}

// `text` with every password value replaced by "***" (RedactPassword), worked out afresh.
std::string Redacted(std::string_view text) {
    auto tokens = Tokenize(text);
    if (!tokens) {
        // Malformed: hide everything from the first password key's value on.
        const std::string folded = vb::ascii::Lower(text);
        std::size_t at = std::string::npos;
        for (std::string_view key : {"password", "pwd"}) {
            std::size_t pos = folded.find(key);
            if (pos != std::string::npos && pos < at) at = pos;
        }
        if (at == std::string::npos) return std::string(text);
        std::size_t eq = text.find('=', at);
        std::size_t cut = eq == std::string_view::npos ? at : eq + 1;
        return std::string(text.substr(0, cut)) + "***";
    }
    std::string out;
    std::size_t copied = 0;
    for (const auto& token : *tokens) {
        if (!IsPasswordKey(token.key)) continue;
        out.append(text.substr(copied, token.value_begin - copied));
        out += "***";
        copied = token.value_end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

ConnectionString ParseConnectionString(std::string_view text) {
    // A connection is opened with the same text call after call: the last parse of this thread serves it.
    return LastMadeFor(text, [](std::string_view t) { return Parsed(t); });
}

std::string FormatConnectionString(const ConnectionString& connection_string) {
    std::string out;
    for (const auto& [key, value] : connection_string.items) {
        std::string_view trimmed = Trim(key);
        if (trimmed.empty() || trimmed.size() != key.size() || key.find(';') != std::string::npos) Raise(kErrArguments);
        if (!out.empty()) out += ';';
        for (char c : key) {
            out += c;
            if (c == '=') out += '=';
        }
        out += '=';
        if (!NeedsQuotes(value)) {
            out += value;
            continue;
        }
        const char quote = (value.find('"') != std::string::npos && value.find('\'') == std::string::npos) ? '\'' : '"';
        out += quote;
        for (char c : value) {
            out += c;
            if (c == quote) out += quote;
        }
        out += quote;
    }
    return out;
}

std::string RedactPassword(std::string_view text) {
    // The connect chain logs the same connection string call after call: the last one of this thread serves.
    return LastMadeFor(text, [](std::string_view t) { return Redacted(t); });
}

}  // namespace qv::ado
