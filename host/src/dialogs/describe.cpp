// Describing dialogs as a person meets them (plughost describe), and the
// observers through which the command line follows what dialogs do.
#include "model.hpp"

namespace host::inline dialogs {

using namespace dlg;

const char* itemKindName(int32_t kind) {
    switch (kind) {
        case kItemButton: return "button";
        case kItemStaticText: return "static";
        case kItemEditText: return "edit";
        case kItemNumericEdit: return "numeric";
        case kItemCheckBox: return "checkbox";
        case kItemRadioButton: return "radio";
        case kItemPopupList: return "popup";
        case kItemListBox: return "listbox";
        case kItemGroupBox: return "groupbox";
        case kItemIconFrame: return "iconframe";
        case kItemMenuButton: return "menubutton";
        default: return "item";
    }
}

const char* unitsName(int32_t units) {
    switch (units) {
        case kUnitsPoints: return "points";
        case kUnitsMillimetres: return "millimetres";
        case kUnitsDegrees: return "degrees";
        case kUnitsPercent: return "percent";
        default: return "none";
    }
}

DialogView DialogManager::State::view(const Dialog& d) const {
    DialogView v;
    v.name = d.name;
    v.resourceId = d.resourceId;
    v.caption = d.caption;
    v.plugin = d.plugin;
    v.modal = d.modal;
    v.defaultItem = d.defaultItem;
    v.cancelItem = d.cancelItem;
    for (const auto& i : d.items) {
        DialogItemView item;
        item.id = i->id;
        item.kind = i->kind;
        item.text = i->list ? itemText(*i) : i->text;
        item.units = i->units;
        item.numeric = i->kind != kItemCheckBox && i->kind != kItemRadioButton && !i->list && i->numeric();
        if (i->minValue) item.minimum = toDisplay(i->units, *i->minValue);
        if (i->maxValue) item.maximum = toDisplay(i->units, *i->maxValue);
        item.precision = i->precision;
        item.typesBack = typesBack(*i);
        item.on = i->on;
        item.enabled = i->enabled;
        item.visible = i->visible;
        if (i->list) {
            for (const auto& e : i->list->entries) item.entries.push_back({e->text, e->enabled, e->separator});
            item.active = i->list->indexOf(i->list->active);
        }
        v.items.push_back(std::move(item));
    }
    return v;
}

void DialogManager::State::describeAndCancel(Dialog& d) {
    DescribeObserver observer = describeObserver;  // the observer may set another one
    observer(view(d));
    if (d.ended) return;
    const Item* cancel = d.item(d.cancelItem);
    if (cancel && cancel->kind == kItemButton && cancel->enabled && cancel->visible) press(d, d.cancelItem, 0);
    if (!d.ended) {
        d.ended = true;
        d.result = d.cancelItem;
    }
}

std::optional<DialogView> DialogManager::describe(DialogRef ref) const {
    const Dialog* d = state_->dialog(ref);
    if (!d) return std::nullopt;
    return state_->view(*d);
}

void DialogManager::setDescribeModal(DescribeObserver observer) { state_->describeObserver = std::move(observer); }

void DialogManager::setFloatingActionObserver(ActionObserver observer) {
    state_->floatingObserver = std::move(observer);
}

}  // namespace host::dialogs
