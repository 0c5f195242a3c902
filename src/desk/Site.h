#pragma once

#include <QString>

// The exam web site that the desk's captions and the About window name, and the texts of the About window.
namespace zelt::desk::site
{

inline QString name()
{
    return QStringLiteral("ZELT考试网");
}
// A deployment value: the reserved example domain keeps a build that was not given a real site from showing
// anyone else's pages.
inline QString host()
{
    return QStringLiteral("www.zelt.example");
}
inline QString homePage()
{
    return QStringLiteral("https://") + host() + QLatin1Char('/');
}
inline QString forumPage()
{
    return homePage() + QStringLiteral("forum/");
}
inline QString feedbackMail()
{
    return QStringLiteral("feedback@zelt.example");
}
inline QString rightsNotice()
{
    return QStringLiteral("本软件为开源公益软件，供考生免费练习使用，可自由复制和传播。\n"
                          "考试题目与评分结果仅供练习参考。");
}

/// A window caption followed by the site's name in parentheses: "信息提示（ZELT考试网）".
inline QString caption(const QString &title)
{
    return title + QStringLiteral("（") + name() + QStringLiteral("）");
}

} // namespace zelt::desk::site
