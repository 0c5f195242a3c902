#pragma once

#include <QWidget>

class QSvgRenderer;

namespace zelt::desk::ui
{

/// A picture drawn from an SVG file at the widget's size, sharp at any screen scaling.
class SvgPicture : public QWidget
{
    Q_OBJECT

  public:
    explicit SvgPicture(const QString &file, QWidget *parent = nullptr);

    /// False when the file could not be read as SVG.
    bool isValid() const;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QSvgRenderer *m_renderer = nullptr;
};

} // namespace zelt::desk::ui
