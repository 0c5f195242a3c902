#include "desk/widgets/FrmDes.h"

#include "desk/Site.h"
#include "desk/widgets/DeskLook.h"
#include "platform/widgets/Twips.h"

#include <QFile>
#include <QPlainTextEdit>

namespace zelt::desk::ui
{

namespace
{
// Margins around the text box: its top-left corner sits at 120, 120 twips, and the same room is left at the
// right and the bottom.
constexpr int kMargin = platform::ui::twips(120);
} // namespace

FrmDes::FrmDes(QWidget *parent) : QWidget(parent)
{
    ensureDeskResources();
    setObjectName(QStringLiteral("FrmDes"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(site::caption(QStringLiteral("考试大纲")));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(deskFont(10.5));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setReadOnly(true);
    Text1->setPlainText(syllabusText());
    Text1->move(kMargin, kMargin);

    resize(platform::ui::twips(7695), platform::ui::twips(4740));
    Form_Resize();
}

QString FrmDes::syllabusText()
{
    QFile f(QStringLiteral(":/desk/syllabus.txt"));
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

void FrmDes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmDes::Form_Resize()
{
    const int w = width() - 2 * kMargin;
    const int h = height() - 2 * kMargin;
    // A minimised window reports no usable size; the text box keeps its own.
    if (w <= 0 || h <= 0) {
        return;
    }
    Text1->resize(w, h);
}

} // namespace zelt::desk::ui
