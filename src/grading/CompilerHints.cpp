/*
 * Turns the compiler's diagnostics and the sandbox's run endings into short hints in Chinese for a
 * beginner. compilerHint first makes the message's quotes plain. A stray byte of a multi-byte
 * character goes to strayHint, which looks at the source character at the reported column and uses
 * halfWidthOf to name its ASCII counterpart. Any other message is tried against an ordered table
 * of patterns, and the first match fills its captures into the hint text. runHint picks a fixed
 * text from the ending kind and the signal. Both lookup tables are built once, on first use, in
 * function-local statics.
 */
#include "grading/CompilerHints.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <csignal>

namespace zelt::grading::editor
{

namespace
{

// One explanation: the message it explains (its first words, quotes as '...'); %1 and %2 take the pattern's
// captured names.
struct Entry {
    // Matched against the message after plainQuotes, so a pattern only has to spell quotes as
    // '...'.
    QRegularExpression pattern;
    QString text;
};

// Order in the table is significant, because compilerHint stops at the first match: the row for
// 'main' and the Turbo C names come before the general undefined-reference row, which would
// otherwise take them.
const QList<Entry> &table()
{
    // A function-local static lambda runs once, and C++ makes its initialisation thread-safe, so
    // each pattern is compiled a single time.
    static const QList<Entry> entries = [] {
        const std::initializer_list<std::pair<const char *, QString>> rows = {
            {R"(^stray '(.)' in program)",
             QStringLiteral("程序中有 C 语言用不到的字符“%1”（注释和字符串以外）：删去它，或检查是否写错了符号")},
            {R"(^'(\w+)' undeclared)",
             QStringLiteral("“%1”没有定义：变量要先声明后使用（如 int %1;）；检查拼写与大小写是否和声明一致（C "
                            "语言区分大小写）")},
            {R"(^expected ';'|^expected ',' or ';')",
             QStringLiteral("缺少分号“;”：前一条语句的末尾要写分号（这个错误常报在缺分号的下一行）")},
            {R"(^expected '=', ',', ';', 'asm' or '__attribute__')",
             QStringLiteral("语法错误：多半是前一行末尾缺少分号，或类型名、关键字写错了")},
            {R"(^expected ',' or '\)')",
             QStringLiteral("参数表有误：参数之间用逗号分隔，每个形参都要写类型，检查括号是否成对")},
            {R"(^expected '\)')", QStringLiteral("缺少右括号“)”：检查圆括号是否成对")},
            {R"(^expected '\]')", QStringLiteral("缺少右方括号“]”：检查方括号是否成对")},
            {R"(^expected declaration or statement at end of input|at end of input)",
             QStringLiteral("程序到结尾还不完整：多半缺少右花括号“}”（检查 { 与 } 是否成对），也可能是注释或字符串没有"
                            "结束")},
            {R"(^expected expression)",
             QStringLiteral("这里缺少表达式：检查括号、引号是否成对，是否多写或漏写了运算符、逗号")},
            {R"(^expected identifier or '\(')",
             QStringLiteral("语法错误：多半是花括号不配对，或函数头“int fun(...)”后面多写了分号")},
            {R"(^implicit declaration of function '(\w+)')",
             QStringLiteral("函数“%1”在调用之前没有声明：检查函数名是否拼错；自己写的函数要在调用前定义，或在前面写出"
                            "它的原型")},
            {R"(makes pointer from integer without a cast)",
             QStringLiteral("把整数当作指针（地址）使用：检查是否漏写了 &、多写了 *，或在需要字符串 \"a\" 的地方写了"
                            "字符 'a'")},
            {R"(makes integer from pointer without a cast)",
             QStringLiteral("把指针（地址）当作整数使用：检查是否多写了 &、漏写了 *，或在需要字符 'a' 的地方写了字符"
                            "串 \"a\"")},
            {R"(incompatible pointer type)",
             QStringLiteral("指针类型不一致：两边的指针指向不同的类型（如 int * 与 char *），检查变量与参数的类型")},
            {R"(^incompatible type for argument (\d+) of '(\w+)')",
             QStringLiteral("第%1个实参的类型与函数“%2”的形参类型不相容：检查实参的类型")},
            {R"(^incompatible types)",
             QStringLiteral("类型不匹配：赋值号（或 return）两边的类型不能互相转换，检查变量的类型")},
            {R"(^too few arguments to function '(\w+)')",
             QStringLiteral("调用函数“%1”时实参太少：实参的个数要和函数定义中形参的个数一致")},
            {R"(^too many arguments to function '(\w+)')",
             QStringLiteral("调用函数“%1”时实参太多：实参的个数要和函数定义中形参的个数一致")},
            {R"(undefined reference to '(main)')",
             QStringLiteral("程序没有 main 函数：检查 main 是否拼错（如 mian、Main）")},
            {R"(undefined reference to '(strupr|strlwr|strrev|itoa|ltoa|random|randomize)')",
             QStringLiteral("“%1”是 Turbo C 自带的函数，这里的编译器没有它；考试环境中的 Turbo C 可以使用")},
            {R"(undefined reference to '(\w+)')",
             QStringLiteral("找不到函数“%1”的定义：检查调用处的函数名是否拼错（如 prinft），或这个函数还没有写出"
                            "来")},
            {R"(^redefinition of '(\w+)')",
             QStringLiteral("“%1”重复定义：同一个名字在同一范围内只能定义一次（检查是否写了两遍，或与别的变量、函数"
                            "重名）")},
            {R"(^redeclaration of '(\w+)')",
             QStringLiteral("变量“%1”重复声明：同一个函数（同一对花括号）内不能有两个同名的变量")},
            {R"(^conflicting types for '(\w+)')",
             QStringLiteral("函数“%1”前后的声明不一致：检查原型与定义的返回类型和参数；函数在定义之前被调用时，要先在"
                            "前面写出它的原型")},
            {R"(^'(\w+)' redeclared as different kind of symbol)",
             QStringLiteral("“%1”已经用作别的名字（如函数名与变量名相同）：换一个名字")},
            {R"(^unterminated comment)", QStringLiteral("注释没有结束：“/*”要有对应的“*/”")},
            {R"(^missing terminating " character)",
             QStringLiteral("字符串缺少结尾的双引号：检查引号是否成对（中文引号“”不算）")},
            {R"(^missing terminating ' character)",
             QStringLiteral("字符常量缺少结尾的单引号：检查引号是否成对（中文引号‘’不算）")},
            {R"(^(\S+\.[hH]): No such file or directory)",
             QStringLiteral("找不到头文件“%1”：检查 #include 中的文件名是否拼错（如 stdio.h、string.h、math.h）")},
            {R"(^'return' with a value, in function returning void)",
             QStringLiteral("void 函数不能返回值：去掉 return 后面的值，或给函数写上返回类型")},
            {R"(^'return' with no value, in function returning non-void)",
             QStringLiteral("这个函数有返回类型：return 后面要写出返回的值")},
            {R"(^control reaches end of non-void function)",
             QStringLiteral("函数到末尾没有 return：有返回类型的函数要用 return 返回一个值")},
            {R"(^break statement not within loop or switch)",
             QStringLiteral("break 只能用在循环或 switch 中：检查花括号是否配对")},
            {R"(^continue statement not within a loop)", QStringLiteral("continue 只能用在循环中：检查花括号是否配对")},
            {R"(^case label not within a switch statement)", QStringLiteral("case 只能写在 switch 的花括号中")},
            {R"(^duplicate case value)", QStringLiteral("switch 中有两个相同的 case 值")},
            {R"(^'else' without a previous 'if')",
             QStringLiteral("else 前面没有对应的 if：多半是 if (...) 后面多写了分号，或花括号不配对")},
            {R"(^lvalue required as left operand of assignment)",
             QStringLiteral("赋值号“=”左边必须是变量：检查是否把比较“==”写成了“=”，或把左右两边写反了")},
            {R"(^lvalue required as (?:increment|decrement) operand)", QStringLiteral("++ 和 -- 只能用于变量")},
            {R"(^assignment to expression with array type)",
             QStringLiteral("数组名不能被赋值：字符串要用 strcpy 复制，数组要逐个元素赋值")},
            {R"(^subscripted value is neither array nor pointer)",
             QStringLiteral("只有数组或指针才能用下标 [ ]：检查这个变量的类型")},
            {R"(^array subscript is not an integer)", QStringLiteral("数组下标必须是整数")},
            {R"(^invalid operands to binary (\S+))",
             QStringLiteral("运算符 %1 两边的类型不能这样运算（如对实数求余 %，或两个指针相加）")},
            {R"(^unknown type name '(\w+)')",
             QStringLiteral("不认识类型名“%1”：检查拼写（C 语言区分大小写），结构体类型要写成 struct 名字")},
            {R"(^request for member '(\w+)' in something not a structure or union)",
             QStringLiteral("“.”的左边不是结构体变量：通过结构体指针访问成员“%1”要用“->”")},
            {R"(^invalid type argument of '->')", QStringLiteral("“->”的左边要是结构体指针：结构体变量访问成员用“.”")},
            {R"(has no member named '(\w+)')", QStringLiteral("结构体中没有成员“%1”：检查成员名的拼写")},
            {R"(^called object .*is not a function)",
             QStringLiteral("只有函数才能用 ( ) 调用：检查是否与变量重名，或漏写了运算符（如 2(a+b) 应写成 2*(a+b)）")},
            {R"(^comparison between pointer and integer)",
             QStringLiteral("指针与整数相比较：比较字符串要用 strcmp，字符常量用单引号（'a' 而不是 \"a\"）")},
            {R"(^multi-character character constant)", QStringLiteral("单引号中只能写一个字符：字符串要用双引号")},
            {R"(^empty character constant)", QStringLiteral("单引号中至少要有一个字符")},
            {R"(^division by zero)", QStringLiteral("除数为 0：整数除以 0 会使程序在运行时异常终止")},
            {R"(^storage size of '(\w+)' isn't known)",
             QStringLiteral("变量“%1”的类型还没有完整的定义（如结构体名写错）")},
            {R"(^format '[^']*' expects)",
             QStringLiteral("格式说明与参数的类型不一致：如 scanf 的参数前漏写了 &，或 %d 对应了实数")},
            {R"(^ISO C90 forbids mixed declarations and code)",
             QStringLiteral("Turbo C（C89）要求变量声明都写在语句之前（函数或花括号块的开头）")},
            {R"(^C\+\+ style comments are not allowed in ISO C90)",
             QStringLiteral("Turbo C（C89）不认识 // 注释：请改用 /* */")},
        };
        QList<Entry> list;
        // Appending in the order of rows keeps the row order that compilerHint's first-match rule
        // depends on.
        for (const auto &[pattern, text] : rows) {
            list.append({QRegularExpression(QString::fromUtf8(pattern)), text});
        }
        return list;
    }();
    return entries;
}

// Library functions a beginner calls most, by the header that declares them.
QString headerOf(const QString &function)
{
    // Built once from space-separated name lists, so every name maps to the header of its group.
    static const QHash<QString, QString> headers = [] {
        QHash<QString, QString> h;
        const std::initializer_list<std::pair<const char *, const char *>> groups = {
            {"stdio.h", "printf scanf getchar putchar gets puts fopen fclose fprintf fscanf fgets fputs fgetc fputc "
                        "getc putc feof fread fwrite rewind fseek ftell sprintf sscanf"},
            {"string.h", "strlen strcpy strncpy strcat strncat strcmp strncmp strchr strrchr strstr memset memcpy "
                         "memcmp"},
            {"math.h", "sqrt pow fabs sin cos tan asin acos atan exp log log10 floor ceil fmod"},
            {"stdlib.h", "malloc calloc realloc free exit abs labs atoi atol atof rand srand system qsort"},
            {"ctype.h", "isalpha isdigit isalnum isupper islower isspace ispunct toupper tolower"},
            {"time.h", "time clock"},
        };
        for (const auto &[header, names] : groups) {
            // Splitting on a single space means the lists must not contain double spaces, or an
            // empty name would be inserted.
            for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '))) {
                h.insert(name, QString::fromLatin1(header));
            }
        }
        return h;
    }();
    // An unknown name gives an empty string, which compilerHint takes to mean no header advice.
    return headers.value(function);
}

// The message with the compiler's quotes ('x', ‘x’, `x') all as 'x'.
QString plainQuotes(QString message)
{
    // Changes the by-value copy in place: ‘x’ (U+2018/U+2019) and `x' both become 'x', so the
    // table needs only one spelling of each message.
    for (QChar &c : message) {
        if (c == QChar(0x2018) || c == QChar(0x2019) || c == QLatin1Char('`')) {
            c = QLatin1Char('\'');
        }
    }
    return message;
}

// A byte of a multi-byte character outside comments and strings: the character is named when the line shows it.
QString strayHint(const QString &sourceLine, int column)
{
    // column is 1-based; a column of 0 or past the end of the line leaves c null, which leads to
    // the general text at the end.
    const QChar c = column >= 1 && column <= sourceLine.size() ? sourceLine.at(column - 1) : QChar();
    const QChar half = c.isNull() ? QChar() : halfWidthOf(c);
    // Tested before the half-width check, because halfWidthOf maps U+3000 to a plain space, and
    // the hint for the ideographic space reads better when it names the space itself.
    if (c == QChar(0x3000)) {
        return QStringLiteral("第%1列是中文（全角）空格：C 语言只认英文（半角）符号，删去它或改为普通空格").arg(column);
    }
    // E.g. '；' (U+FF1B) at column 12 gives a hint naming '；' and ';' at column 12.
    if (!half.isNull()) {
        return QStringLiteral("第%1列的“%2”是中文（全角）符号，应改为英文的“%3”（切换到英文输入法后重新输入）")
            .arg(column)
            .arg(c)
            .arg(half);
    }
    // A non-ASCII character with no ASCII counterpart, such as a Chinese letter outside a comment
    // or string.
    if (!c.isNull() && c.unicode() >= 0x80) {
        return QStringLiteral("第%1列的“%2”不是 C 语言的符号：中文只能写在注释或字符串中；若是想写标点，请用英文"
                              "（半角）符号")
            .arg(column)
            .arg(c);
    }
    // Used when the column does not point at a character on the line, so only the usual culprits
    // can be listed.
    return QStringLiteral("程序中有中文（全角）符号，如 ；，（）“” 或中文空格：C 语言只认英文（半角）符号，请切换到英文"
                          "输入法后重新输入");
}

} // namespace

// Maps a full-width or Chinese punctuation character to the ASCII character a beginner probably
// meant, or gives a null QChar when there is none.
QChar halfWidthOf(QChar c)
{
    const char16_t u = c.unicode();
    // U+FF01 to U+FF5E are the full-width forms of '!' to '~' and lie at a fixed offset of 0xFEE0.
    // For example, U+FF1B '；' minus 0xFEE0 is 0x3B ';', and U+FF08 '（' becomes 0x28 '('.
    if (u >= 0xFF01 && u <= 0xFF5E) {
        return QChar(static_cast<char16_t>(u - 0xFEE0));
    }
    switch (u) {
    case 0x3000:
        return QLatin1Char(' ');
    case 0x201C: // “
    case 0x201D: // ”
        return QLatin1Char('"');
    case 0x2018: // ‘
    case 0x2019: // ’
        return QLatin1Char('\'');
    case 0x3002: // 。
        return QLatin1Char('.');
    case 0x3001: // 、
        return QLatin1Char(',');
    case 0x3010: // 【
        return QLatin1Char('[');
    case 0x3011: // 】
        return QLatin1Char(']');
    case 0x300A: // 《
        return QLatin1Char('<');
    case 0x300B: // 》
        return QLatin1Char('>');
    case 0x2014: // —
        return QLatin1Char('-');
    // The ellipsis maps to a single '.', one character for one.
    case 0x2026: // …
        return QLatin1Char('.');
    case 0xFFE5: // ￥
        return QLatin1Char('$');
    // A null QChar tells strayHint that the character has no ASCII counterpart.
    default:
        return QChar();
    }
}

QString compilerHint(const QString &message, const QString &sourceLine, int column)
{
    // The compiler reports each byte of a multi-byte character as a backslash and three octal
    // digits; the doubled backslash in the raw string matches that literal backslash.
    static const QRegularExpression strayByte(QStringLiteral(R"(^stray '\\[0-9]{3}' in program)"));
    const QString text = plainQuotes(message);
    // Handled before the table, because the table's stray row captures only a single character and
    // would not match the octal form.
    if (strayByte.match(text).hasMatch()) {
        return strayHint(sourceLine, column);
    }
    for (const Entry &e : table()) {
        const QRegularExpressionMatch m = e.pattern.match(text);
        if (!m.hasMatch()) {
            continue;
        }
        // replace is used instead of arg so that every %1 is filled (the "undeclared" text uses it
        // twice), and a %2 with no second group becomes empty.
        QString hint = e.text;
        hint.replace(QLatin1String("%1"), m.captured(1));
        hint.replace(QLatin1String("%2"), m.captured(2));
        // For a function that headerOf knows, header advice replaces the generic text. E.g.
        // "implicit declaration of function 'strlen'" finds "string.h" and gives "#include
        // <string.h>". Other names keep the table's text.
        if (text.startsWith(QLatin1String("implicit declaration of function"))) {
            if (const QString header = headerOf(m.captured(1)); !header.isEmpty()) {
                hint = QStringLiteral("库函数“%1”要先包含它的头文件：在程序开头写 #include <%2>")
                           .arg(m.captured(1), header);
            }
        }
        return hint;
    }
    // An empty string means the message has no hint.
    return QString();
}

// Only abnormal endings get a hint; for a signal, the text depends on which signal it was.
QString runHint(platform::sandbox::Ending ending, int signal)
{
    switch (ending) {
    case platform::sandbox::Ending::Signalled:
        // SIGSEGV and SIGBUS share one text, since both come from a bad memory access.
        if (signal == SIGSEGV || signal == SIGBUS) {
            return QStringLiteral(
                "段错误（Segmentation fault）：程序访问了不属于它的内存。常见原因：数组下标越界；指针没有"
                "赋值或为 NULL；scanf 的变量前漏写了 &；递归没有结束条件");
        }
        if (signal == SIGFPE) {
            return QStringLiteral("算术异常（Floating point exception）：多为整数除以 0 或对 0 求余（/ 或 % 的右边为 "
                                  "0），检查除数");
        }
        if (signal == SIGABRT) {
            return QStringLiteral("程序自行中止（abort）：常见于内存被写坏，如数组越界写入、free 同一块内存两次");
        }
        // Any other signal gets no hint.
        return QString();
    // The wall-clock and CPU limits share one text: either can come from an endless loop or from
    // waiting on input that has ended.
    case platform::sandbox::Ending::WallTime:
    case platform::sandbox::Ending::CpuTime:
        return QStringLiteral("程序在限定时间内没有结束：多半是死循环（检查循环条件，以及循环变量是否在变化）；也可能是"
                              "程序在反复读取已经结束的输入");
    case platform::sandbox::Ending::Output:
        return QStringLiteral("输出太多：多半是输出语句处在死循环中");
    case platform::sandbox::Ending::FileSize:
        return QStringLiteral("写入的文件太大或太多：多半是写文件的语句处在死循环中");
    // All other endings, including ending kinds not listed here, give an empty string.
    default:
        return QString();
    }
}

} // namespace zelt::grading::editor
