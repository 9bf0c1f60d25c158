/*
 * Rewrites a statement for SQLite by splitting it into tokens, changing word tokens in place and
 * joining the token texts again. Quoted literals are single tokens, so nothing inside them is
 * matched. For the first select followed by top and a number, those top tokens are dropped and the
 * number becomes a limit clause at the end.
 */
#include "data/jet_dialect.h"

#include <cctype>
#include <vector>

namespace sql {
namespace {

struct Token {
    enum Kind { Word, Number, Literal, Other } kind;
    std::string text;
};

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits a statement into words, numbers, quoted literals (string literals and bracketed or
// double-quoted names, kept whole) and everything else, one character at a time.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // An unclosed literal runs to the end of the statement: j stops at the length, and the min
        // keeps the substring in range.
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == close) {
                    // A bracketed name ends at its first ]; only quote characters can be doubled
                    // inside a literal.
                    if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                        j += 2;  // a doubled quote stays inside the literal
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, s.size());
            tokens.push_back({Token::Literal, s.substr(i, j - i)});
            i = j;
        } else if (isWordChar(c)) {
            size_t j = i;
            while (j < s.size() && isWordChar(s[j]))
                ++j;
            // A run that starts with a digit counts as a number, so both 10 and 10abc become
            // Number tokens.
            const bool digits = std::isdigit(static_cast<unsigned char>(c));
            tokens.push_back({digits ? Token::Number : Token::Word, s.substr(i, j - i)});
            i = j;
        } else {
            tokens.push_back({Token::Other, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

bool isBlank(const Token& t) {
    return t.kind == Token::Other && std::isspace(static_cast<unsigned char>(t.text[0]));
}

// Index of the next token that is not white space, from i on.
size_t nextSolid(const std::vector<Token>& tokens, size_t i) {
    while (i < tokens.size() && isBlank(tokens[i]))
        ++i;
    return i;
}

}  // namespace

std::string TranslateJet(const std::string& statement) {
    std::vector<Token> tokens = tokenize(statement);
    std::string limit;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind != Token::Word)
            continue;
        const std::string word = lower(t.text);
        if (word == "true") {
            t.text = "-1";
        } else if (word == "false") {
            t.text = "0";
        } else if (word == "select" && limit.empty()) {
            size_t k = nextSolid(tokens, i + 1);
            if (k < tokens.size() && tokens[k].kind == Token::Word &&
                (lower(tokens[k].text) == "distinct" || lower(tokens[k].text) == "all"))
                k = nextSolid(tokens, k + 1);
            if (k < tokens.size() && tokens[k].kind == Token::Word &&
                lower(tokens[k].text) == "top") {
                const size_t n = nextSolid(tokens, k + 1);
                if (n < tokens.size() && tokens[n].kind == Token::Number) {
                    limit = tokens[n].text;
                    // Drop "top N" and the blanks after it.
                    const size_t end = nextSolid(tokens, n + 1);
                    for (size_t d = k; d < end; ++d)
                        tokens[d].text.clear();
                }
            }
        }
    }
    std::string out;
    out.reserve(statement.size() + 16);
    for (const Token& t : tokens)
        out += t.text;
    if (!limit.empty()) {
        // Trailing blanks and semicolons are removed before the limit is added, so the limit stays
        // inside the statement: select top 1 * from config; becomes select * from config limit 1.
        while (!out.empty() &&
               (std::isspace(static_cast<unsigned char>(out.back())) || out.back() == ';'))
            out.pop_back();
        out += " limit " + limit;
    }
    return out;
}

}  // namespace sql
