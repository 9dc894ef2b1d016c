// DNCellAction: the action of a row's control or menu item that calls one of the row's own
// operations, and only while the row lives (controls and menus may outlast it). Main thread only.
#pragma once

#include <memory>

template <class Row>
auto DNCellAction(const std::shared_ptr<Row>& row, void (Row::*operation)()) {
    std::weak_ptr<Row> weak = row;
    return [weak, operation](auto* /*sender*/) {
        if (auto alive = weak.lock()) (alive.get()->*operation)();
    };
}
