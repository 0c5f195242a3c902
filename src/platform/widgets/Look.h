#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

// The program's look: fonts that draw every Han character in its Simplified Chinese form, the Chinese locale,
// one calm accent colour and the application icon.
namespace zelt::ui
{

/// The interface font family (sans serif, Simplified Chinese forms).
QString interfaceFontFamily();

/// The serif family that stands in for "SimSun" (宋体), which this platform does not have.
QString serifFontFamily();

/// The accent colour of buttons, headings and selections; the pictures use the same value.
QColor accentColor();

/// "SimSun" at pointSize: resolves to serifFontFamily() once applyLook() has run.
QFont simSun(qreal pointSize);

/// Applies the look to the running application: font substitutions for SimSun/宋体, the interface font, the
/// zh_CN locale, a light palette with the accent colour and the application icon. Called once at start (and by
/// window tests); calling it again is harmless.
void applyLook(QApplication &app);

} // namespace zelt::ui
