/*
 * Decides whether a candidate's line of C matches any answer key of a '$'-separated list by
 * turning both into a normal-form string and comparing the strings. tokens() cuts the text, Parser
 * reads it item by item into Node trees, simplify rewrites each tree, and print writes it in a
 * prefix notation whose operands are sorted where order does not matter. Lines starting with '#'
 * go to defineForm instead. Any unreadable input throws Unreadable, which normalForm turns into no
 * form. matches and unreadableKeys are the entry points, and thread-local caches keep the forms of
 * keys and lines already read.
 */
#include "grading/CLineMatch.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

// A line is cut into C tokens, parsed into small trees (control lines, return, declarations and expression
// statements; expressions with C's precedence), the trees are rewritten into one shape for equal meanings, and
// printed without any parentheses of the writer's. Two lines match when the printed forms are equal.

namespace zelt::grading::cline
{

namespace
{

// Thrown from any depth of tokenizing, parsing or macro reading; normalForm catches it, so a line
// that fails anywhere has no form and matches nothing.
struct Unreadable {
};

// Declared noreturn so that a function may end in fail() without a return value, as primary()
// does.
[[noreturn]] void fail()
{
    throw Unreadable{};
}

// ---- Tokens ------------------------------------------------------------------------------------------------

enum class TokKind { Word, Int, Float, String, Punct };

// One lexical token. Character constants arrive here already as Int tokens holding their value.
struct Token {
    TokKind kind;
    QString text;         // Int: decimal value; Float: "f:" and the value; others: as written
    bool longInt = false; // an integer constant of type long ("1L"): it widens a product
};

// ASCII letters and '_' only, so a line with any other letter fails later in the punctuator
// search.
bool isIdentStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Longest punctuators first.
const char *const punctuators[] = {"<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
                                   "||",  "+=",  "-=", "*=", "/=", "%=", "&=", "^=", "|=", "[",  "]",  "(",
                                   ")",   "{",   "}",  ".",  "&",  "*",  "+",  "-",  "~",  "!",  "/",  "%",
                                   "<",   ">",   "^",  "|",  "?",  ":",  ";",  "=",  ","};

// Gives one text for one value however it is spelled: "0x10", "020" and "16" all become Int "16",
// "1.50" and "1.5F" both become Float "f:1.5", and "10L" becomes Int "10" with longInt set.
Token number(QStringView s)
{
    // A preprocessing number: digits, letters, dots, and a sign after an exponent letter.
    QString text = s.toString();
    // Lower case so that the "0X" prefix and the U, L, F and E letters are matched whatever their
    // case.
    QString lower = text.toLower();
    const bool hex = lower.startsWith(QLatin1String("0x"));
    // A hex constant is never a float here, because 'e' is one of its digits.
    const bool isFloat = !hex && (lower.contains(QLatin1Char('.')) || lower.contains(QLatin1Char('e')));
    if (isFloat) {
        while (lower.endsWith(QLatin1Char('f')) || lower.endsWith(QLatin1Char('l'))) {
            lower.chop(1);
        }
        bool ok = false;
        const double v = lower.toDouble(&ok);
        if (!ok) {
            fail();
        }
        // Seventeen significant digits keep distinct doubles distinct while equal values spelled
        // differently print the same.
        return {TokKind::Float, QStringLiteral("f:") + QString::number(v, 'g', 17)};
    }
    // An 'l' suffix makes the constant long only when no 'u' appears: "10UL" is not marked long,
    // "10L" is.
    const bool isLong = lower.endsWith(QLatin1Char('l')) && !lower.contains(QLatin1Char('u'));
    while (lower.endsWith(QLatin1Char('u')) || lower.endsWith(QLatin1Char('l'))) {
        lower.chop(1);
    }
    bool ok = false;
    qlonglong v = 0;
    if (hex) {
        v = lower.mid(2).toLongLong(&ok, 16);
    } else if (lower.size() > 1 && lower.startsWith(QLatin1Char('0'))) {
        v = lower.mid(1).toLongLong(&ok, 8);
    } else {
        v = lower.toLongLong(&ok, 10);
    }
    if (!ok) {
        fail();
    }
    // The value is stored as decimal text, which is what the constant folding in simplify and
    // terms reads back with toLongLong.
    return {TokKind::Int, QString::number(v), isLong};
}

// The value of a character constant's body (between the quotes).
qlonglong charValue(QStringView body)
{
    // "''" has no body and fails.
    if (body.isEmpty()) {
        fail();
    }
    if (body[0] != u'\\') {
        // An unescaped body must be exactly one ASCII character; 'A' gives 65.
        if (body.size() != 1 || body[0].unicode() > 0x7f) {
            fail();
        }
        return body[0].unicode();
    }
    if (body.size() < 2) {
        fail();
    }
    const QChar e = body[1];
    // A two-character body is a simple escape: '\n' gives 10 and '\'' gives the quote's own code.
    // Other two-character bodies such as '\0' fall through to the octal case below, where "0"
    // parses as 0.
    if (body.size() == 2) {
        switch (e.unicode()) {
        case u'n':
            return 10;
        case u't':
            return 9;
        case u'r':
            return 13;
        case u'a':
            return 7;
        case u'b':
            return 8;
        case u'f':
            return 12;
        case u'v':
            return 11;
        case u'\\':
        case u'\'':
        case u'"':
        case u'?':
            return e.unicode();
        default:
            break;
        }
    }
    bool ok = false;
    qlonglong v = 0;
    // "\x41" reads the hex digits after the 'x' (65); "\101" reads up to three octal digits after
    // the backslash (also 65).
    if (e == u'x') {
        v = body.sliced(2).toString().toLongLong(&ok, 16);
    } else if (e >= u'0' && e <= u'7' && body.size() <= 4) {
        v = body.sliced(1).toString().toLongLong(&ok, 8);
    }
    // Unparsed escapes and values above one byte make the line unreadable.
    if (!ok || v > 255) {
        fail();
    }
    return v;
}

// Longer lines and deeper nesting than any answer line has are not read: the parser and the rewriting recurse.
constexpr std::size_t maxTokens = 512;
// Bound on how many unary() calls may be open at once, counted by Parser::Nesting.
constexpr int maxDepth = 64;

// Cuts a line into tokens, skipping white space and block comments. Characters outside
// identifiers, numbers, quoted constants and the punctuator table make the line unreadable.
std::vector<Token> tokens(QStringView s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // The count is checked before each token is read, so an over-long line stops as soon as it
        // passes the bound instead of being read to its end.
        if (out.size() > maxTokens) {
            fail();
        }
        const QChar c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v') {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(u"*/", i + 2);
            if (end < 0) {
                fail();
            }
            i = end + 2;
            continue;
        }
        // Any "//" makes the whole line unreadable rather than being skipped.
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            fail(); // Turbo C's C has no line comments
        }
        if (isIdentStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(s[j])) {
                ++j;
            }
            out.push_back({TokKind::Word, s.sliced(i, j - i).toString()});
            i = j;
            continue;
        }
        // A number starts with a digit, or with a dot directly followed by a digit, as in ".5".
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = s[j];
                // A sign belongs to the number only right after an exponent letter of a non-hex
                // constant, so "1e+5" is one token while "0x1e+2" is "0x1e", "+" and "2".
                if ((d == u'+' || d == u'-') && (s[j - 1] == u'e' || s[j - 1] == u'E') &&
                    !s.sliced(i, j - i).startsWith(u"0x", Qt::CaseInsensitive)) {
                    ++j;
                    continue;
                }
                // Letters, digits and dots are all glued into the number, so suffixes and
                // malformed spellings such as "1.2.3" go to number() whole, and number() rejects
                // the malformed ones.
                if (!isIdentChar(d) && d != u'.') {
                    break;
                }
                ++j;
            }
            out.push_back(number(s.sliced(i, j - i)));
            i = j;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // A backslash steps over the character after it, so an escaped quote does not end the
            // constant.
            while (j < n && s[j] != c) {
                j += s[j] == u'\\' ? 2 : 1;
            }
            // A constant without its closing quote makes the line unreadable.
            if (j >= n) {
                fail();
            }
            if (c == u'\'') {
                // A character constant becomes an integer constant, so 'A' and 65 compare equal.
                out.push_back({TokKind::Int, QString::number(charValue(s.sliced(i + 1, j - i - 1)))});
            } else {
                // A string literal keeps its quotes and escapes as written, so "a\x41" and "aA"
                // differ.
                out.push_back({TokKind::String, s.sliced(i, j - i + 1).toString()});
            }
            i = j + 1;
            continue;
        }
        bool found = false;
        // The first punctuator that fits wins, which is why the table lists the longest first:
        // "<<=" is tried before "<<" and "<".
        for (const char *p : punctuators) {
            const QLatin1StringView punct(p);
            if (s.sliced(i).startsWith(punct)) {
                out.push_back({TokKind::Punct, QString(punct)});
                i += punct.size();
                found = true;
                break;
            }
        }
        // Characters such as '#', '@', '$' or '`' in the middle of a line make it unreadable.
        if (!found) {
            fail();
        }
    }
    return out;
}

// ---- Trees -------------------------------------------------------------------------------------------------

struct Node {
    // Index only lives between parsing and simplify, which rewrites it into "*" and "+". Empty
    // stands for a missing part: an omitted array bound or an unnamed parameter.
    enum Kind { Leaf, Unary, Postfix, Binary, Cond, Call, Member, Cast, Decl, Empty, Index };
    Kind kind = Empty;
    QString op; // operator, leaf text, member name, type of a cast or declaration
    std::vector<Node> kids;
    // Set by leaf() for integer constants; the folding of "-5", of sums and of bit-test masks
    // reads only such leaves.
    bool intLeaf = false;
    bool longLeaf = false; // an integer constant of type long
};

// A leaf holds an identifier, a constant's text, or a whole "sizeof(type)".
Node leaf(const QString &text, bool isInt = false)
{
    Node n;
    n.kind = Node::Leaf;
    n.op = text;
    n.intLeaf = isInt;
    return n;
}

Node make(Node::Kind kind, const QString &op, std::vector<Node> kids)
{
    Node n;
    n.kind = kind;
    n.op = op;
    n.kids = std::move(kids);
    return n;
}

// Words that begin a type run; seeing one starts a declaration, a cast or a parameter.
const QSet<QString> &typeWords()
{
    static const QSet<QString> words{QStringLiteral("void"),   QStringLiteral("char"),     QStringLiteral("short"),
                                     QStringLiteral("int"),    QStringLiteral("long"),     QStringLiteral("float"),
                                     QStringLiteral("double"), QStringLiteral("signed"),   QStringLiteral("unsigned"),
                                     QStringLiteral("const"),  QStringLiteral("volatile"), QStringLiteral("struct"),
                                     QStringLiteral("union"),  QStringLiteral("enum")};
    return words;
}

// Words that can never be operands: primary() rejects them, and castType() does not take them for
// a type name.
const QSet<QString> &otherKeywords()
{
    static const QSet<QString> words{QStringLiteral("if"),     QStringLiteral("while"),    QStringLiteral("for"),
                                     QStringLiteral("switch"), QStringLiteral("return"),   QStringLiteral("else"),
                                     QStringLiteral("do"),     QStringLiteral("break"),    QStringLiteral("continue"),
                                     QStringLiteral("case"),   QStringLiteral("default"),  QStringLiteral("goto"),
                                     QStringLiteral("static"), QStringLiteral("register"), QStringLiteral("auto"),
                                     QStringLiteral("extern"), QStringLiteral("typedef"),  QStringLiteral("sizeof")};
    return words;
}

// Binding strength of the binary operators that binary() climbs; a higher number binds tighter.
// Zero means "not one of them" and ends the climb, which is how assignment, '?', ',' and ')' are
// left for the callers.
int precedence(const QString &op)
{
    static const QHash<QString, int> table{
        {QStringLiteral("||"), 1}, {QStringLiteral("&&"), 2}, {QStringLiteral("|"), 3},  {QStringLiteral("^"), 4},
        {QStringLiteral("&"), 5},  {QStringLiteral("=="), 6}, {QStringLiteral("!="), 6}, {QStringLiteral("<"), 7},
        {QStringLiteral(">"), 7},  {QStringLiteral("<="), 7}, {QStringLiteral(">="), 7}, {QStringLiteral("<<"), 8},
        {QStringLiteral(">>"), 8}, {QStringLiteral("+"), 9},  {QStringLiteral("-"), 9},  {QStringLiteral("*"), 10},
        {QStringLiteral("/"), 10}, {QStringLiteral("%"), 10}};
    return table.value(op, 0);
}

// "=" and every longer operator ending in '=' except the four comparisons: "+=" and "<<=" count,
// "==" and "<=" do not.
bool isAssignment(const QString &op)
{
    return op == QLatin1String("=") ||
           (op.size() >= 2 && op.endsWith(QLatin1Char('=')) && op != QLatin1String("==") && op != QLatin1String("!=") &&
            op != QLatin1String("<=") && op != QLatin1String(">="));
}

// Reads one line's tokens from start to end with the cursor m_i. Each item becomes a printed
// string, and the static rewriting and printing helpers below turn trees into those strings.
class Parser
{
  public:
    explicit Parser(std::vector<Token> t) : m_t(std::move(t)) {}

    // For "if (a > b) {" the items are "if((b<a))" and "{"; for "int x = 1;" they are "T:int",
    // "(x=1)" and ";". normalForm joins them with spaces.
    QStringList line()
    {
        QStringList items;
        while (!atEnd()) {
            items.append(item());
        }
        return items;
    }

  private:
    bool atEnd() const { return m_i >= m_t.size(); }
    const Token *peek(std::size_t ahead = 0) const { return m_i + ahead < m_t.size() ? &m_t[m_i + ahead] : nullptr; }
    bool isPunct(const char *p, std::size_t ahead = 0) const
    {
        const Token *t = peek(ahead);
        return t && t->kind == TokKind::Punct && t->text == QLatin1String(p);
    }
    bool isWord(const QSet<QString> &set, std::size_t ahead = 0) const
    {
        const Token *t = peek(ahead);
        return t && t->kind == TokKind::Word && set.contains(t->text);
    }
    void expect(const char *p)
    {
        if (!isPunct(p)) {
            fail();
        }
        ++m_i;
    }

    // Needs at least one token left. Braces, ';', ':' and ',' at this level are items of their
    // own, so the statement around them may be split across lines of the key freely.
    QString item()
    {
        const Token &t = m_t[m_i];
        if (t.kind == TokKind::Punct &&
            (t.text == QLatin1String("{") || t.text == QLatin1String("}") || t.text == QLatin1String(";") ||
             t.text == QLatin1String(":") || t.text == QLatin1String(","))) {
            ++m_i;
            return t.text;
        }
        if (isWord(typeWords())) {
            return typeRun();
        }
        // All keywords except sizeof are taken here; sizeof starts an expression and goes to
        // unary().
        if (t.kind == TokKind::Word && otherKeywords().contains(t.text) && t.text != QLatin1String("sizeof")) {
            ++m_i;
            if (t.text == QLatin1String("if") || t.text == QLatin1String("while") ||
                t.text == QLatin1String("switch")) {
                // The condition's value is used, so it is simplified without root: "x++" inside a
                // condition stays an increment.
                expect("(");
                const QString e = print(simplify(expr()));
                expect(")");
                return t.text + QLatin1Char('(') + e + QLatin1Char(')');
            }
            if (t.text == QLatin1String("for")) {
                expect("(");
                QString parts = QStringLiteral("for(");
                // The first and third parts of a for are statements whose value is dropped (root),
                // the second is the condition. An empty part prints nothing, so "for(;;)" gives
                // "for(;;)". With "for(i=0;i<n;i++)" the third part prints "(i=S(+1+i))".
                for (int k = 0; k < 3; ++k) {
                    const char *end = k < 2 ? ";" : ")";
                    if (!isPunct(end)) {
                        parts += print(simplify(expr(), k != 1));
                    }
                    expect(end);
                    parts += QLatin1String(end);
                }
                return parts;
            }
            if (t.text == QLatin1String("return")) {
                // A bare "return" or "return;" prints as the word alone; a returned value is not a
                // root.
                if (atEnd() || isPunct(";")) {
                    return t.text;
                }
                return t.text + QLatin1Char(' ') + print(simplify(expr()));
            }
            if (t.text == QLatin1String("case")) {
                // The value of a case label is read up to its ':', which the next item returns on
                // its own.
                return t.text + QLatin1Char(' ') + print(simplify(conditional()));
            }
            // Every other keyword (else, break, static, goto, ...) is printed as the word alone,
            // and what follows it is read as further items.
            return t.text;
        }
        // Anything else is an expression statement, simplified as a root so that increments and
        // compound assignments get one shape.
        return print(simplify(expr(), true));
    }

    // A run of type words: one name for each type however it is spelled ("unsigned int" and "unsigned").
    QString typeRun()
    {
        // Examples: "unsigned int" and "unsigned" both give "T:unsigned"; "signed int" and
        // "signed" give "T:int"; "long int" gives "T:long"; "unsigned long" and "long unsigned"
        // both give "T:long_unsigned", because the words are sorted; "signed char" keeps "signed".
        QStringList words;
        while (isWord(typeWords())) {
            QString w = m_t[m_i++].text;
            if (w == QLatin1String("struct") || w == QLatin1String("union") || w == QLatin1String("enum")) {
                const Token *tag = peek();
                // struct, union and enum need a tag name, joined to the word ("struct_node"); an
                // anonymous "struct {" makes the line unreadable.
                if (!tag || tag->kind != TokKind::Word) {
                    fail();
                }
                w += QLatin1Char('_') + tag->text;
                ++m_i;
            }
            words.append(w);
        }
        const auto has = [&](const char *w) { return words.contains(QLatin1String(w)); };
        if (has("short") || has("long") || has("unsigned") || has("signed")) {
            words.removeAll(QStringLiteral("int"));
        }
        if (has("signed") && !has("char")) {
            words.removeAll(QStringLiteral("signed"));
            if (!has("short") && !has("long")) {
                words.append(QStringLiteral("int"));
            }
        }
        words.sort();
        return QStringLiteral("T:") + words.join(QLatin1Char('_'));
    }

    // Comma has the lowest priority and groups to the left: "a, b, c" is ",(,(a,b),c)".
    Node expr()
    {
        Node left = assignment();
        while (isPunct(",")) {
            ++m_i;
            left = make(Node::Binary, QStringLiteral(","), {std::move(left), assignment()});
        }
        return left;
    }

    // Right-associative: "a = b = c" gives a = (b = c), because the right side is another
    // assignment. The left side is any conditional; nothing checks that it can be assigned to.
    Node assignment()
    {
        Node left = conditional();
        const Token *t = peek();
        if (t && t->kind == TokKind::Punct && isAssignment(t->text)) {
            ++m_i;
            return make(Node::Binary, t->text, {std::move(left), assignment()});
        }
        return left;
    }

    // The middle operand is a full expression up to ':', the last is another conditional, so "a ?
    // b : c ? d : e" nests to the right.
    Node conditional()
    {
        Node c = binary(1);
        if (isPunct("?")) {
            ++m_i;
            Node a = expr();
            expect(":");
            return make(Node::Cond, {}, {std::move(c), std::move(a), conditional()});
        }
        return c;
    }

    // Precedence climbing: the right operand is read with p + 1, so operators of equal precedence
    // group to the left, "a - b - c" being (a - b) - c, while tighter ones are taken into the
    // right operand first.
    Node binary(int minPrec)
    {
        Node left = unary();
        for (;;) {
            const Token *t = peek();
            if (!t || t->kind != TokKind::Punct) {
                return left;
            }
            const int p = precedence(t->text);
            if (p == 0 || p < minPrec) {
                return left;
            }
            const QString op = t->text;
            ++m_i;
            Node right = binary(p + 1);
            left = make(Node::Binary, op, {std::move(left), std::move(right)});
        }
    }

    // "(" type ")": a cast. Type words, or a type name of the program followed by stars.
    std::optional<QString> castType()
    {
        // Returns nothing, without moving the cursor, when the "(" does not open a cast, so
        // primary() can read it as a parenthesized expression.
        if (!isPunct("(")) {
            return std::nullopt;
        }
        QString type;
        // "(" followed by a type word is a cast: "(unsigned int *)" gives "T:unsigned*". Anything
        // but stars between the type and ")" makes the line unreadable.
        if (isWord(typeWords(), 1)) {
            ++m_i;
            type = typeRun();
            while (isPunct("*")) {
                ++m_i;
                type += QLatin1Char('*');
            }
            if (!isPunct(")")) {
                fail();
            }
            ++m_i;
            return type;
        }
        const Token *name = peek(1);
        // A program's own type name counts only with at least one star before ")": "(node **)" is
        // a cast, while "(x)" or "(a * b)" stays an expression.
        if (name && name->kind == TokKind::Word && !otherKeywords().contains(name->text) && isPunct("*", 2)) {
            std::size_t k = 2;
            while (isPunct("*", k)) {
                ++k;
            }
            if (isPunct(")", k)) {
                type = name->text + QString(qsizetype(k - 2), QLatin1Char('*'));
                // Steps over "(", the name, the k - 2 stars and ")".
                m_i += k + 1;
                return type;
            }
        }
        return std::nullopt;
    }

    // Counts the nesting of the parse while it lives.
    struct Nesting {
        // Counts while it lives: each unary() call holds one, so nested parentheses, prefix
        // operators and casts raise the depth, and passing maxDepth makes the line unreadable
        // instead of letting recursion run on.
        explicit Nesting(int &depth) : m_depth(depth)
        {
            if (++m_depth > maxDepth) {
                fail();
            }
        }
        ~Nesting() { --m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        int &m_depth;
    };

    // Prefix operators, casts and sizeof, then the postfix forms.
    Node unary()
    {
        const Nesting nesting(m_depth);
        const Token *t = peek();
        if (!t) {
            fail();
        }
        if (t->kind == TokKind::Punct) {
            const QString &op = t->text;
            if (op == QLatin1String("!") || op == QLatin1String("~") || op == QLatin1String("-") ||
                op == QLatin1String("+") || op == QLatin1String("*") || op == QLatin1String("&")) {
                ++m_i;
                return make(Node::Unary, op, {unary()});
            }
            if (op == QLatin1String("++") || op == QLatin1String("--")) {
                ++m_i;
                // Prefix "++" and "--" get a 'p' so that the printed "++p[x]" differs from the
                // postfix "[x]++", and simplify can tell them apart.
                return make(Node::Unary, op + QLatin1Char('p'), {unary()});
            }
            // Tried only after the operators, for a "(" that castType() accepts as a cast; any
            // other "(" goes on to primary().
            if (const std::optional<QString> type = castType()) {
                return make(Node::Cast, *type, {unary()});
            }
        }
        if (t->kind == TokKind::Word && t->text == QLatin1String("sizeof")) {
            ++m_i;
            // "sizeof(type)" becomes a single leaf with the normalized type, such as
            // "sizeof(T:int)"; sizeof of an expression is a Unary node over it.
            if (isPunct("(") && isWord(typeWords(), 1)) {
                ++m_i;
                QString type = typeRun();
                while (isPunct("*")) {
                    ++m_i;
                    type += QLatin1Char('*');
                }
                expect(")");
                return leaf(QStringLiteral("sizeof(") + type + QLatin1Char(')'));
            }
            return make(Node::Unary, QStringLiteral("sizeof"), {unary()});
        }
        return postfix();
    }

    // Applies "[]", calls, member access and postfix "++"/"--" left to right, so "a[i].x++" is
    // read inside out.
    Node postfix()
    {
        Node n = primary();
        for (;;) {
            if (isPunct("[")) {
                ++m_i;
                // An empty "[]" (in a parameter such as "char s[]") keeps an Empty index, which
                // simplify turns into a plain "*".
                Node index = isPunct("]") ? Node{} : expr();
                expect("]");
                n = make(Node::Index, {}, {std::move(n), std::move(index)});
            } else if (isPunct("(")) {
                ++m_i;
                std::vector<Node> kids{std::move(n)};
                if (!isPunct(")")) {
                    // Arguments go through argument(), so the parameter list of a function's
                    // declaration parses too.
                    kids.push_back(argument());
                    while (isPunct(",")) {
                        ++m_i;
                        kids.push_back(argument());
                    }
                }
                expect(")");
                n = make(Node::Call, {}, std::move(kids));
            } else if (isPunct(".") || isPunct("->")) {
                const QString op = m_t[m_i++].text;
                const Token *name = peek();
                if (!name || name->kind != TokKind::Word) {
                    fail();
                }
                ++m_i;
                // The member node's text joins the operator and the name, as ".x" or "->x".
                n = make(Node::Member, op + name->text, {std::move(n)});
            } else if (isPunct("++") || isPunct("--")) {
                n = make(Node::Postfix, m_t[m_i++].text, {std::move(n)});
            } else {
                return n;
            }
        }
    }

    // An argument of a call, or a parameter of a function's declaration ("unsigned int x", "char s[]").
    Node argument()
    {
        // "char s[17]" becomes Decl "T:char" over the declarator s[17] with its bound dropped,
        // which prints "T:char *[s]", the same as "char *s". A type with no name after it, as in
        // "int f(int, char)", keeps an Empty declarator.
        if (isWord(typeWords())) {
            const QString type = typeRun();
            Node declarator = isPunct(",") || isPunct(")") ? Node{} : assignment();
            dropParameterBound(declarator);
            return make(Node::Decl, type, {std::move(declarator)});
        }
        return assignment();
    }

    // A parameter declared as an array is a pointer: the bound next to its name ("char s[17]") means nothing,
    // while the bounds after it ("int a[][4]") are part of the type.
    static void dropParameterBound(Node &declarator)
    {
        // Walks down through stars and brackets to the node whose first child is a leaf, the name.
        // Only an Index there loses its bound: in "char *s[10]" the 10 goes, while in "int a[][4]"
        // the 4 stays, because it belongs to an outer Index.
        Node *n = &declarator;
        while ((n->kind == Node::Unary || n->kind == Node::Index) && !n->kids.empty()) {
            if (n->kids[0].kind == Node::Leaf) {
                if (n->kind == Node::Index) {
                    n->kids[1] = Node{};
                }
                return;
            }
            n = &n->kids[0];
        }
    }

    // Identifiers, constants and parenthesized expressions. Parentheses return the inner node
    // itself, so the writer's parentheses leave no mark in the tree.
    Node primary()
    {
        const Token *t = peek();
        if (!t) {
            fail();
        }
        switch (t->kind) {
        case TokKind::Word:
            if (otherKeywords().contains(t->text) || typeWords().contains(t->text)) {
                fail();
            }
            ++m_i;
            return leaf(t->text);
        case TokKind::Int: {
            ++m_i;
            Node n = leaf(t->text, true);
            n.longLeaf = t->longInt;
            return n;
        }
        case TokKind::Float:
        case TokKind::String:
            ++m_i;
            return leaf(t->text);
        case TokKind::Punct:
            if (t->text == QLatin1String("(")) {
                ++m_i;
                Node inner = expr();
                expect(")");
                return inner;
            }
            break;
        }
        fail();
    }

    // ---- Rewriting into one shape ----

    static bool pure(const Node &n)
    {
        // True when no call, increment, decrement or assignment appears anywhere in the subtree.
        // Rewrites that would evaluate a part twice, or reorder the operands of && and ||, require
        // it.
        if (n.kind == Node::Postfix || n.kind == Node::Call) {
            return false;
        }
        if (n.kind == Node::Unary && (n.op == QLatin1String("++p") || n.op == QLatin1String("--p"))) {
            return false;
        }
        if (n.kind == Node::Binary && isAssignment(n.op)) {
            return false;
        }
        return std::all_of(n.kids.begin(), n.kids.end(), [](const Node &k) { return pure(k); });
    }

    // Pushes a "!" inward: "!(a < b)" becomes "a >= b" and then, simplified, "b <= a"; "!(a && b)"
    // becomes "!a || !b". Anything else keeps the "!" node.
    static Node negated(Node n)
    {
        static const QHash<QString, QString> inverse{
            {QStringLiteral("<"), QStringLiteral(">=")},  {QStringLiteral("<="), QStringLiteral(">")},
            {QStringLiteral(">"), QStringLiteral("<=")},  {QStringLiteral(">="), QStringLiteral("<")},
            {QStringLiteral("=="), QStringLiteral("!=")}, {QStringLiteral("!="), QStringLiteral("==")}};
        if (n.kind == Node::Binary && inverse.contains(n.op)) {
            n.op = inverse.value(n.op);
            return simplify(std::move(n));
        }
        if (n.kind == Node::Binary && (n.op == QLatin1String("&&") || n.op == QLatin1String("||"))) {
            const QString other = n.op == QLatin1String("&&") ? QStringLiteral("||") : QStringLiteral("&&");
            return simplify(make(Node::Binary, other,
                                 {make(Node::Unary, QStringLiteral("!"), {std::move(n.kids[0])}),
                                  make(Node::Unary, QStringLiteral("!"), {std::move(n.kids[1])})}));
        }
        return make(Node::Unary, QStringLiteral("!"), {std::move(n)});
    }

    // root: the node is a whole statement (or a first or third part of a for), whose value is not used.
    static Node simplify(Node n, bool root = false)
    {
        // Rewrites the children first, so each rule sees already-simplified operands. root reaches
        // the children only through a comma, so in the statement "i++, j++" both halves become
        // assignments.
        const bool comma = n.kind == Node::Binary && n.op == QLatin1String(",");
        for (Node &k : n.kids) {
            k = simplify(std::move(k), root && comma);
        }
        switch (n.kind) {
        case Node::Index:
            // "a[i]" becomes "*(a + i)", which prints "*[S(+a+i)]"; since the sum is sorted,
            // "i[a]" and "*(a+i)" give the same form. "a[]" becomes "*a".
            if (n.kids[1].kind == Node::Empty) {
                return make(Node::Unary, QStringLiteral("*"), {std::move(n.kids[0])});
            }
            return simplify(
                make(Node::Unary, QStringLiteral("*"),
                     {make(Node::Binary, QStringLiteral("+"), {std::move(n.kids[0]), std::move(n.kids[1])})}));
        case Node::Member:
            // "p->x" becomes "(*p).x", so both spellings print "[*[p]].x".
            if (n.op.startsWith(QLatin1String("->"))) {
                return make(Node::Member, QLatin1Char('.') + n.op.mid(2),
                            {simplify(make(Node::Unary, QStringLiteral("*"), {std::move(n.kids[0])}))});
            }
            return n;
        case Node::Unary:
            // "&*p" and "*&p" both reduce to p; a unary plus is dropped.
            if (n.op == QLatin1String("&") && n.kids[0].kind == Node::Unary && n.kids[0].op == QLatin1String("*")) {
                return std::move(n.kids[0].kids[0]);
            }
            if (n.op == QLatin1String("*") && n.kids[0].kind == Node::Unary && n.kids[0].op == QLatin1String("&")) {
                return std::move(n.kids[0].kids[0]);
            }
            if (n.op == QLatin1String("+")) {
                return std::move(n.kids[0]);
            }
            // A minus applied to an integer constant is folded into the constant: "-5" becomes the
            // leaf "-5".
            if (n.op == QLatin1String("-") && n.kids[0].intLeaf) {
                const qlonglong v = n.kids[0].op.toLongLong();
                return leaf(QString::number(-v), true);
            }
            if (n.op == QLatin1String("!")) {
                return negated(std::move(n.kids[0]));
            }
            // As a statement, "++x", "x++" and "x += 1" all become "x = x + 1" when x is pure;
            // op.left(1) is the sign.
            if (root && (n.op == QLatin1String("++p") || n.op == QLatin1String("--p")) && pure(n.kids[0])) {
                return step(std::move(n.kids[0]), n.op.left(1));
            }
            return n;
        case Node::Postfix:
            if (root && pure(n.kids[0])) {
                return step(std::move(n.kids[0]), n.op.left(1));
            }
            return n;
        case Node::Call:
            if (n.kids[0].kind == Node::Leaf) {
                // Only a literal format string is touched, found at the argument position
                // printFormatArgument gives; a format held in a variable is left as it is.
                const qsizetype format = printFormatArgument(n.kids[0].op);
                if (format > 0 && qsizetype(n.kids.size()) > format && n.kids[format].kind == Node::Leaf &&
                    n.kids[format].op.startsWith(QLatin1Char('"'))) {
                    n.kids[format].op = sameConversions(n.kids[format].op);
                }
            }
            return n;
        case Node::Binary:
            // ">" and ">=" are turned around with their operands swapped: "a > b" is written "b <
            // a", so only "<" and "<=" remain.
            if (n.op == QLatin1String(">") || n.op == QLatin1String(">=")) {
                n.op = n.op == QLatin1String(">") ? QStringLiteral("<") : QStringLiteral("<=");
                std::swap(n.kids[0], n.kids[1]);
            }
            // A bit test with a mask that is not negative cannot be negative: "> 0" is "!= 0".
            if (n.op == QLatin1String("<") && n.kids[0].intLeaf && n.kids[0].op == QLatin1String("0") &&
                n.kids[1].kind == Node::Binary && n.kids[1].op == QLatin1String("&") &&
                std::any_of(n.kids[1].kids.begin(), n.kids[1].kids.end(),
                            [](const Node &k) { return k.intLeaf && k.op.toLongLong() >= 0; })) {
                // Example: "(x & 4) > 0" is by now "0 < (x & 4)" and becomes "0 != (x & 4)",
                // printing "!=(&(4,x),0)" like "(x & 4) != 0". It returns at once, so the
                // compound-assignment rule below is not tried.
                n.op = QStringLiteral("!=");
                return n;
            }
            // "a += b" becomes "a = a + b" only when the target is pure, since the target is then
            // written twice; "a[i++] += 1" keeps its compound form.
            if (isAssignment(n.op) && n.op != QLatin1String("=") && pure(n.kids[0])) {
                Node target = n.kids[0];
                return make(Node::Binary, QStringLiteral("="),
                            {std::move(target),
                             make(Node::Binary, n.op.chopped(1), {std::move(n.kids[0]), std::move(n.kids[1])})});
            }
            return n;
        default:
            return n;
        }
    }

    // The argument that is the format of a printf-family call (from 1), or 0. The scanf family is left out: its
    // "%i" also reads octal and hexadecimal numbers, so it is not its "%d".
    static qsizetype printFormatArgument(const QString &function)
    {
        if (function == QLatin1String("printf")) {
            return 1;
        }
        if (function == QLatin1String("fprintf") || function == QLatin1String("sprintf")) {
            return 2;
        }
        return 0;
    }

    // A printf format with "%i" written as "%d" (with any flags, width, precision and length between).
    static QString sameConversions(QString format)
    {
        // Example: "%5i" becomes "%5d", and "%ld" stays; in "%%i" the second '%' is not a flag, so
        // the 'i' after it is plain text and is kept.
        for (qsizetype i = 0; i < format.size(); ++i) {
            if (format[i] != u'%') {
                continue;
            }
            qsizetype j = i + 1;
            while (j < format.size() && QStringLiteral("-+ #0123456789.*hlL").contains(format[j])) {
                ++j;
            }
            if (j < format.size() && format[j] == u'i') {
                format[j] = u'd';
            }
            i = j; // also steps over "%%"
        }
        return format;
    }

    // "x++" as a statement: "x = x + 1".
    static Node step(Node target, const QString &sign)
    {
        // The target appears twice in the result, so one copy is made and the original is moved
        // into the sum.
        Node copy = target;
        return make(Node::Binary, QStringLiteral("="),
                    {std::move(copy), make(Node::Binary, sign, {std::move(target), leaf(QStringLiteral("1"), true)})});
    }

    // ---- Printing ----

    static void flatten(const Node &n, const QString &op, std::vector<const Node *> &out)
    {
        // Collects the operands of a chain of one operator whatever its grouping, so "(a*b)*c" and
        // "a*(b*c)" give the same list [a, b, c].
        if (n.kind == Node::Binary && n.op == op) {
            flatten(n.kids[0], op, out);
            flatten(n.kids[1], op, out);
        } else {
            out.push_back(&n);
        }
    }

    struct Term {
        bool negative;
        const Node *node;
    };

    // Splits a sum into signed terms, adding every integer constant into one number: "a - (b - 3)"
    // gives +a, -b and the constant 3.
    static void terms(const Node &n, bool negative, std::vector<Term> &out, qlonglong &constant)
    {
        if (n.kind == Node::Binary && (n.op == QLatin1String("+") || n.op == QLatin1String("-"))) {
            terms(n.kids[0], negative, out, constant);
            terms(n.kids[1], n.op == QLatin1String("-") ? !negative : negative, out, constant);
        } else if (n.kind == Node::Unary && n.op == QLatin1String("-")) {
            terms(n.kids[0], !negative, out, constant);
        } else if (n.intLeaf) {
            const qlonglong v = n.op.toLongLong();
            constant += negative ? -v : v;
        } else {
            out.push_back({negative, &n});
        }
    }

    // Prints a sum as its sorted signed terms with the constant last inside "S(...)": "b + a" and
    // "a + b" both give "S(+a+b)", and "a - 1 + 2" gives "S(+1+a)".
    static QString sum(const Node &n)
    {
        std::vector<Term> list;
        qlonglong constant = 0;
        terms(n, false, list, constant);
        QStringList printed;
        std::vector<bool> used(list.size(), false);
        // x - x / y * y is x % y.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Node &t = *list[i].node;
            if (!list[i].negative || t.kind != Node::Binary || t.op != QLatin1String("*")) {
                continue;
            }
            for (int d = 0; d < 2 && !used[i]; ++d) {
                const Node &div = t.kids[d];
                const Node &other = t.kids[1 - d];
                // Either factor of the negative product may be the quotient, so "x - y * (x / y)"
                // is recognized as well; the quotient must be pure.
                if (div.kind != Node::Binary || div.op != QLatin1String("/") || !pure(div)) {
                    continue;
                }
                // Operands are compared by their printed forms, so they only need the same normal
                // form, not the same spelling.
                const QString y = print(div.kids[1]);
                if (print(other) != y) {
                    continue;
                }
                const QString x = print(div.kids[0]);
                for (std::size_t j = 0; j < list.size(); ++j) {
                    if (j != i && !used[j] && !list[j].negative && print(*list[j].node) == x) {
                        used[i] = used[j] = true;
                        // "x - x / y * y" prints as "(x%y)" once it stands alone, just as "x % y"
                        // does.
                        printed.append(QStringLiteral("+(") + x + QLatin1Char('%') + y + QLatin1Char(')'));
                        break;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!used[i]) {
                printed.append((list[i].negative ? QLatin1Char('-') : QLatin1Char('+')) + print(*list[i].node));
            }
        }
        if (constant != 0) {
            printed.append((constant < 0 ? QString() : QStringLiteral("+")) + QString::number(constant));
        }
        // No terms and a zero constant, as in "1 - 1", print "0".
        if (printed.isEmpty()) {
            return QStringLiteral("0");
        }
        // A single positive term prints bare, so "a + 0" is "a"; a single negative term stays
        // "S(-a)".
        if (printed.size() == 1 && printed[0].startsWith(QLatin1Char('+'))) {
            return printed[0].mid(1);
        }
        printed.sort();
        return QStringLiteral("S(") + printed.join(QString()) + QLatin1Char(')');
    }

    // Only the plain long type counts; "(long int)" also qualifies, since typeRun normalizes it to
    // "T:long".
    static bool isLongCast(const Node &n) { return n.kind == Node::Cast && n.op == QLatin1String("T:long"); }

    // Only the constant 1 with a long suffix.
    static bool isLongOne(const Node &n) { return n.longLeaf && n.op == QLatin1String("1"); }

    // A product computed in long: one of its two factors is cast to long, "1L" or such a product. Under 16-bit
    // int the place of the cast matters: "(long)a * b" and "a * (long)b" multiply in long, while in "a * b * 1L"
    // and "(long)(a * b)" the int product a * b has overflowed before. Other long constants keep the rule that a
    // suffix does not count ("n * 10L" is "n * 10").
    static bool longProduct(const Node &n)
    {
        // Recurses into long products, so "(long)a * b * c" is long at every level.
        if (n.kind != Node::Binary || n.op != QLatin1String("*")) {
            return false;
        }
        return std::any_of(n.kids.begin(), n.kids.end(),
                           [](const Node &k) { return isLongCast(k) || isLongOne(k) || longProduct(k); });
    }

    // The factors of a long product without the casts and constants that only make it long. A factor that is an
    // int product stays one factor: it is multiplied in int before it meets the long ones.
    static void longFactors(const Node &n, QStringList &out)
    {
        // Examples: "(long)a * b" and "a * (long)b" both give the factors [a, b]; "(long)(a * b)"
        // and "a * b * 1L" both give the single factor "*(a,b)".
        if (isLongCast(n)) {
            const Node &inner = n.kids[0];
            if (inner.kind == Node::Binary && inner.op == QLatin1String("*") && !longProduct(inner)) {
                out.append(print(inner));
            } else {
                longFactors(inner, out);
            }
        } else if (isLongOne(n)) {
            return;
        } else if (longProduct(n)) {
            longFactors(n.kids[0], out);
            longFactors(n.kids[1], out);
        } else {
            out.append(print(n));
        }
    }

    // Prefix notation with brackets: "*[p]" for a dereference, "[i]++" for a postfix step,
    // "?(c,a,b)" for a conditional, and "op(...)" for chains of one operator. Every printed
    // operator carries its own brackets, so no parentheses of the writer are needed.
    static QString print(const Node &n)
    {
        switch (n.kind) {
        case Node::Leaf:
            return n.op;
        case Node::Empty:
            return {};
        case Node::Unary:
            return n.op + QLatin1Char('[') + print(n.kids[0]) + QLatin1Char(']');
        case Node::Postfix:
            return QLatin1Char('[') + print(n.kids[0]) + QLatin1Char(']') + n.op;
        case Node::Cond:
            return QStringLiteral("?(") + print(n.kids[0]) + QLatin1Char(',') + print(n.kids[1]) + QLatin1Char(',') +
                   print(n.kids[2]) + QLatin1Char(')');
        case Node::Call: {
            QStringList args;
            for (std::size_t k = 1; k < n.kids.size(); ++k) {
                args.append(print(n.kids[k]));
            }
            return print(n.kids[0]) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        case Node::Member:
            return QLatin1Char('[') + print(n.kids[0]) + QLatin1Char(']') + n.op;
        case Node::Cast:
            return QLatin1Char('(') + n.op + QStringLiteral(")[") + print(n.kids[0]) + QLatin1Char(']');
        case Node::Decl:
            return n.op + QLatin1Char(' ') + print(n.kids[0]);
        case Node::Index: // rewritten away
            return QLatin1Char('[') + print(n.kids[0]) + QStringLiteral("][") + print(n.kids[1]) + QLatin1Char(']');
        case Node::Binary:
            break;
        }
        const QString &op = n.op;
        if (op == QLatin1String("+") || op == QLatin1String("-")) {
            return sum(n);
        }
        if (op == QLatin1String("*") && longProduct(n)) {
            QStringList printed;
            longFactors(n, printed);
            // Factors of a long product are sorted, so their order of writing does not matter:
            // "*L(a,b)".
            printed.sort();
            return QStringLiteral("*L(") + printed.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        const bool commutative = op == QLatin1String("*") || op == QLatin1String("&") || op == QLatin1String("|") ||
                                 op == QLatin1String("^") || op == QLatin1String("==") || op == QLatin1String("!=");
        const bool logical = op == QLatin1String("&&") || op == QLatin1String("||");
        if (commutative || logical) {
            std::vector<const Node *> parts;
            flatten(n, op, parts);
            QStringList printed;
            bool allPure = true;
            for (const Node *p : parts) {
                printed.append(print(*p));
                allPure = allPure && pure(*p);
            }
            // Commutative operators are sorted always. && and || are sorted only when no operand
            // has side effects, because their order decides what is evaluated: "a && b" equals "b
            // && a", but "f() && g()" keeps its order.
            if (commutative || allPure) {
                printed.sort();
            }
            return op + QLatin1Char('(') + printed.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // The remaining operators keep their operand order: "(b<a)", "(x%y)", "(x=1)".
        return QLatin1Char('(') + print(n.kids[0]) + op + print(n.kids[1]) + QLatin1Char(')');
    }

    // The tokens of the line, the cursor into them, and the open unary() calls counted by Nesting.
    std::vector<Token> m_t;
    std::size_t m_i = 0;
    int m_depth = 0;
};

// ---- Macro definitions ---------------------------------------------------------------------------------------

// "#define NAME(params) body" or "#define NAME body". The body is replaced as text wherever the macro is used, so
// its parentheses are not redundant: the body's tokens are compared as written, and only the parameters' names
// (numbered in the order of the list) and the spelling of literals and spaces may differ.
QString defineForm(QStringView line)
{
    // Example: "#define SQ(x) ((x)*(x))" gives "#define SQ(@1) ( ( @1 ) * ( @1 ) )". The tokens go
    // through tokens(), so comments and constant spellings are normalized here too.
    qsizetype i = 1; // after "#"
    const qsizetype n = line.size();
    const auto skipSpace = [&] {
        while (i < n && (line[i] == u' ' || line[i] == u'\t')) {
            ++i;
        }
    };
    const auto identifier = [&]() -> QString {
        if (i >= n || !isIdentStart(line[i])) {
            fail();
        }
        const qsizetype start = i;
        while (i < n && isIdentChar(line[i])) {
            ++i;
        }
        return line.sliced(start, i - start).toString();
    };
    skipSpace();
    if (identifier() != QLatin1String("define")) {
        fail();
    }
    const qsizetype beforeName = i;
    skipSpace();
    // At least one space or tab must separate "define" from the name.
    if (i == beforeName) {
        fail();
    }
    QString form = QStringLiteral("#define ") + identifier();
    QStringList params;
    // "#define A (x)" has a space before the "(", so its "(x)" is the body of an object-like
    // macro.
    if (i < n && line[i] == u'(') { // a "(" right after the name opens the parameter list
        ++i;
        skipSpace();
        if (i < n && line[i] == u')') {
            ++i;
        } else {
            for (;;) {
                skipSpace();
                const QString p = identifier();
                // A parameter named twice makes the line unreadable.
                if (params.contains(p)) {
                    fail();
                }
                params.append(p);
                skipSpace();
                if (i < n && line[i] == u',') {
                    ++i;
                    continue;
                }
                if (i < n && line[i] == u')') {
                    ++i;
                    break;
                }
                fail();
            }
        }
        QStringList numbered;
        for (qsizetype k = 0; k < params.size(); ++k) {
            numbered.append(QLatin1Char('@') + QString::number(k + 1));
        }
        form += QLatin1Char('(') + numbered.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Parameter names are replaced by their position, so "#define SQ(y) ((y)*(y))" gives the same
    // form as the example above.
    const std::vector<Token> body = tokens(line.sliced(i));
    int depth = 0;
    for (const Token &t : body) {
        QString text = t.text;
        if (t.kind == TokKind::Punct) {
            if (text == QLatin1String("(") || text == QLatin1String("[")) {
                ++depth;
            } else if (text == QLatin1String(")") || text == QLatin1String("]")) {
                // Parentheses and brackets are counted together; a closer without an opener, or
                // any left open at the end, makes the line unreadable.
                if (--depth < 0) {
                    fail();
                }
            }
        } else if (t.kind == TokKind::Word) {
            const qsizetype k = params.indexOf(text);
            if (k >= 0) {
                text = QLatin1Char('@') + QString::number(k + 1);
            }
        }
        form += QLatin1Char(' ') + text;
    }
    if (depth != 0) {
        fail();
    }
    return form;
}

} // namespace

// Returns the form of one line, or nothing when any stage found it unreadable. Only the check for
// '#' uses the trimmed text; tokens() skips the white space itself.
std::optional<QString> normalForm(QStringView line)
{
    try {
        const QStringView text = line.trimmed();
        if (text.startsWith(u'#')) {
            return defineForm(text);
        }
        return Parser(tokens(line)).line().join(QLatin1Char(' '));
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

namespace
{

// The normal forms of each key text, worked out once: a batch grades many lines against the same keys.
const QSet<QString> &keyForms(const QString &keys)
{
    // Per thread, so callers on different threads share nothing. The whole cache is dropped past
    // 512 key lists to bound its size. The returned reference points into the cache, so it is to
    // be used before the next call on the same thread.
    thread_local QHash<QString, QSet<QString>> cache;
    const auto found = cache.constFind(keys);
    if (found != cache.cend()) {
        return *found;
    }
    if (cache.size() > 512) {
        cache.clear();
    }
    QSet<QString> forms;
    // A key that yields no form is dropped without notice; unreadableKeys reports such keys.
    for (const QString &key : keys.split(QLatin1Char('$'))) {
        if (const std::optional<QString> form = normalForm(key)) {
            forms.insert(*form);
        }
    }
    return *cache.insert(keys, forms);
}

// The normal forms of lines already read: the candidates of a class mostly write the same few lines.
const std::optional<QString> &lineForm(QStringView line)
{
    // Unreadable lines are cached too, as empty forms, so they are not read again. The cache is
    // dropped whole past 4096 lines.
    thread_local QHash<QString, std::optional<QString>> cache;
    const QString text = line.toString();
    const auto found = cache.constFind(text);
    if (found != cache.cend()) {
        return *found;
    }
    if (cache.size() > 4096) {
        cache.clear();
    }
    return *cache.insert(text, normalForm(line));
}

} // namespace

bool matches(QStringView line, const QString &keys)
{
    // An unreadable line matches no key.
    const std::optional<QString> &form = lineForm(line);
    if (!form) {
        return false;
    }
    // Example: the line "if (a > b) {" gives "if((b<a)) {"; against the key "if(b<a)", whose form
    // is "if((b<a))", the direct lookup fails and the test below succeeds.
    const QSet<QString> &forms = keyForms(keys);
    if (forms.contains(*form)) {
        return true;
    }
    // An opening brace may end a line of code, but not a macro definition, whose body it would join.
    return !form->startsWith(QLatin1Char('#')) && form->endsWith(QLatin1String(" {")) &&
           forms.contains(form->chopped(2));
}

// Returns the keys, as written, that have no normal form, split on '$' in the same way as
// keyForms, so a key list can be checked before grading.
QStringList unreadableKeys(const QString &keys)
{
    QStringList bad;
    for (const QString &key : keys.split(QLatin1Char('$'))) {
        if (!normalForm(key)) {
            bad.append(key);
        }
    }
    return bad;
}

} // namespace zelt::grading::cline
