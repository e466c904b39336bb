/*
 * Keeps the dashboard's controls in six pointer lists, each aligned index for index with the
 * matching list of the model. assign sizes the lists with empty slots. release and releaseObject
 * delete single controls, and free deletes everything. Every lookup goes through a bounds-checked
 * helper, so a negative or too large index gives nullptr and never reads outside a list. release
 * and control route a control class or a list to the right vector.
 */
#include "dashboard/DashWidgets.h"

#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashImageWidget.h"
#include "ui/FittedTextWidget.h"

#include <QFrame>
#include <QProgressBar>
#include <QSlider>

namespace qn {

namespace {

template <typename T>
T *at(const std::vector<T *> &v, int i)
{
    // The negative test comes before the size_t cast, so -1 is rejected instead of turning into a
    // huge index.
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : nullptr;
}

template <typename T>
void releaseAt(std::vector<T *> &v, int i)
{
    if (i >= 0 && size_t(i) < v.size()) {
        delete v[size_t(i)];
        // Nulling the slot keeps free from deleting the control a second time, and later lookups
        // see the slot as empty.
        v[size_t(i)] = nullptr;
    }
}

} // namespace

void DashWidgets::assign(const DashboardModel &model)
{
    // assign overwrites any stored pointers without deleting them, so free must run first while
    // controls exist.
    objects.assign(model.objects.size(), nullptr);
    texts.assign(model.texts.size(), nullptr);
    bars.assign(model.bars.size(), nullptr);
    images.assign(model.images.size(), nullptr);
    buttons.assign(model.buttons.size(), nullptr);
    tracks.assign(model.tracks.size(), nullptr);
}

void DashWidgets::free()
{
    // Elements are children of their panels; panels go last so that no element outlives its slot.
    const auto freeAll = [](auto &list) {
        for (auto *w : list)
            delete w;
        // Clearing leaves the list empty, so assign is needed before any slot can be filled again.
        list.clear();
    };
    freeAll(texts);
    freeAll(bars);
    freeAll(images);
    freeAll(buttons);
    freeAll(tracks);
    // Panels are deleted after all element lists have dropped their pointers. Deleting a panel
    // also deletes its children, and none of them is still referenced by a list.
    freeAll(objects);
}

void DashWidgets::release(ControlClass cls, int i)
{
    switch (cls) {
    case ControlClass::Text:
        releaseAt(texts, i);
        break;
    case ControlClass::Button:
        releaseAt(buttons, i);
        break;
    case ControlClass::ProgressBar:
        releaseAt(bars, i);
        break;
    case ControlClass::Image:
        releaseAt(images, i);
        break;
    case ControlClass::TrackBar:
        releaseAt(tracks, i);
        break;
    // Timers have no widget in these lists, so there is nothing to free here.
    case ControlClass::Timer:
    case ControlClass::None:
        break;
    }
}

void DashWidgets::releaseObject(int object) { releaseAt(objects, object); }

QFrame *DashWidgets::object(int i) const { return at(objects, i); }
FittedTextWidget *DashWidgets::text(int i) const { return at(texts, i); }
DashButtonWidget *DashWidgets::button(int i) const { return at(buttons, i); }
QProgressBar *DashWidgets::bar(int i) const { return at(bars, i); }
DashImageWidget *DashWidgets::image(int i) const { return at(images, i); }
QSlider *DashWidgets::track(int i) const { return at(tracks, i); }

QWidget *DashWidgets::control(DashList list, int i) const
{
    switch (list) {
    case DashList::Objects:
        return object(i);
    case DashList::Texts:
        return text(i);
    case DashList::Bars:
        return bar(i);
    case DashList::Images:
        return image(i);
    case DashList::Buttons:
        return button(i);
    case DashList::Tracks:
        return track(i);
    case DashList::Timers:
        // Timers have no widget, so a timer lookup is always nullptr.
        return nullptr;
    }
    // Reached only for a value outside the enumerators handled above.
    return nullptr;
}

} // namespace qn
