// TBevel: a bevel that draws only its top line, a lowered horizontal rule
// across its whole width.
#pragma once

#include <QWidget>

namespace velmora::ui {

class TBevel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora::ui
