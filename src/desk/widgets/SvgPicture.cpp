/*
 * Draws an SVG file, loaded once into a renderer the widget owns, stretched to fill the whole
 * widget with antialiasing on each repaint.
 */
#include "desk/widgets/SvgPicture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zelt::desk::ui
{

SvgPicture::SvgPicture(const QString &file, QWidget *parent) : QWidget(parent), m_renderer(new QSvgRenderer(file, this))
{
}

bool SvgPicture::isValid() const
{
    return m_renderer->isValid();
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&p, QRectF(rect()));
}

} // namespace zelt::desk::ui
