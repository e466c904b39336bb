#pragma once
// The controls of the dashboard's objects and elements, by list and index as the model numbers them
// (BoxP_3 is objects[3], Name_12 texts[12]); an empty slot holds nullptr. Elements are children of
// their object panels.

#include "records/DashboardModel.h"

#include <vector>

class QFrame;
class QProgressBar;
class QSlider;
class QWidget;

namespace qn {

class DashButtonWidget;
class DashImageWidget;
class FittedTextWidget;

struct DashWidgets {
    std::vector<QFrame *> objects;
    std::vector<FittedTextWidget *> texts;
    std::vector<QProgressBar *> bars;
    std::vector<DashImageWidget *> images;
    std::vector<DashButtonWidget *> buttons;
    std::vector<QSlider *> tracks;

    // One empty slot per slot of the model's lists.
    void assign(const DashboardModel &model);
    // Frees every control, elements before their panels, and empties the lists.
    void free();
    // Frees the control of one element (its class and list index) and empties its slot.
    void release(ControlClass cls, int index);
    // Frees an object's panel and empties its slot.
    void releaseObject(int object);

    // nullptr for an empty slot or an index out of range.
    QFrame *object(int i) const;
    FittedTextWidget *text(int i) const;
    DashButtonWidget *button(int i) const;
    QProgressBar *bar(int i) const;
    DashImageWidget *image(int i) const;
    QSlider *track(int i) const;
    QWidget *control(DashList list, int i) const;
};

} // namespace qn
