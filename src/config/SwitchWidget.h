#pragma once
// The on/off switch of the configuration pages: a small toggle with a sliding knob, drawn in the
// style's colours (the highlight colour while on), that flips on a click or the space key.

#include <QAbstractButton>

namespace qn {

class SwitchWidget final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchWidget(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qn
