#include "platform/widgets/Look.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTranslator>

// The resources of a static library are registered explicitly; the function must be called outside any namespace.
static void initLoginResources()
{
    Q_INIT_RESOURCE(login);
}

namespace zelt::platform::ui
{

QString interfaceFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QString monospaceFontFamily()
{
    return QStringLiteral("Noto Sans Mono CJK SC");
}

void prepareFontLanguage()
{
    if (qEnvironmentVariableIsEmpty("FC_LANG")) {
        qputenv("FC_LANG", "zh-cn");
    }
}

QString serifFontFamily()
{
    return QStringLiteral("Noto Serif CJK SC");
}

QColor accentColor()
{
    return QColor(0x1d, 0x6f, 0xa5);
}

QFont simSun(qreal pointSize)
{
    QFont f(QStringLiteral("SimSun"));
    f.setPointSizeF(pointSize);
    return f;
}

void applyLook(QApplication &app)
{
    initLoginResources();

    // Without these, SimSun resolves to a Latin serif and Han characters fall back to the first CJK face
    // installed, often the Japanese one, whose glyph forms are wrong for Chinese readers.
    for (const QString &name : {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun")}) {
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, {serifFontFamily(), QStringLiteral("Noto Serif CJK")});
    }
    QFont::removeSubstitutions(interfaceFontFamily());
    QFont::insertSubstitution(interfaceFontFamily(), QStringLiteral("Noto Sans CJK"));
    // Pages and rich text name generic families; under a non-Chinese LANG these would fall back to the first CJK
    // face for Han characters, often the Japanese one.
    const std::pair<QString, QString> generic[] = {
        {QStringLiteral("sans-serif"), interfaceFontFamily()},
        {QStringLiteral("sans"), interfaceFontFamily()},
        {QStringLiteral("serif"), serifFontFamily()},
        {QStringLiteral("monospace"), monospaceFontFamily()},
        {QStringLiteral("Microsoft YaHei"), interfaceFontFamily()},
        {QStringLiteral("微软雅黑"), interfaceFontFamily()},
        {QStringLiteral("SimHei"), interfaceFontFamily()},
        {QStringLiteral("黑体"), interfaceFontFamily()},
    };
    for (const auto &[name, family] : generic) {
        QFont::removeSubstitutions(name);
        QFont::insertSubstitution(name, family);
    }

    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    QLocale::setDefault(chinese);
    // The buttons of the standard dialogs ("确定", "取消", "重试" ...) in Chinese, when Qt's translations are
    // installed; English otherwise.
    const QString translatorName = QStringLiteral("zelt-qtbase-texts");
    if (!app.findChild<QTranslator *>(translatorName, Qt::FindDirectChildrenOnly)) {
        auto *t = new QTranslator(&app);
        t->setObjectName(translatorName);
        if (t->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
        } else {
            delete t;
        }
    }

    QFont font(interfaceFontFamily());
    font.setPointSizeF(10);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);

    // A light, flat palette with one accent colour, the same on every desktop.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    QPalette p = app.style()->standardPalette();
    const QColor text(0x1f, 0x29, 0x33);
    p.setColor(QPalette::Window, QColor(0xf5, 0xf7, 0xfa));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xee, 0xf2, 0xf6));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, QColor(0xfb, 0xfc, 0xfd));
    p.setColor(QPalette::Highlight, accentColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accentColor());
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9a, 0xa5, 0xb1));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9a, 0xa5, 0xb1));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9a, 0xa5, 0xb1));
    app.setPalette(p);

    app.setWindowIcon(QIcon(QStringLiteral(":/login/zelt-icon.svg")));
}

namespace
{
// Gives the box its selection colour back at the candidate's first click or key press in it.
class SelectionColourRestorer : public QObject
{
  public:
    explicit SelectionColourRestorer(QTextEdit *box) : QObject(box), m_box(box) { setObjectName(name()); }
    static QString name() { return QStringLiteral("zeltSelectionColourRestorer"); }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            m_box->setPalette(m_normal);
            m_box->viewport()->removeEventFilter(this);
            m_box->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

  public:
    QPalette m_normal;

  private:
    QTextEdit *m_box;
};
} // namespace

void drawProgramSelectionPlain(QTextEdit *box)
{
    const QList<QObject *> old =
        box->findChildren<QObject *>(SelectionColourRestorer::name(), Qt::FindDirectChildrenOnly);
    QPalette normal = box->palette();
    for (QObject *found : old) {
        auto *r = static_cast<SelectionColourRestorer *>(found);
        normal = r->m_normal; // already plain: keep the colours it will restore
        box->viewport()->removeEventFilter(r);
        box->removeEventFilter(r);
        delete r;
    }
    QPalette plain = normal;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        plain.setColor(group, QPalette::Highlight, normal.color(group, QPalette::Base));
        plain.setColor(group, QPalette::HighlightedText, normal.color(group, QPalette::Text));
    }
    box->setPalette(plain);
    auto *restorer = new SelectionColourRestorer(box);
    restorer->m_normal = normal;
    box->installEventFilter(restorer);
    box->viewport()->installEventFilter(restorer);
}

} // namespace zelt::platform::ui
