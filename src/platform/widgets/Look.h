#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QTextEdit;

// The program's look: fonts that draw every Han character in its Simplified Chinese form, the Chinese locale,
// one calm accent colour and the application icon.
namespace zelt::platform::ui
{

/// The interface font family (sans serif, Simplified Chinese forms).
QString interfaceFontFamily();

/// The serif family that stands in for "SimSun" (宋体), which this platform does not have.
QString serifFontFamily();

/// The accent colour of buttons, headings and selections; the pictures use the same value.
QColor accentColor();

/// The monospace family for code and program output (Simplified Chinese forms for Han characters).
QString monospaceFontFamily();

/// To be called before the application object exists: asks the font configuration for Simplified Chinese glyphs
/// wherever a font falls back for Han characters, whatever LANG says (a setting of the user's own is kept).
void prepareFontLanguage();

/// A read-only text box whose selection the program makes (the whole text, caret at the start) is drawn without
/// the selection colour, so the text reads as plain text; once the candidate clicks or types in the box the
/// selection colour comes back for the candidate's own selections.
void drawProgramSelectionPlain(QTextEdit *box);

/// "SimSun" at pointSize: resolves to serifFontFamily() once applyLook() has run.
QFont simSun(qreal pointSize);

/// Applies the look to the running application: font substitutions for SimSun/宋体 and for the generic families
/// (sans-serif, serif, monospace) that pages and rich text name, the interface font, the zh_CN locale, a light palette
/// with the accent colour and the application icon. Called once at start (and by window tests); calling it again is
/// harmless.
void applyLook(QApplication &app);

} // namespace zelt::platform::ui
