/*
 * Sets a widget's geometry from four twip lengths, each converted by twips().
 */
#include "platform/widgets/Twips.h"

#include <QWidget>

namespace zelt::platform::ui
{

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

} // namespace zelt::platform::ui
